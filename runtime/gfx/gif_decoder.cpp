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
  }
  bool done() const { return row_ >= ih_; }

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
  // Room left in the current row, and its destination when the whole of that
  // room is inside the screen (lets the decoder write strings in place).
  int32_t room() const { return iw_ - col_; }
  uint8_t* direct() const { return (dest_ != nullptr && col_end_ == iw_) ? dest_ + col_ : nullptr; }
  void advance(int32_t n) {  // after writing n <= room() bytes at direct()
    col_ += n;
    if (col_ == iw_) {
      ++row_;
      col_ = 0;
      start_row();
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
  uint8_t* dest_ = nullptr;
};

constexpr int kMaxCodes = 4096;

// LZW-decodes `data` into the sink until the frame is full, the bits run out
// or the end code arrives.
void lzw_decode(const uint8_t* data, size_t size, int k, RowSink& sink) {
  uint16_t prefix[kMaxCodes];
  uint8_t suffix[kMaxCodes];
  uint8_t first[kMaxCodes];
  uint16_t length[kMaxCodes];
  uint8_t stack[kMaxCodes];
  const int clear = 1 << k;
  const int end = clear + 1;
  for (int c = 0; c < clear; ++c) {
    prefix[c] = 0;
    suffix[c] = first[c] = static_cast<uint8_t>(c);
    length[c] = 1;
  }
  int width = k + 1;
  int next = clear + 2;
  int prev = -1;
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
      continue;
    }
    if (code == end) return;

    int out_code;   // string written first
    int extra = -1;  // byte appended after it (the KwKwK form)
    if (code < next) {
      out_code = code;
    } else {
      if (prev < 0) return;
      out_code = prev;
      extra = first[prev];
    }
    const int len = length[out_code];
    const uint8_t head = first[out_code];
    // Strings are linked backwards; write them into place from their end.
    uint8_t* dst = sink.direct();
    if (dst != nullptr && len + (extra >= 0) <= sink.room()) {
      int c = out_code;
      for (int i = len - 1; i > 0; --i) {
        dst[i] = suffix[c];
        c = prefix[c];
      }
      dst[0] = suffix[c];
      if (extra >= 0) dst[len] = static_cast<uint8_t>(extra);
      sink.advance(len + (extra >= 0));
    } else {
      int c = out_code;
      for (int i = len - 1; i >= 0; --i) {
        stack[i] = suffix[c];
        c = prefix[c];
      }
      sink.put(stack, len);
      if (extra >= 0) {
        uint8_t e = static_cast<uint8_t>(extra);
        sink.put(&e, 1);
      }
    }
    // A code beyond the next free one stands for the string just output, as
    // the next free code does; remembering the code itself would point the
    // next step at an entry that does not exist.
    int this_code = code < next ? code : -1;
    if (prev >= 0 && next < kMaxCodes) {
      prefix[next] = static_cast<uint16_t>(prev);
      suffix[next] = head;
      first[next] = first[prev];
      length[next] = static_cast<uint16_t>(length[prev] + 1);
      if (this_code < 0) this_code = next;
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
    prev = this_code;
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
