#include "apps/server/lib/battle.h"

namespace tovra::server {

// Until the shared lobby-and-relay core is wired in, the lobby answers every
// route as unknown and the relay drops every datagram.
struct ServerBattle::Impl {
  std::function<uint64_t()> clock;
  platform::socket_t udp = platform::kInvalidSocket;
};

ServerBattle::ServerBattle(std::function<uint64_t()> clock) : impl_(std::make_unique<Impl>()) {
  impl_->clock = std::move(clock);
}
ServerBattle::~ServerBattle() = default;

void ServerBattle::set_relay_socket(platform::socket_t udp) { impl_->udp = udp; }

void ServerBattle::handle_lobby_request(HttpResponse& response, const std::string&, const std::string&,
                                        const std::vector<uint8_t>&) {
  const std::string body = "{\"ok\":false,\"error\":\"unknown_endpoint\"}";
  response.status = 404;
  response.headers["Content-Type"] = "application/json";
  response.headers["Content-Length"] = std::to_string(body.size());
  response.body.assign(body.begin(), body.end());
}

void ServerBattle::handle_relay_datagram(platform::socket_t, const uint8_t*, size_t, const platform::SocketAddress&) {}

void ServerBattle::sweep_rooms() {}

size_t ServerBattle::room_count() { return 0; }

}  // namespace tovra::server
