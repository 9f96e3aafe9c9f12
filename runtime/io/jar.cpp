#include "runtime/io/jar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>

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

// How an entry's packed data came out.
enum class Unpacked { whole, cut, damaged };

// Raw inflate of c bytes with an output size hint. A damaged stream (an
// error, or input that ends before the stream does) yields what was produced
// before the damage and sets `how` to damaged; one that would inflate past
// kMaxJarEntryBytes yields that many and sets it to cut.
std::vector<uint8_t> inflate_raw(const uint8_t* in, uint64_t c, uint64_t u, Unpacked& how) {
  how = Unpacked::whole;
  uint64_t size = u != 0 ? u : c * 4 + 4096;
  size = std::min({size, c * kMaxDeflateRatio + 4096, kFirstOutput, kMaxJarEntryBytes});
  std::vector<uint8_t> out(static_cast<size_t>(size));
  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK) {
    how = Unpacked::damaged;
    return {};
  }
  zs.next_in = const_cast<Bytef*>(in);
  uint64_t in_left = c;
  uint64_t total = 0;
  bool ended = false;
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
    if (rc == Z_STREAM_END) {
      ended = true;
      break;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;  // an error
    // The output may still hold pending bytes when it filled up exactly as the
    // input ran out, so a full buffer also asks for another round.
    const bool full = total == out.size();
    if (in_left == 0 && !full) break;
    if (used == 0 && made == 0 && !full) break;  // no progress possible
    // An entry past the cap ends like a damaged stream: what fits is kept.
    // It is past only when the stream has a byte more to give.
    if (full && out.size() >= kMaxJarEntryBytes) {
      uint8_t more = 0;
      zs.avail_in = static_cast<uInt>(std::min<uint64_t>(in_left, 0x40000000));
      zs.next_out = &more;
      zs.avail_out = 1;
      const int last = inflate(&zs, Z_NO_FLUSH);
      if (zs.avail_out == 0) how = Unpacked::cut;
      else ended = last == Z_STREAM_END;
      break;
    }
    if (full) {
      // Reserving first keeps the vector from rounding the capacity past the cap.
      const size_t grown = static_cast<size_t>(std::min<uint64_t>(out.size() * 2 + 1, kMaxJarEntryBytes));
      out.reserve(grown);
      out.resize(grown);
    }
  }
  inflateEnd(&zs);
  if (!ended && how == Unpacked::whole) how = Unpacked::damaged;
  out.resize(static_cast<size_t>(total));
  return out;
}

// Sizes and offsets too large for their 32-bit fields hold 0xFFFFFFFF there,
// and their true values sit in the header's ZIP64 extra block, eight bytes
// each, in the order of `fields` (uncompressed size, compressed size, local
// header offset), for those fields that hold the mark only. A header without
// such a block keeps its 32-bit values (an honest size may be 0xFFFFFFFF).
constexpr uint32_t kZip64Mark = 0xFFFFFFFFu;
constexpr uint32_t kZip64ExtraId = 1;

