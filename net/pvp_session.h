// The client side of one online battle: its datagram endpoint aimed at the
// room's relay, the room identity, the match-format negotiation and the
// stores of everything the peer sent until the battle engine asks for it.
// Polled on the game thread; no thread and no locks of its own. What the
// lobby does with it (create, join, leave, the process-wide session) is the
// lobby client's.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "net/datagram_endpoint.h"
#include "net/match_link.h"
#include "net/tvrp_codec.h"

namespace tovra {

struct PvpSession : MatchLink {
  PvpSession() = default;
  ~PvpSession() override;  // leaves the room
  PvpSession(const PvpSession&) = delete;
  PvpSession& operator=(const PvpSession&) = delete;

  platform::socket_t socket = platform::kInvalidSocket;
  // Set instead of the socket for an in-process transport.
  DatagramPort* port = nullptr;
  platform::SocketAddress relay_address;
  ServerAddress lobby_server;
  uint32_t room_id = 0;
  uint32_t token = 0;
  uint8_t slot = 0;
  bool bo3_asked = false;
  bool bo3 = false;
  bool peer_knows_formats = false;
  bool bo3_settled = false;
  bool legacy_build = false;
  uint32_t room_seed = 0;
  bool bound = false;
  bool started = false;
  bool peer_gone = false;
  // The room came from a quick match (a join with no room id).
  bool quick_match = false;
  // The room-closed notice came before any answer to this side's bind: the
  // seat was taken by another guest, or the room went, before it bound.
  bool closed_before_bind = false;
  bool match_end_received = false;
  int32_t match_end_value = -1;
  bool peer_build_received = false;
  bool build_acked = false;
  uint32_t bind_count = 0;
  std::string last_lobby_error;
  FighterBuild peer_build;
  int64_t last_bind = 0;
  int64_t last_ping = 0;
  int64_t last_input_ack = 0;
  int64_t last_keep_alive = 0;
  // Datagrams the peer itself sent (not what the relay answers or replays
  // of it): how many, and when the last one came. The engine's disconnect
  // timer runs from it whatever the phase.
  uint32_t peer_datagrams = 0;
  int64_t last_peer_datagram = 0;
  // The peer's word on this side's state digests: of round
  // `peer_digest_round`, it holds (or gave up on) every turn's digest below
  // `peer_digest_turn`. Carried by the keep-alive's header.
  bool peer_digest_ack = false;
  uint16_t peer_digest_round = 0;
  uint32_t peer_digest_turn = 0;
  int64_t last_digest_ack = 0;
  uint64_t last_digest_ack_key = ~uint64_t{0};
  uint64_t last_input_ack_key = ~uint64_t{0};
  int32_t rtt = -1;
  bool peer_lag_present = false;
  uint16_t peer_lag_round = 0;
  uint32_t peer_lag_turn = 0;
  int16_t peer_lag_value = 0;
  std::string peer_name;
  std::map<uint32_t, uint32_t> turn_acks;
  std::map<uint64_t, uint32_t> remote_inputs;
  std::map<uint64_t, uint16_t> remote_extras;
  std::map<uint64_t, uint32_t> sent_inputs;
  std::map<uint16_t, CustomCommit> peer_commits;
  std::unordered_set<uint16_t> acked_commit_rounds;
  std::deque<std::vector<uint8_t>> data_queue;

  // The clock of the session's own timers (binds, pings, keep-alives, and
  // how often its acknowledgements go out), in milliseconds: the steady
  // clock unless set, as a test sets it to run a match on virtual time.
  std::function<int64_t()> clock;

  bool socket_open() const { return socket != platform::kInvalidSocket || port != nullptr; }

