#include "net/service_state.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <type_traits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/file_replace.h"
#include "platform/platform.h"
#include "runtime/url.h"

namespace tovra {

namespace {


struct NpcEntry {
  const char* name;
  int32_t score;
};
constexpr NpcEntry kNpcRanking[10] = {{"VELDRAKE", 9200}, {"BRASKET", 8500}, {"TALVIRNE", 7800}, {"OSKEL", 7100},
                                      {"VENA", 6400},     {"DROMBLE", 5600}, {"KESTRIN", 4800},  {"QUILLAND", 3900},
                                      {"ULMAR", 3100},    {"ZELA", 2200}};

std::string bytes_as_text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace

int32_t atoi_rule(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
  }
  if (negative) v = -v;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool uid_acceptable(const std::string& uid) {
  if (uid.empty() || uid.size() > kMaxUidLength) return false;
  for (unsigned char c : uid)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

RankData default_rank_data(int variant) {
  static constexpr RankData kVariant0 = {3,   2,   44,  4,   44,  44,  156, 152, 160, 156, 204, 204, 215, 215, 325,
                                         325, 325, 325, 338, 338, 351, 350, 385, 353, 440, 440, 465, 440, 477, 469};
  static constexpr RankData kVariant1 = {2,  2,   3,  3,  28,  28, 30,  28,  30,  30,  36,  36,  152, 152, 156,
                                         152, 94, 156, 95, 94, 338, 95, 385, 338, 347, 347, 348, 348, 440, 440};
  return (variant & 1) ? kVariant1 : kVariant0;
}

int32_t today_yyyymmdd() {
  std::tm tm{};
  if (!platform::local_time(platform::unix_time_seconds(), tm)) return 19700101;
  return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

std::string hex_encode(const std::string& bytes) {
  if (bytes.empty()) return "-";
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string hex_encode(const std::vector<uint8_t>& bytes) { return hex_encode(bytes_as_text(bytes)); }


std::string header_lookup_ci(const std::unordered_map<std::string, std::string>& headers, const std::string& name) {
  for (const auto& [key, value] : headers)
    if (equals_ci(key, name)) return value;
  return {};
}

ServiceAccount& ServiceState::find_or_create_account(const std::string& uid, const std::string& name) {
  auto it = accounts.find(uid);
  if (it != accounts.end()) {
    if (!name.empty()) it->second.name = name.substr(0, 12);
    return it->second;
  }
  ServiceAccount account;
  account.uid = uid;
  account.name = name.empty() ? std::string("DELVARO") : name.substr(0, 12);
  return accounts.emplace(uid, std::move(account)).first->second;
}

void ServiceState::sort_ranking() {
  std::stable_sort(ranking.begin(), ranking.end(),
                   [](const RankRow& a, const RankRow& b) { return a.score > b.score; });
}

void ServiceState::fill_npc_ranking() {
  ranking.clear();
  for (int i = 0; i < 10; ++i) {
    RankRow row;
    row.row_id = 1001 + i;
    row.score = kNpcRanking[i].score;
    row.uid = "NPC_" + std::to_string(row.row_id);
    row.name = kNpcRanking[i].name;
    row.data = default_rank_data(i);  // odd ids variant 0, even ids variant 1
    ranking.push_back(std::move(row));
  }
}

namespace {

// Appends hex_encode(bytes) without building it apart: the server's state
// file of thousands of accounts is rewritten on the one serving thread.
void append_hex(std::string& out, const uint8_t* bytes, size_t size) {
  if (size == 0) {
    out.push_back('-');
    return;
  }
  static const char* digits = "0123456789abcdef";
  const size_t at = out.size();
  out.resize(at + 2 * size);
  char* d = out.data() + at;
  for (size_t i = 0; i < size; ++i) {
    d[2 * i] = digits[bytes[i] >> 4];
    d[2 * i + 1] = digits[bytes[i] & 15];
  }
}
void append_hex(std::string& out, const std::string& bytes) {
  append_hex(out, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
void append_hex(std::string& out, const std::vector<uint8_t>& bytes) { append_hex(out, bytes.data(), bytes.size()); }

}  // namespace

namespace {

// Room enough for a line: the fixed parts (a rank line's "RANK ", two
// numbers, separators and 120 hex digits of data) and two hex digits a byte.
size_t account_line_room(const ServiceAccount& a) {
  return 40 + a.uid.size() + 2 * (a.name.size() + a.qeb_save.size() + a.vyr_save.size());
}
size_t rank_line_room(const RankRow& r) { return 160 + r.uid.size() + 2 * r.name.size(); }

void append_decimal(std::string& out, int64_t v) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  out.append(digits, end);
}

// The ranking's data words as their little-endian bytes in hex, written in
// place: the ranking is rewritten with every state file.
void append_rank_data_hex(std::string& out, const RankData& d) {
  static const char* digits = "0123456789abcdef";
  const size_t at = out.size();
  out.resize(at + 4 * d.size());
  char* p = out.data() + at;
  for (uint16_t v : d) {
    *p++ = digits[(v >> 4) & 15];
    *p++ = digits[v & 15];
    *p++ = digits[(v >> 12) & 15];
    *p++ = digits[(v >> 8) & 15];
  }
}

}  // namespace

void ServiceState::append_account_line(std::string& out, const ServiceAccount& a) const {
  out += "ACCOUNT ";
  out += a.uid;
  out += ' ';
  if (server_file_form) {
    append_decimal(out, a.reserved);
    out += ' ';
  }
  append_hex(out, a.name);
  out += ' ';
  append_hex(out, a.qeb_save);
  out += ' ';
  append_hex(out, a.vyr_save);
  out += '\n';
}

void ServiceState::append_rank_line(std::string& out, const RankRow& r) const {
  out += "RANK ";
  append_decimal(out, r.row_id);
  out += ' ';
  append_decimal(out, r.score);
  out += ' ';
  out += r.uid;
  out += ' ';
  append_hex(out, r.name);
  out += ' ';
  append_rank_data_hex(out, r.data);
  out += '\n';
}

std::string ServiceState::account_line(const ServiceAccount& a) const {
  std::string out;
  out.reserve(account_line_room(a));
  append_account_line(out, a);
  return out;
}

std::string ServiceState::rank_line(const RankRow& r) const {
  std::string out;
  out.reserve(rank_line_room(r));
  append_rank_line(out, r);
  return out;
}

std::string ServiceState::serialize() const {
  // One buffer sized ahead: the whole file is built without growing it.
  size_t size = 128;
  for (const auto& [uid, a] : accounts) size += account_line_room(a);
  for (const RankRow& r : ranking) size += rank_line_room(r);
  std::string out;
  out.reserve(size);
  out += kStateFileComment;
  out += '\n';
  if (server_file_form) {
    out += kSealLine;
    out += '\n';
  }
  out += "NEXT_ID ";
  append_decimal(out, next_id);
  out += '\n';
  for (const auto& [uid, a] : accounts) append_account_line(out, a);
  for (const RankRow& r : ranking) append_rank_line(out, r);
  if (server_file_form) out += end_line(1 + accounts.size() + ranking.size(), state_crc(0, out));
  return out;
}

std::string end_line(uint64_t records, uint32_t crc) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x", crc);
  return std::string(kEndLinePrefix) + std::to_string(records) + " " + hex + "\n";
}

std::string commit_line(uint64_t lines, uint32_t crc) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x", crc);
  return std::string(kCommitLinePrefix) + std::to_string(lines) + " " + hex + "\n";
}

bool ServiceState::save() {
  if (state_path.empty()) return true;
  // A crash or a full disk mid-write must not cost every account its saves:
  // the new text replaces the old file only once it is whole on disk.
  errno = 0;
  if (keep_aside_before_save && !server_file_form) {
    if (!platform::keep_file_aside(state_path, ".unreadable", "unreadable local service state file")) {
      // Not moved: not replaced either, whatever it holds.
      static std::set<std::string> said;
      if (said.insert(state_path).second) {
        std::fprintf(stderr, "Cannot keep the local service state file %s aside: %s; its accounts hold for this run only\n",
                     state_path.c_str(), std::strerror(errno != 0 ? errno : EIO));
        std::fflush(stderr);
      }
      return false;
    }
    keep_aside_before_save = false;
  }
  if (platform::write_file_atomic(state_path, serialize(), true)) return true;
  // The game programs' file: a failure is said once, and the accounts hold
  // for this run. (The server says its own.)
  if (!server_file_form) {
    static std::set<std::string> said;
    if (said.insert(state_path).second) {
      const int why = errno != 0 ? errno : EIO;
      std::fprintf(stderr, "Cannot write the local service state file %s: %s; its accounts hold for this run only\n",
                   state_path.c_str(),
                   platform::path_is_directory(state_path) ? "it is a folder"
                                                           : platform::write_failure_reason(state_path, why).c_str());
      std::fflush(stderr);
    }
  }
  return false;
}

namespace {

#if defined(__x86_64__)
// zlib's CRC-32 by carry-less multiplication, 64 bytes a step in four
// lanes folded together at the end: start-up sums every byte of the
// snapshot, and this is several times zlib's table-driven speed. Takes and
// gives the register as zlib keeps it inside (inverted); `n` is at least 64
// and a multiple of 16. The constants fold the reflected polynomial
// 0x04C11DB7 by 512 and 128 bits, then reduce by Barrett's method.
#define TOVRA_CLMUL __attribute__((target("pclmul,sse4.1")))
TOVRA_CLMUL inline __m128i load(const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
TOVRA_CLMUL inline __m128i fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), next);
}
TOVRA_CLMUL uint32_t crc32_clmul(const uint8_t* p, size_t n, uint32_t crc) {
  alignas(16) static const uint64_t k1k2[2] = {0x0154442bd4, 0x01c6e41596};
  alignas(16) static const uint64_t k3k4[2] = {0x01751997d0, 0x00ccaa009e};
  alignas(16) static const uint64_t k5k0[2] = {0x0163cd6124, 0x0000000000};
  alignas(16) static const uint64_t poly[2] = {0x01db710641, 0x01f7011641};
  __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
  p += 64;
  n -= 64;
  __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
  for (; n >= 64; p += 64, n -= 64) {
    x1 = fold(x1, k, load(p));
    x2 = fold(x2, k, load(p + 16));
    x3 = fold(x3, k, load(p + 32));
    x4 = fold(x4, k, load(p + 48));
  }
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
  x1 = fold(x1, k, x2);
  x1 = fold(x1, k, x3);
  x1 = fold(x1, k, x4);
  for (; n >= 16; p += 16, n -= 16) x1 = fold(x1, k, load(p));
  // 128 bits to 64, then to 32.
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  x2 = _mm_clmulepi64_si128(x1, k, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), x2);
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
  x2 = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10), low32);
  x2 = _mm_clmulepi64_si128(x2, k, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

#undef TOVRA_CLMUL

bool have_clmul() {
  static const bool have = [] {
    __builtin_cpu_init();  // may run before the library's own start-up
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  }();
  return have;
}
#endif

}  // namespace

uint32_t state_crc(uint32_t crc, std::string_view bytes) {
#if defined(__x86_64__)
  if (bytes.size() >= 64 && have_clmul()) {
    const size_t n = bytes.size() & ~size_t{15};
    crc = ~crc32_clmul(reinterpret_cast<const uint8_t*>(bytes.data()), n, ~crc);
    bytes.remove_prefix(n);
  }
#endif
  // zlib takes at most a uInt of bytes a call.
  while (!bytes.empty()) {
    const size_t n = std::min<size_t>(bytes.size(), 1u << 30);
    crc = static_cast<uint32_t>(::crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n)));
    bytes.remove_prefix(n);
  }
  return crc;
}

