#include <algorithm>
#include <cstring>

#include "runtime/gfx/images.h"

namespace tovra {

std::shared_ptr<ImageData> make_image_data() { return std::make_shared<ImageData>(); }
std::shared_ptr<PaletteData> make_palette_data() { return std::make_shared<PaletteData>(); }
std::shared_ptr<StreamData> make_stream_data() { return std::make_shared<StreamData>(); }

namespace {

inline uint32_t u16le(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

// Reads n entries of (r, g, b) into the palette.
void read_colour_table(const uint8_t* p, int n, PaletteData& palette) {
  for (int i = 0; i < n; ++i, p += 3)
    palette.entries[static_cast<size_t>(i)] =
        static_cast<int32_t>(0xFF000000u | static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2]);
  palette.count = n;
}

// Where decoded bytes go: decoded row j lands on image row r(j) (interlace
// order), shifted by the frame's offset, and only inside the logical screen.
class RowSink {
 public:
  RowSink(ImageData& img, int32_t left, int32_t top, int32_t iw, int32_t ih, bool interlaced)
      : img_(img), left_(left), top_(top), iw_(iw), ih_(ih), interlaced_(interlaced) {
    // Columns of a frame row that fall inside the screen.
    col_end_ = left_ >= img_.width ? 0 : std::min<int64_t>(iw_, static_cast<int64_t>(img_.width) - left_);
    start_row();
    visible_end_ = visible_rows_end();
  }
  // Once no later row lands on the screen the rest of the data changes
  // nothing.
  bool done() const { return row_ >= visible_end_; }

  // Appends bytes in order; bytes after the last row are dropped.
  void put(const uint8_t* s, int32_t n) {
    while (n > 0 && row_ < ih_) {
      int32_t take = std::min<int32_t>(n, iw_ - col_);
      if (dest_ != nullptr && col_ < col_end_) {
        int32_t in = static_cast<int32_t>(std::min<int64_t>(take, col_end_ - col_));
        std::memcpy(dest_ + col_, s, static_cast<size_t>(in));
      }
      col_ += take;
      s += take;
      n -= take;
      if (col_ == iw_) {
        ++row_;
        col_ = 0;
        start_row();
      }
    }
  }

 private:
  int32_t image_row(int32_t j) const {
    if (!interlaced_) return j;
    int32_t p1 = (ih_ + 7) >> 3;
    if (j < p1) return j * 8;
    j -= p1;
    int32_t p2 = ih_ > 4 ? (ih_ + 3) >> 3 : 0;
    if (j < p2) return 4 + j * 8;
    j -= p2;
    int32_t p3 = ih_ > 2 ? (ih_ + 1) >> 2 : 0;
    if (j < p3) return 2 + j * 4;
    j -= p3;
    return 1 + j * 2;
  }
  // One past the last frame row (in decoding order) that lands on the screen.
  int32_t visible_rows_end() const {
    const int64_t below = static_cast<int64_t>(img_.height) - top_;  // screen rows from the frame's top
    if (col_end_ <= 0 || below <= 0) return 0;
    if (!interlaced_) return static_cast<int32_t>(std::min<int64_t>(ih_, below));
    // The four passes: first row, step and number of rows of each.
    const int32_t c1 = (ih_ + 7) >> 3, c2 = ih_ > 4 ? (ih_ + 3) >> 3 : 0, c3 = ih_ > 2 ? (ih_ + 1) >> 2 : 0;
    const int32_t passes[4][3] = {{0, 8, c1}, {4, 8, c2}, {2, 4, c3}, {1, 2, ih_ - c1 - c2 - c3}};
    int32_t base = 0, end = 0;
    for (const auto& [start, step, count] : passes) {
      if (count > 0 && start < below)
        end = base + static_cast<int32_t>(std::min<int64_t>(count - 1, (below - 1 - start) / step)) + 1;
      base += count;
    }
    return end;
  }
  void start_row() {
    dest_ = nullptr;
    if (row_ >= ih_ || col_end_ <= 0) return;
    int64_t y = static_cast<int64_t>(top_) + image_row(row_);
    if (y < 0 || y >= img_.height) return;
    dest_ = img_.indices.data() + static_cast<size_t>(y) * static_cast<size_t>(img_.width) + static_cast<size_t>(left_);
  }

