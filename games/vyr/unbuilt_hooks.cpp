// Pass-through bodies of the hooks: the behaviour with every assist off, no
// battle room and no verification suite. A hook moves out of this file when
// the code that implements it is built.
#include "games/common/unbuilt.h"
#include "games/vyr/hooks.h"

namespace vyr::VYR_NS {

namespace {
int64_t pass(const char* name, int64_t value) { return tovra::games::unbuilt_hook(kBuildName, name, value); }
}  // namespace

PvpFrameHook pvp_frame_hook = nullptr;

bool pvp_frame_guarded(tovra::DojaRuntime& rt, int32_t canvas) {
  if (pvp_frame_hook) return pvp_frame_hook(rt, canvas);
  return pass("pvp_frame_guarded", 0) != 0;
}
// With no assist options the continue loads the ScratchPad's save.

}  // namespace vyr::VYR_NS
