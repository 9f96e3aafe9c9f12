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
// (dx, dy, dw, dh) of the screen from (sx, sy, sw, sh) of the image.
inline void draw_scaled_image(DojaRuntime& rt, int32_t g, int32_t image, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                              int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  jcall(rt, kGraphics, "drawScaledImage", "(Lcom/nttdocomo/ui/Image;IIIIIIII)V", g, image, dx, dy, dw, dh, sx, sy, sw, sh);
}
inline void draw_rect(DojaRuntime& rt, int32_t g, int32_t x, int32_t y, int32_t w, int32_t h) {
  jcall(rt, kGraphics, "drawRect", "(IIII)V", g, x, y, w, h);
}
inline void set_flip_mode(DojaRuntime& rt, int32_t g, int32_t mode) { jcall(rt, kGraphics, "setFlipMode", "(I)V", g, mode); }
inline void lock(DojaRuntime& rt, int32_t g) { jcall(rt, kGraphics, "lock", "()V", g); }
inline void unlock(DojaRuntime& rt, int32_t g) { jcall(rt, kGraphics, "unlock", "(Z)V", g, int32_t{1}); }

inline void set_origin(DojaRuntime& rt, int32_t g, int32_t x, int32_t y) { jcall(rt, kGraphics, "setOrigin", "(II)V", g, x, y); }
inline void set_font(DojaRuntime& rt, int32_t g, int32_t font) {
  jcall(rt, kGraphics, "setFont", "(Lcom/nttdocomo/ui/Font;)V", g, font);
}
inline void draw_string(DojaRuntime& rt, int32_t g, int32_t text, int32_t x, int32_t y) {
  jcall(rt, kGraphics, "drawString", "(Ljava/lang/String;II)V", g, text, x, y);
}

// Font.getFont(type), and a font's measures.
inline int32_t get_font(DojaRuntime& rt, int32_t type) {
  return jcall_int(rt, kFont, "getFont", "(I)Lcom/nttdocomo/ui/Font;", type);
}
inline int32_t string_width(DojaRuntime& rt, int32_t font, int32_t text) {
  return jcall_int(rt, kFont, "stringWidth", "(Ljava/lang/String;)I", font, text);
}
inline int32_t font_descent(DojaRuntime& rt, int32_t font) { return jcall_int(rt, kFont, "getDescent", "()I", font); }

// Off-screen images: Image.createImage(w, h) and its Graphics, an image's
// transparent colour, and a PalettedImage made from GIF bytes with its
// Palette.
inline constexpr const char* kImage = "com/nttdocomo/ui/Image";
inline int32_t create_image(DojaRuntime& rt, int32_t w, int32_t h) {
  return jcall_int(rt, kImage, "createImage", "(II)Lcom/nttdocomo/ui/Image;", w, h);
}
inline int32_t image_graphics(DojaRuntime& rt, int32_t image) {
  return jcall_int(rt, kImage, "getGraphics", "()Lcom/nttdocomo/ui/Graphics;", image);
}
inline void set_transparent_enabled(DojaRuntime& rt, int32_t image, int32_t on) {
  jcall(rt, kImage, "setTransparentEnabled", "(Z)V", image, on);
}
inline void set_transparent_color(DojaRuntime& rt, int32_t image, int32_t color) {
  jcall(rt, kImage, "setTransparentColor", "(I)V", image, color);
}
inline constexpr const char* kPalettedImage = "com/nttdocomo/ui/PalettedImage";
inline int32_t create_paletted_image(DojaRuntime& rt, int32_t bytes) {
  return jcall_int(rt, kPalettedImage, "createPalettedImage", "([B)Lcom/nttdocomo/ui/PalettedImage;", bytes);
}
inline void set_palette(DojaRuntime& rt, int32_t image, int32_t palette) {
  jcall(rt, kPalettedImage, "setPalette", "(Lcom/nttdocomo/ui/Palette;)V", image, palette);
}
inline void palette_set_entry(DojaRuntime& rt, int32_t palette, int32_t i, int32_t color) {
  jcall(rt, "com/nttdocomo/ui/Palette", "setEntry", "(II)V", palette, i, color);
}
// A null image fails as a Java call on null would.
inline int32_t get_palette(DojaRuntime& rt, int32_t image) {
  rt.get(image);
  return jcall_int(rt, kPalettedImage, "getPalette", "()Lcom/nttdocomo/ui/Palette;", image);
}

}  // namespace tovra::games