namespace {

// A table rather than four comparisons: every byte of every save passes here.
constexpr std::array<bool, 256> kBlanks = [] {
  std::array<bool, 256> t{};
  t[' '] = t['\t'] = t['\v'] = t['\f'] = true;
  return t;
}();
bool is_blank(char c) { return kBlanks[static_cast<unsigned char>(c)]; }

// The fields of one record line, held without an allocation: a line has at
// most seven.
class LineFields {
 public:
  void clear() { size_ = 0; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void push_back(std::string_view v) { fields_[size_++] = v; }
  std::string_view operator[](size_t i) const { return fields_[i]; }

 private:
  std::array<std::string_view, 8> fields_;
  size_t size_ = 0;
};

// The first blank at or after `i` (`size` when none): sixteen bytes a step,
// as a save's field is thousands of bytes without one.
size_t next_blank(const char* p, size_t i, size_t size) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), vtab = _mm_set1_epi8('\v'),
                feed = _mm_set1_epi8('\f');
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, vtab), _mm_cmpeq_epi8(v, feed)));
    if (const int mask = _mm_movemask_epi8(hit)) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (i < size && !is_blank(p[i])) ++i;
  return i;
}

// Splits at runs of blanks; false when the line holds more than `most` tokens.
template <typename Fields>
bool split_view(std::string_view line, Fields& out, size_t most) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    const size_t start = i;
    i = next_blank(line.data(), i, line.size());
    if (i > start) {
      if (out.size() == most) return false;
      out.push_back(std::string_view(line.data() + start, i - start));
    }
  }
  return true;
}

