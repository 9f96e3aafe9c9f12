// Embedded bitmap strikes (EBLC/EBDT, or Apple's bloc/bdat): finding the
// 12-ppem 1-bit strike of a face and reading its glyphs.
#include <algorithm>

#include "runtime/gfx/font_manager.h"
#include "runtime/gfx/font_tables.h"
#include "runtime/gfx/text.h"

namespace tovra {

using namespace font_tables;

// Expects a 12-byte header followed by 16-byte records, and checks room for all of them before
// reading any. Clears `out` first, so a failed call leaves it empty rather than holding another
// face's records.
bool font_tables::read_directory(const std::vector<uint8_t>& b, uint64_t face_offset, std::vector<TableRecord>& out,
                                 uint32_t max_tables) {
  out.clear();
  if (!fits(b, face_offset, 12)) return false;
  uint32_t n = u16(b, face_offset + 4);
  if (n < 1 || n > max_tables || !fits(b, face_offset + 12, uint64_t(n) * 16)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    size_t r = face_offset + 12 + size_t(i) * 16;
    // Bytes 4 to 7 of a record, the checksum, are passed over. With i = 2 the record starts 44
    // bytes past face_offset, its tag there, its offset at 52 and its length at 56.
    out.push_back({u32(b, r), u32(b, r + 8), u32(b, r + 12)});
  }
  return true;
}

// Fills `strike` with absolute file positions that strike_glyph later reads from. Both fields are
// reset first, so on each false return has_strike is 0 and strike is empty.
bool FontEntry::find_bitmap_strike(uint32_t face_offset) {
  has_strike = 0;
  strike = {};
  if (!bytes) return false;
  const std::vector<uint8_t>& b = *bytes;
  std::vector<TableRecord> recs;
  if (!read_directory(b, face_offset, recs)) return false;
  // These point into `recs`, which must not change while they are in use. When a tag occurs twice,
  // the later record wins.
  const TableRecord *eblc = nullptr, *ebdt = nullptr, *bloc = nullptr, *bdat = nullptr;
  for (const TableRecord& r : recs) {
    // A table that runs past the end of the file is treated as absent. Later reads rely on this:
    // staying inside loc or dat is then enough to stay inside the file.
    if (!fits(b, r.offset, r.length)) continue;
    if (r.tag == tag("EBLC")) eblc = &r;
    else if (r.tag == tag("EBDT")) ebdt = &r;
    else if (r.tag == tag("bloc")) bloc = &r;
    else if (r.tag == tag("bdat")) bdat = &r;
  }
  const TableRecord *loc = nullptr, *dat = nullptr;
  // The location and data tables must come from the same pair; EBLC with only bdat beside it
  // counts as no strike.
  if (eblc && ebdt) {
    loc = eblc;
    dat = ebdt;
  } else if (bloc && bdat) {
    loc = bloc;
    dat = bdat;
  } else {
    return false;
  }
  if (loc->length < 8 || dat->length < 4) return false;
  uint32_t num_sizes = u32(b, loc->offset + 4);
  // One size record takes 48 bytes after an 8-byte header, so three sizes need a table of at least
  // 152 bytes. The product is formed in 64 bits so that it cannot wrap.
  if (num_sizes < 1 || num_sizes > 1024 || 8 + uint64_t(num_sizes) * 48 > loc->length) return false;
  for (uint32_t i = 0; i < num_sizes; ++i) {
    size_t r = loc->offset + 8 + size_t(i) * 48;
    if (u8(b, r + 44) != 12 || u8(b, r + 45) != 12 || u8(b, r + 46) != 1) continue;
    uint32_t array = u32(b, r);
    uint32_t count = u32(b, r + 8);
    // A matching size with an unusable subtable array is skipped, not fatal: a later record may
    // still supply the strike.
    if (array >= loc->length || count < 1 || count > 65536) continue;
    if (!fits(b, uint64_t(loc->offset) + array, uint64_t(count) * 8)) continue;
    strike.location_offset = loc->offset;
    strike.location_length = loc->length;
    strike.data_offset = dat->offset;
    strike.data_length = dat->length;
    strike.subtable_array_offset = loc->offset + array;
    strike.subtable_count = count;
    has_strike = 1;
    return true;
  }
  return false;
}

namespace {

struct ImageRef {
  uint64_t offset = 0, size = 0;  // inside the data table
  bool big_metrics = false;       // index formats 2 and 5 carry them
  size_t metrics_at = 0;          // absolute position of those metrics
};

// Finds glyph g in one index subtable; false when the subtable's data do not
// hold together or do not list g.
bool locate(const std::vector<uint8_t>& b, const StrikeLocation& s, size_t sub, uint32_t first, uint32_t last,
            uint32_t g, ImageRef& out) {
  const uint64_t loc_end = uint64_t(s.location_offset) + s.location_length;
  // Compares the length with the space left instead of adding it to the position, so a huge count
  // from the file cannot wrap round and pass.
  auto inside = [&](uint64_t at, uint64_t len) { return at >= s.location_offset && at <= loc_end && len <= loc_end - at; };
  if (!inside(sub, 8)) return false;
  uint32_t index_format = u16(b, sub);
  uint64_t image_base = u32(b, sub + 4);
  // The caller has checked that g is in first..last, so this cannot go below zero.
  uint32_t k = g - first;
  switch (index_format) {
    case 1:
    case 3: {
      uint32_t w = index_format == 1 ? 4 : 2;
      uint64_t at = sub + 8 + uint64_t(k) * w;
      // Reads two neighbouring offsets, as a glyph's size is the next offset minus its own. In
      // format 3 with k = 3, these are the two 16-bit values at sub + 14 and sub + 16.
      if (last < first || !inside(at, 2 * w)) return false;
      uint32_t o0 = w == 4 ? u32(b, at) : u16(b, at);
      uint32_t o1 = w == 4 ? u32(b, at + w) : u16(b, at + w);
      if (o1 < o0) return false;
      out.offset = image_base + o0;
      out.size = o1 - o0;
      return true;
    }
    case 2: {
      // The 12 bytes are the image size and the 8 bytes of shared metrics that strike_glyph reads
      // through metrics_at.
      if (!inside(sub + 8, 12)) return false;
      uint32_t image_size = u32(b, sub + 8);
      out.offset = image_base + uint64_t(image_size) * k;
      out.size = image_size;
      out.big_metrics = true;
      out.metrics_at = sub + 12;
      return true;
    }
    case 4: {
      if (!inside(sub + 8, 4)) return false;
      uint32_t n = u32(b, sub + 8);
      size_t pairs = sub + 12;
      // The array holds one pair more than n, which gives the last glyph an end offset; without it
      // the read at mid + 1 could leave the table.
      if (!inside(pairs, (uint64_t(n) + 1) * 4)) return false;
      uint32_t lo = 0, hi = n;
      // Halving the range relies on glyph ids in ascending order; in an unsorted list a glyph may
      // be missed and reported as not present.
      while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        uint32_t id = u16(b, pairs + size_t(mid) * 4);
        if (id == g) {
          uint32_t o0 = u16(b, pairs + size_t(mid) * 4 + 2);
          uint32_t o1 = u16(b, pairs + size_t(mid + 1) * 4 + 2);
          if (o1 < o0) return false;
          out.offset = image_base + o0;
          out.size = o1 - o0;
          return true;
        }
        if (id < g) lo = mid + 1;
        else hi = mid;
      }
      return false;
    }
    case 5: {
      if (!inside(sub + 8, 16)) return false;
      uint32_t image_size = u32(b, sub + 8);
      uint32_t n = u32(b, sub + 20);
      size_t ids = sub + 24;
      if (!inside(ids, uint64_t(n) * 2)) return false;
      uint32_t lo = 0, hi = n;
      while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        uint32_t id = u16(b, ids + size_t(mid) * 2);
        if (id == g) {
          // Images are all the same size and stored in id-list order, so the position found in the
          // list, not g - first, selects the image. With a size of 20 and mid = 3, it starts 60
          // bytes past image_base.
          out.offset = image_base + uint64_t(image_size) * mid;
          out.size = image_size;
          out.big_metrics = true;
          out.metrics_at = sub + 12;
          return true;
        }
        if (id < g) lo = mid + 1;
        else hi = mid;
      }
      return false;
    }
    default:
      return false;
  }
}

