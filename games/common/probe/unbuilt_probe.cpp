// The test seam of the unbuilt methods and hooks: the one process-wide probe
// slot. Only test and benchmark programs link this library; it fills in the
// weak reference of games/common/unbuilt.cpp.
#include "games/common/unbuilt.h"

namespace tovra::games {

namespace {
UnbuiltProbe* g_probe = nullptr;
}  // namespace

UnbuiltProbe* installed_unbuilt_probe() { return g_probe; }

void set_unbuilt_probe(UnbuiltProbe* probe) { g_probe = probe; }

}  // namespace tovra::games
