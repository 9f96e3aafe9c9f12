/*
 * Runs the stream-socket wrappers over loopback with both ends in one thread, which works because
 * the kernel finishes a handshake from the listen queue before accept is called. Listeners bind to
 * port 0 and the tests read the chosen port back with local_port, so no fixed port has to be free.
 * Waits and connects carry millisecond limits, so a missing event shows up as a failed check
 * rather than a hang.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"
#include "platform/socket.h"

using namespace tovra::platform;

namespace {

// Uses EXPECT because ASSERT needs a function returning void; a failed step is recorded and the
// socket still goes back to the caller, who must close it.
socket_t local_listener(int backlog) {
  socket_t l = open_socket(AF_INET, SocketKind::Stream);
  SocketAddress a;
  EXPECT_TRUE(ipv4_address("127.0.0.1", 0, a));
  EXPECT_TRUE(set_reuse_address(l));
  EXPECT_TRUE(bind_socket(l, a));
  EXPECT_TRUE(listen_socket(l, backlog));
  return l;
}

SocketAddress loopback(uint16_t port) {
  SocketAddress a;
  ipv4_address("127.0.0.1", port, a);
  return a;
}

}  // namespace

TEST(SocketTcp, ConnectSendReceiveAndClose) {
  ensure_winsock();
  ensure_winsock();  // a second start is harmless
  socket_t l = local_listener(4);
  uint16_t port = local_port(l);
  ASSERT_NE(port, 0);
  // Must come before the accept below, which would otherwise block for good on the empty queue.
  ASSERT_TRUE(set_nonblocking(l, true));
  EXPECT_EQ(accept_socket(l), kInvalidSocket);  // nothing waiting: no block
  EXPECT_TRUE(is_would_block(last_socket_error()));

  socket_t c = open_socket(AF_INET, SocketKind::Stream);
  ASSERT_TRUE(connect_with_timeout(c, loopback(port), 1000));
  ASSERT_EQ(wait_readable(l, 1000), 1);
  SocketAddress peer;
  socket_t s = accept_socket(l, &peer);
  ASSERT_NE(s, kInvalidSocket);
  // The client never bound a port, so the system picked one at connect; a match proves the
  // accepted socket is the other end of c.
  EXPECT_EQ(peer.port(), local_port(c));

  EXPECT_EQ(wait_writable(c, 1000), 1);
  EXPECT_EQ(send_bytes(c, "ping", 4), 4);
  PollEntry entries[2] = {{s, POLLIN, 0}, {l, POLLIN, 0}};
  // The result counts ready entries: s holds "ping" and the accept emptied l's queue, so 1 of 2.
  EXPECT_EQ(poll_sockets(entries, 2, 1000), 1);
  EXPECT_TRUE(entries[0].revents & POLLIN);
  EXPECT_EQ(entries[1].revents, 0);
  char buf[16];
  EXPECT_EQ(recv_bytes(s, buf, sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4), "ping");

  // Nothing more to read: the wait times out.
  EXPECT_EQ(wait_readable(s, 30), 0);
  EXPECT_EQ(poll_sockets(entries, 1, 0), 0);

  // The peer's orderly close reads as 0; sending to a closed peer fails with
  // a return value and no SIGPIPE.
  close_socket(c);
  ASSERT_EQ(wait_readable(s, 1000), 1);
  EXPECT_EQ(recv_bytes(s, buf, sizeof buf), 0);
  long sent = 0;
  // The first send can still succeed, since it just fills the local buffer; the closed end answers
  // with a reset and a later send fails, which ends the loop.
  for (int i = 0; i < 50 && sent >= 0; ++i) {
    sent = send_bytes(s, "data", 4);
    sleep_ms(2);
  }
  EXPECT_LT(sent, 0);
  int err = last_socket_error();
  EXPECT_TRUE(err == EPIPE || err == ECONNRESET) << err;
  close_socket(s);
  close_socket(l);
}

TEST(SocketTcp, RefusedAndTimedOutConnects) {
  // Refused: the port was free a moment ago and nothing listens on it.
  socket_t probe = local_listener(1);
  uint16_t closed = local_port(probe);
  close_socket(probe);
  socket_t c = open_socket(AF_INET, SocketKind::Stream);
  EXPECT_FALSE(connect_with_timeout(c, loopback(closed), 1000));
  close_socket(c);

  // Timed out: a listener that never accepts and whose queue is full lets
  // the next handshake hang.
  socket_t l = local_listener(0);
  uint16_t port = local_port(l);
  socket_t first = open_socket(AF_INET, SocketKind::Stream);
  // With a backlog of 0 Linux still queues one connection, so this one succeeds and fills the
  // queue.
  ASSERT_TRUE(connect_with_timeout(first, loopback(port), 1000));
  sleep_ms(20);
  socket_t second = open_socket(AF_INET, SocketKind::Stream);
  int64_t start = steady_ms();
  EXPECT_FALSE(connect_with_timeout(second, loopback(port), 150));
  // The bound sits below the 150 ms limit to allow for timer rounding, yet still tells a timeout
  // from an immediate refusal.
  EXPECT_GE(steady_ms() - start, 100);
  close_socket(second);
  close_socket(first);
  close_socket(l);
}

TEST(SocketTcp, AddressesAndResolution) {
  SocketAddress a;
  EXPECT_FALSE(ipv4_address("300.1.1.1", 1, a));
  EXPECT_FALSE(ipv4_address("not an address", 1, a));
  ASSERT_TRUE(ipv4_address("127.0.0.1", 8765, a));
  EXPECT_EQ(a.family(), AF_INET);
  EXPECT_EQ(a.port(), 8765);
  SocketAddress b = loopback(8765), c = loopback(8766);
  EXPECT_TRUE(a.same_endpoint(b));
  // Same host, ports 8765 and 8766: the port is part of the comparison.
  EXPECT_FALSE(a.same_endpoint(c));

  auto list = resolve_address("127.0.0.1", 80, SocketKind::Stream);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].port(), 80);
  EXPECT_TRUE(list[0].same_endpoint(loopback(80)));
  auto v6 = resolve_address("::1", 9, SocketKind::Datagram);
  ASSERT_FALSE(v6.empty());
  EXPECT_EQ(v6[0].family(), AF_INET6);
  EXPECT_EQ(v6[0].port(), 9);
}