  ImageData& img_;
  int32_t left_, top_, iw_, ih_;
  bool interlaced_;
  int64_t col_end_ = 0;
  int32_t row_ = 0, col_ = 0;
  int32_t visible_end_ = 0;
  uint8_t* dest_ = nullptr;
};

constexpr int kMaxCodes = 4096;

// LZW-decodes `data` into the sink until the frame is full, the bits run out
// or the end code arrives.
//
// Every string is the one before it plus a byte, so each table entry is kept
// as a place in the run of bytes decoded since the last clear code: a string
// is then copied out whole rather than followed back a byte at a time. Once
// the table is full no new entry can point at later output, so that output
// is not kept.
void lzw_decode(const uint8_t* data, size_t size, int k, RowSink& sink) {
  uint32_t offset[kMaxCodes];
  uint16_t length[kMaxCodes];
  uint8_t roots[256];
  std::vector<uint8_t> run;
  const int clear = 1 << k;
  const int end = clear + 1;
  for (int c = 0; c < clear; ++c) roots[c] = static_cast<uint8_t>(c);
  auto string_of = [&](int c) -> const uint8_t* { return c < clear ? roots + c : run.data() + offset[c]; };
  auto length_of = [&](int c) -> size_t { return c < clear ? 1 : length[c]; };
  int width = k + 1;
  int next = clear + 2;
  int prev = -1;
  size_t prev_at = 0;  // where prev's string starts in `run`
  uint64_t bits = 0;
  int nbits = 0;
  size_t pos = 0;

  while (!sink.done()) {
    while (nbits < width && pos < size) {
      bits |= static_cast<uint64_t>(data[pos++]) << nbits;
      nbits += 8;
    }
    if (nbits < width) return;
    int code = static_cast<int>(bits & ((1u << width) - 1));
    bits >>= width;
    nbits -= width;

    if (code == clear) {
      width = k + 1;
      next = clear + 2;
      prev = -1;
      run.clear();
      continue;
    }
    if (code == end) return;

    int out_code;  // string written first
    bool kwk = false;  // its first byte appended after it (the KwKwK form)
    if (code < next) {
      out_code = code;
    } else {
      if (prev < 0) return;
      out_code = prev;
      kwk = true;
    }
    const size_t len = length_of(out_code);
    const size_t total = len + (kwk ? 1 : 0);
    const uint8_t* out = string_of(out_code);
    size_t at = 0;
    // While the table has room a later entry may start at this output, so
    // it goes onto `run` (by offsets: growing `run` may move it). A full
    // table takes no new entries, and no code can then be past it.
    if (next < kMaxCodes) {
      at = run.size();
      const size_t from = out_code < clear ? 0 : offset[out_code];
      run.resize(at + total);
      if (out_code < clear) run[at] = roots[out_code];
      else std::memcpy(run.data() + at, run.data() + from, len);
      if (kwk) run[at + len] = run[at];
      out = run.data() + at;
    }
    sink.put(out, static_cast<int32_t>(total));
    // A code beyond the next free one stands for the string just output, as
    // the next free code does; remembering the code itself would point the
    // next step at an entry that does not exist.
    int this_code = code < next ? code : -1;
    if (prev >= 0 && next < kMaxCodes) {
      // prev's string and this output's first byte, which follows it in `run`.
      offset[next] = static_cast<uint32_t>(prev_at);
      length[next] = static_cast<uint16_t>(length_of(prev) + 1);
      if (this_code < 0) this_code = next;
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
    prev = this_code;
    prev_at = at;
  }
}

}  // namespace

bool decode_gif(const uint8_t* data, size_t size, ImageData& image, PaletteData& palette) {
  if (data == nullptr || size < 13 || std::memcmp(data, "GIF8", 4) != 0) return false;
  if (u16le(data + 6) > kMaxGifSide || u16le(data + 8) > kMaxGifSide) return false;
  image.width = static_cast<int32_t>(u16le(data + 6));
  image.height = static_cast<int32_t>(u16le(data + 8));
  size_t pos = 13;
  const uint8_t flags = data[10];
  if (flags & 0x80) {
    int n = 1 << ((flags & 7) + 1);
    if (size - 13 >= static_cast<size_t>(3 * n)) {
      read_colour_table(data + 13, n, palette);
      pos += static_cast<size_t>(3 * n);
    }
  }
  image.paletted = 1;
  image.pixels.clear();
  image.indices.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
  image.transparent_index = -1;

  // Skips data sub-blocks up to and including the terminator; false when the
  // data ends first.
  auto skip_sub_blocks = [&](size_t p) -> size_t {
    while (p < size) {
      size_t n = data[p];
      ++p;
      if (n == 0) return p;
      p += n;
    }
    return size + 1;
  };

  while (pos < size) {
    const uint8_t intro = data[pos];
    if (intro == 0x21) {
      if (pos + 1 < size && data[pos + 1] == 0xF9 && size - pos >= 8) {
        const size_t b = data[pos + 2];
        if (b >= 4 && (data[pos + 3] & 1)) image.transparent_index = data[pos + 6];
        pos = skip_sub_blocks(pos + 3 + b);
      } else {
        pos = skip_sub_blocks(pos + 2);
      }
      continue;
    }
    if (intro != 0x2C) break;
    if (size - pos < 10) break;
    const uint8_t* d = data + pos;
    const int32_t left = static_cast<int32_t>(u16le(d + 1));
    const int32_t top = static_cast<int32_t>(u16le(d + 3));
    const int32_t iw = static_cast<int32_t>(u16le(d + 5));
    const int32_t ih = static_cast<int32_t>(u16le(d + 7));
    const uint8_t packed = d[9];
    pos += 10;
    if (packed & 0x80) {
      int n = 1 << ((packed & 7) + 1);
      if (size - pos >= static_cast<size_t>(3 * n)) {
        read_colour_table(data + pos, n, palette);
        pos += static_cast<size_t>(3 * n);
      }
    }
    if (pos >= size) break;
    const int k = data[pos++];
    if (k < 2 || k > 8) break;
    // Join the sub-blocks; one that does not fit ends the joining.
    std::vector<uint8_t> joined;
    joined.reserve(size - pos);
    while (pos < size) {
      size_t n = data[pos];
      if (n == 0 || size - pos - 1 < n) break;
      joined.insert(joined.end(), data + pos + 1, data + pos + 1 + n);
      pos += 1 + n;
    }
    if (iw > 0 && ih > 0) {
      RowSink sink(image, left, top, iw, ih, (packed & 0x40) != 0);
      lzw_decode(joined.data(), joined.size(), k, sink);
    }
    break;
  }
  return true;
}

}  // namespace tovra
