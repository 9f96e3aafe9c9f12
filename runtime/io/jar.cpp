#include "runtime/io/jar.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "platform/platform.h"
#include "runtime/doja_runtime.h"

namespace tovra {

namespace {

constexpr uint32_t kLocalSig = 0x04034B50;
constexpr uint32_t kCentralSig = 0x02014B50;
constexpr uint32_t kDescriptorSig = 0x08074B50;
constexpr uint64_t kLocalHeader = 30;
constexpr uint64_t kCentralHeader = 46;
constexpr uint64_t kDescriptor = 16;
// Deflate cannot expand a byte of input into more than about 1,032 bytes of
// output, so a size hint above that bound is never needed up front.
constexpr uint64_t kMaxDeflateRatio = 1032;
// The output starts no larger than this and doubles as the inflater fills it:
// the header's size is only a hint, and a hostile one must not decide the
// allocation.
constexpr uint64_t kFirstOutput = 64u << 10;

uint32_t u16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t u32(const uint8_t* p) { return u16(p) | u16(p + 2) << 16; }

// Raw inflate of c bytes with an output size hint. A damaged stream yields
// what was produced before the error.
std::vector<uint8_t> inflate_raw(const uint8_t* in, uint64_t c, uint64_t u) {
  uint64_t size = u != 0 ? u : c * 4 + 4096;
  size = std::min({size, c * kMaxDeflateRatio + 4096, kFirstOutput, kMaxJarEntryBytes});
  std::vector<uint8_t> out(static_cast<size_t>(size));
  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK) return {};
  zs.next_in = const_cast<Bytef*>(in);
  uint64_t in_left = c;
  uint64_t total = 0;
  for (;;) {
    // zlib counts in 32-bit units; feed large buffers in pieces.
    const uInt in_now = static_cast<uInt>(std::min<uint64_t>(in_left, 0x40000000));
    const uInt out_now = static_cast<uInt>(std::min<uint64_t>(out.size() - total, 0x40000000));
    zs.avail_in = in_now;
    zs.next_out = out.data() + total;
    zs.avail_out = out_now;
    const int rc = inflate(&zs, Z_FINISH);
    const uint64_t used = in_now - zs.avail_in;
    const uint64_t made = out_now - zs.avail_out;
    in_left -= used;
    total += made;
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;  // stream end or an error
    // The output may still hold pending bytes when it filled up exactly as the
    // input ran out, so a full buffer also asks for another round.
    const bool full = total == out.size();
    if (in_left == 0 && !full) break;
    if (used == 0 && made == 0 && !full) break;  // no progress possible
    // An entry past the cap ends like a damaged stream: what fits is kept.
    if (full && out.size() >= kMaxJarEntryBytes) break;
    if (full) {
      // Reserving first keeps the vector from rounding the capacity past the cap.
      const size_t grown = static_cast<size_t>(std::min<uint64_t>(out.size() * 2 + 1, kMaxJarEntryBytes));
      out.reserve(grown);
      out.resize(grown);
    }
  }
  inflateEnd(&zs);
  out.resize(static_cast<size_t>(total));
  return out;
}

// Finds the sizes of a data-descriptor entry in the central directory. The
// search walks forward from the entry's data: byte by byte until a central
// header signature, then from header to header by their lengths, and takes the
// first header whose name matches. Done naively that walk costs a pass over
// the rest of the file for every such entry of every lookup, so within one
// lookup the signature positions and the header chain are indexed once; the
// answers are those of the plain walk.
class CentralIndex {
 public:
  CentralIndex(const uint8_t* b, uint64_t s) : b_(b), s_(s) {}

  bool sizes(uint64_t from, const uint8_t* name, uint64_t n, uint64_t& c, uint64_t& u) {
    build_signatures();
    const std::string_view want(reinterpret_cast<const char*>(name), static_cast<size_t>(n));
    size_t i = first_at_or_after(from);
    if (root_.empty() && i < sigs_.size()) build_root(i);
    while (i < sigs_.size()) {
      if (chain_pos_[i] >= 0) {
        // On the indexed chain: the first later header of that name answers.
        auto it = names_.find(want);
        if (it == names_.end()) return false;
        const auto& list = it->second;
        auto hit = std::lower_bound(list.begin(), list.end(), static_cast<uint32_t>(chain_pos_[i]));
        if (hit == list.end()) return false;
        return take(root_[*hit], c, u);
      }
      if (matches(i, want)) return take(i, c, u);
      i = next(i);
    }
    return false;
  }

