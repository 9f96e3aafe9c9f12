// The parts of HvCanvas.run, so that a test can drive single frames.
#pragma once
#include <cstdint>

#include "games/vyr/build.h"

namespace tovra {
class DojaRuntime;
}

namespace vyr::VYR_NS::main_loop {

// The frame period: 1000 / (15 + 1) in integer arithmetic.
inline constexpr int64_t kFramePeriodMs = 1000 / (15 + 1);

// Graphics, buffers, map layers, origin, font, boot sequence, BGM 0,
// scene -2.
void setup(tovra::DojaRuntime& rt, int32_t canvas);

// The loop's own state between frames: the frame-rate reference time.
struct FrameClock {
  int64_t rate_ref = 0;
};

// Waits until a frame period has passed since `mill`, then restamps it.
void wait_for_frame(tovra::DojaRuntime& rt);
// One frame after the wait: suites, online battle, assist, scene, BGM
// restart, margins, presentation, soft keys, counter, sound, play time.
void run_frame(tovra::DojaRuntime& rt, int32_t canvas, FrameClock& clock);

}  // namespace vyr::VYR_NS::main_loop
