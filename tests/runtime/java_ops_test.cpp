/*
 * Checks integer helpers and an operand stack against values worked out by hand. The arithmetic
 * tests compare a helper's result with a literal, and a zero divisor must surface as a
 * JavaException. In the stack test, pushes and pops share one slot array and one depth counter, so
 * the pops have to run in exact reverse order and with the same widths as the pushes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "runtime/java_ops.h"

using namespace tovra::java;

TEST(JavaOps, DivisionAndRemainderFollowJava) {
  struct Case { int32_t a, b, q, r; };
  // INT32_MIN / -1 has no 32-bit quotient, and the plain C++ operator is undefined there; the
  // helper must give INT32_MIN with remainder 0. A remainder takes the sign of a: -7 / 2 is -3
  // with remainder -1, since -3 * 2 - 1 = -7.
  const Case cases[] = {
      {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1},
      {INT32_MIN, -1, INT32_MIN, 0}, {INT32_MIN, 1, INT32_MIN, 0}, {0, 5, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(div_i32(c.a, c.b), c.q) << c.a << "/" << c.b;
    EXPECT_EQ(rem_i32(c.a, c.b), c.r) << c.a << "%" << c.b;
  }
  // The unary plus turns both lambdas into plain function pointers, as two closure types could not
  // share one list.
  for (auto f : {+[] { div_i32(1, 0); }, +[] { rem_i32(1, 0); }}) {
    try {
      f();
      ADD_FAILURE();
    } catch (const tovra::JavaException& e) {
      EXPECT_EQ(e.ref, 1);
      EXPECT_STREQ(e.where, "div");
    }
  }
}

TEST(JavaOps, ShiftsMaskTheirCount) {
  EXPECT_EQ(ishl(1, 33), 2);
  EXPECT_EQ(ishl(1, 31), INT32_MIN);
  EXPECT_EQ(ishr(-8, 33), -4);
  EXPECT_EQ(iushr(-1, 28), 15);
  // Just the low five bits of the count matter, so 33 shifts by 1, and 32 shifts by 0 and leaves
  // -1 as it is.
  EXPECT_EQ(iushr(-1, 32), -1);
}

TEST(JavaOps, NarrowingCast) {
  EXPECT_EQ(i2s(0x18000), -32768);
  EXPECT_EQ(i2s(0x17FFF), 32767);
}

// Pushes onto slots that hold a marker, then pops them back in reverse: an
// int keeps the slot's high half, a long clears its second slot, and every
// value comes back with the depth it was pushed at.
TEST(JavaOps, OperandStackPushesAndPopsIntsAndLongs) {
  constexpr uint64_t kMark = 0xA5A5A5A5A5A5A5A5ULL;
  struct Push {
    bool is_long;
    int64_t v;
  };
  struct Case {
    const char* what;
    int32_t start_depth;
    std::vector<Push> pushes;
    // Each list ends in an untouched marker, which catches a push that writes past its own slots.
    std::vector<uint64_t> slots;  // the first slots after the pushes
  };
  const Case cases[] = {
      {"an int", 0, {{false, -1}}, {0xA5A5A5A5FFFFFFFFULL, kMark}},
      {"two ints over a deeper stack", 2, {{false, 7}, {false, INT32_MIN}},
       {kMark, kMark, 0xA5A5A5A500000007ULL, 0xA5A5A5A580000000ULL, kMark}},
      {"a long", 1, {{true, -2}}, {kMark, 0xFFFFFFFFFFFFFFFEULL, 0, kMark}},
      {"int, long, int", 0, {{false, 3}, {true, INT64_MIN}, {false, 0}},
       {0xA5A5A5A500000003ULL, 0x8000000000000000ULL, 0, 0xA5A5A5A500000000ULL, kMark}},
      {"a long then a long", 0, {{true, 0x123456789ABCDEF0LL}, {true, 1}}, {0x123456789ABCDEF0ULL, 0, 1, 0, kMark}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint64_t> slots(8, kMark);
    int32_t depth = c.start_depth;
    tovra::OperandStack s{slots.data(), &depth};
    std::vector<int32_t> depths;
    for (const Push& p : c.pushes) {
      depths.push_back(depth);
      if (p.is_long) {
        tovra::operand_stack_push_long(s, p.v);
      } else {
        tovra::operand_stack_push_int(s, static_cast<int32_t>(p.v));
      }
      EXPECT_EQ(depth, depths.back() + (p.is_long ? 2 : 1));
    }
    for (size_t i = 0; i < c.slots.size(); ++i) EXPECT_EQ(slots[i], c.slots[i]) << "slot " << i;
    // Testing before decrementing lets the unsigned index reach 0 without wrapping.
    for (size_t i = c.pushes.size(); i-- > 0;) {
      const Push& p = c.pushes[i];
      if (p.is_long) {
        EXPECT_EQ(tovra::operand_stack_pop_long(s), p.v);
      } else {
        EXPECT_EQ(tovra::operand_stack_pop_int(s), static_cast<int32_t>(p.v));
      }
      EXPECT_EQ(depth, depths[i]);
    }
  }
}
