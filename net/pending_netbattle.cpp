// Placeholder until the real definition is merged.
#include "runtime/gfx/text.h"

namespace tovra {

int32_t cell_advance(uint32_t cp) { return (cp >= 128 && cp <= 0xFF60) || cp > 0xFF9F ? 12 : 6; }

void draw_text_argb(uint32_t*, int32_t, int32_t, const std::string&, int32_t, int32_t, uint32_t, bool, int32_t) {}

}  // namespace tovra
