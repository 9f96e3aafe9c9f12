#include "games/common/unbuilt.h"

namespace tovra::games {

// Defined only by the test seam (games/common/probe/), which the test and
// benchmark programs link in; in the shipped programs the reference stays
// unresolved and null, so they hold no probe and consult none.
UnbuiltProbe* installed_unbuilt_probe() __attribute__((weak));

namespace {
UnbuiltProbe* probe() { return installed_unbuilt_probe ? installed_unbuilt_probe() : nullptr; }
}  // namespace

int64_t unbuilt_hook(const char* build, const char* name, int64_t pass_through) {
  int64_t value = pass_through;
  if (UnbuiltProbe* p = probe(); p && p->hook(build, name, value)) return value;
  return pass_through;
}

}  // namespace tovra::games
