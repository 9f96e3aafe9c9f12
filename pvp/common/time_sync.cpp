/*
 * Works out how far this side runs ahead of its peer and moves the caller's frame clock to match.
 * `apply` derives the lead and the skew from the link's newest remote turn, and `wait` smooths
 * both into milliseconds. The smoothed pair carries over from frame to frame.
 */
#include "pvp/common/time_sync.h"

#include "pvp/common/run_mode.h"
#include "pvp/common/engine_core.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.h"
#include "runtime/seeded_faults.h"

namespace tovra::pvp {

int32_t TimeSync::wait(float lead, float diff) {
  const float T = 1000.0f / 62.0f;
  float x = std::fabs(lead) <= 1.0f ? 0.0f : tovra::seeded_fault("time-sync-sign") ? -lead : lead;
  // Growth is followed slowly and decline quickly, so one late packet adds little wait.
  float k = x > lead_ ? 0.22f : 0.6f;
  lead_ += (x - lead_) * k;
  lead_ = std::max(0.0f, lead_);
  diff_ += (diff - diff_) * 0.4f;
  diff_ = std::max(-0.48f, diff_);
  if (diff_ <= 0.0f || lead_ <= 0.05f) return 0;
  // With a smoothed lead of 2 and difference of 1, v is about 2.1, the tick rate rounds to 71 and
  // the result is 9.
  float v = std::min(lead_ * 1.048387f, diff_ * 12.096774f);
  v = std::clamp(v, 0.0f, 5.806452f);
  if (v <= 0.05f) return 0;
  float w = std::round(1000.0f / std::max(T - v, 4.0f));
  return std::clamp(static_cast<int32_t>(w) - 62, 0, 38);
}

void TimeSync::apply(DojaRuntime& rt, const MatchLink& s, uint16_t round, uint32_t round_start, uint32_t local_turn,
                     int64_t& frame_clock) {
  const std::optional<uint32_t> latest = s.latest_remote_turn(round);
  const uint32_t remote_turn = latest ? *latest : round_start;
  const int32_t lead = static_cast<int32_t>(local_turn - remote_turn);
  int32_t skew;
  if (const std::optional<int16_t> peer_lag = s.peer_lag(round)) {
    skew = lead - static_cast<int32_t>(*peer_lag);
  } else {
    // The round trip is rounded to the nearest 124 ms: 100 ms counts as one turn, so a lead of 3
    // gives a skew of 4.
    const int32_t rtt = s.round_trip_ms();
    const int32_t rtt_ticks = rtt > 0 ? (rtt + 62) / 124 : 0;
    skew = (lead - rtt_ticks) * 2;
  }
  const int32_t w = wait(static_cast<float>(skew), static_cast<float>(lead));
  if (w > 0) {
    frame_clock += w;
    if (auto_bot()) rt.host().sleep_ms(rt, std::clamp(w / 6, 1, 5));
  } else if (latest && lead <= -2 && !rt.fast_forward) {
    frame_clock -= std::min<int64_t>(14 * static_cast<int64_t>(remote_turn - local_turn), 42);
  }
}

void apply_time_sync(DojaRuntime& rt, MatchCore& m, const MatchLink& s, uint16_t round, uint32_t local_turn,
                     int64_t& frame_clock) {
  m.time_sync.apply(rt, s, round, m.round_start_turn, local_turn, frame_clock);
}

}  // namespace tovra::pvp
