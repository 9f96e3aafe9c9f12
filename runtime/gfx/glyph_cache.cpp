// Glyph lookup and caching: crisp 12-pixel glyphs for the pixel list,
// smooth cell-fitted glyphs for the HD list.
#include <algorithm>
#include <cmath>

#include "runtime/gfx/font_manager.h"
#include "runtime/gfx/font_tables.h"
#include "runtime/gfx/text.h"

namespace tovra {

namespace {

int32_t round_half_away(float v) { return static_cast<int32_t>(std::lround(v)); }


int32_t advance_width(const FontEntry& f, int g) {
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&f.info, g, &adv, &lsb);
  return adv;
}

// Em scale for HD text at scale s: an 11*s pixel em.
float hd_em_scale(const FontEntry& f, int32_t s) {
  // With 1000 units per em and s = 2 this gives 0.022. Without a usable em size, the
  // ascent-to-descent span is fitted to 11.5 * s pixels instead; 0 means that neither measure was
  // usable.
  int32_t upem = f.units_per_em();
  float u = upem > 0 ? 11.0f * static_cast<float>(s) / static_cast<float>(upem) : 0.0f;
  if (u > 0) return u;
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&f.info, &asc, &desc, &gap);
  return asc - desc > 0 ? 11.5f * static_cast<float>(s) / static_cast<float>(asc - desc) : 0.0f;
}

// Rasterises glyph g; keeps the bitmap when both sides are in 1..limit-1.
void rasterise(const FontEntry& f, int g, float sx, float sy, int32_t limit, GlyphBitmap& out) {
  int w = 0, h = 0, xo = 0, yo = 0;
  unsigned char* bm = stbtt_GetGlyphBitmapSubpixel(&f.info, sx, sy, 0.0f, 0.0f, g, &w, &h, &xo, &yo);
  // An empty or oversized bitmap leaves `out` untouched, so callers can tell by a width still at
  // its initial value. The coverage is copied because the bitmap belongs to stb_truetype and is
  // freed below.
  if (bm && w > 0 && w < limit && h > 0 && h < limit) {
    out.width = w;
    out.height = h;
    out.x_offset = xo;
    out.y_offset = yo;
    out.coverage.assign(bm, bm + size_t(w) * size_t(h));
  }
  if (bm) stbtt_FreeBitmap(bm, nullptr);
}

}  // namespace

// Finds the shift that puts the middle of a reference glyph 4.5 * s pixels above the baseline, and
// stores it per scale. If none of the three code points is in the font, glyph 0 is measured.
int32_t FontEntry::baseline_offset(int32_t s) {
  auto it = baseline_offsets.find(s);
  if (it != baseline_offsets.end()) return it->second;
  float u = hd_em_scale(*this, s);
  int g = glyph_index(0x56FD);
  if (g == 0) g = glyph_index(0x4E2D);
  if (g == 0) g = glyph_index(0x48);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!stbtt_GetGlyphBox(&info, g, &x0, &y0, &x1, &y1)) x0 = y0 = x1 = y1 = 0;
  // Font units grow upwards and pixels downwards, hence the minus signs. With u = 0.022, s = 2 and
  // a box from -100 to 800, top is -18 and bottom 3; their middle is -7.5, and -9 + 7.5 = -1.5
  // rounds to -2.
  float top = std::floor(-static_cast<float>(y1) * u);
  float bottom = std::ceil(-static_cast<float>(y0) * u);
  int32_t offset = round_half_away(-4.5f * static_cast<float>(s) - (top + bottom) / 2.0f);
  baseline_offsets.emplace(s, offset);
  return offset;
}

