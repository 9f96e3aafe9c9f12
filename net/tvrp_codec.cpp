/*
 * Turns packet headers, fighter builds, chip commits and input batches into bytes and back. Each
 * encoder appends its fields in order to a fresh vector, and each decoder checks the length before
 * reading the same fields at fixed offsets, so a field moved on one side must move on the other.
 * Base fields are big-endian, while the multi-byte values in the optional extensions behind
 * kExtTag are little-endian. No state is kept between calls.
 */
#include "net/tvrp_codec.h"

#include <algorithm>
#include <cstring>

namespace tovra {

namespace {
constexpr uint8_t kMagic[4] = {'T', 'V', 'R', 'P'};
// Opens the extension of both the build and the commit; a decoder compares it only once the length
// has shown that a whole extension is there.
constexpr uint8_t kExtTag[3] = {'V', 'R', 0x02};
}  // namespace

void append_u16_be(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void append_u32_be(std::vector<uint8_t>& out, uint32_t v) {
  append_u16_be(out, static_cast<uint16_t>(v >> 16));
  append_u16_be(out, static_cast<uint16_t>(v));
}
void append_u16_le(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void append_u32_le(std::vector<uint8_t>& out, uint32_t v) {
  append_u16_le(out, static_cast<uint16_t>(v));
  append_u16_le(out, static_cast<uint16_t>(v >> 16));
}
uint16_t read_u16_be(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
// Bytes are widened before the shift: as a plain int, a first byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t read_u32_be(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
static uint16_t read_u16_le(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
static uint32_t read_u32_le(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

std::vector<uint8_t> encode_packet(const TvrpHeader& h, const uint8_t* payload, size_t length) {
  // A null payload counts as empty whatever the length says, and the cap keeps n within the 16-bit
  // length field.
  size_t n = payload ? std::min(length, kTvrpMaxPayload) : 0;
  std::vector<uint8_t> out;
  out.reserve(kTvrpHeaderSize + n);
  out.insert(out.end(), kMagic, kMagic + 4);
  out.push_back(h.version);
  out.push_back(h.kind);
  out.push_back(h.slot);
  out.push_back(h.flags);
  append_u32_be(out, h.room_id);
  append_u32_be(out, h.token);
  append_u32_be(out, h.seq);
  append_u32_be(out, h.ack);
  append_u16_be(out, static_cast<uint16_t>(n));
  append_u16_be(out, h.extra);
  if (n) out.insert(out.end(), payload, payload + n);
  return out;
}

// On success *payload points into d, not to a copy, so it lasts only as long as the datagram's
// buffer; it is null for an empty payload. The header may already be overwritten when the result
// is false.
bool decode_packet_header(const uint8_t* d, size_t length, TvrpHeader& h, const uint8_t** payload) {
  if (!d || length < kTvrpHeaderSize || std::memcmp(d, kMagic, 4) != 0) return false;
  h.version = d[4];
  h.kind = d[5];
  h.slot = d[6];
  h.flags = d[7];
  h.room_id = read_u32_be(d + 8);
  h.token = read_u32_be(d + 12);
  h.seq = read_u32_be(d + 16);
  h.ack = read_u32_be(d + 20);
  h.payload_length = read_u16_be(d + 24);
  h.extra = read_u16_be(d + 26);
  // A datagram of 32 bytes that announces 5 payload bytes fails, as 28 + 5 = 33. Bytes beyond the
  // announced payload are tolerated and ignored.
  if (kTvrpHeaderSize + h.payload_length > length) return false;
  if (payload) *payload = h.payload_length ? d + kTvrpHeaderSize : nullptr;
  return true;
}

// Six head values fill bytes 0 to 23, 29 parts 24 to 139, the folder 140 to 259, the name's length
// byte is 260 and the name starts at 261. With 24 name bytes and the 47-byte extension that makes
// 332, the maximum.
std::vector<uint8_t> encode_fighter_build(const FighterBuild& b) {
  std::vector<uint8_t> out;
  out.reserve(kBuildPayloadMax);
  for (int32_t v : {b.hp, b.level[0], b.level[1], b.level[2], b.navi_chip_flag, b.navi_chip})
    append_u32_be(out, static_cast<uint32_t>(v));
  // Sign-extended to four bytes, so a part of -1 goes out as FF FF FF FF. The last two parts
  // travel only in the extension and are lost without it.
  for (size_t i = 0; i < 29; ++i) append_u32_be(out, static_cast<uint32_t>(int32_t{b.parts[i]}));
  for (uint32_t v : b.folder) append_u32_be(out, v);
  size_t n = std::min(b.name.size(), kBuildNameMax);
  out.push_back(static_cast<uint8_t>(n));
  out.insert(out.end(), b.name.begin(), b.name.begin() + static_cast<ptrdiff_t>(n));
  if (b.has_vyr_v2) {
    out.insert(out.end(), kExtTag, kExtTag + 3);
    out.push_back(static_cast<uint8_t>(b.parts[29]));
    out.push_back(static_cast<uint8_t>(b.parts[30]));
    out.push_back(b.ext_byte);
    out.push_back(b.ext_flags);
    for (int32_t v : b.ext_values) append_u32_le(out, static_cast<uint32_t>(v));
  }
  return out;
}

// The record is reset before any check, so a refused payload leaves a default build rather than
// the caller's old one.
bool decode_fighter_build(const uint8_t* p, size_t length, FighterBuild& out) {
  out = FighterBuild{};
  if (!p || length > kBuildPayloadMax || length < kBuildPayloadMin) return false;
  // The minimum of 261 bytes makes this read valid; the name's own bytes are checked next.
  size_t n = p[260];
  if (length < kBuildPayloadMin + n) return false;
  int32_t head[6];
  for (int i = 0; i < 6; ++i) head[i] = static_cast<int32_t>(read_u32_be(p + 4 * i));
  out.hp = head[0];
  out.level[0] = head[1];
  out.level[1] = head[2];
  out.level[2] = head[3];
  out.navi_chip_flag = head[4];
  out.navi_chip = head[5];
  for (size_t i = 0; i < 29; ++i) {
    int32_t v = static_cast<int32_t>(read_u32_be(p + 24 + 4 * i));
    // Clamped rather than cut to the low byte: a received 200 becomes 127, where a bare cast would
    // give -56.
    out.parts[i] = static_cast<int8_t>(std::clamp(v, -128, 127));
  }
  for (size_t i = 0; i < 30; ++i) out.folder[i] = read_u32_be(p + 140 + 4 * i);
  out.name.assign(reinterpret_cast<const char*>(p + 261), n);
  const uint8_t* e = p + 261 + n;
  // An unknown tail, of another size or with another tag, is ignored: the base build is still
  // accepted and has_vyr_v2 stays false.
  if (length - (261 + n) == kBuildExtensionSize && std::memcmp(e, kExtTag, 3) == 0) {
    out.parts[29] = static_cast<int8_t>(e[3]);
    out.parts[30] = static_cast<int8_t>(e[4]);
    out.ext_byte = e[5];
    out.ext_flags = e[6];
    for (size_t i = 0; i < 10; ++i) out.ext_values[i] = static_cast<int32_t>(read_u32_le(e + 7 + 4 * i));
    out.has_vyr_v2 = true;
  }
  return true;
}

// The base is 2 + 4 + 2 + 18 + 4 = 30 bytes; the extension adds 3 + 1 + 2 + 4 + 16 = 26, giving
// 56.
std::vector<uint8_t> encode_custom_commit(const CustomCommit& c) {
  std::vector<uint8_t> out;
  out.reserve(kCommitExtSize);
  append_u16_be(out, c.round);
  out.insert(out.end(), c.bytes, c.bytes + 4);
  append_u16_be(out, static_cast<uint16_t>(c.single));
  for (int16_t v : c.values) append_u16_be(out, static_cast<uint16_t>(v));
  append_u32_be(out, c.word);
  if (c.has_ext) {
    out.insert(out.end(), kExtTag, kExtTag + 3);
    out.push_back(c.ext_byte);
    append_u16_le(out, static_cast<uint16_t>(c.ext_value));
    out.insert(out.end(), c.ext_bytes, c.ext_bytes + 4);
    for (int16_t v : c.ext_values) append_u16_le(out, static_cast<uint16_t>(v));
  }
  return out;
}

// Unlike the build decoder, this one leaves the caller's record untouched when it refuses the
// input.
bool decode_custom_commit(const uint8_t* d, size_t length, CustomCommit& c) {
  if (!d || length < kCommitBaseSize) return false;
  c = CustomCommit{};
  c.round = read_u16_be(d);
  std::memcpy(c.bytes, d + 2, 4);
  c.single = static_cast<int16_t>(read_u16_be(d + 6));
  for (int i = 0; i < 9; ++i) c.values[i] = static_cast<int16_t>(read_u16_be(d + 8 + 2 * i));
  c.word = read_u32_be(d + 26);
  // Any other length from 30 up decodes as a base commit, its extra bytes ignored.
  if (length == kCommitExtSize && std::memcmp(d + 30, kExtTag, 3) == 0) {
    c.has_ext = true;
    c.ext_byte = d[33];
    c.ext_value = static_cast<int16_t>(read_u16_le(d + 34));
    std::memcpy(c.ext_bytes, d + 36, 4);
    for (int i = 0; i < 8; ++i) c.ext_values[i] = static_cast<int16_t>(read_u16_le(d + 40 + 2 * i));
  }
  return true;
}

// The caller must supply at least count words; no send limit is applied here.
std::vector<uint8_t> encode_input_batch(uint16_t round, const uint32_t* words, uint8_t count) {
  std::vector<uint8_t> out;
  out.reserve(4 + 4 * size_t{count});
  append_u16_be(out, round);
  out.push_back(count);
  out.push_back(0);
  for (uint8_t i = 0; i < count; ++i) append_u32_be(out, words[i]);
  return out;
}

bool decode_input_batch(const uint8_t* p, size_t length, uint16_t& round, std::vector<uint32_t>& words) {
  words.clear();
  if (!p || length < 4) return false;
  // A count of 40 is read as 32, needing 4 + 4 * 32 = 132 bytes; the words beyond are dropped. On
  // failure words is empty and round unchanged.
  size_t n = std::min<size_t>(p[2], kInputsRecvMax);
  if (length < 4 + 4 * n) return false;
  round = read_u16_be(p);
  for (size_t i = 0; i < n; ++i) words.push_back(read_u32_be(p + 4 + 4 * i));
  return true;
}

}  // namespace tovra