template <typename Int>
bool parse_decimal_view(std::string_view token, Int& out) {
  if (token.empty()) return false;
  const char* first = token.data();
  const char* last = token.data() + token.size();
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last;
}

// The byte of two hex digits, by their two bytes; -1 when either is none.
constexpr int hex_value(int c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
constexpr std::array<int16_t, 65536> kHexPairs = [] {
  std::array<int16_t, 65536> t{};
  for (int hi = 0; hi < 256; ++hi)
    for (int lo = 0; lo < 256; ++lo) {
      const int a = hex_value(hi), b = hex_value(lo);
      t[hi << 8 | lo] = static_cast<int16_t>(a < 0 || b < 0 ? -1 : a << 4 | b);
    }
  return t;
}();

// Whole hex or "-"; false at a bad digit or an odd count.
template <typename Bytes>
bool strict_hex(std::string_view text, Bytes& out) {
  out.clear();
  if (text == "-") return true;
  if (text.size() % 2 != 0) return false;
  // A table of digit pairs, and one check per field: start-up reads every
  // save this way.
  const size_t n = text.size() / 2;
  out.resize(n);
  const unsigned char* in = reinterpret_cast<const unsigned char*>(text.data());
  auto* d = out.data();
  const int16_t* pairs = kHexPairs.data();
  int bad = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen digits a step: each byte's value as a digit or a letter, all
  // checked at once, then the pairs joined.
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i zero = _mm_set1_epi8('0'), ten = _mm_set1_epi8(static_cast<char>(10 ^ 0x80));
  const __m128i lower = _mm_set1_epi8(0x20), a = _mm_set1_epi8('a'), six = _mm_set1_epi8(static_cast<char>(6 ^ 0x80));
  const __m128i ten_plain = _mm_set1_epi8(10), low_nibble = _mm_set1_epi16(0x00F0);
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
    const __m128i digit = _mm_sub_epi8(v, zero);
    const __m128i is_digit = _mm_cmplt_epi8(_mm_xor_si128(digit, flip), ten);
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, lower), a);
    const __m128i is_letter = _mm_cmplt_epi8(_mm_xor_si128(letter, flip), six);
    if (_mm_movemask_epi8(_mm_or_si128(is_digit, is_letter)) != 0xFFFF) return false;
    const __m128i nibble = _mm_or_si128(_mm_and_si128(is_digit, digit),
                                        _mm_andnot_si128(is_digit, _mm_add_epi8(letter, ten_plain)));
    // In each 16-bit lane the first digit is the low byte: it is the high nibble.
    const __m128i joined =
        _mm_or_si128(_mm_and_si128(_mm_slli_epi16(nibble, 4), low_nibble), _mm_srli_epi16(nibble, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&d[i]), _mm_packus_epi16(joined, joined));
  }
#endif
  for (; i < n; ++i) {
    const int v = pairs[in[2 * i] << 8 | in[2 * i + 1]];
    bad |= v;
    d[i] = static_cast<std::remove_reference_t<decltype(*d)>>(v);
  }
  return bad >= 0;
}

// Hex up to the first bad digit or an odd last one, straight into the
// field: the game programs' reading.
template <typename Bytes>
void lenient_hex(std::string_view text, Bytes& out) {
  out.clear();
  if (text == "-") return;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int v = kHexPairs[static_cast<unsigned char>(text[i]) << 8 | static_cast<unsigned char>(text[i + 1])];
    if (v < 0) break;
    out.push_back(static_cast<std::remove_reference_t<decltype(out[0])>>(v));
  }
}

