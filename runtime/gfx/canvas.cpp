/*
 * Draws rectangles, images and strings into a target of up to three layers: opaque base pixels, a
 * 1x text layer, and an HD text layer hd_scale times as large each way. The Graphics operations
 * choose the screen or an image as target, add the origin and flip of the graphics object, draw,
 * and then record the command for the compositor if the gate is open; the native fast paths do the
 * same straight on the screen. Opaque drawing also clears the text over the pixels it covers,
 * since text is blended over the base later. Per-thread notes remember which text rows are zero so
 * that this clearing can be skipped, and they hold only while writers of a noted layer report the
 * rows they touch.
 */
#include "runtime/gfx/canvas.h"
#include "runtime/gfx/font_manager.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/doja_runtime.h"
#include "runtime/gfx/blit_rows.h"
#include "runtime/gfx/compositor.h"
#include "runtime/gfx/images.h"
#include "runtime/gfx/text.h"
#include "runtime/online_battle.h"

namespace tovra {

namespace {

constexpr uint32_t kMagenta = 0xFFFF00FFu;
// Has no alpha of its own: the shadow paths put theirs into the top byte.
constexpr uint32_t kShadowRgb = 0x060810u;

// Shift 24 gives alpha, 16 red, 8 green and 0 blue.
inline uint32_t ch(uint32_t c, int shift) { return (c >> shift) & 0xFFu; }

// The pixel font's own advance of a code point, or -1 without a glyph.
int32_t pixel_font_advance(uint32_t code_point) {
  const GlyphBitmap* g = font_manager().glyph(code_point);
  return g ? g->advance : -1;
}
// Swapped by set_pixel_advance_source; null makes canvas_text_width fall back to the cell widths
// for the whole string.
PixelAdvanceFn g_pixel_advance = &pixel_font_advance;

// Clamps [x, x+w) to [0, limit); false when nothing is left.
inline bool clip_span(int32_t x, int32_t w, int32_t limit, int32_t& x0, int32_t& x1) {
  // The sum is taken in 64 bits so that x + w cannot overflow near the int32 limits. With x = -3,
  // w = 10 and limit = 240 the result is [0, 7). A width of zero or less gives false, and x0 and
  // x1 are then left unset.
  int64_t a = std::max<int64_t>(x, 0);
  int64_t b = std::min<int64_t>(static_cast<int64_t>(x) + w, limit);
  if (a >= b) return false;
  x0 = static_cast<int32_t>(a);
  x1 = static_cast<int32_t>(b);
  return true;
}

// Whether n words are all zero: the first is, and each equals the next. The
// library's compare is wide whatever the build's optimisation, and stops at
// the first word that is not zero.
inline bool all_zero(const uint32_t* p, size_t n) {
  // An empty range counts as zero; testing n first also keeps p[0] from being read and n - 1 from
  // wrapping round.
  return n == 0 || (p[0] == 0 && std::memcmp(p, p + 1, (n - 1) * sizeof(uint32_t)) == 0);
}

// Clears the words that are not zero yet. Most of an HD layer is empty, and
// lines only read stay out of the write traffic.
inline void clear_words(uint32_t* p, size_t n) {
  if (!all_zero(p, n)) std::memset(p, 0, n * sizeof(uint32_t));
}

// n words of one value, eight at a time: a plain loop of single words is what
// an unvectorised build makes of std::fill.
inline void fill_words(uint32_t* p, size_t n, uint32_t v) {
  if (v == 0) {
    std::memset(p, 0, n * sizeof(uint32_t));
    return;
  }
  const uint32_t block[8] = {v, v, v, v, v, v, v, v};
  size_t i = 0;
  // For 19 words this copies two blocks of eight and leaves three to the single-word loop. The
  // memcpy asks for no alignment beyond that of a word.
  for (; i + 8 <= n; i += 8) std::memcpy(p + i, block, sizeof block);
  for (; i < n; ++i) p[i] = v;
}

// Screen rows of one of the screen's text layers known to hold only zero
// words, from the frame's lock on: clearing them is skipped. Text drawn into
// the layer takes the rows it reaches off the note; an opaque span over the
// whole width puts its row back. Calls for another layer do nothing.
struct EmptyRows {
  // Serves only as the identity of the noted layer and is not read through here; null means
  // nothing is noted.
  const uint32_t* layer = nullptr;
  size_t words = 0;  // the layer's size when noted
  // 1 means the row is known to be all zero, 0 that it may hold text. The note may err only
  // towards 0: that costs a needless clear, whereas a wrong 1 would make a clear be skipped and
  // leave old text on the screen.
  std::vector<uint8_t> empty;  // per screen row

