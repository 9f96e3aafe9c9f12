/*
 * Holds Random to the sequence of the JDK's java.util.Random. A small Java program is written to a
 * temporary folder and run, its output is captured, and the C++ class then makes the same draws,
 * so that the two texts can be compared whole. The last test needs no JDK, as its expected value
 * is a literal.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "runtime/java_random.h"

using tovra::java::Random;

namespace {

// Runs the JDK's own java.util.Random and returns one line per value.
std::string jdk_sequence(const std::string& dir) {
  const char* src = R"(
import java.util.Random;
public class RandGen {
  public static void main(String[] a) {
    long[] seeds = {0L, 1L, 42L, -1L, 123456789012345L, Long.MIN_VALUE};
    int[] bounds = {1, 2, 7, 16, 100, 1 << 30, Integer.MAX_VALUE};
    StringBuilder sb = new StringBuilder();
    for (long s : seeds) {
      Random r = new Random(s);
      for (int i = 0; i < 5; i++) sb.append(r.nextInt()).append('\n');
      for (int b : bounds) sb.append(r.nextInt(b)).append('\n');
    }
    System.out.print(sb);
  }
})";
  std::ofstream(dir + "/RandGen.java") << src;
  std::string cmd = "cd '" + dir + "' && java RandGen.java 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // The exit status is ignored; a missing java shows up as empty output, which the caller rejects.
  pclose(p);
  return out;
}

}  // namespace

TEST(JavaRandom, MatchesTheJdkForSeveralSeedsAndBounds) {
  std::string dir = tovra::platform::make_private_temp_dir("tovra-rand-");
  ASSERT_FALSE(dir.empty());
  std::string expected = jdk_sequence(dir);
  // The folder goes before the assertion, which would otherwise return early and leave it behind.
  tovra::platform::remove_tree(dir);
  ASSERT_FALSE(expected.empty()) << "the JDK (java) is needed to compute the reference values";

  const int64_t seeds[] = {0, 1, 42, -1, 123456789012345LL, INT64_MIN};
  const int32_t bounds[] = {1, 2, 7, 16, 100, 1 << 30, INT32_MAX};
  std::ostringstream got;
  // Seeds, bounds and draw order must mirror the Java source above, because one generator carries
  // its state through all twelve draws of a seed.
  for (int64_t s : seeds) {
    Random r(s);
    for (int i = 0; i < 5; i++) got << r.next_int() << '\n';
    for (int32_t b : bounds) got << r.next_int(b) << '\n';
  }
  EXPECT_EQ(got.str(), expected);
}

TEST(JavaRandom, KnownFirstValueOfSeedZero) {
  Random r(0);
  EXPECT_EQ(r.next_int(), -1155484576);  // new java.util.Random(0).nextInt()
}
