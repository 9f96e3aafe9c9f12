// Sockets for the network code: TCP and UDP over IPv4/IPv6, non-blocking
// mode, readiness waits and poll, a connect bounded by a time-out. Failures
// are return values, never exceptions or signals: sends never raise SIGPIPE,
// and a UDP socket's "connection refused" reports (from ICMP errors) are
// swallowed so that a receiver only ever sees datagrams or "nothing waiting".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/socket.h>

namespace tovra::platform {

using socket_t = int;
inline constexpr socket_t kInvalidSocket = -1;

// One socket address of any family, as the system fills it.
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;

  const sockaddr* addr() const { return reinterpret_cast<const sockaddr*>(&storage); }
  sockaddr* addr() { return reinterpret_cast<sockaddr*>(&storage); }
  int family() const { return storage.ss_family; }
  // Port in host order; 0 for an unknown family.
  uint16_t port() const;
  // Same family, address and port.
  bool same_endpoint(const SocketAddress& other) const;
};

enum class SocketKind { Stream, Datagram };

// Starts the socket library once per process; safe from any thread. There is
// nothing to start here, so it only marks the process as started.
void ensure_winsock();

// Resolves host and port into addresses of the given kind, in the system's
// order; empty when the name does not resolve.
std::vector<SocketAddress> resolve_address(const std::string& host, uint16_t port, SocketKind kind);
// An IPv4 address from dotted text ("127.0.0.1") and a port; false on bad text.
bool ipv4_address(const std::string& dotted, uint16_t port, SocketAddress& out);

// A new socket (close-on-exec); kInvalidSocket on failure.
socket_t open_socket(int family, SocketKind kind);
void close_socket(socket_t s);
bool set_nonblocking(socket_t s, bool on);
bool set_reuse_address(socket_t s);
bool bind_socket(socket_t s, const SocketAddress& address);
bool listen_socket(socket_t s, int backlog);
// Accepts one waiting connection (kInvalidSocket when none or on error); the
// new socket is close-on-exec and blocking unless the caller changes it.
socket_t accept_socket(socket_t listener, SocketAddress* peer = nullptr);
// The address a socket is bound to; false on error.
bool local_address(socket_t s, SocketAddress& out);
// The port a socket is bound to; 0 on error.
uint16_t local_port(socket_t s);

// A listening TCP socket and a UDP socket bound to one port of 127.0.0.1
// that the system picks, both non-blocking: a lobby and its relay behind one
// address. The UDP port can already be another program's, so a few ports are
// tried. False, with nothing left open, when none would do.
bool open_loopback_pair(socket_t& tcp, socket_t& udp, uint16_t& port, int backlog);

// Connects a socket (blocking or not) and waits at most timeout_ms for the
// connection to complete (a negative time-out waits without limit). The
// socket is left non-blocking. True only when the connection is established
// with no pending error.
bool connect_with_timeout(socket_t s, const SocketAddress& address, int32_t timeout_ms);

// Readiness waits: 1 ready, 0 timed out, -1 error (or hang-up with nothing to
// read for wait_readable). A negative time-out waits without limit.
int wait_readable(socket_t s, int32_t timeout_ms);
int wait_writable(socket_t s, int32_t timeout_ms);

// poll() over several sockets; events/revents use the POLLIN/POLLOUT bits.
struct PollEntry {
  socket_t socket = kInvalidSocket;
  short events = 0;
  short revents = 0;
};
// Number of entries with events, 0 on time-out, -1 on error (EINTR counts as
// a time-out with no events).
int poll_sockets(PollEntry* entries, size_t count, int32_t timeout_ms);

// Stream I/O. Results follow the system: bytes moved, 0 at the peer's orderly
// close (receive), or -1 with last_socket_error() set. Sends never raise
// SIGPIPE.
long send_bytes(socket_t s, const void* data, size_t size);
long recv_bytes(socket_t s, void* buffer, size_t size);

// Turns off connection-reset reports on a UDP socket. Receivers below already
// drop them, so this only clears an error already pending; the result is
// not meaningful to callers.
void disable_udp_connreset(socket_t s);
// Sends one datagram with no flags (besides suppressing SIGPIPE).
long send_datagram(socket_t s, const void* data, size_t size, const SocketAddress& to);
long send_datagram(socket_t s, const void* data, size_t size, const sockaddr* to, socklen_t to_length);
// Receives one waiting datagram: its byte count, or 0 or less when none was
// waiting or on error. Connection-refused reports are skipped, never returned.
long recv_datagram(socket_t s, void* buffer, size_t size, SocketAddress* from = nullptr);

// The calling thread's last socket error (errno).
int last_socket_error();
// Whether an error only means "try again later" (would block / in progress).
bool is_would_block(int error);

}  // namespace tovra::platform