// Looks for a crisp glyph through the whole list before accepting a smooth one, so a later font
// with a strike beats an earlier font that has only a plain outline.
const GlyphBitmap* FontManager::glyph(uint32_t c) {
  FontList& l = lists_[kPixel];
  if (l.entries.empty()) return nullptr;
  auto hit = pixel_cache_.find(c);
  // An entry that is not present records an earlier failed search, which spares repeating it.
  if (hit != pixel_cache_.end()) return hit->second.present ? &hit->second : nullptr;

  const int32_t cell = cell_advance(c);
  const std::vector<size_t> order = lookup_order(l);
  GlyphBitmap out;
  bool found = false;
  for (size_t i : order) {
    FontEntry& f = l.entries[i];
    // A font with a strike that lacks this glyph is not tried by outline here; its outline can
    // still serve in the fallback search below.
    if (f.has_strike) {
      GlyphBitmap g;
      if (f.strike_glyph(c, g)) {
        out = std::move(g);
        found = true;
        break;
      }
    } else if (f.pixel_outline) {
      int g = f.glyph_index(c);
      if (g == 0) continue;
      rasterise(f, g, f.pixel_scale, f.pixel_scale, 64, out);
      if (out.width > 0) {
        // Turns grey coverage into on or off: 112 becomes 255, 111 becomes 0.
        for (uint8_t& d : out.coverage) d = d >= 112 ? 255 : 0;
        // Moves glyphs of up to 12 rows into rows -10 to 1 around the baseline. A height of 9 at
        // offset -5 would end at 4, so it moves up to -7. Taller glyphs cannot fit and stay where
        // they are.
        if (out.height <= 12) {
          if (out.y_offset < -10) out.y_offset = -10;
          else if (out.y_offset + out.height > 2) out.y_offset = 2 - out.height;
        }
      }
      // Only code points below 128 may grow wider than their cell, and only when their pixels
      // cross its right edge; the advance then follows the font but never drops below the cell.
      if (c >= 128 || std::max(out.x_offset, 0) + out.width <= cell) {
        out.advance = cell;
      } else {
        out.advance = std::max(cell, round_half_away(static_cast<float>(advance_width(f, g)) * f.pixel_scale));
      }
      out.present = 1;
      out.crisp = 1;
      found = true;
      break;
    }
  }
  if (!found) {
    const FontEntry* chosen = nullptr;
    int g = 0;
    for (size_t i : order) {
      g = l.entries[i].glyph_index(c);
      if (g != 0) {
        chosen = &l.entries[i];
        break;
      }
    }
    // Code points below 128 always get something to draw: glyph 0 of the last font in the order.
    // Others are remembered as missing.
    if (!chosen && c < 128) {
      chosen = &l.entries[order.back()];
      g = 0;
    }
    if (!chosen) {
      pixel_cache_.emplace(c, GlyphBitmap{});
      return nullptr;
    }
    out = GlyphBitmap{};
    int32_t adv = round_half_away(static_cast<float>(advance_width(*chosen, g)) * chosen->fallback_scale);
    out.advance = adv > 0 ? adv : cell;
    rasterise(*chosen, g, chosen->fallback_scale, chosen->fallback_scale, 64, out);
    out.present = 1;
    out.crisp = 0;
  }
  auto ins = pixel_cache_.emplace(c, std::move(out));
  return &ins.first->second;
}

const GlyphBitmap* FontManager::scaled_glyph(uint32_t c, int32_t scale) {
  // Clamping comes before the key is built, so scales 1 and 2 share one cache entry.
  const int32_t s = std::clamp(scale, 2, 4);
  FontList& l = lists_[kHd];
  if (l.entries.empty()) return nullptr;
  // The scale sits above the 32 bits of the code point: s = 2 with c = 0x41 gives 0x200000041.
  const uint64_t key = (uint64_t(uint32_t(s)) << 32) | c;
  auto hit = hd_cache_.find(key);
  if (hit != hd_cache_.end()) return hit->second.present ? &hit->second : nullptr;

  const std::vector<size_t> order = lookup_order(l);
  FontEntry* chosen = nullptr;
  int g = 0;
  for (size_t i : order) {
    g = l.entries[i].glyph_index(c);
    if (g != 0) {
      chosen = &l.entries[i];
      break;
    }
  }
  if (!chosen && c <= 127) {
    chosen = &l.entries[order.back()];
    g = 0;
  }
  if (!chosen) {
    hd_cache_.emplace(key, GlyphBitmap{});
    return nullptr;
  }

  const float u = hd_em_scale(*chosen, s);
  const int32_t base = chosen->baseline_offset(s);
  const int32_t o = s * cell_advance(c);
  const float adv = static_cast<float>(advance_width(*chosen, g));
  const int32_t j = round_half_away(adv * u);
  // Narrows only the width of a glyph that is too wide; its height keeps scale u. With u = 0.022,
  // an advance of 1200 and a 24-pixel cell, j is 26 and k about 0.0203, which brings the advance
  // back to 24.
  const float k = (j > o && j > 0) ? u * static_cast<float>(o) / static_cast<float>(j) : u;

  GlyphBitmap out;
  rasterise(*chosen, g, k, u, 256, out);
  const int32_t lw = round_half_away(adv * k);
  // Centres the advance in the cell. In a 24-pixel cell, an advance of 17 leaves 7 pixels, 3 on
  // the left and 4 on the right.
  out.x_offset += static_cast<int32_t>(std::floor(static_cast<float>(o - std::min(lw, o)) / 2.0f));
  out.y_offset += base;
  out.advance = o;
  out.present = 1;
  out.crisp = 0;
  auto ins = hd_cache_.emplace(key, std::move(out));
  return &ins.first->second;
}

}  // namespace tovra