// A rank row's data block read straight into its words (no buffer per
// row): strictly, whole hex of exactly 60 bytes; leniently, the first 60
// bytes before any bad digit, or the variant 0 block when fewer are read.
// Null when read, else why not.
const char* read_rank_data(std::string_view text, bool strict, RankData& data) {
  const size_t n = text == "-" ? 0 : text.size();
  const auto pair_at = [&](size_t byte) {
    return kHexPairs[static_cast<unsigned char>(text[2 * byte]) << 8 | static_cast<unsigned char>(text[2 * byte + 1])];
  };
  if (strict) {
    if (n % 2 != 0) return "the data block is not whole hex";
    for (size_t i = 0; i < n / 2; ++i)
      if (pair_at(i) < 0) return "the data block is not whole hex";
    if (n != 2 * 2 * data.size()) return "the data block is not 60 bytes";
  } else {
    size_t good = 0;
    while (good < 2 * data.size() && 2 * good + 1 < n && pair_at(good) >= 0) ++good;
    if (good < 2 * data.size()) {
      data = default_rank_data(0);
      return nullptr;
    }
  }
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint16_t>(pair_at(2 * i) | pair_at(2 * i + 1) << 8);
  return nullptr;
}

template <typename Bytes>
bool field_bytes(std::string_view text, bool strict, Bytes& out) {
  if (strict) return strict_hex(text, out);
  lenient_hex(text, out);
  return true;
}

}  // namespace

std::vector<uint8_t> hex_decode(const std::string& text) {
  std::vector<uint8_t> out;
  lenient_hex(text, out);
  return out;
}

std::string parse_state_record(std::string_view line, bool server_form, bool strict, StateRecord& out) {
  LineFields t;
  if (!split_view(line, t, 7) && strict) return "more fields than the line's kind has";
  if (t.empty()) return "an empty record";
  auto count_ok = [&](size_t exact) { return strict ? t.size() == exact : t.size() >= exact; };
  if (t[0] == "NEXT_ID") {
    out.kind = StateRecord::Kind::NextId;
    if (!count_ok(2)) return "NEXT_ID needs one number";
    if (!parse_decimal_view(t[1], out.next_id)) return "NEXT_ID is not a number";
    return {};
  }
  if (t[0] == "ACCOUNT") {
    out.kind = StateRecord::Kind::Account;
    ServiceAccount& a = out.account;
    a = ServiceAccount{};
    // The server's lines carry the reserved field after the uid; read
    // leniently, the number of fields tells the two forms apart.
    const bool with_field = strict ? server_form : t.size() >= 6;
    const size_t fields = with_field ? 6 : 5;
    if (!count_ok(fields)) return "ACCOUNT needs " + std::to_string(fields - 1) + " fields";
    if (with_field && !parse_decimal_view(t[2], a.reserved)) return "the reserved field is not a 16-bit number";
    const size_t base = with_field ? 3 : 2;
    a.uid = std::string(t[1]);
    if (!field_bytes(t[base], strict, a.name)) return "the name is not whole hex";
    if (!field_bytes(t[base + 1], strict, a.qeb_save)) return "the first game's save is not whole hex";
    if (!field_bytes(t[base + 2], strict, a.vyr_save)) return "the second game's save is not whole hex";
    return {};
  }
  if (t[0] == "RANK") {
    out.kind = StateRecord::Kind::Rank;
    RankRow& r = out.row;
    r = RankRow{};
    if (!count_ok(6)) return "RANK needs 5 fields";
    if (!parse_decimal_view(t[1], r.row_id)) return "the row id is not a number";
    if (!parse_decimal_view(t[2], r.score)) return "the score is not a number";
    r.uid = std::string(t[3]);
    if (!field_bytes(t[4], strict, r.name)) return "the name is not whole hex";
    if (const char* why = read_rank_data(t[5], strict, r.data)) return why;
    return {};
  }
  return "not a record";
}

namespace {

// Reads a state file or a journal line by line into a state. The state file
// replaces the ranking with its rows; a journal's records change one row or
// account each, and count only once their commit line checks.
class StateTextReader {
 public:
  StateTextReader(ServiceState& state, std::string file, bool journal, bool strict)
      : state_(state), file_(std::move(file)), journal_(journal), strict_(strict) {}

  // One line without its line break; `ended`: a line break followed it.
  // False once the text is refused.
  bool feed(std::string_view raw, bool ended) {
    ++line_;
    const std::string_view counted(raw.data(), raw.size());
    std::string_view text = raw;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    offset_ += raw.size() + (ended ? 1 : 0);
    return journal_ ? journal_line(counted, text, ended) : file_line(counted, text, ended);
  }

  StateFileRead finish() {
    if (refused_) return StateFileRead::Unparsable;
    if (journal_) {
      if (failed_line_ != 0 || pending_lines_ > 0) {
        if (!state_.read_notice.empty()) state_.read_notice += "\n";
        state_.read_notice += torn_end_notice();
      }
      if (rank_changed_) state_.sort_ranking();
      state_.journal_whole_bytes = whole_;
      return StateFileRead::Loaded;
    }
    if (strict_ && sealed_ && !end_seen_) {
      refuse(line_ + 1, "the file ends before its end line (it was cut)");
      return StateFileRead::Unparsable;
    }
    // Every state file the server writes has its NEXT_ID line; read as the
    // empty state, one without it would be replaced at the next merge.
    if (strict_ && !next_id_seen_) {
      refuse(0, offset_ == 0 ? "is empty (0 bytes): the server never writes an empty state file"
                             : "holds no NEXT_ID line, which every state file the server writes has (it was cut)");
      return StateFileRead::Unparsable;
    }
    if (!rows_.empty()) {
      state_.ranking = std::move(rows_);
      state_.sort_ranking();
    }
    return bad_ == 0 ? StateFileRead::Loaded : StateFileRead::Unparsable;
  }

