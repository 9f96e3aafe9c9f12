// The server's battle side: the lobby over HTTP, the relay over UDP and the
// room sweep, all on the one room registry of the shared lobby-and-relay
// core; this is only the server's transport for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "runtime/http_connection.h"

namespace tovra {
class RelayLobby;
}

namespace tovra::server {

// Stored inputs per battle slot: half a minute of turns, far more than the
// 32 turns one resend asks for.
inline constexpr size_t kServerInputLimit = 512;
// Rooms one uid may hold at once: its room and one more, so that a player
// whose address changed can make a new room before the old one is swept.
inline constexpr size_t kRoomsPerUid = 2;

// The lobby target with its "name" and "game" cut to whole characters of at
// most 24 bytes, control bytes dropped, and its "uid" cut to 64 bytes.
std::string limit_lobby_target(const std::string& target);

// Asks the scheduler for a short slice for the calling thread, one whose
// runs last microseconds and that must not wait behind others' slices
// after a wake-up (a relay thread). Systems without per-thread slices
// ignore it.
void ask_short_slice();

// Steers the datagrams of a SO_REUSEPORT group of `sockets` UDP sockets
// (bound in order, `udp` one of them) by their room: a datagram whose room
// id is R goes to socket R mod `sockets`, so that a room's two players meet
// on one relay thread and each player's datagrams keep their order. A
// datagram too short to hold a room id goes to the first. False when the
// system refuses (the group then spreads senders by its own hash).
bool steer_relay_by_room(platform::socket_t udp, size_t sockets);

class ServerBattle {
 public:
  // `clock` gives the registry's milliseconds (the steady clock in the
  // program, a test's own clock in tests).
  explicit ServerBattle(std::function<uint64_t()> clock);
  ~ServerBattle();
  ServerBattle(const ServerBattle&) = delete;
  ServerBattle& operator=(const ServerBattle&) = delete;

  // The bound UDP socket on which notices to players are sent.
  void set_relay_socket(platform::socket_t udp);
  // One request whose path begins with "/pvp/", from the host address
  // bytes `client`.
  void handle_lobby_request(HttpResponse& response, const std::string& method, const std::string& target,
                            const std::vector<uint8_t>& body, const std::string& client = {});
  // Between these two, datagrams to players are held and then sent
  // together (sendmmsg); outside, each goes at once.
  void begin_batch();
  void flush_batch();
  // Reads up to `most` datagrams waiting on the relay socket, a batch a
  // system call (recvmmsg), and handles them; the answers go out together.
  void drain_relay_socket(size_t most);
  // The relay on threads of its own, one a socket, every socket bound to
  // the relay's port with SO_REUSEPORT and steered by room where the system
  // allows (else by the system's hash of the sender): each sender stays on
  // one socket, so a sender's datagrams are handled and forwarded in the
  // order they came, and neither the lobby's requests nor the saves hold
  // the relay up. Rooms are independent: a datagram holds the registry's
  // lock only while its room is found, then its room's own lock.
  void start_relay_threads(const std::vector<platform::socket_t>& sockets);
  // Ends and joins the relay threads (before their sockets are closed).
  void stop_relay_threads();
  bool relay_threads_running() const;
  // Drops ended and silent rooms.
  void sweep_rooms();
  // Rooms in the registry (for tests and the load test).
  size_t room_count();
  RelayLobby& lobby();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tovra::server
