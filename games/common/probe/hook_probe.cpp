// The test seam of the pass-through hooks: the one process-wide probe
// slot. Only test and benchmark programs link this library; it fills in the
// weak reference of games/common/pass_through.cpp.
#include "games/common/pass_through.h"

namespace tovra::games {

namespace {
HookProbe* g_probe = nullptr;
}  // namespace

HookProbe* installed_hook_probe() { return g_probe; }

void set_hook_probe(HookProbe* probe) { g_probe = probe; }

}  // namespace tovra::games
