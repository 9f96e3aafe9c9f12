// The datagram end of a battle session: the non-blocking UDP socket aimed
// at a relay, or an in-process port in its place, and the receive that
// tells which sender a datagram came from. Knows nothing of rooms.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/socket.h"
#include "runtime/url.h"

namespace tovra {

// Where a session's datagrams go instead of a socket: an in-process
// transport (tests). The session sends to it and takes from it what came
// from the relay.
class DatagramPort {
 public:
  virtual ~DatagramPort() = default;
  virtual void send(const uint8_t* data, size_t size) = 0;
  // One datagram into `buffer`; its length, or 0 when none waits.
  virtual long receive(uint8_t* buffer, size_t size) = 0;
};

// A non-blocking datagram socket for `server`, its first resolved address
// in `to`; kInvalidSocket when the address is not valid, resolves to
// nothing or the socket cannot be made.
platform::socket_t open_datagram_socket(const ServerAddress& server, platform::SocketAddress& to);

// The same IPv4 or IPv6 address and port.
bool same_source(const platform::SocketAddress& a, const platform::SocketAddress& b);

// A receive that writes the sender's address back only on success.
long recv_datagram(platform::socket_t s, uint8_t* buffer, size_t size, platform::SocketAddress& from);

}  // namespace tovra