bool zip64_values(const uint8_t* extra, uint64_t length, std::initializer_list<uint64_t*> fields) {
  uint64_t at = 0;
  while (length - at >= 4) {
    const uint32_t id = u16(extra + at), size = u16(extra + at + 2);
    if (size > length - at - 4) return false;
    if (id == kZip64ExtraId) {
      uint64_t p = at + 4;
      const uint64_t end = p + size;
      for (uint64_t* field : fields) {
        if (*field != kZip64Mark) continue;
        if (end - p < 8) return false;
        *field = uint64_t{u32(extra + p)} | uint64_t{u32(extra + p + 4)} << 32;
        p += 8;
      }
      return true;
    }
    at += 4 + size;
  }
  return false;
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

  bool sizes(uint64_t from, const uint8_t* name, uint64_t n, uint64_t& c, uint64_t& u, uint32_t& crc) {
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
        return take(root_[*hit], c, u, crc);
      }
      if (matches(i, want)) return take(i, c, u, crc);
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
  bool take(size_t i, uint64_t& c, uint64_t& u, uint32_t& crc) const {
    const uint64_t v = sigs_[i];
    crc = u32(b_ + v + 16);
    c = u32(b_ + v + 20);
    u = u32(b_ + v + 24);
    const uint64_t extra = v + kCentralHeader + u16(b_ + v + 28), extra_length = u16(b_ + v + 30);
    if ((c == kZip64Mark || u == kZip64Mark) && extra + extra_length <= s_)
      zip64_values(b_ + extra, extra_length, {&u, &c});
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

// Where a local header's entry lies and how it is packed.
struct EntryView {
  std::string_view name;  // empty view when the name runs past the end
  bool readable = false;   // the whole name lies inside the buffer
  uint32_t method = 0;
  bool encrypted = false;
  uint64_t data = 0, c = 0, u = 0;
  bool fits = false;  // the data lies inside the buffer
  // The CRC-32 its headers give, when they give one.
  uint32_t crc = 0;
  bool crc_known = false;
  // What the local header gives that the directory, whose sizes are taken,
  // does not; empty when they agree.
  std::string header_fault;
};

bool usable(const EntryView& e) {
  return e.readable && e.fits && !e.encrypted && (e.method == 0 || e.method == 8);
}

// Why an entry whose name could be read is not taken; empty when it is.
std::string unusable_reason(const EntryView& e) {
  if (!e.readable || usable(e)) return {};
  if (e.method != 0 && e.method != 8)
    return "it is packed with method " + std::to_string(e.method) + ", which this reader does not take";
  if (e.encrypted) return "it is encrypted, which this reader does not take";
  if (e.c == kZip64Mark) return "its header marks its sizes as 64-bit but does not give them";
  return "its data run past the end of the file";
}

constexpr uint32_t kEndSig = 0x06054B50;
constexpr uint64_t kEndRecord = 22;
constexpr uint64_t kMaxComment = 0xFFFF;

// An entry as the archive's directory lists it.
struct Listed {
  uint64_t local = 0, c = 0, u = 0;
  uint32_t crc = 0;
  std::string_view name;
};

// What is wrong with the directory whose end record is at `end`: empty when
// every entry it lists lies whole inside the file, before the directory and
// before the next entry. The entries of a whole one are put in `out` (when
// given) in the order of their local headers.
std::string directory_problem(const uint8_t* b, uint64_t end, std::vector<Listed>* out) {
  const uint64_t count = u16(b + end + 10);
  const uint64_t size = u32(b + end + 12);
  const uint64_t offset = u32(b + end + 16);
  // A zip64 archive keeps the true values elsewhere; JARs of this size are
  // never written so, and such an archive is left to the entry lookup.
  if (count == 0xFFFF || size == 0xFFFFFFFFu || offset == 0xFFFFFFFFu) return {};
  if (offset + size > end)
    return "its directory (" + std::to_string(size) + " bytes at byte " + std::to_string(offset) +
           ") runs past its end record at byte " + std::to_string(end);
  std::vector<Listed> listed;
  listed.reserve(static_cast<size_t>(std::min<uint64_t>(count, size / kCentralHeader)));
  uint64_t p = offset;
  for (uint64_t i = 0; i < count; ++i) {
    if (p + kCentralHeader > offset + size || u32(b + p) != kCentralSig ||
        p + kCentralHeader + u16(b + p + 28) > offset + size)
      return "its directory is cut short at entry " + std::to_string(i + 1) + " of " + std::to_string(count);
    const uint64_t n = u16(b + p + 28);
    uint64_t local = u32(b + p + 42), c = u32(b + p + 20), u = u32(b + p + 24);
    const uint64_t extra = p + kCentralHeader + n, extra_length = u16(b + p + 30);
    if ((c == kZip64Mark || u == kZip64Mark || local == kZip64Mark) && extra + extra_length <= offset + size)
      zip64_values(b + extra, extra_length, {&u, &c, &local});
    listed.push_back(
        {local, c, u, u32(b + p + 16), std::string_view(reinterpret_cast<const char*>(b + p + kCentralHeader), n)});
    p += kCentralHeader + n + u16(b + p + 30) + u16(b + p + 32);
  }
  std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& z) { return a.local < z.local; });
  for (size_t i = 0; i < listed.size(); ++i) {
    const Listed& e = listed[i];
    const std::string name(e.name);
    // A 64-bit offset may be anything: compared without adding to it.
    const bool header_inside = e.local <= offset && offset - e.local >= kLocalHeader;
    const uint64_t n = header_inside ? u16(b + e.local + 26) : 0;
    if (!header_inside || u32(b + e.local) != kLocalSig || e.local + kLocalHeader + n > offset ||
        std::string_view(reinterpret_cast<const char*>(b + e.local + kLocalHeader), n) != e.name)
      return "its entry " + name + " is not at byte " + std::to_string(e.local) + ", where its directory puts it";
    // The entry's data ends before the next entry (or the directory) begins.
    uint64_t limit = offset;
    for (size_t k = i + 1; k < listed.size(); ++k)
      if (listed[k].local > e.local) {
        limit = listed[k].local;
        break;
      }
    const uint64_t data = e.local + kLocalHeader + n + u16(b + e.local + 28);
    if (data > limit || limit - data < e.c)
      return "its entry " + name + " is cut short (" + std::to_string(data > limit ? 0 : limit - data) + " of its " +
             std::to_string(e.c) + " bytes)";
  }
  if (out) *out = std::move(listed);
  return {};
}

