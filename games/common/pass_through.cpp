#include "games/common/pass_through.h"

namespace tovra::games {

// Defined only by the test seam (games/common/probe/), which the test and
// benchmark programs link in; in the shipped programs the reference stays
// unresolved and null, so they hold no probe and consult none.
HookProbe* installed_hook_probe() __attribute__((weak));

namespace {
HookProbe* probe() { return installed_hook_probe ? installed_hook_probe() : nullptr; }
}  // namespace

int64_t pass_through_hook(const char* build, const char* name, int64_t pass_through) {
  int64_t value = pass_through;
  if (HookProbe* p = probe(); p && p->hook(build, name, value)) return value;
  return pass_through;
}

}  // namespace tovra::games
