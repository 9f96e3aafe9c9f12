/*
 * Checks that a generated dense song parses and yields over a hundred notes.
 */
#include <gtest/gtest.h>
#include "runtime/sound/mld.h"
#include "tools/fixtures/mld_writer.h"
TEST(Smoke, Builds) {
  auto b = tovra::fixtures::mld_dense_song(10);
  tovra::MldScore sc;
  ASSERT_TRUE(tovra::parse_mld(b.data(), b.size(), sc));
  EXPECT_GT(sc.notes.size(), 100u);
}