  StateFileRead refuse_long_line() {
    refuse(line_ + 1, "a line longer than " + std::to_string(kMaxStateLineBytes) + " bytes");
    return StateFileRead::Unparsable;
  }

 private:
  bool refuse(size_t line, std::string reason) {
    state_.read_fault = StateReadFault{file_, line, std::move(reason)};
    refused_ = true;
    return false;
  }

  void bump_next_id(const RankRow& r) {
    if (r.row_id >= state_.next_id) state_.next_id = next_row_id(r.row_id);
  }

  bool file_line(std::string_view counted, std::string_view text, bool ended) {
    const uint32_t crc_before = crc_;
    crc_ = state_crc(crc_, counted);
    if (ended) crc_ = state_crc(crc_, "\n");
    return checked_file_line(text, ended, [crc_before] { return crc_before; }, nullptr);
  }

 public:
  // A line of the state file that was split and parsed elsewhere (the
  // snapshot read in parallel): `why` and `record` are parse_state_record's
  // result, read only when the line is a record. `crc_before()` gives the
  // CRC-32 of every byte before the line. The checks are feed's, in its order.
  struct Parsed {
    const std::string* why = nullptr;
    StateRecord* record = nullptr;
  };
  template <typename CrcBefore>
  bool feed_parsed(std::string_view raw, bool ended, const CrcBefore& crc_before, const Parsed& parsed) {
    ++line_;
    std::string_view text = raw;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    offset_ += raw.size() + (ended ? 1 : 0);
    return checked_file_line(text, ended, crc_before, &parsed);
  }

 private:
  template <typename CrcBefore>
  bool checked_file_line(std::string_view text, bool ended, const CrcBefore& crc_before, const Parsed* parsed) {
    const bool blank = std::all_of(text.begin(), text.end(), is_blank);
    if (strict_ && !ended && !text.empty()) return refuse(line_, "the file ends inside this line (it was cut)");
    if (end_seen_ && !blank && strict_) return refuse(line_, "a line after the end line");
    if (blank) return true;
    if (text[0] == '#') {
      if (text == kSealLine) sealed_ = true;
      if (strict_ && text.substr(0, kEndLinePrefix.size()) == kEndLinePrefix) {
        std::vector<std::string_view> t;
        uint64_t count = 0;
        uint32_t crc = 0;
        if (!split_view(text.substr(kEndLinePrefix.size()), t, 2) || t.size() != 2 ||
            !parse_decimal_view(t[0], count) || std::from_chars(t[1].data(), t[1].data() + t[1].size(), crc, 16).ptr !=
                                                    t[1].data() + t[1].size())
          return refuse(line_, "the end line is not one");
        if (count != records_ || crc != crc_before())
          return refuse(line_, "the end line does not match the records before it (the file was changed or cut)");
        end_seen_ = true;
      }
      return true;
    }
    std::string parsed_here;
    if (!parsed) parsed_here = parse_state_record(text, state_.server_file_form, strict_, record_);
    const std::string& why = parsed ? *parsed->why : parsed_here;
    if (!why.empty()) {
      if (strict_) return refuse(line_, why);
      // Read on past it, but keep where the first one stood, to say it.
      if (bad_++ == 0) state_.read_fault = StateReadFault{file_, line_, why};
      return true;
    }
    StateRecord& record = parsed ? *parsed->record : record_;
    ++records_;
    switch (record.kind) {
      case StateRecord::Kind::NextId:
        state_.next_id = record.next_id;
        next_id_seen_ = true;
        break;
      case StateRecord::Kind::Account: {
        std::string uid = record.account.uid;
        state_.accounts[std::move(uid)] = std::move(record.account);
        break;
      }
      case StateRecord::Kind::Rank:
        bump_next_id(record.row);
        rows_.push_back(std::move(record.row));
        break;
    }
    return true;
  }

  bool journal_line(std::string_view counted, std::string_view text, bool ended) {
    if (failed_line_ != 0) {
      // A record that failed its check is only the torn end when nothing
      // follows it.
      return refuse(failed_line_, failed_reason_);
    }
    if (ended && text.substr(0, kCommitLinePrefix.size()) == kCommitLinePrefix) {
      std::vector<std::string_view> t;
      uint64_t count = 0;
      uint32_t crc = 0;
      const bool parsed = split_view(text.substr(kCommitLinePrefix.size()), t, 2) && t.size() == 2 &&
                          parse_decimal_view(t[0], count) &&
                          std::from_chars(t[1].data(), t[1].data() + t[1].size(), crc, 16).ptr ==
                              t[1].data() + t[1].size();
      if (!parsed || count != pending_lines_ || crc != pending_crc_ || pending_lines_ == 0) {
        failed_line_ = line_;
        failed_reason_ = "the journal record ending here fails its checksum";
        return true;
      }
      if (!pending_fault_.empty()) return refuse(pending_fault_line_, pending_fault_);
      apply_pending();
      whole_ = offset_;
      ++kept_records_;
      return true;
    }
    if (pending_lines_ == 0) pending_first_ = line_;
    ++pending_lines_;
    pending_crc_ = state_crc(pending_crc_, counted);
    if (ended) pending_crc_ = state_crc(pending_crc_, "\n");
    if (!ended || !pending_fault_.empty()) return true;  // a torn line is never a record
    StateRecord record;
    const std::string why = parse_state_record(text, state_.server_file_form, true, record);
    if (!why.empty()) {
      pending_fault_ = why;
      pending_fault_line_ = line_;
    } else {
      pending_.push_back(std::move(record));
    }
    return true;
  }

