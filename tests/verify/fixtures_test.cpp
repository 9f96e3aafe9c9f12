// The battle suites' pure pieces: the scripted input, the pixel readers, the
// capture comparisons and the failure reporting of named sub-tests.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "pvp/qeb/engine.h"
#include "runtime/java_exception.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/screen_fixtures.h"
#include "verify/qeb/suite_context.h"

namespace {

using namespace qeb::jp::verify;
using tovra::DojaRuntime;

TEST(VerifyInput, ScriptedInputTable) {
  struct Case {
    uint32_t turn, side, keys;
  };
  // (0, 0): bit 18 of x set, x & 0x700000 = 0x300000, x & 0x3000000 set.
  for (const Case& c : std::vector<Case>{{0, 0, 0x800}, {3, 0, 0x100800}, {6, 0, 0}})
    EXPECT_EQ(lcg_test_input(c.turn, c.side), c.keys) << c.turn << "," << c.side;
  // A multiple of 5 with bit 18 clear draws one key bit of 16..23.
  bool any_direction = false;
  for (uint32_t t = 0; t < 200; t += 5) {
    // Bit 20 is masked out because it is drawn apart from the others: turn 3 of side 0 gives
    // 0x100800, with bit 20 set although 3 is no multiple of 5. The mask 0xEF0000 below leaves it
    // out for the same reason.
    const uint32_t k = lcg_test_input(t, 1) & 0xFF0000u & ~(1u << 20);
    if (k) any_direction = true;
    EXPECT_LE(__builtin_popcount(k), 1) << t;
  }
  // Without this, an input that drew no direction at all would pass the loop above.
  EXPECT_TRUE(any_direction);
  for (uint32_t t = 1; t < 200; ++t) {
    if (t % 5 == 0) continue;
    EXPECT_EQ(lcg_test_input(t, 0) & 0xEF0000u, 0u) << t;
  }
}

class Screen : public ::testing::Test {
 protected:
  void SetUp() override { rt.canvas.assign(240 * 240, kOpaqueBlack); }
  // The canvas is row-major, 240 pixels a row, so (120, 66) is index 15960. Nothing checks the
  // range: x and y must lie in 0..239.
  void put(int x, int y, uint32_t p) { rt.canvas[static_cast<size_t>(y) * 240 + static_cast<size_t>(x)] = p; }
  DojaRuntime rt;
};

TEST_F(Screen, BlackCanvasMeasuresNothing) {
  EXPECT_EQ(measure_hud_colour_regions(rt), (HudMeasurement{0, 0, 0, -1, -1}));
  // Starting values differ from the expected results, so the checks show that all four outputs are
  // written even when no pixel matches.
  int32_t w = -1, y = -1, wx = 0, yx = 0;
  count_white_yellow_pixels(rt, 0, 240, 0, 239, w, y, wx, yx);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(wx, 9999);
  EXPECT_EQ(yx, 9999);
  // Each component keeps its low 8 bits and is not clamped: 0x1F8 becomes F8 and -1 becomes FF.
  EXPECT_EQ(argb_opaque(0x1F8, 0x10, -1), 0xFFF810FFu);
}

TEST_F(Screen, BoundsOfTheCounters) {
  put(120, 66, kWhite);
  EXPECT_EQ(count_white_in_banner_rows(rt, 0, 240), 1);
  // Columns are half-open and rows inclusive: 120, 121, 66, 66 covers one pixel, and an end column
  // of 120 leaves it out. The HUD counter takes its bounds as left, top, right, bottom and
  // excludes the bottom row too.
  EXPECT_EQ(count_white_pixels(rt, 120, 121, 66, 66), 1);
  EXPECT_EQ(count_white_pixels(rt, 0, 120, 0, 239), 0);
  put(50, 80, kWhite);
  put(50, 81, kWhite);
  EXPECT_EQ(count_white_in_banner_rows(rt, 0, 240), 2) << "rows 66..80 inclusive";
  put(40, 100, kHudColours[0]);
  put(86, 60, kHudColours[1]);
  EXPECT_EQ(count_hud_colour_pixels(rt, 36, 52, 86, 100), 0) << "row 100 and column 86 lie outside";
  put(85, 99, kHudColours[6]);
  EXPECT_EQ(count_hud_colour_pixels(rt, 36, 52, 86, 100), 1);
  put(130, 70, kYellow);
  put(125, 70, kYellow);
  int32_t w = 0, y = 0, wx = 0, yx = 0;
  count_white_yellow_pixels(rt, 0, 240, 66, 80, w, y, wx, yx);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(y, 2);
  // The smallest column over all rows, not the first hit from the top: row 66 has its white pixel
  // at 120, row 80 at 50.
  EXPECT_EQ(wx, 50);
  EXPECT_EQ(yx, 125);
}

TEST_F(Screen, MirroredHudSwapsTheSideBoxes) {
  // A mark at column 40 of the left box mirrors to column 199 of the right.
  put(40, 60, kHudColours[2]);
  put(41, 60, kHudColours[2]);
  put(100, 140, kHudColours[3]);
  const HudMeasurement a = measure_hud_colour_regions(rt);
  EXPECT_EQ(a, (HudMeasurement{2, 0, 1, 40, -1}));
  rt.canvas.assign(240 * 240, kOpaqueBlack);
  put(199, 60, kHudColours[2]);
  put(198, 60, kHudColours[2]);
  // Columns mirror as 239 - x, so 40 and 41 become 199 and 198. Both sides report their smallest
  // column, hence 198 here, the mirror of 41 and not of 40.
  EXPECT_EQ(measure_hud_colour_regions(rt), (HudMeasurement{0, 2, 0, -1, 198}));
}

// The floor colours the freeze checks expect, as the dimming rule lists
// them for the battle colour (155, 255, 210): a freeze with end count 20
// darkens over counters 2 to 4, brightens from 20 and is back at 24; an
// unwind brightens over its ticks 0 to 3 and is back at 4.
TEST(VerifyFloorRule, FreezeAndUnwindCurves) {
  struct Case {
    int32_t s, e;
    uint32_t colour;
  };
  const uint32_t full = argb_opaque(155, 255, 210);
  // With end count 20, each darkening step fits four fifths of the previous colour and each
  // brightening step nine eighths, rounded down. Red runs 155, 124, 99, 79, holds, then 88, 99,
  // 111, 124 and jumps to the full 155 at counter 24.
  for (const Case& c : std::vector<Case>{{0, 20, full},
                                         {1, 20, full},
                                         {2, 20, argb_opaque(124, 204, 168)},
                                         {3, 20, argb_opaque(99, 163, 134)},
                                         {4, 20, argb_opaque(79, 130, 107)},
                                         {19, 20, argb_opaque(79, 130, 107)},
                                         {20, 20, argb_opaque(88, 146, 120)},
                                         {21, 20, argb_opaque(99, 164, 135)},
                                         {22, 20, argb_opaque(111, 184, 151)},
                                         {23, 20, argb_opaque(124, 207, 169)},
                                         {24, 20, full},
                                         {3, 1, argb_opaque(139, 230, 189)},
                                         {5, 0, full}})
    EXPECT_EQ(freeze_rule_colour(c.s, c.e), c.colour) << c.s << "/" << c.e;
  // The same colours as freeze counters 20 to 24, so tick k of an unwind matches counter 20 + k.
  const uint32_t unwind[5] = {argb_opaque(88, 146, 120), argb_opaque(99, 164, 135), argb_opaque(111, 184, 151),
                              argb_opaque(124, 207, 169), full};
  for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(unwind_rule_colour(k), unwind[k]) << k;
}

TEST(VerifyCompare, DifferencesUpToTheShorter) {
  struct Case {
    std::vector<uint32_t> a, b;
    size_t d;
  };
  // Only the shared length is compared: in the third case index 1 differs and the two extra values
  // are not counted, so equal lengths need a check of their own.
  const std::vector<Case> cases = {
      {{}, {1, 2}, 0}, {{1, 2, 3}, {1, 2, 3}, 0}, {{1, 2, 3}, {1, 9, 3, 7, 7}, 1}, {{5, 6}, {6, 5}, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(count_int_differences(c.a, c.b), c.d);
    // Arguments are swapped to show that the order of the two captures does not change the count.
    EXPECT_EQ(count_int_mismatches(c.b, c.a), c.d);
  }
}

TEST(VerifyReporting, NamedSubTestsCountOneFailureEach) {
  DojaRuntime rt;
  tovra::pvp::RuntimeCheckpoint checkpoint;
  tovra::StaticsSnapshot statics;
  int failures = 0;
  const SuiteContext ctx{rt, checkpoint, statics, 0, FailureReporter{&failures}};
  // The match state is shared beyond this test, so the turn set here for the "turn=12" text is put
  // back to 0 at the end.
  qeb::jp::pvp::pvp_match().combat.combat_turn = 12;
  testing::internal::CaptureStderr();
  check_pvp_test(ctx, true, "SuiteX", "never printed");
  bool later = false;
  run_named_pvp_test(ctx, "SuiteH4", [] { throw tovra::JavaException(1, "iaload", 30, 30); });
  // A null location must be printed as "?" and not be read as a string.
  run_named_pvp_test(ctx, "SuiteH5", [] { throw tovra::JavaException(-3, nullptr, -1, 2); });
  run_named_pvp_test(ctx, "SuiteH6", [] { throw std::runtime_error("socket gone"); });
  run_named_pvp_test(ctx, "SuiteH7", [&] { later = true; });
  check_pvp_test(ctx, false, "F3.1a", "BO3 format negotiated (is_triple_battle == true)");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(later) << "the next sub-test still runs";
  // Three thrown exceptions and one failed check; the check that held and the sub-test that ran
  // through add nothing.
  EXPECT_EQ(failures, 4);
  EXPECT_EQ(err,
            "[PvP SELF-TEST FAIL] [SuiteH4] Uncaught JavaException(ref=1, where=iaload, a=30, b=30) in turn=12\n"
            "[PvP SELF-TEST FAIL] [SuiteH5] Uncaught JavaException(ref=-3, where=?, a=-1, b=2) in turn=12\n"
            "[PvP SELF-TEST FAIL] [SuiteH6] Exception: socket gone\n"
            "[PvP SELF-TEST FAIL] [F3.1a] BO3 format negotiated (is_triple_battle == true)\n");
  qeb::jp::pvp::pvp_match().combat.combat_turn = 0;
}

}  // namespace
