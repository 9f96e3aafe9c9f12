// Text drawing into ARGB buffers with the DoJa cell layout.
#include "runtime/gfx/text.h"

#include <algorithm>
#include <vector>

#include "runtime/gfx/font_manager.h"
#include "runtime/text_encoding.h"

namespace tovra {

namespace {


// Coverage f of colour (r, g, b) over a straight opaque pixel.
inline void blend_straight(uint32_t& px, uint32_t r, uint32_t g, uint32_t b, uint32_t f) {
  // Full coverage replaces the pixel without reading it; this is also the path of crisp glyphs in
  // an opaque colour.
  if (f >= 255) {
    px = 0xFF000000u | (r << 16) | (g << 8) | b;
    return;
  }
  // The target has no alpha of its own to keep, so the result is made opaque again. Division
  // truncates: white at f = 128 over black gives 128 in each channel.
  const uint32_t keep = 255 - f;
  auto ch = [&](uint32_t c, int shift) { return (c * f + ((px >> shift) & 0xFF) * keep) / 255; };
  px = 0xFF000000u | (ch(r, 16) << 16) | (ch(g, 8) << 8) | ch(b, 0);
}

}  // namespace

// Half-width katakana, 0xFF61 to 0xFF9F, sits between the two wide ranges: 0x3042 gives 12, while
// 0xFF71 and 'A' give 6.
int32_t cell_advance(uint32_t cp) { return (cp >= 128 && cp <= 0xFF60) || cp > 0xFF9F ? 12 : 6; }

void draw_text_argb(FontManager& fonts, uint32_t* pixels, int32_t width, int32_t height, const std::string& utf8,
                    int32_t x, int32_t y, uint32_t argb, bool premultiplied, int32_t scale, WrittenRows* written) {
  if (!pixels || width <= 0 || height <= 0) return;
  const int32_t s = std::max(1, scale);
  const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  uint32_t alpha = argb >> 24;
  // A colour with no alpha byte is drawn solid, so 0x00FF0000 is opaque red and not invisible.
  if (alpha == 0) alpha = 255;

  // 64 bits wide, so that a long string or a far x cannot overflow before the clipping below.
  int64_t pen = x;
  for (uint32_t c : utf8_decode(utf8)) {
    const GlyphBitmap* gl = scale < 2 ? fonts.glyph(c) : fonts.scaled_glyph(c, scale);
    if (gl) {
      const int64_t ox = pen + gl->x_offset, oy = int64_t(y) + gl->y_offset;
      // Clip the bitmap to the buffer once, then run over what is left.
      const int64_t i0 = std::max<int64_t>(0, -ox), i1 = std::min<int64_t>(gl->width, int64_t(width) - ox);
      // With oy = -3 and a glyph 12 rows high, rows 3 to 11 are drawn, the first of them into
      // buffer row 0.
      const int64_t j0 = std::max<int64_t>(0, -oy), j1 = std::min<int64_t>(gl->height, int64_t(height) - oy);
      // add() drops empty row ranges only, so a glyph wholly left or right of the buffer has to be
      // kept out here.
      if (written && i0 < i1) written->add(oy + j0, oy + j1);
      for (int64_t j = j0; j < j1; ++j) {
        const uint8_t* row = gl->coverage.data() + j * gl->width;
        uint32_t* dst = pixels + (oy + j) * width + ox;
        for (int64_t i = i0; i < i1; ++i) {
          uint32_t d = row[i];
          // Crisp glyphs are cut to on or off at half coverage, so no soft edges appear.
          if (gl->crisp) {
            if (d < 128) continue;
            d = 255;
          }
          const uint32_t f = d * alpha / 255;
          // In a straight buffer at scale 1, soft coverage of 24 or less is dropped; from scale 2
          // on, whatever is above zero is blended.
          if (premultiplied) {
            if (f > 0) blend_coverage_premultiplied(dst[i], r, g, b, f);
          } else if (gl->crisp || (f > 0 && scale >= 2) || f > 24) {
            blend_straight(dst[i], r, g, b, f);
          }
        }
      }
      pen += gl->advance;
      continue;
    }
    const int32_t cell = cell_advance(c);
    // Spaces and control characters without a glyph move the pen and draw no placeholder.
    if (cell == 6 && c <= 32) {
      pen += 6 * s;
      continue;
    }
    // Placeholder: a 10-row pattern of s*s blocks taken from the code
    // point's bits, so a missing character still shows where it is.
    const int32_t cols = cell == 12 ? 11 : 5;
    // Row 9 starts at the baseline y and row 0 nine blocks above it.
    for (int32_t i = 0; i < 10; ++i) {
      for (int32_t k = 0; k < cols; ++k) {
        // Only the low seven bits matter, shifting one column left with each row. 0x3042 has bits
        // 1 and 6 set, so row 0 fills columns 1, 6 and 8, and row 1 fills 0, 5 and 7.
        if (!((c >> ((k + i) % 7)) & 1)) continue;
        const int64_t bx = pen + int64_t(k) * s, by = int64_t(y) + int64_t(s) * (i - 9);
        if (written && std::max<int64_t>(bx, 0) < std::min<int64_t>(bx + s, width))
          written->add(std::max<int64_t>(by, 0), std::min<int64_t>(by + s, height));
        for (int64_t yy = std::max<int64_t>(by, 0); yy < std::min<int64_t>(by + s, height); ++yy) {
          for (int64_t xx = std::max<int64_t>(bx, 0); xx < std::min<int64_t>(bx + s, width); ++xx) {
            uint32_t& px = pixels[yy * width + xx];
            if (premultiplied) blend_coverage_premultiplied(px, r, g, b, alpha);
            else px = 0xFF000000u | (r << 16) | (g << 8) | b;
          }
        }
      }
    }
    pen += int64_t(cell) * s;
  }
}

void draw_text_argb(uint32_t* pixels, int32_t width, int32_t height, const std::string& utf8, int32_t x, int32_t y,
                    uint32_t argb, bool premultiplied, int32_t scale, WrittenRows* written) {
  draw_text_argb(font_manager(), pixels, width, height, utf8, x, y, argb, premultiplied, scale, written);
}

}  // namespace tovra
