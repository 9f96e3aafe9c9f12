// The parts of HvCanvas.run, so that a test can drive single frames.
#pragma once
#include <cstdint>

#include "games/qeb/build.h"

namespace tovra {
class DojaRuntime;
}

namespace qeb::QEB_NS::main_loop {

// The frame period: 1000 / (15 + 1) in integer arithmetic.
inline constexpr int64_t kFramePeriodMs = 1000 / (15 + 1);

// Surfaces, font, boot image, start-up sequence, title music, scene -2.
void setup(tovra::DojaRuntime& rt, int32_t canvas);
// Waits until a frame period has passed since `mill`, then restamps it.
void wait_for_frame(tovra::DojaRuntime& rt);
// The method that runs a frame of `scene`, or null for a scene without one.
using SceneMethod = void (*)(tovra::DojaRuntime& rt, int32_t canvas);
SceneMethod scene_method(int32_t scene);
// One frame after the wait: suites, online battle, assist, scene, music
// restart, margins, presentation, sound, soft keys, frame counter.
void run_frame(tovra::DojaRuntime& rt, int32_t canvas);

}  // namespace qeb::QEB_NS::main_loop
