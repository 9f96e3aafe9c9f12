// How a match reaches its peer: the one interface through which the battle
// engine sends and asks, whatever carries the datagrams (the UDP session to
// the room's relay, or an in-process pair for tests). Polled on the game
// thread; an implementation needs no thread of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "net/tvrp_codec.h"

namespace tovra {

// Lag value that stands for "no lag value" in send_inputs.
inline constexpr int32_t kNoLagValue = 0x8000;

// What the room settled for the match: this side's slot (1 hosts), the
// room's seed (0: none given), the format, whether this side asked for a
// best-of-three and whether the peer's build understands formats at all.
struct MatchTerms {
  uint8_t slot = 0;
  uint32_t room_seed = 0;
  bool bo3 = false;
  bool bo3_asked = false;
  bool peer_knows_formats = false;
};

// What a PKT_MATCH_END says, from its sender's side: it left a running
// match, it won, it lost, or the match was a draw.
inline constexpr uint32_t kMatchEndLeft = 0, kMatchEndWon = 1, kMatchEndLost = 2, kMatchEndDraw = 3;

class MatchLink {
 public:
  virtual ~MatchLink() = default;

  // ---- the room ----
  // Takes in what came and runs the link's own timers; true exactly when
  // this call saw the room start.
  virtual bool poll() = 0;
  // Connected and bound to a room, and that room's id (0: none).
  virtual bool in_room() const = 0;
  virtual uint32_t room() const = 0;
  virtual bool room_started() const = 0;
  // The peer left the room, or the relay never answered for it.
  virtual bool peer_left() const = 0;
  // A quick-match guest's room was closed to it before its bind was
  // answered: another guest's bind took the seat first, or the room went.
  // Another quick match may find it a room.
  virtual bool seat_refused() const = 0;
  virtual void leave() = 0;
  virtual MatchTerms terms() const = 0;
  // The peer's name as it gave it (not yet made fit for the screen).
  virtual std::string peer_display_name() const = 0;

  // ---- the peer's clock ----
  // Datagrams the peer itself sent (not the relay's answers or replays of
  // them), and when the last one came; the disconnect timer runs from it.
  virtual uint32_t peer_datagram_count() const = 0;
  virtual int64_t last_peer_datagram_ms() const = 0;
  // The relay's round trip in ms, -1 before the first answer.
  virtual int32_t round_trip_ms() const = 0;
  // The lead over this side the peer last reported for `round`.
  virtual std::optional<int16_t> peer_lag(uint16_t round) const = 0;

  // ---- inputs and digests ----
  // `words` newest first, the newest of turn `newest`; `extra` is the
  // digest the packet carries (0: none); `lag` kNoLagValue for none.
  virtual void send_inputs(uint16_t round, uint32_t newest, const uint32_t* words, size_t count, uint16_t extra,
                           int32_t lag) = 0;
  virtual void send_input_ack(uint16_t round, uint32_t turn) = 0;
  virtual std::optional<uint32_t> latest_remote_turn(uint16_t round) const = 0;
  // The peer's input of `turn`; `extra` (when given) gets the digest its
  // packet carried.
  virtual std::optional<uint32_t> remote_input(uint16_t round, uint32_t turn, uint16_t* extra) const = 0;
  virtual bool has_remote_input_after(uint16_t round, uint32_t turn) const = 0;
  // This side needs no more of the peer's digests of `round` below `turn`.
  virtual void send_digest_ack(uint16_t round, uint32_t turn) = 0;
  // The turn below which the peer needs no digest of `round` any more; 0
  // when it has said nothing of that round.
  virtual uint32_t digests_acked_below(uint16_t round) const = 0;
  // Tells the peer this side is still there while it sends nothing else;
  // paced by the link.
  virtual void send_keep_alive() = 0;

  // ---- the match's exchanges ----
  virtual void send_build(const FighterBuild& build) = 0;
  // The peer's build once it came, else null.
  virtual const FighterBuild* peer_fighter_build() const = 0;
  // The peer holds this side's build.
  virtual bool own_build_acked() const = 0;
  virtual void send_commit(const CustomCommit& commit) = 0;
  virtual std::optional<CustomCommit> remote_commit(uint16_t round) const = 0;
  virtual bool commit_acked(uint16_t round) const = 0;
  // 1 this side won, 2 it lost, 3 a draw, 0 it left.
  virtual void send_match_end(uint32_t result) = 0;
  // What the peer's match end said, from its side; none before it came.
  virtual std::optional<uint32_t> peer_match_end() const = 0;
};

}  // namespace tovra
