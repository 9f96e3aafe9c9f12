/*
 * Exercises the datagram wrappers between loopback sockets in one thread. The sockets are
 * nonblocking, so a receive on an empty queue returns at once, and wait_readable goes before a
 * receive that expects data.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <string>

#include "platform/platform.h"
#include "platform/socket.h"

using namespace tovra::platform;

namespace {

// Port 0 lets the system choose, so callers learn the real port through address_of.
socket_t bound_udp() {
  socket_t s = open_socket(AF_INET, SocketKind::Datagram);
  SocketAddress a;
  ipv4_address("127.0.0.1", 0, a);
  EXPECT_TRUE(bind_socket(s, a));
  EXPECT_TRUE(set_nonblocking(s, true));
  disable_udp_connreset(s);
  return s;
}

SocketAddress address_of(socket_t s) {
  SocketAddress a;
  EXPECT_TRUE(local_address(s, a));
  return a;
}

}  // namespace

TEST(SocketUdp, DatagramsAndSenders) {
  socket_t a = bound_udp(), b = bound_udp();
  char buf[1500];
  SocketAddress from;
  EXPECT_LE(recv_datagram(b, buf, sizeof buf, &from), 0);  // nothing waiting

  EXPECT_EQ(send_datagram(a, "one", 3, address_of(b)), 3);
  SocketAddress to_b = address_of(b);
  EXPECT_EQ(send_datagram(a, "second", 6, to_b.addr(), to_b.length), 6);
  ASSERT_EQ(wait_readable(b, 1000), 1);
  // Both datagrams are already sent, yet this returns 3 and not 9: one receive takes one message.
  EXPECT_EQ(recv_datagram(b, buf, sizeof buf, &from), 3);
  EXPECT_EQ(std::string(buf, 3), "one");
  EXPECT_TRUE(from.same_endpoint(address_of(a)));
  ASSERT_EQ(wait_readable(b, 1000), 1);
  EXPECT_EQ(recv_datagram(b, buf, sizeof buf, nullptr), 6);
  EXPECT_LE(recv_datagram(b, buf, sizeof buf, &from), 0);
  close_socket(a);
  close_socket(b);
}

TEST(SocketUdp, ConnectionRefusedReportsAreIgnored) {
  // A socket that talked to a port nobody listens on gets "refused" reports
  // back; the receiver must still only see real datagrams.
  socket_t gone = bound_udp();
  SocketAddress gone_addr = address_of(gone);
  close_socket(gone);

  socket_t s = bound_udp();
  // Connecting matters: Linux hands a port-unreachable report to a connected UDP socket, but by
  // default not to an unconnected one.
  ASSERT_EQ(::connect(s, gone_addr.addr(), gone_addr.length), 0);
  for (int i = 0; i < 3; ++i) {
    // The result goes unchecked because a send may itself return the refusal left by the previous
    // round.
    send_datagram(s, "x", 1, gone_addr);
    sleep_ms(10);
  }
  char buf[64];
  EXPECT_LE(recv_datagram(s, buf, sizeof buf), 0);
  EXPECT_NE(last_socket_error(), ECONNREFUSED);

  // Let a real peer through: the socket is re-aimed at it.
  socket_t peer = bound_udp();
  SocketAddress peer_addr = address_of(peer);
  // A connected UDP socket drops datagrams from other senders, so without this second connect
  // "real" would never arrive.
  ASSERT_EQ(::connect(s, peer_addr.addr(), peer_addr.length), 0);
  EXPECT_EQ(send_datagram(peer, "real", 4, address_of(s)), 4);
  ASSERT_EQ(wait_readable(s, 1000), 1);
  EXPECT_EQ(recv_datagram(s, buf, sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4), "real");
  close_socket(peer);
  close_socket(s);
}