  // The match's link over this session.
  bool poll() override;
  bool in_room() const override { return socket_open() && room_id != 0; }
  uint32_t room() const override { return room_id; }
  bool room_started() const override { return started; }
  bool peer_left() const override { return peer_gone; }
  bool seat_refused() const override { return quick_match && slot == 2 && closed_before_bind; }
  void leave() override;
  MatchTerms terms() const override { return {slot, room_seed, bo3, bo3_asked, peer_knows_formats}; }
  std::string peer_display_name() const override { return peer_name; }
  uint32_t peer_datagram_count() const override { return peer_datagrams; }
  int64_t last_peer_datagram_ms() const override { return last_peer_datagram; }
  int32_t round_trip_ms() const override { return rtt; }
  std::optional<int16_t> peer_lag(uint16_t round) const override;
  void send_inputs(uint16_t round, uint32_t newest, const uint32_t* words, size_t count, uint16_t extra,
                   int32_t lag) override;
  void send_input_ack(uint16_t round, uint32_t turn) override;
  std::optional<uint32_t> latest_remote_turn(uint16_t round) const override;
  std::optional<uint32_t> remote_input(uint16_t round, uint32_t turn, uint16_t* extra) const override;
  bool has_remote_input_after(uint16_t round, uint32_t turn) const override;
  void send_digest_ack(uint16_t round, uint32_t turn) override;
  uint32_t digests_acked_below(uint16_t round) const override;
  void send_keep_alive() override;
  void send_build(const FighterBuild& build) override;
  const FighterBuild* peer_fighter_build() const override { return peer_build_received ? &peer_build : nullptr; }
  bool own_build_acked() const override { return build_acked; }
  void send_commit(const CustomCommit& commit) override;
  std::optional<CustomCommit> remote_commit(uint16_t round) const override;
  bool commit_acked(uint16_t round) const override;
  void send_match_end(uint32_t result) override;
  std::optional<uint32_t> peer_match_end() const override {
    if (!match_end_received) return std::nullopt;
    return static_cast<uint32_t>(match_end_value);
  }
};

// Steady clock in milliseconds.
int64_t now_ms();

PvpSession& get_pvp_session();
bool open_relay_socket(PvpSession& s, const ServerAddress& server);
void close_relay_socket(PvpSession& s);
// The session's datagrams over `port` instead of a socket, the room's bind
// sent as open_relay_socket sends it. The port outlives the session's use.
void open_relay_port(PvpSession& s, DatagramPort& port);
void reset_session(PvpSession& s);
void set_session_bo3(int flag);
bool session_is_bo3();

// Receive path and timers; true exactly when this call saw the first
// PKT_START since the last reset.
bool poll_session(PvpSession& s);

void send_build_sync(PvpSession& s, const FighterBuild& build);
void send_commit(PvpSession& s, const CustomCommit& commit);
void send_inputs(PvpSession& s, uint16_t round, uint32_t newest, const uint32_t* words, size_t count, uint16_t extra,
                 int32_t lag_value);
void send_input_ack(PvpSession& s, uint16_t round, uint32_t turn);
void send_ping(PvpSession& s);
// An empty PKT_DATA, at most every kKeepAliveMs: it tells the peer this side
// is still there while it sends nothing else (a wait, the custom screen).
// Receivers queue only non-empty data, so an older peer ignores it.
inline constexpr int64_t kKeepAliveMs = 200;
void send_keep_alive(PvpSession& s);
// The keep-alive that also tells the peer which of its digests this side no
// longer needs: every one of `round` below `turn`. Sent when that moved (at
// most every 30 ms) and else as the keep-alive.
void send_digest_ack(PvpSession& s, uint16_t round, uint32_t turn);
// The turn below which the peer needs no digest of `round` any more; 0
// when it has said nothing of that round.
uint32_t peer_digest_ack(const PvpSession& s, uint16_t round);
void send_match_end(PvpSession& s, uint32_t result);
// Sends one header-only datagram of `kind` with the session's identity.
void send_control(PvpSession& s, uint8_t kind, uint32_t seq = 0, uint32_t ack = 0);

std::optional<uint32_t> latest_remote_turn(const PvpSession& s, uint16_t round);
std::optional<uint32_t> get_remote_input(const PvpSession& s, uint16_t round, uint32_t turn, uint16_t* extra = nullptr);
bool has_remote_input_after(const PvpSession& s, uint16_t round, uint32_t turn);
std::optional<CustomCommit> get_remote_commit(const PvpSession& s, uint16_t round);
bool commit_acked(const PvpSession& s, uint16_t round);
std::optional<uint32_t> get_turn_ack(const PvpSession& s, uint32_t turn);

// A name from the lobby or a peer made fit for the screen: whole UTF-8
// characters only (a cut-off or stray byte is dropped), control bytes
// removed, at most `max_bytes` bytes.
std::string clean_display_name(const std::string& name, size_t max_bytes = std::string::npos);

}  // namespace tovra
