// The attack kinds' soak gives the same battle in both builds of the game.
#include <gtest/gtest.h>

#include <cstdint>

namespace qeb_test::jp {
uint64_t attack_kinds_soak_digest();
}
namespace qeb_test::en {
uint64_t attack_kinds_soak_digest();
}

namespace {

TEST(AttackKindsBBothBuilds, SoakEndsInTheSameStates) {
  EXPECT_EQ(qeb_test::jp::attack_kinds_soak_digest(), qeb_test::en::attack_kinds_soak_digest());
}

}  // namespace
