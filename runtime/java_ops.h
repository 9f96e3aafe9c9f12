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

namespace tovra {

// How large translated methods keep their Java operand stack in memory: an
// array of 8-byte slots and the depth, both owned by the method. An int
// takes the low half of one slot and leaves the high half as it was; a long
// takes two slots, its value in the first and 0 in the second.
struct OperandStack {
  uint64_t* slots;
  int32_t* depth;
};

inline void operand_stack_push_int(OperandStack& s, int32_t v) {
  uint64_t& slot = s.slots[*s.depth];
  slot = (slot & 0xFFFFFFFF00000000ULL) | static_cast<uint32_t>(v);
  ++*s.depth;
}
inline int32_t operand_stack_pop_int(OperandStack& s) {
  --*s.depth;
  return static_cast<int32_t>(static_cast<uint32_t>(s.slots[*s.depth]));
}
inline void operand_stack_push_long(OperandStack& s, int64_t v) {
  s.slots[*s.depth] = static_cast<uint64_t>(v);
  s.slots[*s.depth + 1] = 0;
  *s.depth += 2;
}
inline int64_t operand_stack_pop_long(OperandStack& s) {
  *s.depth -= 2;
  return static_cast<int64_t>(s.slots[*s.depth]);
}

}  // namespace tovra
