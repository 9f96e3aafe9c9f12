// Java arithmetic for translated code. Translated code is compiled with
// -fwrapv, so + - * on int32_t/int64_t already wrap like Java; what wrapping
// does not give (division, shifts, narrowing) is here.
#pragma once
#include <cstdint>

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

inline int32_t ishl(int32_t a, int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(a) << (n & 31)); }
inline int32_t ishr(int32_t a, int32_t n) { return a >> (n & 31); }
inline int32_t iushr(int32_t a, int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(a) >> (n & 31)); }

inline int32_t ineg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// Narrowing cast.
inline int32_t i2s(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

}  // namespace tovra::java
