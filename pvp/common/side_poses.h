// Where each side's fighter stood and how it was posed at the end of one
// turn's step: what a per-turn record keeps so that a short action that only
// re-simulated turns ran can still be shown once.
#pragma once
#include <cstdint>

namespace tovra::pvp {

struct SidePoses {
  int8_t column[2] = {0, 0};
  int8_t row[2] = {0, 0};
  int16_t pose[2] = {0, 0};
  // The fighter object's frame, and the pose's own frame counter.
  int16_t frame[2] = {0, 0};
  int16_t anim[2] = {0, 0};

  // Side `side` (0 or 1) as the game's fighter values hold it.
  void record_pose(int side, int32_t x, int32_t y, int32_t pose_id, int32_t fighter_frame, int32_t pose_frame) {
    column[side] = static_cast<int8_t>(x);
    row[side] = static_cast<int8_t>(y);
    pose[side] = static_cast<int16_t>(pose_id);
    frame[side] = static_cast<int16_t>(fighter_frame);
    anim[side] = static_cast<int16_t>(pose_frame);
  }
};

}  // namespace tovra::pvp
