/*
 * Measures the peer's silence by comparing the session's datagram count with the last one seen,
 * while was_away keeps a separate clock for gaps between this side's own frames.
 */
#include "pvp/common/peer_timer.h"

#include "pvp/common/driver_support.h"

namespace tovra::pvp {

void PeerTimer::restart(const MatchLink& s) {
  seen_ = s.peer_datagram_count();
  quiet_frames_ = 0;
  quiet_since_ms_ = now_ms();
  told_ = false;
  last_frame_ms_ = quiet_since_ms_;
}

bool PeerTimer::quiet_past(const DojaRuntime& rt, int32_t frames) const {
  return wait_over(rt, quiet_frames_, frames, quiet_since_ms_);
}

bool PeerTimer::was_away(int64_t now) {
  // Zero means no earlier frame, so there is no gap to measure.
  const bool away = last_frame_ms_ != 0 && now - last_frame_ms_ > int64_t{kStallFrames} * kGameFrameMs;
  last_frame_ms_ = now;
  return away;
}

PeerTimer::Verdict PeerTimer::frame(const DojaRuntime& rt, const MatchLink& s) {
  if (s.peer_datagram_count() != seen_) {
    seen_ = s.peer_datagram_count();
    quiet_frames_ = 0;
    // Dated from the last datagram itself, not from the frame that noticed it.
    quiet_since_ms_ = s.last_peer_datagram_ms();
    told_ = false;
    return Verdict::HEARD;
  }
  ++quiet_frames_;
  if (wait_over(rt, quiet_frames_, kStallFrames - 1, quiet_since_ms_)) return Verdict::LOST;
  if (!told_ && wait_over(rt, quiet_frames_, kInterruptedFrames - 1, quiet_since_ms_)) {
    told_ = true;
    return Verdict::INTERRUPTED;
  }
  return Verdict::QUIET;
}

}  // namespace tovra::pvp
