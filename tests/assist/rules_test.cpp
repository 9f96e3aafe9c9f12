// The assist options' rules as tables of cases: the clamps of the settings,
// the activity rule, the multipliers' arithmetic, the encounter thresholds,
// the boss-radar lines, the custom-screen taps and the ranking taint latch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assist/common/ranking_taint.h"
#include "assist/common/rules.h"
#include "host/config/host_settings.h"

namespace {

using tovra::AssistSettings;
using namespace tovra::assist;

// Each case writes raw values, runs normalize once and reads one field back, so a failing row
// reports its own name. Out-of-range numbers go to the nearest limit, as 20000 goes to 9999 for
// the multiplier, but an unknown hotkey mode falls back to 0.
TEST(AssistSettingsRules, NormalizeClampsEveryField) {
  struct Case {
    const char* what;
    std::function<void(AssistSettings&)> set;
    // The field read may differ from the one set: the row that sets buster_mult to 250 reads
    // last_buster_mult.
    std::function<int32_t(const AssistSettings&)> get;
    int32_t want;
  };
  const std::vector<Case> cases = {
      {"buster 0", [](auto& a) { a.buster_mult = 0; }, [](auto& a) { return a.buster_mult; }, 1},
      {"buster 20000", [](auto& a) { a.buster_mult = 20000; }, [](auto& a) { return a.buster_mult; }, 9999},
      {"buster 250 remembered", [](auto& a) { a.buster_mult = 250; }, [](auto& a) { return a.last_buster_mult; }, 250},
      {"buster 1 keeps last",
       [](auto& a) {
         // A multiplier of 1 must not replace the remembered one. If it were copied, the 77 would
         // become 1 and then be raised to the lower limit of 2.
         a.buster_mult = 1;
         a.last_buster_mult = 77;
       },
       [](auto& a) { return a.last_buster_mult; }, 77},
      {"last 1", [](auto& a) { a.last_buster_mult = 1; }, [](auto& a) { return a.last_buster_mult; }, 2},
      {"last 50000", [](auto& a) { a.last_buster_mult = 50000; }, [](auto& a) { return a.last_buster_mult; }, 9999},
      {"hotkey 2", [](auto& a) { a.hotkey_mode = 2; }, [](auto& a) { return a.hotkey_mode; }, 0},
      {"hotkey 1", [](auto& a) { a.hotkey_mode = 1; }, [](auto& a) { return a.hotkey_mode; }, 1},
      {"run 10", [](auto& a) { a.run_speed_pct = 10; }, [](auto& a) { return a.run_speed_pct; }, 50},
      {"run 900", [](auto& a) { a.run_speed_pct = 900; }, [](auto& a) { return a.run_speed_pct; }, 500},
      {"gauge 0", [](auto& a) { a.custom_gauge_pct = 0; }, [](auto& a) { return a.custom_gauge_pct; }, 50},
      {"gauge 20000", [](auto& a) { a.custom_gauge_pct = 20000; }, [](auto& a) { return a.custom_gauge_pct; }, 10000},
      {"encounter 20000", [](auto& a) { a.encounter_rate_pct = 20000; }, [](auto& a) { return a.encounter_rate_pct; },
       10000},
      {"encounter -1", [](auto& a) { a.encounter_rate_pct = -1; }, [](auto& a) { return a.encounter_rate_pct; }, 0},
      {"damage -5", [](auto& a) { a.damage_taken_pct = -5; }, [](auto& a) { return a.damage_taken_pct; }, 0},
      {"damage 501", [](auto& a) { a.damage_taken_pct = 501; }, [](auto& a) { return a.damage_taken_pct; }, 500},
      {"tier -7", [](auto& a) { a.ex_boss_tier = -7; }, [](auto& a) { return a.ex_boss_tier; }, -1},
      {"tier 4", [](auto& a) { a.ex_boss_tier = 4; }, [](auto& a) { return a.ex_boss_tier; }, 3},
      {"radar 5", [](auto& a) { a.show_ex_boss = 5; }, [](auto& a) { return a.show_ex_boss; }, 2},
      {"radar -1", [](auto& a) { a.show_ex_boss = -1; }, [](auto& a) { return a.show_ex_boss; }, 0},
      {"zenny 10001", [](auto& a) { a.zenny_rate_pct = 10001; }, [](auto& a) { return a.zenny_rate_pct; }, 10000},
      {"zenny -3", [](auto& a) { a.zenny_rate_pct = -3; }, [](auto& a) { return a.zenny_rate_pct; }, 0},
      {"drop 3", [](auto& a) { a.drop_rank_mode = 3; }, [](auto& a) { return a.drop_rank_mode; }, 2},
      {"drop -1", [](auto& a) { a.drop_rank_mode = -1; }, [](auto& a) { return a.drop_rank_mode; }, 0},
  };
  for (const Case& c : cases) {
    // A fresh object per case keeps one row's value from reaching the next.
    AssistSettings a;
    c.set(a);
    a.normalize();
    EXPECT_EQ(c.get(a), c.want) << c.what;
  }
}

// The options are moved away from their defaults first, so that a field the reset misses can show
// up in changed_count or in the comparison with a new object.
TEST(AssistSettingsRules, ResetGivesTheDefaultsButKeepsHoldModeAndTheLastMultiplier) {
  AssistSettings a;
  a.master = false;
  a.hotkey_mode = 1;
  a.buster_mult = 300;
  a.damage_taken_pct = 0;
  a.encounter_rate_pct = 0;
  a.wild_boss_only = true;
  a.show_ex_boss = 2;
  a.ex_boss_tier = 3;
  a.zenny_rate_pct = 900;
  a.run_speed_pct = 400;
  a.auto_full_hp = true;
  a.always_escape = true;
  a.custom_gauge_pct = 700;
  a.drop_rank_mode = 2;
  // This call stores 300 in last_buster_mult, the value the reset must keep while buster_mult
  // itself goes back to 1.
  a.normalize();
  a.reset();
  // A newly built object supplies the expected values, so these comparisons still hold when a
  // default is changed.
  const AssistSettings d;
  EXPECT_TRUE(a.master);
  EXPECT_EQ(a.hotkey_mode, 1);
  EXPECT_EQ(a.last_buster_mult, 300);
  EXPECT_EQ(a.buster_mult, 1);
  // The kept hold mode and the remembered 300 do not count as changes, so the count is 0 although
  // both survive.
  EXPECT_EQ(a.changed_count(), 0);
  EXPECT_EQ(a.damage_taken_pct, d.damage_taken_pct);
  EXPECT_EQ(a.custom_gauge_pct, d.custom_gauge_pct);
  // Out-of-range leftovers are clamped by the reset's normalize.
  AssistSettings b;
  b.last_buster_mult = 0;
  b.hotkey_mode = 5;
  b.reset();
  EXPECT_EQ(b.last_buster_mult, 2);
  EXPECT_EQ(b.hotkey_mode, 0);
}

// In mode 0 the master switch decides and a held key changes nothing; in mode 1 the held key
// decides, whatever master says. Either pvp or self_test turns the assists off in both modes.
TEST(AssistActivity, OnlineBattlesAndHoldModeDecide) {
  struct Case {
    bool master;
    int32_t mode;
    bool pvp, self_test, held, want;
  };
  // The row with master off, mode 1 and the key held is active, while master on, mode 1 and no key
  // is not: hold mode does not read master.
  const Case cases[] = {
      {true, 0, false, false, false, true},  {false, 0, false, false, true, false},
      {true, 0, true, false, false, false},  {true, 0, false, true, false, false},
      {false, 1, false, false, true, true},  {true, 1, false, false, false, false},
      {true, 1, true, false, true, false},   {false, 1, false, true, true, false},
  };
  for (const Case& c : cases) {
    AssistSettings a;
    a.master = c.master;
    a.hotkey_mode = c.mode;
    EXPECT_EQ(assist_active_rule(a, c.pvp, c.self_test, c.held), c.want)
        << c.master << c.mode << c.pvp << c.self_test << c.held;
  }
}

// The three helpers round differently, and each has its own cap, so their tables are kept apart.
TEST(AssistArithmetic, DamageZennyAndPower) {
  struct Case {
    int32_t in, pct, want;
  };
  // Damage rounds to nearest, halves up: 10 at 55 % is 5.5 and gives 6, 7 at 207 % is 14.49 and
  // gives 14. A real hit never rounds away unless the rate is 0, so 1 at 40 % stays 1. Scaled
  // results stop at 9999, but 100 % passes 12345 through, and 0 or a negative amount comes back
  // unchanged.
  const Case damage[] = {{100, 40, 40}, {1, 40, 1},     {3, 50, 2},       {100, 0, 0},         {5000, 500, 9999},
                         {12345, 100, 12345}, {0, 40, 0}, {-3, 40, -3}, {99, 1, 1}, {10, 55, 6},
                         {7, 207, 14}};
  for (const Case& c : damage) EXPECT_EQ(scaled_damage(c.in, c.pct), c.want) << c.in << "@" << c.pct;
  // Zenny is cut down, not rounded: 199 at 50 % is 99.5 and gives 99. 3000000 at 10000 % would be
  // 300000000 and stops at 9999999. A negative amount is left as it is.
  const Case zenny[] = {{120, 500, 600}, {120, 0, 0}, {3000000, 10000, 9999999}, {199, 50, 99}, {120, 100, 120},
                        {0, 500, 0},     {-5, 500, -5}};
  for (const Case& c : zenny) EXPECT_EQ(scaled_zenny(c.in, c.pct), c.want) << c.in << "@" << c.pct;
  // Here the second number is a plain factor, not a percentage: 2 times 250 is 500. The result is
  // held between 1 and 99999, so 0 and -4 both end at 1.
  const Case power[] = {{2, 100, 200}, {2, 250, 500}, {500, 9999, 99999}, {0, 50, 1}, {-4, 3, 1}, {7, 2, 14}};
  for (const Case& c : power) EXPECT_EQ(boosted_power(c.in, c.pct), c.want) << c.in << "x" << c.pct;
}

// A gauge step is a whole number, so the hundredths that are cut off must be carried to the next
// call or slow rates would lose them for good.
TEST(AssistArithmetic, GaugeStepsCarryTheirRemainder) {
  struct Case {
    const char* what;
    int32_t pct;
    // The three lists run in parallel: the gauge before each step, the game's own step, and the
    // scaled step expected for it.
    std::vector<int32_t> gauge, steps, want;
  };
  // At 150 % a step of 1 is worth 150 hundredths: the first call gives 1 and carries 50, the
  // second has 200 and gives 2. A single result stops at 128, where 40 at 10000 % would be 4000,
  // and a negative step gives 0.
  const std::vector<Case> cases = {
      {"500 %", 500, {5, 10, 15}, {1, 1, 1}, {5, 5, 5}},
      {"150 % above 0", 150, {1, 2, 4, 5}, {1, 1, 1, 1}, {1, 2, 1, 2}},
      {"50 % of 2", 50, {1, 2, 3}, {2, 2, 2}, {1, 1, 1}},
      {"10000 % of 40", 10000, {0}, {40}, {128}},
      {"negative step", 300, {3}, {-4}, {0}},
      // An empty gauge that stays empty lets the part-steps add up.
      {"50 % from empty", 50, {0, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}},
      // A gauge emptied by a new turn drops the old fill's remainder: the
      // half point left at gauge 6 does not make the new fill's first step 2.
      {"emptied", 150, {6, 0, 1}, {1, 1, 1}, {1, 1, 2}},
      // Nor does the new fill start a part-step ahead: at 99 % its first
      // step adds nothing.
      {"emptied at 99 %", 99, {5, 0, 0}, {1, 1, 1}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    GaugeCarry carry;
    // Seeding the last gauge with the first one keeps the first call from looking like a gauge
    // that was just emptied.
    carry.last_gauge = c.gauge.front() > 0 ? c.gauge.front() : 0;
    std::vector<int32_t> got;
    // The same carry object goes through all steps of a case, in order, because each result
    // depends on the remainder of the one before.
    for (size_t i = 0; i < c.steps.size(); ++i) got.push_back(scaled_gauge_step(carry, c.gauge[i], c.steps[i], c.pct));
    EXPECT_EQ(got, c.want) << c.what;
  }
}

// A meeting needs a walked distance strictly above the threshold after the rate has scaled it.
TEST(AssistArithmetic, EncounterThresholds) {
  struct Case {
    int32_t threshold, walked, rate;
    bool want;
  };
  // At 200 % a threshold of 400 becomes 200, so 201 meets and 200 does not; at 101 % it becomes
  // 396 after the division is cut down. The scaled threshold stays at least 1, so 0 at 200 % needs
  // 2. A rate of 10000 meets on any distance above 0, even where 800 would scale to 8, and a rate
  // of 0 or less never meets.
  const Case cases[] = {
      {10, 999, 0, false},  {800, 1, 10000, true}, {800, 0, 10000, false}, {400, 200, 200, false},
      {400, 201, 200, true}, {400, 800, 50, false}, {400, 801, 50, true},  {3, 4, 100, true},
      {4, 4, 100, false},   {0, 1, 200, false},    {0, 2, 200, true},     {10, 999, -5, false},
      {400, 81, 500, true}, {400, 80, 500, false},
      // Only 100 exactly is the game's own rule: a threshold of 0 meets on the
      // first step there, and 101 already scales.
      {0, 1, 100, true},    {400, 397, 101, true}, {400, 396, 101, false},
      // A threshold below 1 counts as 1 at any other rate.
      {0, 2, 50, false},    {1, 3, 50, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scaled_encounter(c.threshold, c.walked, c.rate), c.want) << c.threshold << "/" << c.walked << "@" << c.rate;
}

// The caller owns the carry and passes it back on each call, as nothing else remembers the lost
// part of a pixel.
TEST(AssistArithmetic, WalkingDistanceCarriesPartPixels) {
  int32_t carry = 0;
  std::vector<int32_t> got;
  // Four steps of 1 at 150 % cover 6 pixels in all; without the carry each would be cut to 1 and
  // only 4 would be walked.
  for (int i = 0; i < 4; ++i) got.push_back(scaled_walk(carry, 1, 150));
  EXPECT_EQ(got, (std::vector<int32_t>{1, 2, 1, 2}));
  carry = 0;
  EXPECT_EQ(scaled_walk(carry, 5, 500), 25);
  // 5 at 500 % is exactly 25, so no remainder may be left behind.
  EXPECT_EQ(carry, 0);
  carry = 0;
  got.clear();
  // At 50 % the first step moves nothing and leaves a half, which the second step completes to one
  // pixel.
  for (int i = 0; i < 3; ++i) got.push_back(scaled_walk(carry, 1, 50));
  EXPECT_EQ(got, (std::vector<int32_t>{0, 1, 0}));
  carry = 0;
  EXPECT_EQ(scaled_walk(carry, 0, 300), 3) << "a step of 0 walks as 1";
}

// Stealth is looked at before the chapter: with a boss present it gives the locked line even when
// the radar setting or the chapter would make the boss available.
TEST(AssistRadar, LinesAndColours) {
  struct Case {
    RadarInput in;
    std::string text;
    uint32_t color;
  };
  // Builds an input with a fixed boss name, so rows differ just in the fields that choose the line
  // and its colour.
  auto in = [](bool stealth, int32_t radar, bool has, int32_t unlock, int32_t chapter) {
    RadarInput r;
    r.stealth = stealth;
    r.show_ex_boss = radar;
    r.has_boss = has;
    r.unlock_chapter = unlock;
    r.chapter = chapter;
    r.name = "ボス";
    return r;
  };
  // The unlock chapter itself is enough: with unlock 6, chapter 6 shows the boss as available and
  // chapter 5 does not. A radar setting of 2 shows it as available at chapter 3 too.
  const Case cases[] = {
      {in(false, 1, false, 99, 0), "EX雷达: 本区无野生Boss", 0xFF90A4C8u},
      {in(true, 0, false, 99, 0), "潜行中: 本区无野生Boss", 0xFF74D8FFu},
      {in(false, 1, true, 6, 3), "EX: ボス (第6章解锁)", 0xFFD0A870u},
      {in(false, 2, true, 6, 3), "EX: ボス [可遇]", 0xFFFFD874u},
      {in(false, 1, true, 6, 6), "EX: ボス [可遇]", 0xFFFFD874u},
      {in(false, 1, true, 6, 5), "EX: ボス (第6章解锁)", 0xFFD0A870u},
      {in(true, 0, true, 6, 0), "EX: ボス [潜行锁定]", 0xFF74F0FFu},
      {in(true, 2, true, 2, 9), "EX: ボス [潜行锁定]", 0xFF74F0FFu},
  };
  for (const Case& c : cases) {
    std::string text;
    uint32_t color = 0;
    radar_line(c.in, text, color);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(color, c.color) << c.text;
  }
}

// A tap is tried against the chip grid and the buttons beside it. One that hits nothing usable
// acts as soft1 if a chip has been picked, and does nothing otherwise.
TEST(AssistTap, CustomScreenZones) {
  struct Case {
    const char* what;
    int32_t x, y, max_sel, sel_cnt;
    // These flags say whether the tapped slot may be chosen and whether the two optional buttons
    // are there; without its flag, a tap on the lower button counts as a miss.
    bool selectable, lower, third;
    TapAction want;
  };
  // Area -1 is a miss, 0 the grid, 1 OK, 2 the lower button and 3 the third choice; slot is -1
  // outside the grid.
  auto act = [](int32_t area, int32_t slot, bool select, bool soft1) {
    TapAction a;
    a.area = area;
    a.slot = slot;
    a.select = select;
    a.soft1 = soft1;
    return a;
  };
  // The grid takes x from 6 to 87 and y from 143 to 192, five slots to a row. At (25, 170) the tap
  // is in the second column of the second row, so the slot is 5 + 1 = 6. A slot that exists but
  // cannot be chosen still reports its number, with select false; one at or past max_sel is a
  // miss.
  const Case cases[] = {
      {"slot 0", 10, 150, 5, 0, true, false, false, act(0, 0, true, false)},
      {"slot 0 not selectable", 10, 150, 5, 0, false, false, false, act(0, 0, false, false)},
      {"slot 5 past max_sel", 10, 170, 5, 0, true, false, false, act(-1, -1, false, false)},
      {"slot 6", 25, 170, 8, 0, true, false, false, act(0, 6, true, false)},
      {"slot 4 at the grid's edge", 87, 143, 5, 0, true, false, false, act(0, 4, true, false)},
      {"slot 5 at the grid's left and bottom edges", 6, 192, 10, 1, true, false, false, act(0, 5, true, false)},
      {"slot 0 on the first row's last line", 10, 167, 10, 0, true, false, false, act(0, 0, true, false)},
      {"slot 5 on the second row's first line", 10, 168, 10, 0, true, false, false, act(0, 5, true, false)},
      {"grid row below", 10, 193, 5, 2, true, false, false, act(-1, -1, false, true)},
      {"grid row above", 10, 142, 5, 2, true, false, false, act(-1, -1, false, true)},
      {"slot 0's last column", 22, 150, 5, 0, true, false, false, act(0, 0, true, false)},
      {"slot 1's first column", 23, 150, 5, 0, true, false, false, act(0, 1, true, false)},
      {"OK", 100, 160, 5, 0, false, false, false, act(1, -1, true, false)},
      {"OK top edge", 88, 155, 5, 0, false, false, false, act(1, -1, true, false)},
      {"above OK", 100, 154, 5, 1, false, false, false, act(-1, -1, false, true)},
      {"lower button", 100, 180, 5, 0, false, true, false, act(2, -1, true, false)},
      {"OK's last row", 114, 178, 5, 0, false, true, false, act(1, -1, true, false)},
      {"lower button's first row", 88, 179, 5, 0, false, true, false, act(2, -1, true, false)},
      {"lower button refused", 100, 180, 5, 0, false, false, false, act(-1, -1, false, false)},
      {"third choice", 100, 201, 5, 0, false, false, true, act(3, -1, true, false)},
      {"below the buttons", 100, 202, 5, 1, false, true, true, act(-1, -1, false, true)},
      {"left margin", 5, 150, 5, 1, true, false, false, act(-1, -1, false, true)},
      {"right side, nothing picked", 200, 100, 5, 0, true, true, true, act(-1, -1, false, false)},
      {"right side, a chip picked", 115, 160, 5, 1, true, true, true, act(-1, -1, false, true)},
  };
  for (const Case& c : cases) {
    TapState s;
    s.x = c.x;
    s.y = c.y;
    s.max_sel = c.max_sel;
    s.sel_cnt = c.sel_cnt;
    s.slot_selectable = c.selectable;
    s.lower_button = c.lower;
    s.third_button = c.third;
    const TapAction a = custom_tap(s);
    EXPECT_EQ(a.area, c.want.area) << c.what;
    EXPECT_EQ(a.slot, c.want.slot) << c.what;
    EXPECT_EQ(a.select, c.want.select) << c.what;
    EXPECT_EQ(a.soft1, c.want.soft1) << c.what;
  }
}

// Frames of (boost, ranking-run flag, scene) and, per frame, the latch after
// it, the notice it shows ("" none) and whether the HUD warns.
TEST(RankingTaintLatch, Sequences) {
  // One frame's inputs come first, then the state and output expected after that frame.
  struct Frame {
    bool boost;
    int32_t rank, scene;
    bool latch;
    std::string notice;
    bool warn;
  };
  // The notice depends on how the boost and the run or screen came together: boost already on at
  // the start of a run, switched on during it, on when the ranking screen opens, or switched on
  // inside that screen.
  const std::string start = "警告: 炮强化/减伤已开，本次排行记录无效!";
  const std::string during = "警告: 排行战启用炮强化/减伤，记录已标记无效!";
  const std::string enter = "提示: 已开炮强化/受伤减免，病毒清扫排行记录将无效!";
  const std::string in_screen = "提示: 检测到炮强化/减伤，病毒清扫排行记录将无效!";
  struct Seq {
    const char* what;
    std::vector<Frame> frames;
  };
  // Once set, the latch outlives the boost, since part of the run was already played with it. It
  // clears when a new run starts without the boost, or outside a run in scenes such as 3 and 5;
  // scenes 1, 2 and 9 keep it. A notice appears on the frame of the change and is empty on the
  // next, while the warning stays on.
  const std::vector<Seq> seqs = {
      {"boosted start, boost off later stays void",
       {{true, 1, 1, true, start, true},
        {false, 1, 2, true, "", true},
        {false, 1, 1, true, "", true},
        {false, 0, 2, true, "", false},
        {false, 0, 3, false, "", false}}},
      {"boost switched on during a run",
       {{false, 1, 1, false, "", false}, {true, 1, 1, true, during, true}, {true, 1, 1, true, "", true}}},
      {"clean start after a void run resets the latch",
       {{true, 1, 1, true, start, true}, {false, 0, 1, true, "", false}, {false, 1, 1, false, "", false}}},
      {"ranking screen entered with the boost, then again without",
       {{true, 0, 9, false, enter, true},
        {true, 0, 9, false, "", true},
        {false, 0, 9, false, "", false},
        {true, 0, 9, false, in_screen, true}}},
      {"ranking screen after a void run, boost off",
       {{true, 1, 1, true, start, true}, {false, 0, 1, true, "", false}, {false, 0, 9, true, "", true}}},
      {"a void run's latch survives the custom screen, not the field",
       {{true, 1, 2, true, start, true}, {false, 0, 2, true, "", false}, {false, 0, 5, false, "", false},
        {false, 0, 9, false, "", false}}},
      {"other assists only", {{false, 0, 9, false, "", false}, {false, 1, 1, false, "", false}}},
  };
  for (const Seq& s : seqs) {
    // The state is new for each sequence but shared by its frames, because the step compares a
    // frame with the one before.
    RankingTaint t;
    int i = 0;
    for (const Frame& f : s.frames) {
      const TaintStep out = step_ranking_taint(t, f.boost, f.rank, f.scene);
      EXPECT_EQ(t.latch, f.latch) << s.what << " frame " << i;
      EXPECT_EQ(out.notice, f.notice) << s.what << " frame " << i;
      EXPECT_EQ(out.warning_on, f.warn) << s.what << " frame " << i;
      if (f.warn) {
        // The text is compared just on frames that warn. Inside a run it says the record is void
        // already, outside it that the record will be.
        EXPECT_EQ(out.warning, f.rank != 0 ? "! 炮强化/减伤已生效: 本次排行记录无效 !" : "! 检测到炮强化/减伤: 排行记录将无效 !");
      }
      ++i;
    }
  }
}

}  // namespace
