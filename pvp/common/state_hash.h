// The 16-bit digests that two battle programs compare turn by turn. The
// first game's: FNV-1a 32 over 32-bit words fed least significant byte
// first, folded to 16 bits, 0 replaced by 1 (0 means "no digest" on the wire
// and in empty slots). The second game's: FNV-1a 32 with each word XORed
// whole, folded, 0 kept (its peer skips a tick whose digest is 0).
#pragma once
#include <cstdint>

namespace tovra::pvp {

class StateHasher {
 public:
  static constexpr uint32_t kOffsetBasis = 0x811C9DC5u;
  static constexpr uint32_t kPrime = 0x01000193u;

  void word(uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h_ = (h_ ^ (v & 0xFFu)) * kPrime;
      v >>= 8;
    }
  }
  void word_i32(int32_t v) { word(static_cast<uint32_t>(v)); }
  // Narrow fields widened as the wire contract says.
  void signed16(int16_t v) { word(static_cast<uint32_t>(static_cast<int32_t>(v))); }
  void signed8(int8_t v) { word(static_cast<uint32_t>(static_cast<int32_t>(v))); }
  void unsigned16(uint16_t v) { word(v); }
  void unsigned8(uint8_t v) { word(v); }
  void flag(bool v) { word(v ? 1u : 0u); }

  uint32_t value() const { return h_; }
  uint16_t digest() const { return fold(h_); }

  static uint16_t fold(uint32_t h) {
    const uint16_t f = static_cast<uint16_t>((h >> 16) ^ (h & 0xFFFFu));
    return f == 0 ? 1 : f;
  }

 private:
  uint32_t h_ = kOffsetBasis;
};

class WordStateHasher {
 public:
  void word(uint32_t v) { h_ = (h_ ^ v) * StateHasher::kPrime; }
  void word_i32(int32_t v) { word(static_cast<uint32_t>(v)); }

  uint32_t value() const { return h_; }
  // The high half folded into the low one; the digest is its low 16 bits.
  uint32_t folded() const { return h_ ^ (h_ >> 16); }
  uint16_t digest() const { return static_cast<uint16_t>(folded()); }

 private:
  uint32_t h_ = StateHasher::kOffsetBasis;
};

}  // namespace tovra::pvp
