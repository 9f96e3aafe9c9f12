#include <gtest/gtest.h>

#include <climits>
#include <cmath>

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
  EXPECT_EQ(div_i64(INT64_MIN, -1), INT64_MIN);
  EXPECT_EQ(rem_i64(INT64_MIN, -1), 0);
  EXPECT_EQ(div_i64(-9, 4), -2);
  for (auto f : {+[] { div_i32(1, 0); }, +[] { rem_i32(1, 0); }, +[] { div_i64(1, 0); }, +[] { rem_i64(1, 0); }}) {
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
  EXPECT_EQ(lshl(1, 65), 2);
  EXPECT_EQ(lshr(-16, 66), -4);
  EXPECT_EQ(lushr(-1, 60), 15);
}

TEST(JavaOps, NarrowingAndFloatCasts) {
  EXPECT_EQ(l2i(0x1FFFFFFFFLL), -1);
  EXPECT_EQ(i2b(0x80), -128);
  EXPECT_EQ(i2b(0x17F), 127);
  EXPECT_EQ(i2s(0x18000), -32768);
  EXPECT_EQ(i2c(-1), 65535);
  EXPECT_EQ(f2i(NAN), 0);
  EXPECT_EQ(f2i(1e20f), INT32_MAX);
  EXPECT_EQ(d2i(-1e20), INT32_MIN);
  EXPECT_EQ(d2i(-2.9), -2);
  EXPECT_EQ(d2l(1e30), INT64_MAX);
  EXPECT_EQ(f2l(-INFINITY), INT64_MIN);
  EXPECT_EQ(lcmp(-1, 1), -1);
  EXPECT_EQ(fcmpl(NAN, 1.0f), -1);
  EXPECT_EQ(fcmpg(NAN, 1.0f), 1);
}
