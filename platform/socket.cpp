/*
 * Wraps the POSIX socket calls as free functions over plain descriptors and turns failures into
 * return values. Addresses travel as SocketAddress: the resolver, accept and receive calls fill
 * one in together with its length, and connect, bind and send pass both back to the system. The
 * single-socket readiness waits share wait_for, which also bounds a non-blocking connect. The
 * caller owns each descriptor until close_socket. Error details stay in errno, so
 * last_socket_error has to be read before another call overwrites it.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/platform.h"

namespace tovra::platform {

uint16_t SocketAddress::port() const {
  if (family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
  if (family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
  return 0;
}

// Compares fields instead of the raw storage, where unused bytes could differ between equal
// endpoints. Ports and addresses stay in network order, since equality needs no conversion. A
// family other than IPv4 or IPv6 never matches, so two default-constructed addresses are not the
// same endpoint.
bool SocketAddress::same_endpoint(const SocketAddress& other) const {
  if (family() != other.family()) return false;
  if (family() == AF_INET) {
    auto* a = reinterpret_cast<const sockaddr_in*>(&storage);
    auto* b = reinterpret_cast<const sockaddr_in*>(&other.storage);
    return a->sin_port == b->sin_port && a->sin_addr.s_addr == b->sin_addr.s_addr;
  }
  if (family() == AF_INET6) {
    auto* a = reinterpret_cast<const sockaddr_in6*>(&storage);
    auto* b = reinterpret_cast<const sockaddr_in6*>(&other.storage);
    return a->sin6_port == b->sin6_port && std::memcmp(&a->sin6_addr, &b->sin6_addr, sizeof a->sin6_addr) == 0;
  }
  return false;
}

void ensure_winsock() {
  static std::once_flag once;
  std::call_once(once, [] {});
}

std::vector<SocketAddress> resolve_address(const std::string& host, uint16_t port, SocketKind kind) {
  std::vector<SocketAddress> out;
  addrinfo hints{};
  // Lets IPv4 and IPv6 results both come back. Fixing the socket type below keeps the resolver
  // from listing one address several times, once per type.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = kind == SocketKind::Stream ? SOCK_STREAM : SOCK_DGRAM;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0) return out;
  for (addrinfo* a = list; a; a = a->ai_next) {
    // Guards the copy below: an address larger than the storage is skipped, and the rest of the
    // list is still used.
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SocketAddress sa;
    std::memcpy(&sa.storage, a->ai_addr, a->ai_addrlen);
    sa.length = a->ai_addrlen;
    out.push_back(sa);
  }
  ::freeaddrinfo(list);
  return out;
}

bool ipv4_address(const std::string& dotted, uint16_t port, SocketAddress& out) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(port);
  if (::inet_pton(AF_INET, dotted.c_str(), &in.sin_addr) != 1) return false;
  // Reached only after the text has parsed, so a failed call leaves out as it was.
  out = SocketAddress{};
  std::memcpy(&out.storage, &in, sizeof in);
  out.length = sizeof in;
  return true;
}

socket_t open_socket(int family, SocketKind kind) {
  // Setting close-on-exec in the creating call leaves no moment in which another thread could
  // start a program that inherits the socket.
  int type = (kind == SocketKind::Stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC;
  int s = ::socket(family, type, 0);
  return s < 0 ? kInvalidSocket : s;
}

// Accepts kInvalidSocket, so cleanup code can close a socket that was never opened, as
// open_loopback_pair does.
void close_socket(socket_t s) {
  if (s != kInvalidSocket) ::close(s);
}

bool set_nonblocking(socket_t s, bool on) {
  // F_SETFL replaces the whole flag set, so the current flags are read first and only O_NONBLOCK
  // is changed.
  int flags = ::fcntl(s, F_GETFL, 0);
  if (flags < 0) return false;
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return ::fcntl(s, F_SETFL, flags) == 0;
}

bool set_reuse_address(socket_t s) {
  int one = 1;
  return ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0;
}

bool bind_socket(socket_t s, const SocketAddress& address) { return ::bind(s, address.addr(), address.length) == 0; }

bool listen_socket(socket_t s, int backlog) { return ::listen(s, backlog) == 0; }

// TCP binds to port 0 and takes what the system picks; UDP then asks for that same number. If TCP
// gets 40000 and UDP 40000 is taken, both sockets are closed and the next of at most eight
// attempts starts afresh. The outputs are set only on success and otherwise stay invalid and 0.
bool open_loopback_pair(socket_t& tcp, socket_t& udp, uint16_t& port, int backlog) {
  tcp = udp = kInvalidSocket;
  port = 0;
  SocketAddress any;
  if (!ipv4_address("127.0.0.1", 0, any)) return false;
  for (int attempt = 0; attempt < 8; ++attempt) {
    socket_t t = open_socket(AF_INET, SocketKind::Stream);
    // Failing to create a socket has nothing to do with the port, so further attempts are
    // pointless.
    if (t == kInvalidSocket) return false;
    uint16_t p = 0;
    // The order matters: the port is known only after the bind, and a port of 0 means it could not
    // be read.
    bool ok = set_reuse_address(t) && bind_socket(t, any) && listen_socket(t, backlog) && (p = local_port(t)) != 0;
    // No address reuse on the UDP side: two sockets sharing a UDP port would
    // split its datagrams between them.
    socket_t u = ok ? open_socket(AF_INET, SocketKind::Datagram) : kInvalidSocket;
    SocketAddress same;
    ok = u != kInvalidSocket && ipv4_address("127.0.0.1", p, same) && bind_socket(u, same) &&
         set_nonblocking(t, true) && set_nonblocking(u, true);
    if (ok) {
      disable_udp_connreset(u);
      tcp = t;
      udp = u;
      port = p;
      return true;
    }
    close_socket(u);
    close_socket(t);
  }
  return false;
}

socket_t accept_socket(socket_t listener, SocketAddress* peer) {
  SocketAddress tmp;
  // The length goes in as the room available and comes back as the size of the peer's address.
  tmp.length = sizeof tmp.storage;
  int s = ::accept4(listener, tmp.addr(), &tmp.length, SOCK_CLOEXEC);
  if (s < 0) return kInvalidSocket;
  if (peer) *peer = tmp;
  return s;
}

bool local_address(socket_t s, SocketAddress& out) {
  out = SocketAddress{};
  out.length = sizeof out.storage;
  return ::getsockname(s, out.addr(), &out.length) == 0;
}

uint16_t local_port(socket_t s) {
  SocketAddress a;
  return local_address(s, a) ? a.port() : 0;
}

// Returns 1 with the reported events, 0 on time-out and -1 on error. The deadline is fixed once,
// so signals cannot stretch the wait: with 1000 ms and a signal after 300, the next poll gets
// about 700.
static int wait_for(socket_t s, short events, int32_t timeout_ms, short* revents_out) {
  pollfd p{};
  p.fd = s;
  p.events = events;
  const int64_t deadline = steady_ms() + timeout_ms;
  for (;;) {
    int64_t left = timeout_ms < 0 ? -1 : deadline - steady_ms();
    // A deadline already passed must become 0, one last check, because poll takes a negative value
    // as no limit.
    if (timeout_ms >= 0 && left < 0) left = 0;
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;  // a signal is not a time-out: wait for what is left
    if (r < 0) return -1;
    if (r == 0) return 0;
    // poll reports errors and hang-ups even when not asked for, so a result of 1 does not prove
    // the wanted event; callers inspect these bits.
    if (revents_out) *revents_out = p.revents;
    return 1;
  }
}

bool connect_with_timeout(socket_t s, const SocketAddress& address, int32_t timeout_ms) {
  // Must come before connect, which could otherwise block beyond the time-out.
  if (!set_nonblocking(s, true)) return false;
  if (::connect(s, address.addr(), address.length) == 0) return true;
  // An interrupted connect carries on in the background, so EINTR is waited for like EINPROGRESS.
  if (errno != EINPROGRESS && errno != EWOULDBLOCK && errno != EAGAIN && errno != EINTR) return false;
  short revents = 0;
  if (wait_for(s, POLLOUT, timeout_ms, &revents) != 1) return false;
  if (!(revents & POLLOUT) || (revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
  // Writability only says that the attempt has ended; SO_ERROR holds its outcome, with 0 for
  // success.
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return false;
  return err == 0;
}

int wait_readable(socket_t s, int32_t timeout_ms) {
  short revents = 0;
  int r = wait_for(s, POLLIN, timeout_ms, &revents);
  if (r != 1) return r;
  // Checked before the hang-up, so data the peer sent before closing is still read.
  if (revents & POLLIN) return 1;
  // Hang-up or error with nothing to read: a receive would report it, so say
  // "ready" for a hang-up (the read returns 0) and error otherwise.
  if (revents & POLLHUP) return 1;
  return -1;
}

int wait_writable(socket_t s, int32_t timeout_ms) {
  short revents = 0;
  int r = wait_for(s, POLLOUT, timeout_ms, &revents);
  if (r != 1) return r;
  // Errors come first here, unlike in wait_readable: a writable bit is of no use once the
  // connection has failed.
  if (revents & (POLLERR | POLLHUP | POLLNVAL)) return -1;
  return (revents & POLLOUT) ? 1 : -1;
}

int poll_sockets(PollEntry* entries, size_t count, int32_t timeout_ms) {
  std::vector<pollfd> fds(count);
  for (size_t i = 0; i < count; ++i) {
    fds[i].fd = entries[i].socket;
    fds[i].events = entries[i].events;
    fds[i].revents = 0;
  }
  int r = ::poll(fds.data(), fds.size(), timeout_ms < 0 ? -1 : timeout_ms);
  if (r < 0 && errno == EINTR) r = 0;
  // Clears the events on time-out or error, so bits from an earlier call never look new.
  for (size_t i = 0; i < count; ++i) entries[i].revents = r > 0 ? fds[i].revents : 0;
  return r;
}

// May move fewer bytes than asked, so the caller continues from the returned count. Only an
// interrupted call that moved nothing is repeated, so no byte goes out twice.
long send_bytes(socket_t s, const void* data, size_t size) {
  for (;;) {
    ssize_t n = ::send(s, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

long recv_bytes(socket_t s, void* buffer, size_t size) {
  for (;;) {
    ssize_t n = ::recv(s, buffer, size, 0);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

void disable_udp_connreset(socket_t s) {
  int err = 0;
  socklen_t len = sizeof err;
  ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len);  // reading SO_ERROR clears it
}

long send_datagram(socket_t s, const void* data, size_t size, const sockaddr* to, socklen_t to_length) {
  for (;;) {
    ssize_t n = ::sendto(s, data, size, MSG_NOSIGNAL, to, to_length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ECONNREFUSED) {
      // A report left over from an earlier datagram; this one was not sent.
      n = ::sendto(s, data, size, MSG_NOSIGNAL, to, to_length);
    }
    return static_cast<long>(n);
  }
}

long send_datagram(socket_t s, const void* data, size_t size, const SocketAddress& to) {
  return send_datagram(s, data, size, to.addr(), to.length);
}

long recv_datagram(socket_t s, void* buffer, size_t size, SocketAddress* from) {
  // Each refused report consumes one pending error; a bounded number of them
  // can be waiting, so a few retries reach the real datagram or "nothing".
  for (int attempt = 0; attempt < 64; ++attempt) {
    SocketAddress tmp;
    tmp.length = sizeof tmp.storage;
    // MSG_DONTWAIT makes this return at once even on a blocking socket.
    ssize_t n = ::recvfrom(s, buffer, size, MSG_DONTWAIT, tmp.addr(), &tmp.length);
    if (n < 0 && (errno == EINTR || errno == ECONNREFUSED)) continue;
    if (n >= 0 && from) *from = tmp;
    return static_cast<long>(n);
  }
  return -1;
}

int last_socket_error() { return errno; }

bool is_would_block(int error) { return error == EWOULDBLOCK || error == EAGAIN || error == EINPROGRESS; }

}  // namespace tovra::platform
