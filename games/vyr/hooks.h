// The native hooks that this build's translated code calls at fixed points:
// the verification suites, the online battle engine, the assist options and
// autosave. Each hook's body passes the game's own value through (the
// behaviour with every assist off and no battle room) until the code that
// implements it replaces it.
#pragma once
#include <cstdint>

#include "games/vyr/build.h"

namespace tovra {
class DojaRuntime;
}

namespace vyr::VYR_NS {

// Run inside the first frame when the runtime's suite flag is set; they end
// the process with the suite's result.
void run_assist_self_test(tovra::DojaRuntime& rt, int32_t canvas);
void run_autosave_self_test(tovra::DojaRuntime& rt, int32_t canvas);

// One frame of the online battle driver; true when it owned the frame (the
// main loop then skips the assist update and the scene). Logs its own
// JavaExceptions.
bool pvp_frame_guarded(tovra::DojaRuntime& rt, int32_t canvas);

// Assist options, autosave tick and slot hotkeys, once a frame.
void assist_frame_update(tovra::DojaRuntime& rt, int32_t canvas);

}  // namespace vyr::VYR_NS
