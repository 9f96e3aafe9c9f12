// The rollback combat frame both games' engines run: the local input sent
// with its digest, a late remote input's misprediction replayed, the
// digests exchanged, the wait for the peer when it is too far behind, and
// the turn run with the remote input known or predicted.
#pragma once
#include <cstdint>
#include <utility>

#include "net/pvp_session.h"
#include "pvp/common/driver_support.h"
#include "pvp/common/engine_core.h"
#include "pvp/common/rollback_on.h"
#include "runtime/doja_runtime.h"

namespace tovra::pvp {

// Turns a side runs ahead of the last confirmed remote input before it
// waits, and unconfirmed turns after which it asks for them unprompted.
inline constexpr uint32_t kPredictLimit = 12, kAckFreeLimit = 4;

// What the combat frame needs of a game beyond its rollback core.
class CombatGame : public GameAdapter {
 public:
  // The frame's local input from the keys held (the bot's in an unattended run).
  virtual uint32_t local_input(uint32_t keys) = 0;
  // The round's commit again: the peer may still wait for it.
  virtual void resend_commit() = 0;
  // The round is over and settled: what follows it; the frame's answer.
  virtual bool finish_round() = 0;
  // The arena of the frame, and the box over it while the frame waits.
  virtual void render() = 0;
  virtual void render_wait() = 0;
  // The peer stopped answering past the stall's bound: the local side wins,
  // leaves the room and is told.
  virtual void time_out() = 0;
  // The session left the match's room: the match is over, single play goes on.
  virtual void room_lost() = 0;
  // The peer left: the local side's win, told and drawn.
  virtual void peer_left_win() = 0;
  // The game's frame time stamp, which time sync moves.
  virtual int64_t& frame_clock() = 0;
  // Set while turns run again after a misprediction.
  virtual void set_replaying(bool) {}
};

// A CombatGame whose rollback core is an engine's own GameAdapter.
template <class Core>
using CombatGameOn = RollbackOn<CombatGame, Core>;

// One combat frame of round `round`; the frame's answer. The lost room and
// the gone peer are checked before anything runs.
bool combat_frame(DojaRuntime& rt, MatchCore& m, MatchLink& s, uint16_t round, CombatGame& game,
                  BotDigestLog& log, WallClockLimits& limits);

}  // namespace tovra::pvp
