#include <gtest/gtest.h>

#include <climits>

#include "runtime/java_ops.h"

using namespace tovra::java;

TEST(JavaOps, DivisionAndRemainderFollowJava) {
  struct Case { int32_t a, b, q, r; };
  const Case cases[] = {
      {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1},
      {INT32_MIN, -1, INT32_MIN, 0}, {INT32_MIN, 1, INT32_MIN, 0}, {0, 5, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(div_i32(c.a, c.b), c.q) << c.a << "/" << c.b;
    EXPECT_EQ(rem_i32(c.a, c.b), c.r) << c.a << "%" << c.b;
  }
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
  EXPECT_EQ(iushr(-1, 32), -1);
}

TEST(JavaOps, NarrowingCast) {
  EXPECT_EQ(i2s(0x18000), -32768);
  EXPECT_EQ(i2s(0x17FFF), 32767);
}
