// Keeps the two frame clocks together by moving the game's own frame time
// stamp: a side that runs ahead waits a few milliseconds per frame, a side
// two or more turns behind lets its next frame come early.
#include <algorithm>

#include "platform/platform.h"
#include "pvp/common/engine_core.h"

namespace tovra::pvp {

void apply_time_sync(DojaRuntime& rt, MatchCore& m, const PvpSession& s, uint16_t round, uint32_t local_turn,
                     int64_t& frame_clock) {
  const std::optional<uint32_t> latest = latest_remote_turn(s, round);
  const uint32_t remote_turn = latest ? *latest : m.round_start_turn;
  const int32_t lead = static_cast<int32_t>(local_turn - remote_turn);
  int32_t skew;
  if (s.peer_lag_present && s.peer_lag_round == round) {
    skew = lead - static_cast<int32_t>(s.peer_lag_value);
  } else {
    const int32_t rtt_ticks = s.rtt > 0 ? (s.rtt + 62) / 124 : 0;
    skew = (lead - rtt_ticks) * 2;
  }
  const int32_t wait = compute_time_sync_wait(m.time_sync, static_cast<float>(skew), static_cast<float>(lead));
  if (wait > 0) {
    frame_clock += wait;
    if (rt.pvp_auto_bot) rt.host().sleep_ms(rt, std::clamp(wait / 6, 1, 5));
  } else if (latest && lead <= -2 && !rt.fast_forward) {
    frame_clock -= std::min<int64_t>(14 * static_cast<int64_t>(remote_turn - local_turn), 42);
  }
}

}  // namespace tovra::pvp
