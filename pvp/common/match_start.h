// A match's start and its handshake, alike in both games: the runtime's
// checkpoint taken, the fighter builds traded until both sides hold the
// other's, the series set up and the first custom screen begun.
#pragma once
#include <cstdint>

#include "net/pvp_session.h"
#include "pvp/common/driver_support.h"
#include "pvp/common/engine_core.h"
#include "runtime/doja_runtime.h"

namespace tovra::pvp {

// What the start and the handshake need of a game's driver: its fighter
// build exchange and its first game.
class MatchStart {
 public:
  virtual ~MatchStart() = default;
  virtual MatchCore& match() = 0;
  // The match's three builds: this side's, then slot 1's and slot 2's.
  virtual FighterBuild* builds() = 0;
  // When this side's build or commit last went out.
  virtual int64_t& last_send_ms() = 0;
  // The game's statics, kept to be given back when the match ends.
  virtual void capture_statics(StaticsSnapshot& out) = 0;
  // The match record's game part at the start: its own send times and the
  // local build (into builds()[0]).
  virtual void start() = 0;
  // The peer's build as this game accepts it.
  virtual FighterBuild sanitize_peer_build(const FighterBuild& peer) = 0;
  // The arena built and the first custom screen begun.
  virtual void begin_first_game() = 0;
  // The peer never completed the exchange: no contest.
  virtual void no_contest() = 0;
};

void start_match(DojaRuntime& rt, MatchLink& s, MatchStart& game);
// One frame of the build exchange. False when it timed out, the result
// screen then to be drawn in the same frame.
bool handshake_frame(DojaRuntime& rt, MatchLink& s, MatchStart& game, WallClockLimits& limits);

}  // namespace tovra::pvp
