/*
 * Opens a session's UDP socket, reads datagrams from it, and compares two addresses by family,
 * address and port, so that a receiver can tell the relay's datagrams from a stranger's.
 */
#include "net/datagram_endpoint.h"

#include <netinet/in.h>

#include <cstring>

namespace tovra {

namespace p = platform;

p::socket_t open_datagram_socket(const ServerAddress& server, p::SocketAddress& to) {
  p::ensure_winsock();
  if (!server.valid) return p::kInvalidSocket;
  auto addrs = p::resolve_address(server.host, server.port, p::SocketKind::Datagram);
  if (addrs.empty()) return p::kInvalidSocket;
  p::socket_t sock = p::open_socket(addrs[0].family(), p::SocketKind::Datagram);
  if (sock == p::kInvalidSocket) return p::kInvalidSocket;
  if (!p::set_nonblocking(sock, true)) {
    p::close_socket(sock);
    return p::kInvalidSocket;
  }
  // On Windows an ICMP port-unreachable answer to an earlier send can otherwise make a later
  // receive fail with a connection reset.
  p::disable_udp_connreset(sock);
  to = addrs[0];
  return sock;
}

bool same_source(const p::SocketAddress& a, const p::SocketAddress& b) {
  if (a.family() != b.family()) return false;
  if (a.family() == AF_INET) {
    // The length must cover a whole sockaddr_in, 16 bytes, before the storage is read as one.
    if (a.length < 16 || b.length < 16) return false;
    auto* x = reinterpret_cast<const sockaddr_in*>(&a.storage);
    auto* y = reinterpret_cast<const sockaddr_in*>(&b.storage);
    return x->sin_port == y->sin_port && x->sin_addr.s_addr == y->sin_addr.s_addr;
  }
  if (a.family() == AF_INET6) {
    if (a.length < 28 || b.length < 28) return false;
    auto* x = reinterpret_cast<const sockaddr_in6*>(&a.storage);
    auto* y = reinterpret_cast<const sockaddr_in6*>(&b.storage);
    // Link-local addresses can repeat on different interfaces, so the scope must match too.
    return x->sin6_port == y->sin6_port && x->sin6_scope_id == y->sin6_scope_id &&
           std::memcmp(&x->sin6_addr, &y->sin6_addr, sizeof x->sin6_addr) == 0;
  }
  return false;
}

long recv_datagram(p::socket_t sock, uint8_t* buffer, size_t size, p::SocketAddress& from) {
  p::SocketAddress tmp;
  long n = p::recv_datagram(sock, buffer, size, &tmp);
  // An empty datagram (n is 0) leaves `from` alone, as an error does.
  if (n > 0) from = tmp;
  return n;
}

}  // namespace tovra