  bool noted(const uint32_t* l) const { return l != nullptr && l == layer; }
  bool row_empty(const uint32_t* l, int32_t py) const {
    return noted(l) && py >= 0 && static_cast<size_t>(py) < empty.size() && empty[static_cast<size_t>(py)] != 0;
  }
  // Whether every screen row in [y0, y1) is on the note.
  bool rows_empty(const uint32_t* l, int32_t y0, int32_t y1) const {
    // An empty range, or one reaching outside the noted rows, is answered with false, so callers
    // take the path that does the clearing. The memchr looks for a single 0 flag among the rows.
    return noted(l) && y0 >= 0 && y0 < y1 && static_cast<size_t>(y1) <= empty.size() &&
           std::memchr(empty.data() + y0, 0, static_cast<size_t>(y1 - y0)) == nullptr;
  }
  // Screen rows [y0, y1) may now hold text.
  void written(const uint32_t* l, int64_t y0, int64_t y1) {
    if (!noted(l)) return;
    // Rows outside the layer are dropped here, so callers may pass ranges that are not clipped.
    const int64_t n = static_cast<int64_t>(empty.size());
    for (int64_t y = std::max<int64_t>(y0, 0); y < std::min(y1, n); ++y) empty[static_cast<size_t>(y)] = 0;
  }
  // The same for rows of the layer itself, at scale s.
  void written(const uint32_t* l, const WrittenRows& rows, int32_t s) {
    // The first row rounds down and the last one up, so a screen row touched in part counts as
    // written. At scale 3, layer rows 4 to 9 (first 4, end 10) become 4 / 3 = 1 up to 9 / 3 + 1 =
    // 4, which is screen rows 1, 2 and 3.
    if (rows.first < rows.end && s > 0) written(l, rows.first / s, (rows.end - 1) / s + 1);
  }
  // Every word of screen row py is zero again.
  void cleared(const uint32_t* l, int32_t py) {
    // Right only after the full width of the row was cleared; a partial clear must leave the flag
    // as it is.
    if (noted(l) && py >= 0 && static_cast<size_t>(py) < empty.size()) empty[static_cast<size_t>(py)] = 1;
  }
};
// The HD layer's note is read from the layer at the first lock and kept by
// every writer from then on, in and out of locks; the 1x text layer's starts
// with no row known at each lock and learns them from whole-row spans.
thread_local EmptyRows t_empty_hd;
// The 1x text layers noted: the screen's, and the in-between replay's own.
struct TextNotes {
  // Either note may name a given layer, or both the same one. A row is empty if one of them knows
  // it to be, while writes and clears are told to both and ignored by the one that holds another
  // layer.
  EmptyRows screen, replay;
  bool row_empty(const uint32_t* l, int32_t py) const { return screen.row_empty(l, py) || replay.row_empty(l, py); }
  bool rows_empty(const uint32_t* l, int32_t y0, int32_t y1) const {
    if (screen.noted(l) && replay.noted(l)) {
      // With both notes on one layer, some rows may be known only to the first and others only to
      // the second, so neither can answer for the whole range and the rows are asked one at a
      // time.
      for (int32_t y = y0; y < y1; ++y)
        if (!row_empty(l, y)) return false;
      return y0 < y1;
    }
    return screen.rows_empty(l, y0, y1) || replay.rows_empty(l, y0, y1);
  }
  void written(const uint32_t* l, int64_t y0, int64_t y1) {
    screen.written(l, y0, y1);
    replay.written(l, y0, y1);
  }
  void written(const uint32_t* l, const WrittenRows& rows, int32_t s) {
    screen.written(l, rows, s);
    replay.written(l, rows, s);
  }
  void cleared(const uint32_t* l, int32_t py) {
    screen.cleared(l, py);
    replay.cleared(l, py);
  }
};
// Belongs to the thread, like the HD note: on a thread that has not set a note no layer is known,
// and nothing is skipped there.
thread_local TextNotes t_empty_text;

inline bool hd_row_empty(const uint32_t* hd, int32_t py) { return t_empty_hd.row_empty(hd, py); }

// Clears the s by s words that lie over one target pixel. With width 10, s = 2 and pixel (3, 1)
// the stride is 20 and the first word 1 * 2 * 20 + 3 * 2 = 46, so words 46, 47, 66 and 67 go. The
// row's note stays unchanged because the rest of the row was not looked at.
inline void clear_hd_cell(const DrawTarget& t, int32_t px, int32_t py) {
  if (hd_row_empty(t.hd_text, py)) return;
  const int32_t s = t.hd_scale;
  const size_t stride = static_cast<size_t>(t.width) * static_cast<size_t>(s);
  uint32_t* row = t.hd_text + static_cast<size_t>(py) * static_cast<size_t>(s) * stride + static_cast<size_t>(px) * s;
  for (int32_t l = 0; l < s; ++l, row += stride) clear_words(row, static_cast<size_t>(s));
}

// The colours of a paletted image without a palette.
const uint32_t* magenta_palette() {
  static const auto table = [] {
    std::array<uint32_t, 256> t;
    t.fill(kMagenta);
    return t;
  }();
  return table.data();
}

// One opaque Graphics pixel: base colour, text cleared beneath.
inline void plot(const DrawTarget& t, int32_t px, int32_t py, uint32_t colour) {
  // Nothing is clipped here; px and py must already lie inside the target.
  size_t i = static_cast<size_t>(py) * static_cast<size_t>(t.width) + static_cast<size_t>(px);
  t.base[i] = colour;
  if (t.text) t.text[i] = 0;
  if (t.hd_text) clear_hd_cell(t, px, py);
}

// Fills the half-open span [x0, x1) of one row, already clipped by the caller, and clears both
// text layers over it. Layers whose row is noted as empty are not touched at all.
void plot_span(const DrawTarget& t, int32_t x0, int32_t x1, int32_t py, uint32_t colour) {
  size_t row = static_cast<size_t>(py) * static_cast<size_t>(t.width);
  fill_words(t.base + row + x0, static_cast<size_t>(x1 - x0), colour);
  // Only a span over the full width proves the whole row zero, so only then may the row go back on
  // the notes.
  const bool whole_row = x0 == 0 && x1 == t.width;
  if (t.text && !t_empty_text.row_empty(t.text, py)) {
    std::memset(t.text + row + x0, 0, static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
    if (whole_row) t_empty_text.cleared(t.text, py);
  }
  if (t.hd_text && !hd_row_empty(t.hd_text, py)) {
    const int32_t s = t.hd_scale;
    const size_t stride = static_cast<size_t>(t.width) * static_cast<size_t>(s);
    uint32_t* r = t.hd_text + static_cast<size_t>(py) * static_cast<size_t>(s) * stride;
    for (int32_t l = 0; l < s; ++l, r += stride) clear_words(r + x0 * s, static_cast<size_t>(x1 - x0) * s);
    if (whole_row) t_empty_hd.cleared(t.hd_text, py);
  }
}

// The image a Graphics record draws into, when it has pixels.
std::shared_ptr<ImageData> graphics_image(DojaRuntime& rt, const HeapObject& g) {
  // A reference of zero or less stands for the screen. The shared pointer is returned by value so
  // that the caller can hold the pixels while drawing.
  if (g.target_image <= 0) return nullptr;
  HeapObject& img = rt.get(g.target_image);
  if (img.image && !img.image->pixels.empty()) return img.image;
  return nullptr;
}

// Builds a view that owns nothing: its pointers go stale once one of the image's vectors is
// reallocated. A layer that is missing, or whose size does not fit scale s, becomes null, which
// the drawing code takes as a layer to skip.
DrawTarget image_target(ImageData& img, int32_t s) {
  DrawTarget t;
  t.base = img.pixels.data();
  t.text = img.text.empty() ? nullptr : img.text.data();
  // An HD layer made at another scale is left alone rather than overrun.
  const size_t hd_words = static_cast<size_t>(img.width) * s * static_cast<size_t>(img.height) * s;
  t.hd_text = img.hd_text.size() == hd_words && hd_words > 0 ? img.hd_text.data() : nullptr;
  t.width = img.width;
  t.height = img.height;
  t.hd_scale = s;
  return t;
}

// Zero words mean no text, so new layers change nothing in how the image looks. A layer that
// already exists is not resized, even if it was made at another scale.
void ensure_text_layers(ImageData& img, int32_t s) {
  if (img.text.empty()) img.text.assign(static_cast<size_t>(img.width) * static_cast<size_t>(img.height), 0u);
  if (img.hd_text.empty())
    img.hd_text.assign(static_cast<size_t>(img.width) * s * static_cast<size_t>(img.height) * s, 0u);
}

// Target choice of a Graphics call; counts the draw for an image target.
struct ChosenTarget {
  DrawTarget target;
  std::shared_ptr<ImageData> image;  // keeps the target alive while drawing
  bool screen = true;
};

ChosenTarget choose_target(DojaRuntime& rt, int32_t graphics_ref, int text_layers /*0 never, 1 always, 2 if src*/,
                           const ImageData* src) {
  ChosenTarget c;
  // The screen is the starting choice and stays in place unless an image with pixels replaces it
  // below.
  c.target = screen_target(rt);
  const int32_t target_ref = rt.get(graphics_ref).target_image;
  if (target_ref > 0) {
    c.screen = false;
    c.image = graphics_image(rt, rt.get(graphics_ref));
    if (c.image) {
      // Paletted sources count as having no text, matching the blit, which ignores text layers on
      // them.
      bool src_text = src != nullptr && !src->paletted && (!src->text.empty() || !src->hd_text.empty());
      // Has to come before image_target: creating the layers allocates their storage, and the view
      // takes raw pointers into it.
      if (text_layers == 1 || (text_layers == 2 && src_text)) ensure_text_layers(*c.image, rt.hd_scale);
      c.target = image_target(*c.image, rt.hd_scale);
    } else {
      c.screen = true;  // a target without pixels draws on the screen
    }
    frame_compositor().mark_image_drawn(target_ref);
  }
  return c;
}

bool screen_hd_ok(const DojaRuntime& rt) {
  const size_t side = static_cast<size_t>(kScreenW) * static_cast<size_t>(std::max(rt.hd_scale, 1));
  return rt.hd_text_layer.size() == side * side;
}

}  // namespace

// ---- pixel rules ----

void over_premultiplied(uint32_t& pixel, uint32_t c) {
  // Lays the premultiplied colour c over a premultiplied pixel. Alpha 0 leaves the pixel as it is;
  // an opaque c, or an empty pixel below, makes it a plain copy.
  const uint32_t ca = c >> 24;
  if (ca == 0) return;
  if (ca < 255 && pixel != 0) {
    const uint32_t inv = 255 - ca;
    // c already carries its alpha, so only the pixel is scaled, and the 127 rounds to nearest. For
    // c = 0x80808080 over 0xFF000000 alpha becomes 128 + (255 * 127 + 127) / 255 = 255 and each
    // colour channel 128. The min stops a channel that exceeds its alpha from spilling into the
    // next one.
    auto mix = [&](int shift) { return std::min<uint32_t>(255, ch(c, shift) + (ch(pixel, shift) * inv + 127) / 255); };
    pixel = mix(24) << 24 | mix(16) << 16 | mix(8) << 8 | mix(0);
  } else {
    pixel = c;
  }
}

// Puts a premultiplied text pixel over a base pixel and returns an opaque colour; the base's own
// alpha is ignored. A base channel of 200 under text with alpha 128 and channel 100 gives (200 *
// 127 + 127) / 255 + 100 = 200.
uint32_t flatten_pixel(uint32_t base, uint32_t t) {
  const uint32_t ta = t >> 24;
  if (ta == 0) return base | 0xFF000000u;
  if (ta == 255) return t | 0xFF000000u;
  const uint32_t inv = 255 - ta;
  auto mix = [&](int shift) { return std::min<uint32_t>(255, (ch(base, shift) * inv + 127) / 255 + ch(t, shift)); };
  return 0xFF000000u | mix(16) << 16 | mix(8) << 8 | mix(0);
}

// Scales all four channels alike, so a premultiplied pixel stays premultiplied. With a = 55 a
// channel of 200 becomes 200 * 200 / 255 = 156. The division rounds down, so repeated weak fades
// do reach zero instead of sticking at a faint rest. A zero pixel stays zero, which is why fading
// needs no report to the row notes.
void fade_pixel(uint32_t& pixel, uint32_t a) {
  if (pixel == 0) return;
  if (a >= 255) {
    pixel = 0;
    return;
  }
  const uint32_t inv = 255 - a;
  pixel = (ch(pixel, 24) * inv / 255) << 24 | (ch(pixel, 16) * inv / 255) << 16 | (ch(pixel, 8) * inv / 255) << 8 |
          (ch(pixel, 0) * inv / 255);
}

// ---- primitives ----

void target_fill_or_outline(const DrawTarget& t, bool fill, int32_t x, int32_t y, int32_t w, int32_t h,
                            uint32_t argb) {
  if (w <= 0 || h <= 0 || t.base == nullptr) return;
  if (fill) {
    int32_t x0, x1, y0, y1;
    if (!clip_span(x, w, t.width, x0, x1) || !clip_span(y, h, t.height, y0, y1)) return;
    for (int32_t py = y0; py < y1; ++py) plot_span(t, x0, x1, py, argb);
    return;
  }
  // The outline covers (w+1)x(h+1) pixels, as DoJa draws it.
  const int64_t xr = static_cast<int64_t>(x) + w, yb = static_cast<int64_t>(y) + h;
  // These bounds are inclusive, hence the limit less one: x = 2 and w = 3 draws columns 2 to 5.
  // The sums are in 64 bits because x + w may exceed int32.
  const int64_t cx0 = std::max<int64_t>(x, 0), cx1 = std::min<int64_t>(xr, t.width - 1);
  const int64_t cy0 = std::max<int64_t>(y, 0), cy1 = std::min<int64_t>(yb, t.height - 1);
  if (cx0 <= cx1) {
    // An edge that lies outside the target is left out, not moved to the border, so a clipped
    // rectangle shows open on that side.
    if (y >= 0 && y < t.height) plot_span(t, static_cast<int32_t>(cx0), static_cast<int32_t>(cx1 + 1), y, argb);
    if (yb >= 0 && yb < t.height)
      plot_span(t, static_cast<int32_t>(cx0), static_cast<int32_t>(cx1 + 1), static_cast<int32_t>(yb), argb);
  }
  // The sides run over the corner pixels again, which changes nothing because the colour replaces
  // and is not blended.
  for (int64_t py = cy0; py <= cy1; ++py) {
    if (x >= 0 && x < t.width) plot(t, x, static_cast<int32_t>(py), argb);
    if (xr >= 0 && xr < t.width) plot(t, static_cast<int32_t>(xr), static_cast<int32_t>(py), argb);
  }
}

// Copies the source rectangle into the destination rectangle by nearest sample, with flip 1
// across, 2 down and 3 both. It takes one of three ways: base pixels only when no text is
// involved, whole rows with a keep mask, or pixel by pixel when the source has HD text or is an
// ARGB image scaled or flipped across.
void target_blit_image(DojaRuntime& rt, const DrawTarget& t, int32_t src_ref, int32_t dx, int32_t dy, int32_t sx,
                       int32_t sy, int32_t sw, int32_t sh, int32_t dw, int32_t dh, int32_t flip) {
  if (t.base == nullptr || src_ref <= 0 || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // Drawing frees no image, so the heap's own reference keeps it alive.
  const ImageData* src_data = rt.get(src_ref).image.get();
  if (src_data == nullptr) return;
  const ImageData& src = *src_data;
  const bool flip_h = flip == 1 || flip == 3, flip_v = flip == 2 || flip == 3;
  const int32_t s = t.hd_scale;

  // Colour source.
  const uint32_t* palette = nullptr;
  // The palette is looked up at each blit, so a changed palette shows at the next draw. A
  // reference outside the heap, or an object without a palette, leaves the pointer null and the
  // image is drawn in magenta.
  if (src.paletted && src.palette_ref > 0 && static_cast<uint64_t>(src.palette_ref) < rt.object_count()) {
    HeapObject& p = rt.heap[static_cast<size_t>(src.palette_ref)];
    if (p.palette) palette = reinterpret_cast<const uint32_t*>(p.palette->entries.data());
  }
  const size_t src_count = static_cast<size_t>(src.width) * static_cast<size_t>(src.height);
  // A pixel buffer shorter than width times height draws nothing; the row and column tests below
  // rely on this, as they check only against width and height.
  if (src.paletted ? src.indices.size() < src_count : src.pixels.size() < src_count) return;
  // Text layers count only if their size fits exactly; otherwise the image is treated as having
  // none.
  const bool src_text = !src.paletted && src.text.size() == src_count && src_count > 0;
  const bool src_hd = !src.paletted && src.hd_text.size() == src_count * static_cast<size_t>(s) * s && src_count > 0;
  const bool tr_enabled = src.transparency_enabled != 0;
  const int32_t tr_index = src.transparent_index;
  const uint32_t tr_rgb = src.transparent_color & 0xFFFFFFu;
  const size_t t_hd_stride = static_cast<size_t>(t.width) * static_cast<size_t>(s);
  const int64_t s_hd_w = static_cast<int64_t>(src.width) * s, s_hd_h = static_cast<int64_t>(src.height) * s;

  // Destination columns inside the target.
  int32_t j0 = static_cast<int32_t>(std::max<int64_t>(0, -static_cast<int64_t>(dx)));
  int32_t j1 = static_cast<int32_t>(std::min<int64_t>(dw, static_cast<int64_t>(t.width) - dx));
  int32_t i0 = static_cast<int32_t>(std::max<int64_t>(0, -static_cast<int64_t>(dy)));
  int32_t i1 = static_cast<int32_t>(std::min<int64_t>(dh, static_cast<int64_t>(t.height) - dy));
  if (j0 >= j1 || i0 >= i1) return;

  // Source column of each destination column (-1 outside the source), for
  // the blits that are not one span of the source per row.
  static thread_local std::vector<int32_t> columns;
  auto map_columns = [&] {
    columns.resize(static_cast<size_t>(j1 - j0));
    for (int32_t j = j0; j < j1; ++j) {
      const int64_t p = sw == dw ? j : static_cast<int64_t>(sw) * j / dw;
      // With sw = 4 and dw = 8 the columns read 0,0,1,1,2,2,3,3, and flipped 3,3,2,2,1,1,0,0. The
      // source rectangle may reach outside the image, so u is tested before it is narrowed and
      // stored.
      const int64_t u = sx + (flip_h ? sw - p - 1 : p);
      columns[static_cast<size_t>(j - j0)] = (u < 0 || u >= src.width) ? -1 : static_cast<int32_t>(u);
    }
  };

  // A blit from a source without HD text that is unscaled and unflipped
  // across, or paletted, writes whole rows: each row's pixels are told
  // transparent or opaque into a mask as the base pixels are written, and
  // the text layers are then written from the mask without a test per pixel
  // (a row that is all one or the other at once). An unscaled row is one
  // span of the source; a paletted row that is not has its indices picked
  // from the source row first.
  const bool span = sw == dw && !flip_h;
  if ((span || src.paletted) && !src_hd) {
    int32_t ja, jb;
    if (span) {
      // Cuts the run [ja, jb) to the columns whose source lies inside the image: sx = -2 makes it
      // start at column 2 or later, and sx + jb stays within the width.
      ja = static_cast<int32_t>(std::max<int64_t>(j0, -static_cast<int64_t>(sx)));
      jb = static_cast<int32_t>(std::min<int64_t>(j1, static_cast<int64_t>(src.width) - sx));
    } else {
      // Source columns run one way, so the ones inside the source are one run.
      map_columns();
      ja = j0;
      while (ja < j1 && columns[static_cast<size_t>(ja - j0)] < 0) ++ja;
      jb = ja;
      while (jb < j1 && columns[static_cast<size_t>(jb - j0)] >= 0) ++jb;
    }
    if (ja >= jb) return;
    const size_t n = static_cast<size_t>(jb - ja);
    static thread_local std::vector<uint8_t> picked;  // a paletted row's indices, picked by column
    if (!span && picked.size() < n) picked.resize(n);
    // An index outside 0..255 cannot match a byte, so the key is then handed on as -1, which keys
    // nothing.
    const bool keyed = tr_enabled && tr_index >= 0 && tr_index <= 255;
    const uint32_t* colours = palette ? palette : magenta_palette();
    auto source_row = [&](int32_t i) -> int64_t {
      // A blit from 10 rows to 5 reads row 6 for i = 3. Flipped down the same row reads 10 - 6 - 1
      // = 3.
      const int64_t q = sh == dh ? i : static_cast<int64_t>(sh) * i / dh;
      const int64_t v = sy + (flip_v ? sh - q - 1 : q);
      return v < 0 || v >= src.height ? -1 : v;
    };
    // Where the text layers have nothing to clear under the blit's rows and
    // the source brings no text, only the base pixels change: no mask, and
    // the rows that follow each other in the source go in one call.
    const bool quiet = !src_text && (t.text == nullptr || t_empty_text.rows_empty(t.text, dy + i0, dy + i1)) &&
                       (t.hd_text == nullptr || t_empty_hd.rows_empty(t.hd_text, dy + i0, dy + i1));
    if (quiet) {
      const int32_t key = keyed ? tr_index : -1;
      // All ones lies above 24 bits and so keys no colour; pixels with alpha 0 are still left out.
      const uint32_t argb_key = tr_enabled ? tr_rgb : ~0u;
      for (int32_t i = i0; i < i1;) {
        const int64_t v = source_row(i);
        if (v < 0) {
          ++i;
          continue;
        }
        // A run of target rows reading source rows one apart, one way.
        int32_t e = i + 1;
        // dir is 0 until the second row of a run fixes it at 1 or -1. Source rows 4, 5, 6 form one
        // run going down and 6, 5, 4 one going up. A row repeated by enlarging has a step of 0 and
        // ends the run, as do rows outside the source.
        int64_t dir = 0, last = v;
        if (span) {
          for (; e < i1; ++e) {
            const int64_t w = source_row(e);
            if (w < 0 || (dir == 0 ? (w - last != 1 && w - last != -1) : w - last != dir)) break;
            dir = w - last;
            last = w;
          }
        }
        const size_t rows = static_cast<size_t>(e - i);
        const size_t srow = static_cast<size_t>(v) * static_cast<size_t>(src.width);
        const ptrdiff_t sstep = static_cast<ptrdiff_t>(dir) * src.width;
        uint32_t* bp = t.base + static_cast<size_t>(dy + i) * static_cast<size_t>(t.width) + static_cast<size_t>(dx + ja);
        if (src.paletted && span) {
          blit_paletted_block_wide(src.indices.data() + srow + static_cast<size_t>(sx + ja), sstep, colours, bp,
                                   t.width, n, rows, key);
        } else if (src.paletted) {
          const uint8_t* row = src.indices.data() + srow;
          const int32_t* col = columns.data() + (ja - j0);
          // Picked indices hold one row only, so this case sends a single row per call with a
          // source step of 0.
          for (size_t k = 0; k < n; ++k) picked[k] = row[col[k]];
          blit_paletted_block_wide(picked.data(), 0, colours, bp, t.width, n, 1, key);
        } else {
          blit_argb_block_wide(src.pixels.data() + srow + static_cast<size_t>(sx + ja), sstep, bp, t.width, n, rows,
                               argb_key);
        }
        i = e;
      }
      return;
    }
    static thread_local std::vector<uint32_t> keep;  // ~0: the target pixel stays
    keep.resize(n);
    for (int32_t i = i0; i < i1; ++i) {
      const int32_t ty = dy + i;
      const int64_t q = sh == dh ? i : static_cast<int64_t>(sh) * i / dh;
      const int64_t v = sy + (flip_v ? sh - q - 1 : q);
      if (v < 0 || v >= src.height) continue;
      const size_t srow = static_cast<size_t>(v) * static_cast<size_t>(src.width);
      const size_t si = srow + static_cast<size_t>(sx + ja);  // a span's first pixel
      const size_t ti = static_cast<size_t>(ty) * static_cast<size_t>(t.width) + static_cast<size_t>(dx + ja);
      uint32_t* bp = t.base + ti;
      // Stays null for ARGB sources; the choice of kernel below depends on it.
      const uint8_t* ip = nullptr;
      if (src.paletted && span) {
        ip = src.indices.data() + si;
      } else if (src.paletted) {
        const uint8_t* row = src.indices.data() + srow;
        const int32_t* col = columns.data() + (ja - j0);
        for (size_t k = 0; k < n; ++k) picked[k] = row[col[k]];
        ip = picked.data();
      }
      const uint32_t* pp = src.paletted ? nullptr : src.pixels.data() + si;
      // The kernel writes the base pixels and fills keep for exactly n pixels. The count it
      // returns picks the short cuts: kept == n means the row drew nothing, kept == 0 that it was
      // opaque throughout.
      const size_t kept = ip ? blit_paletted_row(ip, colours, bp, keep.data(), n, keyed ? tr_index : -1)
                             : blit_argb_row(pp, bp, keep.data(), n, tr_enabled ? tr_rgb : ~0u);
      const uint32_t* st = src_text ? src.text.data() + si : nullptr;
      uint32_t* tp = t.text ? t.text + ti : nullptr;
      const bool whole_row = dx + ja == 0 && n == static_cast<size_t>(t.width);
      // The source's text may land in this row, so the row leaves the note whether or not a text
      // pixel turns out to be set.
      if (tp && st) t_empty_text.written(t.text, ty, ty + 1);
      if (kept == n) {  // all transparent: only the source's text goes over
        if (tp && st)
          for (size_t k = 0; k < n; ++k)
            if (st[k] != 0) over_premultiplied(tp[k], st[k]);
        continue;
      }
      if (tp) {
        if (!st) {
          if (!t_empty_text.row_empty(t.text, ty))
            for (size_t k = 0; k < n; ++k) tp[k] &= keep[k];
          // The mask loop has just zeroed the full row, or it was known to be zero already, so the
          // note can say so.
          if (kept == 0 && whole_row) t_empty_text.cleared(t.text, ty);
        } else if (kept == 0) {
          std::copy(st, st + n, tp);
        } else {
          for (size_t k = 0; k < n; ++k) {
            // An opaque source pixel replaces the text below with its own, even if that is zero; a
            // transparent one only adds its text on top.
            if (!keep[k])
              tp[k] = st[k];
            else if (st[k] != 0)
              over_premultiplied(tp[k], st[k]);
          }
        }
      }
      if (t.hd_text == nullptr || hd_row_empty(t.hd_text, ty)) continue;
      // Opaque pixels clear their HD cells; transparent ones leave them.
      uint32_t* hd = t.hd_text + static_cast<size_t>(ty) * s * t_hd_stride + static_cast<size_t>(dx + ja) * s;
      for (int32_t r = 0; r < s; ++r, hd += t_hd_stride) {
        if (kept == 0) {
          clear_words(hd, n * static_cast<size_t>(s));
          continue;
        }
        // A line without HD text has nothing to mask, so it is only read. Otherwise each pixel's
        // mask word is applied to its s words in this line.
        if (all_zero(hd, n * static_cast<size_t>(s))) continue;
        uint32_t* h = hd;
        for (size_t k = 0; k < n; ++k)
          for (int32_t l = 0; l < s; ++l) *h++ &= keep[k];
      }
      if (kept == 0 && whole_row) t_empty_hd.cleared(t.hd_text, ty);
    }
    return;
  }

  // Must come before the loop, which asks the note per row. All rows of the clipped blit are given
  // up, also those that turn out to lie outside the source, which costs no more than a later
  // clear.
  if (src_hd) t_empty_hd.written(t.hd_text, static_cast<int64_t>(dy) + i0, static_cast<int64_t>(dy) + i1);
  if (src_text) t_empty_text.written(t.text, static_cast<int64_t>(dy) + i0, static_cast<int64_t>(dy) + i1);

  map_columns();

  for (int32_t i = i0; i < i1; ++i) {
    const int32_t ty = dy + i;
    const int64_t q = sh == dh ? i : static_cast<int64_t>(sh) * i / dh;
    const int64_t v = sy + (flip_v ? sh - q - 1 : q);
    if (v < 0 || v >= src.height) continue;
    const size_t srow = static_cast<size_t>(v) * static_cast<size_t>(src.width);
    const size_t trow = static_cast<size_t>(ty) * static_cast<size_t>(t.width);
    // Opaque pixels from a source without HD text clear their HD cells; a run
    // of them is cleared row by row at once.
    int32_t run = -1;
    const bool hd_empty_row = hd_row_empty(t.hd_text, ty);
    // Clears the HD cells from the first column of the run up to, not including, end_tx, then
    // closes the run. Without an open run it does nothing, which also covers a target without an
    // HD layer, as no run is opened there.
    auto clear_run = [&](int32_t end_tx) {
      if (run < 0) return;
      if (hd_empty_row) {
        run = -1;
        return;
      }
      uint32_t* r = t.hd_text + static_cast<size_t>(ty) * s * t_hd_stride;
      for (int32_t k = 0; k < s; ++k, r += t_hd_stride)
        clear_words(r + static_cast<size_t>(run) * s, static_cast<size_t>(end_tx - run) * s);
      run = -1;
    };
    for (int32_t j = j0; j < j1; ++j) {
      const int32_t tx = dx + j;
      const int32_t u = columns[static_cast<size_t>(j - j0)];
      if (u < 0) {
        // The target pixel stays where the source has none, so its HD cell must not fall into the
        // run.
        clear_run(tx);
        continue;
      }
      const size_t si = srow + static_cast<size_t>(u);
      bool transparent;
      uint32_t colour;
      if (src.paletted) {
        const uint8_t idx = src.indices[si];
        transparent = tr_enabled && idx == tr_index;
        colour = palette ? palette[idx] : kMagenta;
      } else {
        colour = src.pixels[si];
        transparent = (colour >> 24) == 0 || (tr_enabled && (colour & 0xFFFFFFu) == tr_rgb);
      }
      const size_t ti = trow + static_cast<size_t>(tx);
      if (!transparent) {
        t.base[ti] = colour | 0xFF000000u;
        if (t.text) t.text[ti] = src_text ? src.text[si] : 0u;
      } else if (t.text && src_text && src.text[si] != 0) {
        over_premultiplied(t.text[ti], src.text[si]);
      }
      if (t.hd_text == nullptr) continue;
      if (!src_hd) {
        if (!transparent) {
          if (run < 0) run = tx;
        } else {
          clear_run(tx);
        }
        continue;
      }
      for (int32_t k = 0; k < s; ++k) {
        // HD rows are scaled from their own position, not from the 1x row, to keep the finer
        // detail. From 10 rows to 5 at s = 2, i = 3 reads HD rows 10 * 6 / 5 = 12 and 10 * 7 / 5 =
        // 14.
        const int64_t m = static_cast<int64_t>(sh) * (static_cast<int64_t>(s) * i + k) / dh;
        const int64_t hr = static_cast<int64_t>(sy) * s + (flip_v ? static_cast<int64_t>(sh) * s - m - 1 : m);
        if (hr < 0 || hr >= s_hd_h) continue;
        uint32_t* trow_hd = t.hd_text + (static_cast<size_t>(ty) * s + k) * t_hd_stride + static_cast<size_t>(tx) * s;
        const uint32_t* srow_hd = src.hd_text.data() + static_cast<size_t>(hr) * static_cast<size_t>(s_hd_w);
        for (int32_t l = 0; l < s; ++l) {
          const int64_t n = static_cast<int64_t>(sw) * (static_cast<int64_t>(s) * j + l) / dw;
          const int64_t hc = static_cast<int64_t>(sx) * s + (flip_h ? static_cast<int64_t>(sw) * s - n - 1 : n);
          if (hc < 0 || hc >= s_hd_w) continue;
          const uint32_t sp = srow_hd[hc];
          // The 1x pixel decides for its whole cell: if it is opaque, HD words are copied with
          // their zeros, which clears old text; if not, only words with text go over.
          if (!transparent)
            trow_hd[l] = sp;
          else if (sp != 0)
            over_premultiplied(trow_hd[l], sp);
        }
      }
    }
    // A run that reaches the last column has no later pixel to close it.
    if (t.hd_text != nullptr) clear_run(dx + j1);
  }
}

void target_draw_text(const DrawTarget& t, const std::string& utf8, int32_t x, int32_t y, uint32_t argb, bool base) {
  // The text is drawn into each layer the target has, and the rows it reached are reported so that
  // later opaque draws clear them again.
  if (t.text) {
    WrittenRows rows;
    draw_text_argb(t.text, t.width, t.height, utf8, x, y, argb, true, 1, &rows);
    t_empty_text.written(t.text, rows, 1);
  }
  if (t.hd_text && t.hd_scale > 1) {
    WrittenRows rows;
    draw_text_argb(t.hd_text, t.width * t.hd_scale, t.height * t.hd_scale, utf8, x * t.hd_scale, y * t.hd_scale,
                   argb, true, t.hd_scale, &rows);
    t_empty_hd.written(t.hd_text, rows, t.hd_scale);
  }
  if (base && t.base) draw_text_argb(t.base, t.width, t.height, utf8, x, y, argb, false, 1);
}

// Blends a colour with straight, not premultiplied, alpha over the buffer and leaves it opaque.
// Alpha 128 red over black gives 255 * 128 / 255 = 128 red. Alpha 0 draws nothing.
void fill_rect_argb(uint32_t* buf, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h,
                    uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 0 || buf == nullptr || w <= 0 || h <= 0) return;
  int32_t x0, x1, y0, y1;
  if (!clip_span(x, w, width, x0, x1) || !clip_span(y, h, height, y0, y1)) return;
  const uint32_t inv = 255 - a;
  const uint32_t cr = ch(argb, 16) * a, cg = ch(argb, 8) * a, cb = ch(argb, 0) * a;
  for (int32_t py = y0; py < y1; ++py) {
    uint32_t* row = buf + static_cast<size_t>(py) * static_cast<size_t>(width);
    if (a == 255) {
      fill_words(row + x0, static_cast<size_t>(x1 - x0), argb);
      continue;
    }
    for (int32_t px = x0; px < x1; ++px) {
      const uint32_t d = row[px];
      row[px] = 0xFF000000u | ((cr + ch(d, 16) * inv) / 255) << 16 | ((cg + ch(d, 8) * inv) / 255) << 8 |
                ((cb + ch(d, 0) * inv) / 255);
    }
  }
}

// This outline lies inside w by h pixels, unlike that of target_fill_or_outline, which is one
// pixel larger each way.
void outline_rect_argb(uint32_t* buf, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h,
                       uint32_t argb) {
  fill_rect_argb(buf, width, height, x, y, w, 1, argb);
  fill_rect_argb(buf, width, height, x, y + h - 1, w, 1, argb);
  fill_rect_argb(buf, width, height, x, y, 1, h, argb);
  fill_rect_argb(buf, width, height, x + w - 1, y, 1, h, argb);
}

// Dims the text under a translucent shape by that shape's alpha, so text drawn earlier appears to
// lie below it. The rectangle is in screen pixels and is scaled by s for the HD layer. Either
// layer may be null.
void fade_text_layers_rect(uint32_t* text, uint32_t* hd, int32_t width, int32_t height, int32_t s, int32_t x,
                           int32_t y, int32_t w, int32_t h, uint32_t alpha) {
  if (w <= 0 || h <= 0 || alpha == 0) return;
  int32_t x0, x1, y0, y1;
  if (!clip_span(x, w, width, x0, x1) || !clip_span(y, h, height, y0, y1)) return;
  if (text) {
    for (int32_t py = y0; py < y1; ++py) {
      uint32_t* row = text + static_cast<size_t>(py) * static_cast<size_t>(width);
      for (int32_t px = x0; px < x1; ++px) fade_pixel(row[px], alpha);
    }
  }
  if (hd && s > 0) {
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(s);
    for (int64_t r = static_cast<int64_t>(y0) * s; r < static_cast<int64_t>(y1) * s; ++r) {
      uint32_t* row = hd + static_cast<size_t>(r) * stride;
      if (alpha >= 255) {
        std::fill(row + static_cast<size_t>(x0) * s, row + static_cast<size_t>(x1) * s, 0u);
      } else {
        for (int64_t c = static_cast<int64_t>(x0) * s; c < static_cast<int64_t>(x1) * s; ++c) fade_pixel(row[c], alpha);
      }
    }
  }
}

// The four strips do not overlap, because a pixel faded twice would come out too weak at the
// corners. The sides leave out the top and bottom rows, a height of 1 draws only the top, and a
// width of 1 only one side.
void fade_text_layers_outline(uint32_t* text, uint32_t* hd, int32_t width, int32_t height, int32_t s, int32_t x,
                              int32_t y, int32_t w, int32_t h, uint32_t alpha) {
  fade_text_layers_rect(text, hd, width, height, s, x, y, w, 1, alpha);
  if (h >= 2) fade_text_layers_rect(text, hd, width, height, s, x, y + h - 1, w, 1, alpha);
  if (h >= 3) {
    fade_text_layers_rect(text, hd, width, height, s, x, y + 1, 1, h - 2, alpha);
    if (w > 1) fade_text_layers_rect(text, hd, width, height, s, x + w - 1, y + 1, 1, h - 2, alpha);
  }
}

// An alpha of 0 is taken as opaque here, so a plain RGB colour still gets a full shadow.
static uint32_t shadow_colour(uint32_t argb) {
  const uint32_t a = argb >> 24;
  return (a == 0 ? 0xFF000000u : a << 24) | kShadowRgb;
}

void draw_text_shadowed(uint32_t* buf, int32_t width, int32_t height, const std::string& utf8, int32_t x, int32_t y,
                        uint32_t argb, bool shadow) {
  // The shadow goes first so that the text lies over it.
  if (shadow) draw_text_argb(buf, width, height, utf8, x + 1, y + 1, shadow_colour(argb), false, 1);
  draw_text_argb(buf, width, height, utf8, x, y, argb, false, 1);
}

void draw_text_layers_shadowed(uint32_t* text, uint32_t* hd, int32_t width, int32_t height, int32_t s,
                               const std::string& utf8, int32_t x, int32_t y, uint32_t argb, bool shadow) {
  if (text) {
    WrittenRows rows;
    // The same rows object goes through both draws and is reported once, so it has to end up
    // covering the shadow's rows as well as the text's.
    if (shadow) draw_text_argb(text, width, height, utf8, x + 1, y + 1, shadow_colour(argb), true, 1, &rows);
    draw_text_argb(text, width, height, utf8, x, y, argb, true, 1, &rows);
    t_empty_text.written(text, rows, 1);
  }
  if (hd && s > 0) {
    WrittenRows rows;
    if (shadow) {
      // The shadow moves by about two thirds of a screen pixel, but by at least one HD pixel: 1 at
      // s = 2, 2 at s = 3 and 3 at s = 4.
      const int32_t g = std::max(1, (2 * s + 1) / 3);
      const uint32_t a = (argb >> 24) == 0 ? 255u : argb >> 24;
      // The HD shadow is lighter than the 1x one: an opaque text colour gives it alpha 190.
      const uint32_t sc = (a * 190 / 255) << 24 | kShadowRgb;
      draw_text_argb(hd, width * s, height * s, utf8, s * x + g, s * y + g, sc, true, s, &rows);
    }
    draw_text_argb(hd, width * s, height * s, utf8, s * x, s * y, argb, true, s, &rows);
    t_empty_hd.written(hd, rows, s);
  }
}

// ---- Graphics operations ----

DrawTarget screen_target(DojaRuntime& rt) {
  // The pointers reach into the runtime's own buffers and are good only until one of those is
  // resized, so the target is built anew for each operation. A text layer of the wrong size is
  // passed as null and is not drawn into.
  DrawTarget t;
  t.base = rt.canvas.data();
  t.text = rt.text_layer.size() == static_cast<size_t>(kScreenW * kScreenH) ? rt.text_layer.data() : nullptr;
  t.hd_text = screen_hd_ok(rt) ? rt.hd_text_layer.data() : nullptr;
  t.width = kScreenW;
  t.height = kScreenH;
  t.hd_scale = std::max(rt.hd_scale, 1);
  return t;
}

bool text_into_base(const DojaRuntime& rt) { return battle_suites_driving() || (rt.headless && rt.dump_ppm_path.empty()); }

bool command_gate(DojaRuntime& rt) {
  FrameCompositor& fc = frame_compositor();
  // A running capture takes the commands without asking the host; otherwise the host must present
  // frames in its high frame rate mode and the runtime must not be in fast forward.
  if (fc.capture()) return true;
  return rt.host().presents_frames(rt) && !rt.fast_forward && rt.host().high_fps_mode(rt);
}

void graphics_fill_or_outline(DojaRuntime& rt, int32_t graphics_ref, bool fill, int32_t x, int32_t y, int32_t w,
                              int32_t h) {
  ChosenTarget c = choose_target(rt, graphics_ref, 0, nullptr);
  const HeapObject& g = rt.get(graphics_ref);
  const int32_t px = x + g.origin_x, py = y + g.origin_y;
  // The stored colour's alpha is overridden, so Graphics shapes and strings are opaque.
  const uint32_t colour = static_cast<uint32_t>(g.value) | 0xFF000000u;
  const bool screen_graphics = g.target_image == 0;
  target_fill_or_outline(c.target, fill, px, py, w, h, colour);
  // Recorded with the origin already added, so the command stands on its own if the origin changes
  // later. Draws meant for an image are not recorded.
  if (screen_graphics && command_gate(rt)) record_rect(fill, px, py, w, h, colour);
}

void graphics_draw_image(DojaRuntime& rt, int32_t graphics_ref, int32_t image_ref, int32_t dx, int32_t dy, int32_t sx,
                         int32_t sy, int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
  const ImageData* src = image_ref > 0 ? rt.get(image_ref).image.get() : nullptr;
  // Mode 2 gives an image target text layers only when the source brings text, so that plain
  // images are not made to carry empty ones.
  ChosenTarget c = choose_target(rt, graphics_ref, 2, src);
  const HeapObject& g = rt.get(graphics_ref);
  const int32_t x = dx + g.origin_x, y = dy + g.origin_y, flip = g.flip_mode;
  const bool screen_graphics = g.target_image == 0;
  target_blit_image(rt, c.target, image_ref, x, y, sx, sy, sw, sh, dw, dh, flip);
  if (screen_graphics && command_gate(rt)) frame_compositor().record_image(image_ref, x, y, sx, sy, sw, sh, dw, dh, flip);
}

void graphics_draw_string(DojaRuntime& rt, int32_t graphics_ref, const std::string& utf8, int32_t x, int32_t y) {
  // Mode 1: a string needs text layers in an image target, so they are made if they are missing.
  ChosenTarget c = choose_target(rt, graphics_ref, 1, nullptr);
  const HeapObject& g = rt.get(graphics_ref);
  const int32_t px = x + g.origin_x, py = y + g.origin_y;
  const uint32_t colour = static_cast<uint32_t>(g.value) | 0xFF000000u;
  const bool screen_graphics = g.target_image == 0;
  target_draw_text(c.target, utf8, px, py, colour, text_into_base(rt));
  if (screen_graphics && command_gate(rt)) record_string(utf8, px, py, colour);
}

// ---- native fast paths ----

void canvas_fill_rect(DojaRuntime& rt, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) {
  DrawTarget t = screen_target(rt);
  fill_rect_argb(t.base, t.width, t.height, x, y, w, h, argb);
  // Fades the text by the fill's own alpha: an opaque fill removes it, a translucent one lets it
  // through in part.
  fade_text_layers_rect(t.text, t.hd_text, t.width, t.height, t.hd_scale, x, y, w, h, argb >> 24);
  if (command_gate(rt)) record_native_fill(x, y, w, h, argb);
}

void canvas_draw_rect(DojaRuntime& rt, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) {
  DrawTarget t = screen_target(rt);
  outline_rect_argb(t.base, t.width, t.height, x, y, w, h, argb);
  fade_text_layers_outline(t.text, t.hd_text, t.width, t.height, t.hd_scale, x, y, w, h, argb >> 24);
  if (command_gate(rt)) record_native_outline(x, y, w, h, argb);
}

void canvas_draw_text(DojaRuntime& rt, const std::string& utf8, int32_t x, int32_t y, uint32_t argb, uint8_t shadow) {
  DrawTarget t = screen_target(rt);
  draw_text_layers_shadowed(t.text, t.hd_text, t.width, t.height, t.hd_scale, utf8, x, y, argb, shadow != 0);
  // The text layers hold the text in any case; it goes into the base pixels as well only when
  // text_into_base asks for it.
  if (text_into_base(rt)) draw_text_shadowed(t.base, t.width, t.height, utf8, x, y, argb, shadow != 0);
  if (command_gate(rt)) record_native_text(utf8, x, y, argb, shadow);
}

void set_pixel_advance_source(PixelAdvanceFn fn) { g_pixel_advance = fn; }

int32_t cell_width_sum(const std::string& utf8) {
  int32_t sum = 0;
  for_each_code_point(utf8, [&](uint32_t c) { sum += cell_advance(c); });
  return sum;
}

int32_t canvas_text_width(DojaRuntime& rt, const std::string& utf8) {
  if (rt.host().hd_font_mode(rt) || g_pixel_advance == nullptr) return cell_width_sum(utf8);
  int32_t sum = 0;
  for_each_code_point(utf8, [&](uint32_t c) {
    // The fallback is made per code point: one with a pixel advance of 6 and one without a glyph
    // but a cell of 12 add up to 18.
    int32_t a = g_pixel_advance(c);
    sum += a >= 0 ? a : cell_advance(c);
  });
  return sum;
}

// Sets up this thread's notes for the screen: the 1x note starts with no row known, and the HD
// layer is read only if its address or size differs from the last time.
void note_empty_hd_rows(DojaRuntime& rt) {
  const DrawTarget t = screen_target(rt);
  t_empty_text.screen.layer = t.text;
  t_empty_text.screen.empty.assign(static_cast<size_t>(t.height), 0);
  if (t.hd_text == nullptr) {
    t_empty_hd.layer = nullptr;
    return;
  }
  const size_t stride = static_cast<size_t>(t.width) * static_cast<size_t>(t.hd_scale);
  const size_t band = stride * static_cast<size_t>(t.hd_scale);
  const size_t words = band * static_cast<size_t>(t.height);
  // The size is compared too, since a layer for another scale could sit at the same address.
  if (t_empty_hd.layer == t.hd_text && t_empty_hd.words == words) {
    // Every writer keeps the note, so it holds; the sanitizer builds check
    // that no writer was missed.
#if defined(__SANITIZE_ADDRESS__)
    for (int32_t py = 0; py < t.height; ++py) {
      if (t_empty_hd.empty[static_cast<size_t>(py)] && !all_zero(t.hd_text + static_cast<size_t>(py) * band, band)) {
        std::fprintf(stderr, "HD layer row %d written without mark_hd_rows_written\n", py);
        std::abort();
      }
    }
#endif
    return;
  }
  // A layer not seen before (or reallocated) is read once.
  t_empty_hd.empty.assign(static_cast<size_t>(t.height), 0);
  for (int32_t py = 0; py < t.height; ++py) {
    t_empty_hd.empty[static_cast<size_t>(py)] = all_zero(t.hd_text + static_cast<size_t>(py) * band, band) ? 1 : 0;
  }
  // Set after the rows are filled in, so the note names the layer only once its flags describe it.
  t_empty_hd.layer = t.hd_text;
  t_empty_hd.words = words;
}

// Only the 1x note is dropped; the HD note goes on being kept by the writers.
void forget_empty_hd_rows() { t_empty_text.screen.layer = nullptr; }

void note_empty_text_rows(const uint32_t* text, int32_t width, int32_t height) {
  EmptyRows& n = t_empty_text.replay;
  // Dropped first, so that a call with no usable layer leaves no old note behind.
  n.layer = nullptr;
  if (text == nullptr || width <= 0 || height <= 0) return;
  n.empty.resize(static_cast<size_t>(height));
  for (int32_t py = 0; py < height; ++py)
    n.empty[static_cast<size_t>(py)] =
        all_zero(text + static_cast<size_t>(py) * static_cast<size_t>(width), static_cast<size_t>(width)) ? 1 : 0;
  n.layer = text;
}

void forget_empty_text_rows() { t_empty_text.replay.layer = nullptr; }

// False also when the HD layer is missing or not noted on this thread, so false does not prove
// that there is text.
bool screen_hd_empty(DojaRuntime& rt) {
  const DrawTarget t = screen_target(rt);
  return t.hd_text != nullptr && t_empty_hd.noted(t.hd_text) &&
         std::memchr(t_empty_hd.empty.data(), 0, t_empty_hd.empty.size()) == nullptr;
}

// For code that writes the HD layer by other means than the draws above. Rows are screen rows, y1
// excluded, and may reach outside the screen; without such a report a later opaque draw could skip
// clearing them.
void mark_hd_rows_written(DojaRuntime& rt, int32_t y0, int32_t y1) {
  const DrawTarget t = screen_target(rt);
  t_empty_hd.written(t.hd_text, y0, y1);
}

}  // namespace tovra
