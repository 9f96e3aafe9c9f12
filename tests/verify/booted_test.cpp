// The match fixtures of the battle suites on the first game's JP build,
// booted on the generated cartridge.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/common/jio.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/shell/main_loop.h"
#include "games/qeb/statics.h"
#include "platform/platform.h"
#include "pvp/qeb/combat.h"
#include "runtime/doja_runtime.h"
#include "runtime/peers.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/screen_fixtures.h"
#include "tests/verify/verify_booted.h"

namespace {

using namespace qeb::jp;
using namespace qeb::jp::verify;
using tovra::DojaRuntime;
using tovra::games::at;
using verify_booted::VerifyBooted;

TEST_F(VerifyBooted, TestMatchClampsTheFirstLevelAndRepeatsItsState) {
  const SuiteContext c = ctx();
  for (const auto& [given, level] : std::vector<std::pair<int, int>>{{0, 1}, {9, 5}, {3, 3}}) {
    setup_test_match(c, 400, 300, 1, 2, given);
    EXPECT_EQ(m().builds[1].level[0], level) << given;
    EXPECT_EQ(m().builds[2].level[0], level) << given;
    EXPECT_EQ(m().phase, tovra::pvp::Phase::COMBAT);
    EXPECT_EQ(m().combat.sides[0].hp, 400);
    EXPECT_EQ(m().combat.sides[1].hp, 300);
    EXPECT_EQ(m().builds[1].level[2], 1);
    EXPECT_EQ(m().builds[2].level[2], 2);
  }
  setup_test_match(c, 500, 500, 0, 0, 1);
  const uint16_t first = pvp::compute_combat_state_hash(*rt_);
  pvp::step_combat_tick(*rt_, canvas_, kKeySelect, kKeyLeft);
  setup_test_match(c, 500, 500, 0, 0, 1);
  EXPECT_EQ(pvp::compute_combat_state_hash(*rt_), first);
}

TEST_F(VerifyBooted, PlacingAndIdleTicks) {
  const SuiteContext c = ctx();
  setup_test_match(c, 500, 500, 0, 0, 1);
  EXPECT_EQ(test_place_fighters(c, 0, 2), kKeyLeft);
  EXPECT_EQ(m().combat.sides[0].pos_x, 1);
  EXPECT_EQ(m().combat.sides[0].pos_y, 2);
  EXPECT_EQ(test_place_fighters(c, 3, 0), kKeyRight);
  EXPECT_EQ(m().combat.sides[0].pos_x, 2);
  EXPECT_EQ(m().combat.sides[0].pos_y, 0);
  const uint32_t before = m().combat.combat_turn;
  EXPECT_EQ(step_until_idle(c, 80), 1);
  EXPECT_EQ(m().combat.combat_turn, before + 1);
}

TEST_F(VerifyBooted, HandsAndNames) {
  const SuiteContext c = ctx();
  setup_test_match(c, 500, 500, 0, 0, 1);
  test_give_side_chips(c, 0, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  EXPECT_EQ(m().combat.sides[0].tip_no, 8) << "only nine chips are given";
  test_give_side_chips(c, 1, {5, 2});
  EXPECT_EQ(m().combat.sides[1].tip_no, 1);
  EXPECT_EQ(m().combat.board_orient, 0);
  pvp::load_side_context(*rt_, 1);
  // The hand is a stack: the first listed chip lies on top, at tip_no.
  EXPECT_EQ(at(*rt_, qeb::Delv_hand(*rt_, sf_app_HvCanvas_delv), 1), at(*rt_, sf_app_HvCanvas_tip, 5));
  EXPECT_EQ(at(*rt_, qeb::Delv_hand(*rt_, sf_app_HvCanvas_delv), 0), at(*rt_, sf_app_HvCanvas_tip, 2));
  const int32_t n = static_cast<int32_t>(tovra::array_length(*rt_, sf_app_HvCanvas_tip));
  EXPECT_EQ(tip_display_name(c, -1), "?");
  EXPECT_EQ(tip_display_name(c, n), "?");
  EXPECT_NE(tip_display_name(c, 2), "?");
}

TEST_F(VerifyBooted, ProbesAndFreezeSteps) {
  const SuiteContext c = ctx();
  setup_test_match(c, 500, 500, 0, 0, 1);
  EXPECT_EQ(step_while_time_frozen(c, 40), 0) << "nothing is frozen";
  EXPECT_FALSE(side_has_pending_attack(c, 0));
  // SELECT with no chip in hand fires the Buster, which reaches side 1 on
  // the same row at once; no chip raises side 1's guard.
  EXPECT_LT(hit_latency_probe(c, 0), 10);
  EXPECT_EQ(shield_latency_probe(c, 0), 0);
  EXPECT_EQ(pvp::pvp_match().combat.sides[1].han, 0);
}

TEST_F(VerifyBooted, TracesAndMinesOfChipsWithout) {
  const SuiteContext c = ctx();
  // No chip in hand: no chip effect to trace and no field object planted.
  EXPECT_TRUE(trace_attack_object_x(c, 0, 0).empty());
  int32_t column = -1, row = -1, field = -1;
  EXPECT_FALSE(plant_and_locate_mine(c, 0, column, row, field));
  EXPECT_EQ(column, -1);
}

TEST(VerifyStrip, ColumnStripCoversItsColumnsAndRowsOnly) {
  std::vector<uint32_t> a(240 * 240, 0xFF000000u), b = a;
  b[50 * 240 + 10] = 1;    // outside rows 110..123
  b[130 * 240 + 20] = 2;   // below them
  EXPECT_EQ(column_strip_hash(a, 0), column_strip_hash(b, 0));
  b[110 * 240 + 6] = 3;    // first pixel of column 0's strip
  EXPECT_NE(column_strip_hash(a, 0), column_strip_hash(b, 0));
  EXPECT_EQ(column_strip_hash(a, 5), column_strip_hash(b, 5));
  b[123 * 240 + 233] = 4;  // last pixel of column 5's strip
  EXPECT_NE(column_strip_hash(a, 5), column_strip_hash(b, 5));
  std::vector<uint32_t> c = a;
  c[115 * 240 + 5] = 9;    // just left of column 0's strip
  c[115 * 240 + 34] = 9;   // just right of it
  EXPECT_EQ(column_strip_hash(a, 0), column_strip_hash(c, 0));
}

}  // namespace
