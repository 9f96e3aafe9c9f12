#include "apps/server/lib/battle.h"

#include <sys/socket.h>

#include <cerrno>

#include "apps/server/lib/http.h"

#include "net/pvp_session.h"
#include "net/relay_lobby.h"
#include "net/tvrp_codec.h"
#include "runtime/url.h"

namespace tovra::server {

namespace {

// A lobby name is what the battle shows of the other player, so it gets the
// fighter name's length; a uid is kept in every room and may not grow
// without bound either.
constexpr size_t kLobbyNameMax = kBuildNameMax;
constexpr size_t kLobbyUidMax = 64;
// Rooms one slice of the sweep looks at.
constexpr size_t kSweepSlice = 256;

}  // namespace

std::string limit_lobby_target(const std::string& target) {
  return rewrite_query_values(target, [](const std::string& name, const std::string& raw) -> std::optional<std::string> {
    // Every text the lobby keeps has the name's bound.
    if (name == "name" || name == "game") return url_encode(clean_display_name(url_decode(raw), kLobbyNameMax));
    if (name == "uid") return url_encode(url_decode(raw).substr(0, kLobbyUidMax));
    return std::nullopt;
  });
}

// The registry and its rules are the shared lobby-and-relay core; the
// server only gives it its clock and its UDP socket.
struct ServerBattle::Impl : DatagramSink {
  explicit Impl(std::function<uint64_t()> clock)
      : lobby([clock = std::move(clock)] { return static_cast<int64_t>(clock()); }) {
    lobby.set_method_case_insensitive(true);
    lobby.set_input_limit(kServerInputLimit);
    lobby.set_reflection_guard(true);
    lobby.set_sink(this);
    lobby.set_sweep_per_request(false);  // swept on the loop's timer
  }
  void send_datagram(const platform::SocketAddress& to, const uint8_t* data, size_t size) override {
    if (udp == platform::kInvalidSocket) return;
    if (!batching) {
      platform::send_datagram(udp, data, size, to);
      return;
    }
    if (held == outgoing.size()) outgoing.emplace_back();
    Outgoing& o = outgoing[held++];
    o.to = to;
    o.bytes.assign(data, data + size);
    if (held == kSendBatch) flush();
  }

  void flush() {
    if (held == 0) return;
    if (headers.size() < held) {
      headers.resize(held);
      vectors.resize(held);
    }
    for (size_t i = 0; i < held; ++i) {
      vectors[i] = {outgoing[i].bytes.data(), outgoing[i].bytes.size()};
      headers[i] = {};
      headers[i].msg_hdr.msg_name = outgoing[i].to.addr();
      headers[i].msg_hdr.msg_namelen = outgoing[i].to.length;
      headers[i].msg_hdr.msg_iov = &vectors[i];
      headers[i].msg_hdr.msg_iovlen = 1;
    }
    // As with one sendto a datagram: one the system refuses is dropped and
    // the rest still go.
    size_t at = 0;
    while (at < held) {
      const int n = ::sendmmsg(udp, headers.data() + at, static_cast<unsigned>(held - at), MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      at += n > 0 ? static_cast<size_t>(n) : 1;
    }
    held = 0;
  }

  // Datagrams held in a batch at most before they go.
  static constexpr size_t kSendBatch = 64;
  struct Outgoing {
    platform::SocketAddress to;
    std::vector<uint8_t> bytes;
  };
  platform::socket_t udp = platform::kInvalidSocket;
  bool batching = false;
  std::vector<Outgoing> outgoing;  // the first `held` wait; the rest keep their buffers
  size_t held = 0;
  std::vector<mmsghdr> headers;
  std::vector<iovec> vectors;
  RelayLobby lobby;
};

ServerBattle::ServerBattle(std::function<uint64_t()> clock) : impl_(std::make_unique<Impl>(std::move(clock))) {}
ServerBattle::~ServerBattle() { impl_->lobby.set_sink(nullptr); }

void ServerBattle::set_relay_socket(platform::socket_t udp) { impl_->udp = udp; }

void ServerBattle::handle_lobby_request(HttpResponse& response, const std::string& method, const std::string& target,
                                        const std::vector<uint8_t>& body, const std::string& client) {
  impl_->lobby.handle_http(response, method, limit_lobby_target(target), body, client);
}

void ServerBattle::handle_relay_datagram(platform::socket_t udp, const uint8_t* data, size_t size,
                                         const platform::SocketAddress& from) {
  (void)udp;  // the same socket the notices go out on
  impl_->lobby.handle_datagram(data, size, from);
}

void ServerBattle::begin_batch() { impl_->batching = true; }

void ServerBattle::flush_batch() {
  impl_->flush();
  impl_->batching = false;
}

void ServerBattle::sweep_rooms() {
  // In slices, so that the relay's lock is never held for all rooms.
  while (!impl_->lobby.sweep_slice(kSweepSlice)) {
  }
}

size_t ServerBattle::room_count() { return impl_->lobby.room_count(); }

RelayLobby& ServerBattle::lobby() { return impl_->lobby; }

}  // namespace tovra::server