// What makes the archive unfit to run from, as jar_archive_problem gives it;
// the entries of a whole directory are put in `listed` (when given).
std::string read_directory(const uint8_t* b, uint64_t s, std::vector<Listed>* listed) {
  if (s >= kEndRecord) {
    // The end record closes the file, its comment running to the last byte.
    const uint64_t lowest = s > kEndRecord + kMaxComment ? s - kEndRecord - kMaxComment : 0;
    for (uint64_t at = s - kEndRecord + 1; at-- > lowest;)
      if (u32(b + at) == kEndSig && at + kEndRecord + u16(b + at + 20) == s) return directory_problem(b, at, listed);
    // Otherwise the last end record near the end may still be the archive's
    // own, with bytes added after it.
    for (uint64_t at = s - kEndRecord + 1; at-- > lowest;)
      if (u32(b + at) == kEndSig) {
        if (directory_problem(b, at, listed).empty()) return {};
        return "it is cut short: its directory's end record is missing (" + std::to_string(s) + " bytes)";
      }
  }
  return "it is not a zip archive (" + std::to_string(s) + " bytes)";
}

// The entry a whole directory lists with its local header at `g` under the
// name that header gives; null when it lists none there.
const Listed* listed_at(const std::vector<Listed>& listed, uint64_t g, std::string_view name) {
  auto it = std::lower_bound(listed.begin(), listed.end(), g, [](const Listed& e, uint64_t at) { return e.local < at; });
  for (; it != listed.end() && it->local == g; ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

// The sizes a local header gives that its directory does not ("370 packed
// bytes where its directory gives 741").
std::string header_disagreement(bool other_c, bool other_u, uint64_t c, uint64_t u, uint64_t listed_c,
                                uint64_t listed_u) {
  const std::string gives = other_c && other_u ? std::to_string(c) + " packed and " + std::to_string(u) + " unpacked"
                            : other_c          ? std::to_string(c) + " packed"
                                               : std::to_string(u) + " unpacked";
  const std::string listed = other_c && other_u ? std::to_string(listed_c) + " and " + std::to_string(listed_u)
                             : other_c          ? std::to_string(listed_c)
                                                : std::to_string(listed_u);
  return "is damaged: its local header gives " + gives + " bytes where its directory gives " + listed +
         ": it is read as its directory gives it";
}

// Walks the local headers from the start of the buffer in file order, as far
// as they chain, calling visit for each until it returns true.
template <typename Visit>
void walk(const uint8_t* b, uint64_t s, Visit&& visit) {
  if (s < kLocalHeader) return;
  uint64_t g = 0;
  CentralIndex central(b, s);
  // Where an entry's data end is the directory's to say: a local header
  // that gives other sizes is not followed, or the walk would read the rest
  // of the entry as a header, or skip the next.
  std::vector<Listed> listed;
  read_directory(b, s, &listed);
  for (;;) {
    if (u32(b + g) != kLocalSig) return;
    const uint32_t flags = u16(b + g + 6);
    EntryView e;
    e.method = u16(b + g + 8);
    e.encrypted = (flags & 1) != 0;
    e.c = u32(b + g + 18);
    e.u = u32(b + g + 22);
    const uint64_t n = u16(b + g + 26);
    const uint64_t x = u16(b + g + 28);
    e.data = g + kLocalHeader + n + x;
    if ((e.c == kZip64Mark || e.u == kZip64Mark) && e.data <= s)
      zip64_values(b + g + kLocalHeader + n, x, {&e.u, &e.c});
    const bool descriptor = (flags & 8) != 0;
    e.readable = g + kLocalHeader + n <= s;
    if (e.readable) e.name = std::string_view(reinterpret_cast<const char*>(b + g + kLocalHeader), n);
    // Behind a descriptor the local header's CRC is zero: it comes with the
    // sizes from the directory, or else from the descriptor itself.
    e.crc = u32(b + g + 14);
    e.crc_known = !descriptor;
    // A size the header gives (not zero behind a descriptor, nor marked as
    // 64-bit without a value) is held against the directory's.
    const Listed* in_directory = e.readable ? listed_at(listed, g, e.name) : nullptr;
    auto given = [&](uint64_t v) { return v != kZip64Mark && !(descriptor && v == 0); };
    const bool other_c = in_directory && given(e.c) && e.c != in_directory->c;
    const bool other_u = in_directory && given(e.u) && e.u != in_directory->u;
    if (other_c || other_u) {
      e.header_fault = header_disagreement(other_c, other_u, e.c, e.u, in_directory->c, in_directory->u);
      e.c = in_directory->c;
      e.u = in_directory->u;
      e.crc = in_directory->crc;
      e.crc_known = true;
    } else if (descriptor && e.c == 0 && s >= e.data + kCentralHeader) {
      e.crc_known = central.sizes(e.data, b + g + kLocalHeader, n, e.c, e.u, e.crc);
    }
    // A 64-bit size may be anything: compared without adding to it.
    e.fits = e.data <= s && e.c <= s - e.data;
    g = e.fits ? e.data + e.c : 0;
    const bool described = e.fits && descriptor && s >= g + kDescriptor && u32(b + g) == kDescriptorSig;
    if (described && !e.crc_known) {
      e.crc = u32(b + g + 4);
      e.crc_known = true;
    }
    if (visit(e)) return;
    if (!e.fits) return;
    if (described) {
      g += kDescriptor;
      // A ZIP64 entry's descriptor gives its sizes in eight bytes each.
      if (s >= g + 12 && u32(b + g) != kLocalSig && u32(b + g + 8) == kLocalSig) g += 8;
    }
    if (s < g + kLocalHeader) return;
  }
}

std::string_view without_leading_slashes(const std::string& name) {
  const size_t first = name.find_first_not_of('/');
  return first == std::string::npos ? std::string_view() : std::string_view(name).substr(first);
}

// An entry the game asks for and does not get whole is said once per
// archive and name: the game goes on with the part it got, or without the
// entry, and draws or plays wrong.
void say_entry_fault(const std::string& archive, std::string_view name, const std::string& why) {
  static std::mutex m;
  static std::set<std::string> said;
  std::lock_guard<std::mutex> lock(m);
  if (!said.insert(archive + '\n' + std::string(name)).second) return;
  std::fprintf(stderr, "The entry %.*s of %s %s\n", static_cast<int>(name.size()), name.data(), archive.c_str(),
               why.c_str());
  std::fflush(stderr);
}

void say_unusable_entry(const std::string& archive, std::string_view name, const std::string& reason) {
  say_entry_fault(archive, name, "is not read: " + reason + "; the game goes without it");
}

// What an entry's headers say its bytes are: their size and, when given,
// their CRC-32.
struct Promised {
  uint64_t u = 0;
  uint32_t crc = 0;
  bool crc_known = false;
};

std::string hex32(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", v);
  return text;
}

// Why bytes that came out of packed data as a whole stream are not the
// entry its headers give; empty when they are. The game gets them as they
// came all the same.
std::string mismatch(const std::vector<uint8_t>& out, uint32_t method, const Promised& p) {
  // A stored entry's size is its data's: only its CRC can tell.
  if (method != 0 && out.size() < p.u)
    return "its data inflate to " + std::to_string(out.size()) + " of the " + std::to_string(p.u) +
           " bytes its headers give";
  if (method != 0 && out.size() > p.u)
    return "its data inflate to " + std::to_string(out.size()) + " bytes, more than the " + std::to_string(p.u) +
           " its headers give";
  if (!p.crc_known) return {};
  const uint32_t crc = static_cast<uint32_t>(crc32_z(0L, out.data(), out.size()));
  if (crc == p.crc) return {};
  return "its CRC-32 is " + hex32(crc) + " where its headers give " + hex32(p.crc);
}

// The entry's bytes from its packed data (`c` bytes of it at `packed`),
// at most kMaxJarEntryBytes of them; what is not whole is said.
std::vector<uint8_t> unpack(const uint8_t* packed, uint32_t method, uint64_t c, const Promised& promised,
                            const std::string& archive, std::string_view name) {
  const uint64_t u = promised.u;
  Unpacked how = Unpacked::whole;
  std::vector<uint8_t> out;
  if (method == 0) {
    how = c > kMaxJarEntryBytes ? Unpacked::cut : Unpacked::whole;
    out.assign(packed, packed + std::min<uint64_t>(c, kMaxJarEntryBytes));
  } else {
    out = inflate_raw(packed, c, u, how);
  }
  if (how == Unpacked::cut)
    say_entry_fault(archive, name,
                    std::string(method == 0 ? "is stored" : "inflates") + " past the limit of " +
                        std::to_string(kMaxJarEntryBytes) + " bytes for one entry: it is cut there");
  else if (how == Unpacked::damaged)
    say_entry_fault(archive, name,
                    "is damaged: its packed data break off after " + std::to_string(out.size()) +
                        " bytes, which are all the game gets");
  else if (const std::string why = mismatch(out, method, promised); !why.empty())
    say_entry_fault(archive, name, "is damaged: " + why);
  return out;
}

constexpr const char* kArchiveInMemory = "an archive the game opened";

bool lookup(const uint8_t* b, uint64_t s, const std::string& wanted_in, std::vector<uint8_t>& out) {
  const std::string_view wanted = without_leading_slashes(wanted_in);
  bool found = false;
  std::string refused;
  walk(b, s, [&](const EntryView& e) {
    // Other forms are not taken: the entry does not match, and a later one
    // of the same name may.
    if (e.name != wanted) return false;
    if (!usable(e)) {
      if (refused.empty()) refused = unusable_reason(e);
      return false;
    }
    if (!e.header_fault.empty()) say_entry_fault(kArchiveInMemory, e.name, e.header_fault);
    out = unpack(b + e.data, e.method, e.c, {e.u, e.crc, e.crc_known}, kArchiveInMemory, e.name);
    found = true;
    return true;
  });
  if (!found && !refused.empty()) say_unusable_entry(kArchiveInMemory, wanted, refused);
  return found;
}

}  // namespace

std::string jar_archive_problem(const uint8_t* b, size_t s) { return read_directory(b, s, nullptr); }

namespace {

// Reads size bytes at offset, all of them or fails.
bool read_at(int fd, uint8_t* out, uint64_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, out, static_cast<size_t>(std::min<uint64_t>(size, 1u << 30)),
                                static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return false;
    }
    out += got;
    size -= static_cast<uint64_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

std::shared_ptr<JarArchive> JarArchive::open(const std::string& path) {
  // Without waiting: a FIFO in the file's place is refused below, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::shared_ptr<JarArchive> a(new JarArchive);
  a->fd_ = fd;
  a->path_ = path;
  // The folder held open, so that the later checks of the name look up one
  // name rather than walk the whole path.
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  a->name_ = slash == std::string::npos ? path : path.substr(slash + 1);
  a->dir_fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (::fstat(fd, &a->stat_) != 0) return nullptr;
  const uint64_t size = a->stat_.st_size > 0 ? static_cast<uint64_t>(a->stat_.st_size) : 0;
  if (!S_ISREG(a->stat_.st_mode)) {
    errno = S_ISDIR(a->stat_.st_mode) ? EISDIR : EINVAL;
    return nullptr;
  }
  if (size > kMaxJarFileBytes) {
    errno = EFBIG;
    return nullptr;
  }
  // The whole file once, for its index and its check; afterwards only the
  // entries asked for are read.
  std::vector<uint8_t> b(static_cast<size_t>(size));
  if (!read_at(fd, b.data(), size, 0)) return nullptr;
  a->size_ = size;
  walk(b.data(), size, [&](const EntryView& e) {
    // A header at odds with the directory is the file's damage, whether or
    // not the game reads the entry: said when the file is opened.
    if (!e.header_fault.empty()) say_entry_fault("the JAR file " + path, e.name, e.header_fault);
    if (usable(e)) a->entries_.try_emplace(std::string(e.name), Entry{e.data, e.c, e.u, e.method, e.crc, e.crc_known});
    else if (e.readable) a->refused_.try_emplace(std::string(e.name), unusable_reason(e));
    return false;
  });
  a->problem_ = jar_archive_problem(b.data(), b.size());
  return a;
}

JarArchive::~JarArchive() {
  if (fd_ >= 0) ::close(fd_);
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

bool JarArchive::is_current() const {
  struct stat now {};
  const int got = dir_fd_ >= 0 ? ::fstatat(dir_fd_, name_.c_str(), &now, 0) : ::stat(path_.c_str(), &now);
  return got == 0 && same_file(now, stat_);
}

bool JarArchive::read(const std::string& name, std::vector<uint8_t>& out) const {
  const std::string_view wanted = without_leading_slashes(name);
  const auto it = entries_.find(wanted);
  if (it == entries_.end()) {
    const auto refused = refused_.find(wanted);
    if (refused != refused_.end()) say_unusable_entry("the JAR file " + path_, wanted, refused->second);
    return false;
  }
  const Entry& e = it->second;
  // Never more than the limit is read of a stored entry.
  const uint64_t take = e.method == 0 ? std::min<uint64_t>(e.c, kMaxJarEntryBytes + 1) : e.c;
  std::vector<uint8_t> packed(static_cast<size_t>(take));
  if (!read_at(fd_, packed.data(), take, e.data)) return false;
  out = unpack(packed.data(), e.method, take, {e.u, e.crc, e.crc_known}, "the JAR file " + path_, wanted);
  return true;
}

namespace {
// The games read one JAR: the archive last asked for stays open.
std::mutex g_jar_mutex;
std::shared_ptr<JarArchive> g_jar;
// The runtime and frame in which g_jar was last found current. A frame's
// loads (a scene's pictures, sounds and tables) come from one archive, so
// the file is looked at again only in a later frame or for another runtime:
// a file replaced on disk is read afresh from the next frame on.
const DojaRuntime* g_checked_rt = nullptr;
int32_t g_checked_frame = 0;

// With g_jar_mutex held.
std::shared_ptr<JarArchive> current_archive(const std::string& path) {
  if (g_jar && g_jar->path() == path && g_jar->is_current()) return g_jar;
  std::shared_ptr<JarArchive> opened = JarArchive::open(path);
  const int why = errno;
  g_jar = opened;
  errno = why;
  return opened;
}
}  // namespace

std::shared_ptr<JarArchive> jar_archive_for(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_jar_mutex);
  g_checked_rt = nullptr;
  return current_archive(path);
}

std::vector<uint8_t> read_jar_entry(DojaRuntime& rt, const std::string& name) {
  std::shared_ptr<JarArchive> jar;
  {
    std::lock_guard<std::mutex> lock(g_jar_mutex);
    if (g_jar && g_checked_rt == &rt && g_checked_frame == rt.frame_count && g_jar->path() == rt.jar_path) {
      jar = g_jar;
    } else {
      jar = current_archive(rt.jar_path);
      g_checked_rt = jar ? &rt : nullptr;
      g_checked_frame = rt.frame_count;
    }
  }
  std::vector<uint8_t> out;
  if (!jar || !jar->read(name, out)) return {};
  return out;
}

void forget_jar_reads_of(const DojaRuntime& rt) {
  std::lock_guard<std::mutex> lock(g_jar_mutex);
  if (g_checked_rt == &rt) g_checked_rt = nullptr;
}

bool jar_inflate_entry(const uint8_t* archive, size_t size, const std::string& name, StreamData& stream) {
  if (archive == nullptr) return false;
  std::vector<uint8_t> out;
  if (!lookup(archive, size, name, out)) return false;
  stream.bytes = std::move(out);
  return true;
}

}  // namespace tovra
