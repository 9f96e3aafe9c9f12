#include "runtime/dispatch.h"

namespace tovra::dispatch {

// Rows not built yet: the call is unmatched and returns 0.
bool ui_classes(DojaRuntime&, uint64_t*, const char*, const char*, const char*, uint64_t*, int) { return false; }

}  // namespace tovra::dispatch
