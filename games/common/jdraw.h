// The Graphics and Font calls that the games' drawing code makes, each one
// invoke_native call with the descriptor the game passes.
#pragma once
#include <cstdint>

#include "games/common/jcall.h"
#include "runtime/doja_runtime.h"

namespace tovra::games {

inline constexpr const char* kGraphics = "com/nttdocomo/ui/Graphics";
inline constexpr const char* kFont = "com/nttdocomo/ui/Font";

// Graphics.getColorOfRGB(r, g, b).
inline int32_t rgb(DojaRuntime& rt, int32_t r, int32_t g, int32_t b) {
  return jcall_int(rt, kGraphics, "getColorOfRGB", "(III)I", r, g, b);
}
inline void set_color(DojaRuntime& rt, int32_t g, int32_t color) { jcall(rt, kGraphics, "setColor", "(I)V", g, color); }
// setColor(getColorOfRGB(r, gr, b)).
inline void set_rgb(DojaRuntime& rt, int32_t g, int32_t r, int32_t gr, int32_t b) { set_color(rt, g, rgb(rt, r, gr, b)); }
inline void fill_rect(DojaRuntime& rt, int32_t g, int32_t x, int32_t y, int32_t w, int32_t h) {
  jcall(rt, kGraphics, "fillRect", "(IIII)V", g, x, y, w, h);
}
// The whole image with its top left corner at (x, y).
inline void draw_image(DojaRuntime& rt, int32_t g, int32_t image, int32_t x, int32_t y) {
  jcall(rt, kGraphics, "drawImage", "(Lcom/nttdocomo/ui/Image;II)V", g, image, x, y);
}
// The w x h region of the image at (sx, sy), drawn at (dx, dy).
inline void draw_region(DojaRuntime& rt, int32_t g, int32_t image, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                        int32_t w, int32_t h) {
  jcall(rt, kGraphics, "drawImage", "(Lcom/nttdocomo/ui/Image;IIIIII)V", g, image, dx, dy, sx, sy, w, h);
}
inline void set_flip_mode(DojaRuntime& rt, int32_t g, int32_t mode) { jcall(rt, kGraphics, "setFlipMode", "(I)V", g, mode); }
inline void lock(DojaRuntime& rt, int32_t g) { jcall(rt, kGraphics, "lock", "()V", g); }
inline void unlock(DojaRuntime& rt, int32_t g) { jcall(rt, kGraphics, "unlock", "(Z)V", g, int32_t{1}); }

inline int32_t string_width(DojaRuntime& rt, int32_t font, int32_t text) {
  return jcall_int(rt, kFont, "stringWidth", "(Ljava/lang/String;)I", font, text);
}

}  // namespace tovra::games
