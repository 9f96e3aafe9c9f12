// Java arithmetic for translated code. Translated code is compiled with
// -fwrapv, so + - * on int32_t/int64_t already wrap like Java; what wrapping
// does not give (division, shifts, narrowing, float to int) is here.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/java_exception.h"

namespace tovra::java {

// "div" lets the uncaught-exception line name it as Java does (ArithmeticException).
[[noreturn]] inline void throw_arithmetic() { throw JavaException(1, "div", 0, 0); }

inline int32_t div_i32(int32_t a, int32_t b) {
  if (b == 0) throw_arithmetic();
  if (b == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(a));  // MIN / -1 == MIN
  return a / b;
}
inline int32_t rem_i32(int32_t a, int32_t b) {
  if (b == 0) throw_arithmetic();
  if (b == -1) return 0;
  return a % b;
}
inline int64_t div_i64(int64_t a, int64_t b) {
  if (b == 0) throw_arithmetic();
  if (b == -1) return static_cast<int64_t>(0ull - static_cast<uint64_t>(a));
  return a / b;
}
inline int64_t rem_i64(int64_t a, int64_t b) {
  if (b == 0) throw_arithmetic();
  if (b == -1) return 0;
  return a % b;
}

inline int32_t ishl(int32_t a, int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(a) << (n & 31)); }
inline int32_t ishr(int32_t a, int32_t n) { return a >> (n & 31); }
inline int32_t iushr(int32_t a, int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(a) >> (n & 31)); }
inline int64_t lshl(int64_t a, int32_t n) { return static_cast<int64_t>(static_cast<uint64_t>(a) << (n & 63)); }
inline int64_t lshr(int64_t a, int32_t n) { return a >> (n & 63); }
inline int64_t lushr(int64_t a, int32_t n) { return static_cast<int64_t>(static_cast<uint64_t>(a) >> (n & 63)); }

inline int32_t ineg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// Narrowing casts.
inline int32_t l2i(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
inline int32_t i2b(int32_t v) { return static_cast<int8_t>(static_cast<uint8_t>(v)); }
inline int32_t i2s(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
inline int32_t i2c(int32_t v) { return static_cast<uint16_t>(v); }

// Floating point to integer: NaN gives 0, out-of-range values saturate.
template <typename I, typename F>
inline I f2int(F v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<F>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  if (v <= static_cast<F>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  return static_cast<I>(v);
}
inline int32_t f2i(float v) { return f2int<int32_t>(v); }
inline int32_t d2i(double v) { return f2int<int32_t>(v); }
inline int64_t f2l(float v) { return f2int<int64_t>(v); }
inline int64_t d2l(double v) { return f2int<int64_t>(v); }

// Java's lcmp / fcmpl / fcmpg.
inline int32_t lcmp(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
template <typename F>
inline int32_t fcmpl(F a, F b) { return (std::isnan(a) || std::isnan(b)) ? -1 : (a < b ? -1 : (a > b ? 1 : 0)); }
template <typename F>
inline int32_t fcmpg(F a, F b) { return (std::isnan(a) || std::isnan(b)) ? 1 : (a < b ? -1 : (a > b ? 1 : 0)); }

}  // namespace tovra::java
