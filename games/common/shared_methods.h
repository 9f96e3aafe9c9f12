// Translated methods that every game build shares; they touch no build's
// statics.
#pragma once
#include <cstdint>

namespace tovra {
class DojaRuntime;
}

namespace tovra::games {

// App.<init>: the application object (class id 1, no fields), made the
// runtime's current application.
int32_t App_init(DojaRuntime& rt);

// HvCanvas.IntGet: the signed big-endian int at a[offset .. offset + 3].
int32_t HvCanvas_IntGet(DojaRuntime& rt, int32_t array, int32_t offset);

}  // namespace tovra::games