  // What was found after the last whole record and dropped: the file ends
  // inside a record, or the record's commit line does not match it. A
  // write-ahead log is read up to there; whether that record had been
  // answered is not known here.
  std::string torn_end_notice() const {
    const size_t first = pending_lines_ > 0 ? pending_first_ : failed_line_;
    const size_t last = failed_line_ != 0 ? failed_line_ : line_;
    const std::string lines =
        first == last ? "line " + std::to_string(first) : "lines " + std::to_string(first) + " to " + std::to_string(last);
    const std::string span = lines + ", " + std::to_string(offset_ - whole_) + " bytes";
    const std::string found = failed_line_ != 0
                                  ? "its last record (" + span + ") fails its checksum"
                                  : "the file ends inside its last record (" + span + ", no commit line)";
    const std::string kept = kept_records_ == 0   ? "no record stands before it"
                             : kept_records_ == 1 ? "the 1 record before it is kept"
                                                  : "the " + std::to_string(kept_records_) + " records before it are kept";
    return file_ + " line " + std::to_string(first) + ": " + found + "; it is dropped, " + kept;
  }

  void apply_pending() {
    for (StateRecord& r : pending_) {
      switch (r.kind) {
        case StateRecord::Kind::NextId:
          state_.next_id = r.next_id;
          break;
        case StateRecord::Kind::Account: {
          std::string uid = r.account.uid;
          state_.accounts[std::move(uid)] = std::move(r.account);
          break;
        }
        case StateRecord::Kind::Rank: {
          if (row_index_.empty())
            for (size_t i = 0; i < state_.ranking.size(); ++i) row_index_[state_.ranking[i].row_id] = i;
          bump_next_id(r.row);
          auto it = row_index_.find(r.row.row_id);
          if (it != row_index_.end()) {
            state_.ranking[it->second] = std::move(r.row);
          } else {
            row_index_[r.row.row_id] = state_.ranking.size();
            state_.ranking.push_back(std::move(r.row));
          }
          rank_changed_ = true;
          break;
        }
      }
    }
    pending_.clear();
    pending_lines_ = 0;
    pending_crc_ = 0;
  }

  ServiceState& state_;
  const std::string file_;
  const bool journal_;
  const bool strict_;
  size_t line_ = 0;
  uint64_t offset_ = 0;
  bool refused_ = false;
  StateRecord record_;
  // State file.
  uint32_t crc_ = 0;
  uint64_t records_ = 0;
  bool sealed_ = false;
  bool end_seen_ = false;
  bool next_id_seen_ = false;
  size_t bad_ = 0;
  std::vector<RankRow> rows_;
  // Journal.
  std::vector<StateRecord> pending_;
  size_t pending_lines_ = 0;
  size_t pending_first_ = 0;
  uint32_t pending_crc_ = 0;
  std::string pending_fault_;
  size_t pending_fault_line_ = 0;
  size_t failed_line_ = 0;
  std::string failed_reason_;
  uint64_t whole_ = 0;
  size_t kept_records_ = 0;
  bool rank_changed_ = false;
  std::unordered_map<int32_t, size_t> row_index_;
};

void feed_text(StateTextReader& reader, std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
      reader.feed(text.substr(pos), false);
      return;
    }
    if (!reader.feed(text.substr(pos, end - pos), true)) return;
    pos = end + 1;
  }
}

}  // namespace

namespace {

// A regular file opened for reading, or -1 with why not.
int open_for_reading(const std::string& path, FileLines& failed) {
  std::error_code ec;
  const auto kind = std::filesystem::status(path, ec).type();
  failed = kind == std::filesystem::file_type::not_found ? FileLines::Missing : FileLines::Unreadable;
  if (kind != std::filesystem::file_type::regular) return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) failed = errno == ENOENT ? FileLines::Missing : FileLines::Unreadable;
  return fd;
}

}  // namespace

FileLines read_file_lines(const std::string& path, const std::function<bool(std::string_view, bool)>& line) {
  FileLines failed = FileLines::Read;
  const int fd = open_for_reading(path, failed);
  if (fd < 0) return failed;
  std::string buffer;
  buffer.resize(kMaxStateLineBytes / 2);
  size_t held = 0;  // bytes of an unfinished line at the buffer's start
  for (;;) {
    if (held == buffer.size()) {
      // No record comes near a megabyte: a longer line is refused before
      // it can take the memory.
      if (buffer.size() >= kMaxStateLineBytes) {
        ::close(fd);
        return FileLines::LineTooLong;
      }
      buffer.resize(buffer.size() * 2);
    }
    const ssize_t n = ::read(fd, buffer.data() + held, buffer.size() - held);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return FileLines::Unreadable;
    }
    if (n == 0) break;
    const size_t size = held + static_cast<size_t>(n);
    size_t pos = 0;
    for (;;) {
      const void* nl = std::memchr(buffer.data() + pos, '\n', size - pos);
      if (!nl) break;
      const size_t end = static_cast<size_t>(static_cast<const char*>(nl) - buffer.data());
      if (!line(std::string_view(buffer.data() + pos, end - pos), true)) {
        ::close(fd);
        return FileLines::Read;
      }
      pos = end + 1;
    }
    held = size - pos;
    std::memmove(buffer.data(), buffer.data() + pos, held);
  }
  ::close(fd);
  if (held > 0) line(std::string_view(buffer.data(), held), false);
  return FileLines::Read;
}

