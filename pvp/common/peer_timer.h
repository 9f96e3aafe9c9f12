// The match's one disconnect timer: it runs from the last datagram the peer
// itself sent, whatever the phase, and ends a wait that the peer no longer
// answers after the stall's bound. Both sides send keep-alives while they
// wait, so a peer that is only slow never runs it out.
#pragma once
#include <cstdint>

#include "net/match_link.h"
#include "runtime/doja_runtime.h"

namespace tovra::pvp {

// Frames without progress after which a wait for the peer is over.
inline constexpr int32_t kStallFrames = 192;
// Quiet frames after which the player is told the connection is interrupted.
inline constexpr int32_t kInterruptedFrames = kStallFrames / 2;

class PeerTimer {
 public:
  enum class Verdict : uint8_t { HEARD, QUIET, INTERRUPTED, LOST };

  // A match starts: the peer counts as just heard.
  void restart(const MatchLink& s);
  // One frame of the match. HEARD when the peer sent something since the
  // last frame; INTERRUPTED once per quiet spell, when it has been quiet
  // long enough for the player to be told; LOST once the bound has passed.
  Verdict frame(const DojaRuntime& rt, const MatchLink& s);
  // Called before the frame's poll: whether this side itself stood still
  // (a suspended process or laptop) past the bound since its last frame.
  // The peer has then given up on it, whatever piled up in its socket.
  bool was_away(int64_t now);
  int32_t quiet_frames() const { return quiet_frames_; }
  // Whether the peer has been quiet for longer than `frames` frames (their
  // wall-clock time in an unattended fast run).
  bool quiet_past(const DojaRuntime& rt, int32_t frames) const;

 private:
  uint32_t seen_ = 0;
  int32_t quiet_frames_ = 0;
  int64_t quiet_since_ms_ = 0;
  bool told_ = false;
  int64_t last_frame_ms_ = 0;
};

}  // namespace tovra::pvp
