// Local inputs written one turn ahead, the redundant window sent with every
// packet, and the merge of the peer's inputs into the remote ring.
#include <algorithm>

#include "pvp/common/engine_core.h"

namespace tovra::pvp {

// A turn already filled is not rewritten, since set_local would also clear its confirmed flag.
// With turn 10 fresh, mask goes to 10 and 11; the next call, for turn 11, writes only 12.
void fill_local_inputs(MatchCore& m, uint32_t turn, uint32_t mask, bool hold) {
  uint32_t target;
  if (!hold) {
    if (m.local_fill_fresh) {
      m.rings.set_local(turn, mask);
      m.local_filled_turn = turn;
      m.local_fill_fresh = 0;
    }
    target = turn + 1;
  } else {
    // A hold fills no further than the turn before the present one, so turn and turn + 1 stay open
    // for a later mask.
    target = turn > m.round_start_turn ? turn - 1 : m.round_start_turn;
  }
  while (m.local_filled_turn < target) {
    ++m.local_filled_turn;
    m.rings.set_local(m.local_filled_turn, mask);
  }
}

uint8_t collect_local_input_window(const MatchCore& m, uint32_t newest, uint32_t out[8]) {
  return m.rings.local_window(newest, m.round_start_turn, out);
}

void send_local_inputs(MatchCore& m, MatchLink& s, uint16_t round, uint32_t turn) {
  // Past this check turn - 1 lies within the round, so the window's unsigned count cannot wrap.
  if (turn <= m.round_start_turn) return;
  uint32_t window[8] = {};
  const uint8_t count = collect_local_input_window(m, turn - 1, window);
  s.send_inputs(round, turn - 1, window, count, 0, kNoLagValue);
}

void pull_confirmed_remote_inputs(MatchCore& m, const MatchLink& s, uint16_t round, uint32_t upto) {
  for (uint32_t t = m.confirmed_turn; t < upto; ++t) {
    if (!m.rings.confirmed(t)) {
      auto input = s.remote_input(round, t, nullptr);
      // Stopping at the first gap keeps confirmed_turn contiguous, though later inputs may already
      // be here.
      if (!input) return;
      m.rings.confirm(t, *input);
    }
    m.confirmed_turn = t + 1;
  }
}

int32_t find_first_misprediction(MatchCore& m, const MatchLink& s, uint16_t round, uint32_t current) {
  // The subtraction is guarded against unsigned wrap: current 200 starts at 74, current 50 at 0.
  uint32_t start = current >= kMispredictionWindow ? current - kMispredictionWindow : 0;
  start = std::max(start, m.round_start_turn);
  int32_t first = -1;
  for (uint32_t t = start; t < current; ++t) {
    if (m.rings.confirmed(t)) continue;
    auto input = s.remote_input(round, t, nullptr);
    if (!input) continue;
    // Compared before confirm overwrites the guess.
    const bool differs = m.rings.remote(t) != *input;
    m.rings.confirm(t, *input);
    // The scan goes on after the first difference, so later arrivals are confirmed too.
    if (differs && first < 0) first = static_cast<int32_t>(t);
  }
  return first;
}

}  // namespace tovra::pvp