namespace {

FileLines feed_file(StateTextReader& reader, const std::string& path) {
  return read_file_lines(path, [&](std::string_view text, bool ended) { return reader.feed(text, ended); });
}

// The snapshot is mapped and cut into segments of whole lines; the segments'
// lines are split, summed and parsed on several threads while the calling
// thread feeds them in order, so that the reading is feed_file's at the
// speed of the machine's cores.
constexpr size_t kSnapshotSegmentBytes = 4u << 20;
constexpr unsigned kSnapshotThreadsMost = 8;

struct SnapshotLine {
  size_t begin = 0;  // in the file; the raw bytes without the line break
  size_t size = 0;
  bool ended = false;
  uint32_t crc_before = 0;  // of the segment's bytes before the line
  size_t bytes_before = 0;
  int64_t record = -1;  // its parsed record in the segment, when it is a record line
};

struct SnapshotSegment {
  size_t begin = 0;
  size_t end = 0;
  std::vector<SnapshotLine> lines;
  std::vector<StateRecord> records;
  std::vector<std::string> whys;  // beside records: empty when the record is whole
  uint32_t crc = 0;
  // Its last line is kMaxStateLineBytes or longer; nothing after it is read.
  bool too_long = false;
  std::atomic<bool> done{false};
};

void parse_segment(const char* file, SnapshotSegment& seg, bool server_form) {
  size_t at = seg.begin;
  while (at < seg.end) {
    const void* nl = std::memchr(file + at, '\n', seg.end - at);
    const size_t stop = nl ? static_cast<size_t>(static_cast<const char*>(nl) - file) : seg.end;
    SnapshotLine line;
    line.begin = at;
    line.size = stop - at;
    line.ended = nl != nullptr;
    // As read_file_lines has it: such a line is never held.
    if (line.size >= kMaxStateLineBytes) {
      seg.too_long = true;
      return;
    }
    line.crc_before = seg.crc;
    line.bytes_before = at - seg.begin;
    seg.crc = state_crc(seg.crc, std::string_view(file + at, line.size + (line.ended ? 1 : 0)));
    std::string_view text(file + at, line.size);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (line.ended && !text.empty() && text[0] != '#' && !std::all_of(text.begin(), text.end(), is_blank)) {
      line.record = static_cast<int64_t>(seg.records.size());
      seg.records.emplace_back();
      seg.whys.push_back(parse_state_record(text, server_form, true, seg.records.back()));
    }
    seg.lines.push_back(line);
    at = stop + 1;
  }
}

// Missing when the file could not be mapped (the caller reads it by lines).
FileLines feed_snapshot(StateTextReader& reader, ServiceState& state, const std::string& path, bool& mapped) {
  mapped = false;
  FileLines failed = FileLines::Read;
  const int fd = open_for_reading(path, failed);
  if (fd < 0) return failed;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
    ::close(fd);
    return FileLines::Missing;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return FileLines::Missing;
  mapped = true;
  ::madvise(map, size, MADV_SEQUENTIAL | MADV_WILLNEED);
  struct Unmap {
    void* map;
    size_t size;
    ~Unmap() { ::munmap(map, size); }
  } unmap{map, size};
  const char* file = static_cast<const char*>(map);

  std::vector<std::unique_ptr<SnapshotSegment>> segments;
  for (size_t at = 0; at < size;) {
    auto seg = std::make_unique<SnapshotSegment>();
    seg->begin = at;
    size_t end = size;
    if (size - at > kSnapshotSegmentBytes) {
      const void* nl = std::memchr(file + at + kSnapshotSegmentBytes, '\n', size - at - kSnapshotSegmentBytes);
      end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - file) + 1 : size;
    }
    seg->end = end;
    at = end;
    segments.push_back(std::move(seg));
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  const auto work = [&] {
    for (size_t k; !stop && (k = next++) < segments.size();) {
      parse_segment(file, *segments[k], state.server_file_form);
      segments[k]->done = true;
      segments[k]->done.notify_one();
    }
  };
  const unsigned threads =
      static_cast<unsigned>(std::min<size_t>(std::clamp(std::thread::hardware_concurrency(), 1u, kSnapshotThreadsMost),
                                             segments.size()));
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
  struct Join {
    std::atomic<bool>& stop;
    std::vector<std::thread>& workers;
    ~Join() {
      stop = true;
      for (std::thread& w : workers) w.join();
    }
  } join{stop, workers};
  if (threads <= 1) work();

  // The accounts' index is built once, for as many as the first segment's
  // share of lines foretells.
  const size_t first_lines = 1 + static_cast<size_t>(std::count(file, file + segments[0]->end, '\n'));
  state.accounts.reserve(state.accounts.size() + size / segments[0]->end * first_lines + 16);
  uint32_t crc = 0;  // of every byte fed so far
  for (auto& owned : segments) {
    SnapshotSegment& seg = *owned;
    seg.done.wait(false);
    for (const SnapshotLine& line : seg.lines) {
      const auto crc_before = [&] {
        return static_cast<uint32_t>(::crc32_combine(crc, line.crc_before, static_cast<z_off_t>(line.bytes_before)));
      };
      StateTextReader::Parsed parsed;
      if (line.record >= 0) {
        parsed.why = &seg.whys[static_cast<size_t>(line.record)];
        parsed.record = &seg.records[static_cast<size_t>(line.record)];
      }
      if (!reader.feed_parsed(std::string_view(file + line.begin, line.size), line.ended, crc_before, parsed))
        return FileLines::Read;
    }
    if (seg.too_long) return FileLines::LineTooLong;
    crc = static_cast<uint32_t>(::crc32_combine(crc, seg.crc, static_cast<z_off_t>(seg.end - seg.begin)));
    // Its records are in the state now (the worker may still be
    // signalling the segment, so it stays).
    seg.records = {};
    seg.lines = {};
  }
  return FileLines::Read;
}

}  // namespace

