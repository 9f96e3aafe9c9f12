// java.util.Random, bit for bit: the 48-bit linear congruential generator.
#pragma once
#include <cstdint>

namespace tovra::java {

class Random {
 public:
  static constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
  static constexpr uint64_t kAddend = 0xBULL;
  static constexpr uint64_t kMask = (1ULL << 48) - 1;

  explicit Random(int64_t seed) { set_seed(seed); }

  // The XOR is Java's seed scrambling; set_raw_seed skips it to restore a state taken with
  // raw_seed.
  void set_seed(int64_t seed) { seed_ = (static_cast<uint64_t>(seed) ^ kMultiplier) & kMask; }
  uint64_t raw_seed() const { return seed_; }
  void set_raw_seed(uint64_t s) { seed_ = s & kMask; }

  int32_t next(int bits) {
    seed_ = (seed_ * kMultiplier + kAddend) & kMask;
    // The top `bits` of the 48-bit state are kept. For 32 the shift is 16, and values from 2^31 up
    // wrap to negative ints.
    return static_cast<int32_t>(static_cast<int64_t>(seed_) >> (48 - bits));
  }
  int32_t next_int() { return next(32); }
  // Java's nextInt(bound); bound must be positive (the caller checks).
  int32_t next_int(int32_t bound) {
    // A power of two takes the high bits: bound 8 keeps the top three of the 31.
    if ((bound & -bound) == bound)
      return static_cast<int32_t>((static_cast<int64_t>(bound) * static_cast<int64_t>(next(31))) >> 31);
    int32_t bits, val;
    // Draws from the incomplete last block are repeated to avoid bias. With bound 2^30 + 1, any
    // draw from 2^30 + 1 up wraps negative and is redrawn.
    do {
      bits = next(31);
      val = bits % bound;
    } while (static_cast<int32_t>(static_cast<uint32_t>(bits) - static_cast<uint32_t>(val) +
                                  static_cast<uint32_t>(bound - 1)) < 0);
    return val;
  }

 private:
  uint64_t seed_ = 0;
};

}  // namespace tovra::java