int8_t s8(const std::vector<uint8_t>& b, size_t at) { return static_cast<int8_t>(b[at]); }

}  // namespace

// Uses the positions stored by find_bitmap_strike. A false return can come after `out` has been
// partly filled, so callers should pass a scratch bitmap, as FontManager::glyph does.
bool FontEntry::strike_glyph(uint32_t code_point, GlyphBitmap& out) const {
  if (!has_strike || !bytes || code_point > 0xFFFF) return false;
  int gi = glyph_index(code_point);
  // Glyph 0 means the font has no such character, and the index subtables hold only 16-bit ids.
  if (gi < 1 || gi > 0xFFFF) return false;
  const uint32_t g = static_cast<uint32_t>(gi);
  const std::vector<uint8_t>& b = *bytes;
  for (uint32_t i = 0; i < strike.subtable_count; ++i) {
    size_t e = size_t(strike.subtable_array_offset) + size_t(i) * 8;
    uint32_t first = u16(b, e), last = u16(b, e + 2);
    if (g < first || g > last) continue;
    // The subtable offset counts from the start of the subtable array, not from the start of the
    // location table.
    uint64_t sub = uint64_t(strike.subtable_array_offset) + u32(b, e + 4);
    if (sub > b.size()) continue;
    ImageRef ref;
    if (!locate(b, strike, static_cast<size_t>(sub), first, last, g, ref)) continue;
    // Keeps the whole image inside the data table, so the metrics and pixel reads below need only
    // compare against ref.size.
    if (ref.offset > strike.data_length || ref.size > strike.data_length - ref.offset) continue;

    // The first subtable that holds the glyph decides.
    const size_t img = static_cast<size_t>(strike.data_offset + ref.offset);
    const uint64_t size = ref.size;
    const uint32_t image_format = u16(b, static_cast<size_t>(sub) + 2);
    int32_t h, w, bx, by, adv;
    size_t bits;
    bool byte_aligned;
    if (image_format == 1 || image_format == 2) {
      // Five metric bytes precede the pixels here, eight in formats 6 and 7. An entry of size 0,
      // from two equal offsets, ends the search here with false.
      if (size < 5) return false;
      h = b[img], w = b[img + 1], bx = s8(b, img + 2), by = s8(b, img + 3), adv = b[img + 4];
      bits = img + 5;
      byte_aligned = image_format == 1;
    } else if (image_format == 6 || image_format == 7) {
      if (size < 8) return false;
      h = b[img], w = b[img + 1], bx = s8(b, img + 2), by = s8(b, img + 3), adv = b[img + 4];
      bits = img + 8;
      byte_aligned = image_format == 6;
    } else if (image_format == 5 && ref.big_metrics) {
      size_t m = ref.metrics_at;
      h = b[m], w = b[m + 1], bx = s8(b, m + 2), by = s8(b, m + 3), adv = b[m + 4];
      bits = img;
      byte_aligned = false;
    } else {
      return false;
    }
    if (w > 32 || h > 32) return false;
    out = GlyphBitmap{};
    out.present = 1;
    out.crisp = 1;
    out.advance = adv != 0 ? adv : cell_advance(code_point);
    out.x_offset = bx;
    // The stored value counts upwards from the baseline to the top row, while bitmap rows count
    // downwards: 10 becomes -10.
    out.y_offset = -by;
    // A glyph without pixels still succeeds, so its advance is used and no other font is asked.
    if (w == 0 || h == 0) return true;
    // Byte-aligned rows are padded to whole bytes; the other layout runs rows together. An 11 by
    // 12 glyph needs 24 bytes in the first and 17 in the second.
    const uint64_t need = byte_aligned ? uint64_t(h) * ((w + 7) / 8) : (uint64_t(w) * h + 7) / 8;
    if (size - (bits - img) < need) return false;
    out.width = w;
    out.height = h;
    out.coverage.assign(size_t(w) * h, 0);
    const size_t row_bytes = size_t((w + 7) / 8);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        size_t bit = byte_aligned ? size_t(y) * row_bytes * 8 + size_t(x) : size_t(y) * w + size_t(x);
        // Bits run from the highest down. For w = 11, the first pixel of row 1 is bit 11 when
        // packed, byte 1 mask 0x10, but bit 16 when aligned, byte 2 mask 0x80.
        if (b[bits + bit / 8] & (0x80u >> (bit % 8))) out.coverage[size_t(y) * w + x] = 255;
      }
    }
    return true;
  }
  return false;
}

}  // namespace tovra
