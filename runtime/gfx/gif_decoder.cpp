// GIF decoding: the colour tables and the LZW image data into an image and
// its palette.
#include <algorithm>
#include <cstring>
#include <memory>

#include "runtime/gfx/images.h"

namespace tovra {

std::shared_ptr<ImageData> make_image_data() { return std::make_shared<ImageData>(); }
std::shared_ptr<PaletteData> make_palette_data() { return std::make_shared<PaletteData>(); }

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
  // Frame rows, in decoding order, up to the last one that lands on the
  // screen.
  int32_t visible_rows() const { return visible_end_; }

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

// The codes of an LZW stream, least significant bit first.
class CodeReader {
 public:
  CodeReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // The next code of `width` bits; false when the data runs out first.
  bool next(int width, int& code) {
    if (nbits_ < width) {
      if (size_ - pos_ >= 8) {
        // Eight bytes at once; those that do not fit above the bits held
        // are taken again by the next refill, landing on the same bits.
        uint64_t w;
        std::memcpy(&w, data_ + pos_, 8);
        bits_ |= w << nbits_;
        const int bytes = (63 - nbits_) >> 3;
        pos_ += static_cast<size_t>(bytes);
        nbits_ += bytes * 8;
      } else {
        while (nbits_ < width && pos_ < size_) {
          bits_ |= static_cast<uint64_t>(data_[pos_++]) << nbits_;
          nbits_ += 8;
        }
        if (nbits_ < width) return false;
      }
    }
    code = static_cast<int>(bits_ & ((1u << width) - 1));
    bits_ >>= width;
    nbits_ -= width;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  uint64_t bits_ = 0;
  int nbits_ = 0;
};

// The decoding state that does not depend on where the bytes go: the code
// width, the next free code, the previous code, and what the code just read
// stands for (`out_code`'s string, plus its own first byte in the KwKwK form).
struct LzwState {
  explicit LzwState(int bits) : k(bits), clear(1 << bits), width(bits + 1), next(clear + 2) {}
  int k, clear, width, next;
  int prev = -1;
  int out_code = 0;
  bool kwk = false;
  int this_code = -1;

