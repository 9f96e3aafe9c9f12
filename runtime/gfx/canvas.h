// Software raster of the 240x240 canvas, its text layers and off-screen images.
#pragma once
#include <cstdint>
#include <string>

namespace tovra {

class DojaRuntime;

// Where one drawing operation writes. Layers may be absent (null).
struct DrawTarget {
  uint32_t* base = nullptr;     // straight ARGB
  uint32_t* text = nullptr;     // width*height premultiplied
  uint32_t* hd_text = nullptr;  // (width*s)*(height*s) premultiplied
  int32_t width = 0;
  int32_t height = 0;
  int32_t hd_scale = 3;
};

// ---- pixel rules ----
void over_premultiplied(uint32_t& pixel, uint32_t c);
uint32_t flatten_pixel(uint32_t base, uint32_t t);
void fade_pixel(uint32_t& pixel, uint32_t a);

// ---- primitives ----
void target_fill_or_outline(const DrawTarget& t, bool fill, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb);
void target_blit_image(DojaRuntime& rt, const DrawTarget& t, int32_t src_ref, int32_t dx, int32_t dy, int32_t sx,
                       int32_t sy, int32_t sw, int32_t sh, int32_t dw, int32_t dh, int32_t flip);
void target_draw_text(const DrawTarget& t, const std::string& utf8, int32_t x, int32_t y, uint32_t argb, bool base);

void fill_rect_argb(uint32_t* buf, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h,
                    uint32_t argb);
void outline_rect_argb(uint32_t* buf, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h,
                       uint32_t argb);
void fade_text_layers_rect(uint32_t* text, uint32_t* hd, int32_t width, int32_t height, int32_t s, int32_t x,
                           int32_t y, int32_t w, int32_t h, uint32_t alpha);
void fade_text_layers_outline(uint32_t* text, uint32_t* hd, int32_t width, int32_t height, int32_t s, int32_t x,
                              int32_t y, int32_t w, int32_t h, uint32_t alpha);
void draw_text_shadowed(uint32_t* buf, int32_t width, int32_t height, const std::string& utf8, int32_t x, int32_t y,
                        uint32_t argb, bool shadow);
void draw_text_layers_shadowed(uint32_t* text, uint32_t* hd, int32_t width, int32_t height, int32_t s,
                               const std::string& utf8, int32_t x, int32_t y, uint32_t argb, bool shadow);

// ---- Graphics operations (origin, flip mode and target of the Graphics record) ----
void graphics_draw_image(DojaRuntime& rt, int32_t graphics_ref, int32_t image_ref, int32_t dx, int32_t dy, int32_t sx,
                         int32_t sy, int32_t sw, int32_t sh, int32_t dw, int32_t dh);
void graphics_draw_string(DojaRuntime& rt, int32_t graphics_ref, const std::string& utf8, int32_t x, int32_t y);
// fillRect / drawRect with the Graphics colour made opaque.
void graphics_fill_or_outline(DojaRuntime& rt, int32_t graphics_ref, bool fill, int32_t x, int32_t y, int32_t w,
                              int32_t h);

// ---- native fast paths on the screen (no origin, alpha honoured) ----
void canvas_fill_rect(DojaRuntime& rt, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb);
void canvas_draw_rect(DojaRuntime& rt, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb);
void canvas_draw_text(DojaRuntime& rt, const std::string& utf8, int32_t x, int32_t y, uint32_t argb, uint8_t shadow);
int32_t canvas_text_width(DojaRuntime& rt, const std::string& utf8);

// The 1x pixel font's advance of a code point, or a negative value when the
// font has no glyph for it; canvas_text_width uses it in pixel-font mode.
// Until the font system installs its own, every code point counts its cell.
using PixelAdvanceFn = int32_t (*)(uint32_t code_point);
void set_pixel_advance_source(PixelAdvanceFn fn);

// ---- the screen's empty text rows ----
// A note of the screen rows that have no HD text, so that opaque drawing
// skips clearing them. Graphics.lock of the screen reads it from the HD
// layer the first time it sees that layer; from then on every writer keeps
// it: text drawn into the screen takes the rows it reaches off the note, an
// opaque span over a whole row puts the row back. The 1x text layer's rows
// join the note at each lock as opaque spans cover them whole, and
// Graphics.unlock forgets those. Code that writes the screen's HD layer
// other than through these drawing functions calls mark_hd_rows_written for
// the screen rows [y0, y1) it wrote (zeros need no call); code that writes
// the 1x text layer so must do so outside a lock.
void note_empty_hd_rows(DojaRuntime& rt);
void forget_empty_hd_rows();
void mark_hd_rows_written(DojaRuntime& rt, int32_t y0, int32_t y1);
// The in-between replay's own 1x text layer (width x height): its rows
// without text are read once, and drawing into it skips clearing them as on
// the screen, until forgotten.
void note_empty_text_rows(const uint32_t* text, int32_t width, int32_t height);
void forget_empty_text_rows();
// Whether the note holds rt's HD layer and has every row of it empty.
bool screen_hd_empty(DojaRuntime& rt);

// ---- shared helpers ----
// The screen as a target (the HD layer only when it has the scale's size).
DrawTarget screen_target(DojaRuntime& rt);
// Whether text also goes into the base pixels (self-test, or headless without a dump).
bool text_into_base(const DojaRuntime& rt);
// Whether screen drawing calls are recorded for in-between frames.
bool command_gate(DojaRuntime& rt);
// Calls fn(code point) for each code point of UTF-8 text (bad bytes give U+FFFD).
template <typename Fn>
void for_each_code_point(const std::string& s, Fn fn);
int32_t cell_width_sum(const std::string& utf8);

template <typename Fn>
void for_each_code_point(const std::string& s, Fn fn) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* e = p + s.size();
  while (p < e) {
    uint32_t c = *p;
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || e - p <= extra) {
      fn(0xFFFDu);
      ++p;
      continue;
    }
    if (extra > 0) c &= 0x3Fu >> extra;
    bool ok = true;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (p[i] & 0x3Fu);
    }
    if (!ok) {
      fn(0xFFFDu);
      ++p;
      continue;
    }
    fn(c);
    p += extra + 1;
  }
}

}  // namespace tovra
