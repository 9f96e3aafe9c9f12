// Graphics calls of the drawing primitives.
#pragma once
#include <cstdint>

#include "games/common/jcall.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::draw {

inline constexpr const char* kGraphics = "com/nttdocomo/ui/Graphics";
inline constexpr const char* kFont = "com/nttdocomo/ui/Font";

// No receiver object is passed, unlike in the other calls here, since getColorOfRGB is a static
// method.
inline int32_t rgb(tovra::DojaRuntime& rt, int32_t r, int32_t g, int32_t b) {
  return tovra::games::jcall_int(rt, kGraphics, "getColorOfRGB", "(III)I", r, g, b);
}
// Here g is the graphics object and gr the green part. The colour stays set on that object, so
// later fills use it until the next call.
inline void set_colour(tovra::DojaRuntime& rt, int32_t g, int32_t r, int32_t gr, int32_t b) {
  tovra::games::jcall(rt, kGraphics, "setColor", "(I)V", g, rgb(rt, r, gr, b));
}
// Paints in whatever colour was last set on g.
inline void fill(tovra::DojaRuntime& rt, int32_t g, int32_t x, int32_t y, int32_t w, int32_t h) {
  tovra::games::jcall(rt, kGraphics, "fillRect", "(IIII)V", g, x, y, w, h);
}
inline void draw_image(tovra::DojaRuntime& rt, int32_t g, int32_t image, int32_t x, int32_t y) {
  tovra::games::jcall(rt, kGraphics, "drawImage", "(Lcom/nttdocomo/ui/Image;II)V", g, image, x, y);
}
// The destination comes before the source corner, and one size serves both, so nothing is scaled.
// The longer descriptor is what selects this drawImage overload.
inline void draw_region(tovra::DojaRuntime& rt, int32_t g, int32_t image, int32_t x, int32_t y, int32_t sx, int32_t sy,
                        int32_t w, int32_t h) {
  tovra::games::jcall(rt, kGraphics, "drawImage", "(Lcom/nttdocomo/ui/Image;IIIIII)V", g, image, x, y, sx, sy, w, h);
}
inline void flip_mode(tovra::DojaRuntime& rt, int32_t g, int32_t mode) {
  tovra::games::jcall(rt, kGraphics, "setFlipMode", "(I)V", g, mode);
}

}  // namespace qeb::QEB_NS::draw
