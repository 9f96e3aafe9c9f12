// Keeps the two frame clocks together: a side that runs ahead of its peer
// waits a few milliseconds per frame, a side two or more turns behind lets
// its next frame come early. The lead and the difference are smoothed over
// the frames of one combat round.
#pragma once
#include <cstdint>

#include "net/match_link.h"
#include "runtime/doja_runtime.h"

namespace tovra::pvp {

class TimeSync {
 public:
  // A round starts: nothing smoothed yet.
  void reset() { *this = TimeSync{}; }
  // The extra wait per game tick (0..38 ms) for this frame's skew (`lead`,
  // turns ahead less the link's share) and its lead in turns (`diff`).
  int32_t wait(float lead, float diff);
  // Moves the game's frame time stamp `frame_clock` for the frame whose
  // newest local turn is `local_turn`, in round `round` begun at
  // `round_start`.
  void apply(DojaRuntime& rt, const MatchLink& s, uint16_t round, uint32_t round_start, uint32_t local_turn,
             int64_t& frame_clock);

 private:
  float lead_ = 0;
  float diff_ = 0;
};

}  // namespace tovra::pvp