  enum Step { kString, kClear, kStop };
  Step take(int code) {
    if (code == clear) {
      width = k + 1;
      next = clear + 2;
      prev = -1;
      return kClear;
    }
    if (code == clear + 1) return kStop;
    kwk = code >= next;
    if (kwk && prev < 0) return kStop;
    out_code = kwk ? prev : code;
    // A code beyond the next free one stands for the string just output, as
    // the next free code does; remembering the code itself would point the
    // next step at an entry that does not exist.
    this_code = kwk ? -1 : code;
    return kString;
  }
  // Whether the table takes a new entry (prev's string and this output's
  // first byte); done() must follow it.
  bool adds() const { return prev >= 0 && next < kMaxCodes; }
  void done(bool added) {
    if (added) {
      if (this_code < 0) this_code = next;
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
    prev = this_code;
  }
};

// LZW-decodes `data` straight into `out`, at most `limit` bytes; returns how
// many it wrote. Every table entry is a place in the output (each string is
// the one before it plus a byte, which follows it there), so each code's
// string is copied once, from earlier output into its own place.
size_t lzw_decode_into(const uint8_t* data, size_t size, int k, uint8_t* out, size_t limit) {
  uint32_t offset[kMaxCodes];
  uint16_t length[kMaxCodes];
  CodeReader reader(data, size);
  LzwState st(k);
  size_t at = 0, prev_at = 0;
  int code;
  while (at < limit && reader.next(st.width, code)) {
    const LzwState::Step step = st.take(code);
    if (step == LzwState::kClear) continue;
    if (step == LzwState::kStop) break;
    const int c = st.out_code;
    size_t len;
    if (c < st.clear) {
      len = 1;
      out[at] = static_cast<uint8_t>(c);
    } else {
      len = length[c];
      const size_t from = offset[c];
      if (len <= 16 && from + 16 <= at && limit - at >= 16) {
        // Short strings, most of them, in one move of 16 bytes: what lands
        // past the string is rewritten by the codes after it, and the source
        // lies wholly in finished output.
        std::memcpy(out + at, out + from, 16);
      } else {
        std::memcpy(out + at, out + from, std::min(len, limit - at));
      }
    }
    if (st.kwk && limit - at > len) out[at + len] = out[at];
    const bool added = st.adds();
    if (added) {
      offset[st.next] = static_cast<uint32_t>(prev_at);
      length[st.next] = static_cast<uint16_t>((st.prev < st.clear ? 1 : length[st.prev]) + 1);
    }
    st.done(added);
    prev_at = at;
    at += len + (st.kwk ? 1 : 0);
  }
  return std::min(at, limit);
}

// LZW-decodes `data` into the sink until the frame is full, the bits run out
// or the end code arrives: for frames whose output is too large to hold.
//
// Each table entry is kept as a place in the run of bytes decoded since the
// last clear code. Once the table is full no new entry can point at later
// output, so that output is not kept.
void lzw_decode_streamed(const uint8_t* data, size_t size, int k, RowSink& sink) {
  uint32_t offset[kMaxCodes];
  uint16_t length[kMaxCodes];
  std::vector<uint8_t> run;
  CodeReader reader(data, size);
  LzwState st(k);
  size_t prev_at = 0;  // where prev's string starts in `run`
  int code;
  while (!sink.done() && reader.next(st.width, code)) {
    const LzwState::Step step = st.take(code);
    if (step == LzwState::kClear) {
      run.clear();
      continue;
    }
    if (step == LzwState::kStop) return;
    const int c = st.out_code;
    const uint8_t root = static_cast<uint8_t>(c);
    const size_t len = c < st.clear ? 1 : length[c];
    const size_t total = len + (st.kwk ? 1 : 0);
    const uint8_t* out = c < st.clear ? &root : run.data() + offset[c];
    size_t at = 0;
    // While the table has room a later entry may start at this output, so
    // it goes onto `run` (by offsets: growing `run` may move it). A full
    // table takes no new entries, and no code can then be past it.
    if (st.next < kMaxCodes) {
      at = run.size();
      const size_t from = c < st.clear ? 0 : offset[c];
      run.resize(at + total);
      if (c < st.clear) run[at] = root;
      else std::memcpy(run.data() + at, run.data() + from, len);
      if (st.kwk) run[at + len] = run[at];
      out = run.data() + at;
    }
    sink.put(out, static_cast<int32_t>(total));
    const bool added = st.adds();
    if (added) {
      offset[st.next] = static_cast<uint32_t>(prev_at);
      length[st.next] = static_cast<uint16_t>((st.prev < st.clear ? 1 : length[st.prev]) + 1);
    }
    st.done(added);
    prev_at = at;
  }
}

// Frames whose visible part holds at most this many bytes are decoded into
// one buffer; larger ones (only damaged or hostile files: the screen is at
// most kMaxGifSide square) stream through the row sink.
constexpr size_t kMaxBufferedFrame = size_t{1} << 22;

void decode_frame(const uint8_t* data, size_t size, int k, ImageData& image, int32_t left, int32_t top, int32_t iw,
                  int32_t ih, bool interlaced) {
  RowSink sink(image, left, top, iw, ih, interlaced);
  const size_t need = static_cast<size_t>(sink.visible_rows()) * static_cast<size_t>(iw);
  if (need == 0) return;
  if (!interlaced && left == 0 && top >= 0 && iw == image.width) {
    // Rows follow one another on the screen as in the data: the decoded
    // bytes go straight into their places.
    uint8_t* dest = image.indices.data() + static_cast<size_t>(top) * static_cast<size_t>(iw);
    const size_t got = lzw_decode_into(data, size, k, dest, need);
    // The short-string moves may have written past the last string; those
    // pixels were not decoded.
    std::fill(dest + got, dest + std::min(need, got + 16), uint8_t{0});
    return;
  }
  if (need <= kMaxBufferedFrame) {
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[need]);
    const size_t got = lzw_decode_into(data, size, k, buffer.get(), need);
    sink.put(buffer.get(), static_cast<int32_t>(got));
    return;
  }
  lzw_decode_streamed(data, size, k, sink);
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
    if (iw > 0 && ih > 0) decode_frame(joined.data(), joined.size(), k, image, left, top, iw, ih, (packed & 0x40) != 0);
    break;
  }
  return true;
}

}  // namespace tovra