StateFileRead ServiceState::load() {
  read_fault = StateReadFault{};
  read_notice.clear();
  journal_whole_bytes = 0;
  if (state_path.empty()) return StateFileRead::Missing;
  if (!server_file_form) {
    // Only a file that is certainly not there counts as missing: one that
    // cannot even be looked at may hold every account.
    std::error_code ec;
    const auto kind = std::filesystem::status(state_path, ec).type();
    if (kind == std::filesystem::file_type::not_found) return StateFileRead::Missing;
    std::vector<uint8_t> bytes;
    // A FIFO or a device is never opened (it would hold the start), and
    // neither it nor a folder is replaced by a save: said once a run.
    const bool folder = kind == std::filesystem::file_type::directory;
    if (folder || platform::path_is_special_file(state_path)) {
      static std::set<std::string> said;
      if (said.insert(state_path).second) {
        std::fprintf(stderr, "The local service state file %s is passed over: %s\n", state_path.c_str(),
                     folder ? "it is a folder" : platform::kNotRegularFile);
        std::fflush(stderr);
      }
    }
    if (kind != std::filesystem::file_type::regular ||
        !platform::read_file(state_path, bytes, kMaxLocalStateFileBytes)) {
      read_fault = StateReadFault{state_path, 0, "cannot be read, or is larger than its limit"};
      return StateFileRead::Unreadable;
    }
    return load_text(std::string(bytes.begin(), bytes.end()));
  }
  // The server's file: the snapshot, then the journal a compaction was
  // merging, then the journal. A journal without its snapshot still counts.
  bool any = false;
  {
    StateTextReader reader(*this, state_path, false, true);
    bool mapped = false;
    FileLines fed = feed_snapshot(reader, *this, state_path, mapped);
    if (!mapped && fed == FileLines::Missing) fed = feed_file(reader, state_path);
    if (fed == FileLines::Unreadable) {
      read_fault = StateReadFault{state_path, 0, "exists but cannot be read"};
      return StateFileRead::Unreadable;
    }
    if (fed == FileLines::LineTooLong) return reader.refuse_long_line();
    if (fed == FileLines::Read) {
      any = true;
      if (reader.finish() != StateFileRead::Loaded) return StateFileRead::Unparsable;
    }
  }
  for (const std::string& path : {merging_journal_path(state_path), journal_path(state_path)}) {
    const StateFileRead read = load_journal_file(path);
    // What the writer goes on from is the journal's whole length only.
    journal_whole_bytes = path == journal_path(state_path) && read == StateFileRead::Loaded ? journal_whole_bytes : 0;
    if (read == StateFileRead::Missing) continue;
    if (read != StateFileRead::Loaded) return read;
    any = true;
  }
  return any ? StateFileRead::Loaded : StateFileRead::Missing;
}

StateFileRead ServiceState::load_text(const std::string& text) {
  read_fault = StateReadFault{};
  StateTextReader reader(*this, state_path, false, server_file_form);
  feed_text(reader, text);
  return reader.finish();
}

StateFileRead ServiceState::load_journal_file(const std::string& path) {
  StateTextReader reader(*this, path, true, true);
  const FileLines fed = feed_file(reader, path);
  if (fed == FileLines::Missing) return StateFileRead::Missing;
  if (fed == FileLines::Unreadable) {
    read_fault = StateReadFault{path, 0, "exists but cannot be read"};
    return StateFileRead::Unreadable;
  }
  if (fed == FileLines::LineTooLong) return reader.refuse_long_line();
  return reader.finish();
}

StateFileRead ServiceState::load_journal_text(const std::string& text, const std::string& file) {
  read_fault = StateReadFault{};
  read_notice.clear();
  StateTextReader reader(*this, file, true, true);
  feed_text(reader, text);
  return reader.finish();
}

bool ServiceState::load_sp_image(int game, const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!platform::read_file(path, bytes, kMaxSpImageFileBytes)) return false;
  const size_t skip = scratchpad_data_offset(bytes.size());
  if (bytes.size() <= skip) return false;
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<uint8_t>& image = game == 1 ? vyr_sp : qeb_sp;
  image.assign(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
  return true;
}

void ServiceState::hand_over_image(ServiceGame game, const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<uint8_t>& image = game == ServiceGame::Vyr ? vyr_sp : qeb_sp;
  image.assign(data, data + size);
  own_game = game;
}

StateFileRead ServiceState::open_state_file(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex);
  state_path = path;
  keep_aside_before_save = false;
  const StateFileRead read = load();
  // The server refuses such a file at its start; a game program goes on with
  // what it could read, and keeps the file itself for the player.
  if (!server_file_form && (read == StateFileRead::Unreadable || read == StateFileRead::Unparsable)) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
      keep_aside_before_save = true;
      const std::string why = read_fault.line != 0 ? "line " + std::to_string(read_fault.line) + ": " + read_fault.reason
                                                   : read_fault.reason;
      std::fprintf(stderr,
                   "The local service state file %s cannot be read whole (%s): the accounts it could be read for are "
                   "used, and the file is kept as %s.unreadable before the first save replaces it\n",
                   path.c_str(), why.c_str(), path.c_str());
      std::fflush(stderr);
    }
  }
  return read;
}

ServiceState& service_state() {
  static ServiceState state;
  static std::once_flag filled;
  std::call_once(filled, [] { state.fill_npc_ranking(); });
  return state;
}

}  // namespace tovra
