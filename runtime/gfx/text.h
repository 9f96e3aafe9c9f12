// Text drawing into premultiplied ARGB layers, with the DoJa cell layout.
#pragma once
#include <cstdint>
#include <string>

namespace tovra {

class FontManager;

// Coverage a of colour (r, g, b) over a premultiplied pixel: how text is
// drawn into the premultiplied layers.
inline void blend_coverage_premultiplied(uint32_t& pixel, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  if (a == 0) return;
  const uint32_t sr = (a * r + 127) / 255, sg = (a * g + 127) / 255, sb = (a * b + 127) / 255;
  if (a < 255 && pixel != 0) {
    const uint32_t keep = 255 - a;
    auto mix = [&](uint32_t s, int shift) {
      const uint32_t v = s + (((pixel >> shift) & 0xFF) * keep + 127) / 255;
      return v < 255 ? v : 255;
    };
    pixel = mix(a, 24) << 24 | mix(sr, 16) << 16 | mix(sg, 8) << 8 | mix(sb, 0);
  } else {
    pixel = a << 24 | sr << 16 | sg << 8 | sb;
  }
}

// 12 for wide code points (128..0xFF60 and above 0xFF9F), 6 for the others.
int32_t cell_advance(uint32_t code_point);

// Buffer rows [first, end) that text drawing may have written: every row a
// glyph's clipped box covers, inked or not. Empty while first >= end.
struct WrittenRows {
  int64_t first = INT64_MAX;
  int64_t end = INT64_MIN;
  void add(int64_t a, int64_t b) {
    if (a >= b) return;
    if (a < first) first = a;
    if (b > end) end = b;
  }
};

// Draws UTF-8 text with its baseline's left end at (x, y). `scale` 1 uses the
// pixel font list, 2..4 the HD list. `written`, when given, grows by the rows
// the text reached.
void draw_text_argb(uint32_t* pixels, int32_t width, int32_t height, const std::string& utf8, int32_t x, int32_t y,
                    uint32_t argb, bool premultiplied, int32_t scale, WrittenRows* written = nullptr);

// The same with the glyphs of a given font manager instead of the process's.
void draw_text_argb(FontManager& fonts, uint32_t* pixels, int32_t width, int32_t height, const std::string& utf8,
                    int32_t x, int32_t y, uint32_t argb, bool premultiplied, int32_t scale,
                    WrittenRows* written = nullptr);

}  // namespace tovra