 private:
  void build_signatures() {
    if (built_) return;
    built_ = true;
    static const uint8_t kSig[4] = {'P', 'K', 1, 2};
    uint64_t v = 0;
    while (v < s_ && s_ - v >= kCentralHeader + 1) {
      const void* hit = memmem(b_ + v, static_cast<size_t>(s_ - v), kSig, 4);
      if (hit == nullptr) break;
      const uint64_t at = static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - b_);
      if (s_ - at < kCentralHeader + 1) break;
      sigs_.push_back(at);
      v = at + 1;
    }
    chain_pos_.assign(sigs_.size(), -1);
  }

  size_t first_at_or_after(uint64_t v) const {
    return static_cast<size_t>(std::lower_bound(sigs_.begin(), sigs_.end(), v) - sigs_.begin());
  }
  size_t next(size_t i) const {
    const uint64_t v = sigs_[i];
    return first_at_or_after(v + kCentralHeader + u16(b_ + v + 28) + u16(b_ + v + 30) + u16(b_ + v + 32));
  }
  std::string_view name_at(size_t i) const {
    const uint64_t v = sigs_[i];
    const uint64_t nl = u16(b_ + v + 28);
    if (v + kCentralHeader + nl > s_) return {};
    return std::string_view(reinterpret_cast<const char*>(b_ + v + kCentralHeader), static_cast<size_t>(nl));
  }
  bool readable(size_t i) const { return sigs_[i] + kCentralHeader + u16(b_ + sigs_[i] + 28) <= s_; }
  bool matches(size_t i, std::string_view want) const { return readable(i) && name_at(i) == want; }
  bool take(size_t i, uint64_t& c, uint64_t& u) const {
    c = u32(b_ + sigs_[i] + 20);
    u = u32(b_ + sigs_[i] + 24);
    return true;
  }
  void build_root(size_t i) {
    for (; i < sigs_.size(); i = next(i)) {
      chain_pos_[i] = static_cast<int64_t>(root_.size());
      if (readable(i)) names_[name_at(i)].push_back(static_cast<uint32_t>(root_.size()));
      root_.push_back(i);
    }
  }

  const uint8_t* b_;
  uint64_t s_;
  bool built_ = false;
  std::vector<uint64_t> sigs_;      // central-header signature positions with a full header after them
  std::vector<int64_t> chain_pos_;  // position of a signature on the indexed chain, -1 when off it
  std::vector<size_t> root_;        // the indexed chain, as signature indices
  std::unordered_map<std::string_view, std::vector<uint32_t>> names_;  // name -> chain positions
};

bool lookup(const uint8_t* b, uint64_t s, const std::string& wanted_in, std::vector<uint8_t>& out) {
  const size_t first = wanted_in.find_first_not_of('/');
  const std::string wanted = first == std::string::npos ? std::string() : wanted_in.substr(first);
  if (s < kLocalHeader) return false;
  uint64_t g = 0;
  CentralIndex central(b, s);
  for (;;) {
    if (u32(b + g) != kLocalSig) return false;
    const uint32_t flags = u16(b + g + 6);
    const uint32_t method = u16(b + g + 8);
    uint64_t c = u32(b + g + 18);
    uint64_t u = u32(b + g + 22);
    const uint64_t n = u16(b + g + 26);
    const uint64_t x = u16(b + g + 28);
    const uint64_t data = g + kLocalHeader + n + x;
    const bool descriptor = (flags & 8) != 0;
    if (descriptor && c == 0 && s >= data + kCentralHeader)
      central.sizes(data, b + g + kLocalHeader, n, c, u);
    if (n == wanted.size() && g + kLocalHeader + n <= s &&
        std::memcmp(b + g + kLocalHeader, wanted.data(), n) == 0 && data + c <= s) {
      if (method == 0) {
        out.assign(b + data, b + data + c);
        return true;
      }
      if (method == 8) {
        out = inflate_raw(b + data, c, u);
        return true;
      }
      // Other methods are not understood: the entry does not match.
    }
    g = data + c;
    if (descriptor && s >= g + kDescriptor && u32(b + g) == kDescriptorSig) g += kDescriptor;
    if (s < g + kLocalHeader) return false;
  }
}

}  // namespace

std::vector<uint8_t> read_jar_entry(DojaRuntime& rt, const std::string& name) {
  std::vector<uint8_t> file;
  if (!platform::read_file(rt.jar_path, file, kMaxJarFileBytes)) return {};
  std::vector<uint8_t> out;
  if (!lookup(file.data(), file.size(), name, out)) return {};
  return out;
}

bool jar_inflate_entry(const uint8_t* archive, size_t size, const std::string& name, StreamData& stream) {
  if (archive == nullptr) return false;
  std::vector<uint8_t> out;
  if (!lookup(archive, size, name, out)) return false;
  stream.bytes = std::move(out);
  return true;
}

}  // namespace tovra
