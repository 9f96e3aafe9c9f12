// Placeholder until the real definition is merged.
#include "runtime/gfx/text.h"

namespace tovra {

void draw_text_argb(uint32_t*, int32_t, int32_t, const std::string&, int32_t, int32_t, uint32_t, bool, int32_t) {}

}  // namespace tovra
