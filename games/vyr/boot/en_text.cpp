// The EN build's placements of a text about a point.
#include "games/vyr/data/data_common.h"

namespace vyr::VYR_NS::HvCanvas {

#if VYR_BUILD_EN
using namespace data;

namespace {
int32_t width(DojaRuntime& rt, int32_t text) { return string_width(rt, sf_app_HvCanvas_font, text); }
}  // namespace

void EnTextDraw(DojaRuntime& rt, int32_t text, int32_t x, int32_t y) { StrDraw(rt, text, x + 6, y); }
void EnStrDrawCenter(DojaRuntime& rt, int32_t text, int32_t x, int32_t y) { StrDraw(rt, text, x - width(rt, text) / 2, y); }
void EnStrDrawRight(DojaRuntime& rt, int32_t text, int32_t x, int32_t y) { StrDraw(rt, text, x - width(rt, text), y); }
#endif

}  // namespace vyr::VYR_NS::HvCanvas
