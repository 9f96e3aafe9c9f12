// The hooks written once for both games, run over a stand-in game binding:
// its statics are plain ints, its walking step a script, so that each rule of
// the encounter gate, the wild boss, the fast walk, the HP refill, the zenny
// pickups, the gauge, the tap and the radar can be driven case by case.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assist/common/game_hooks.h"
#include "games/common/jio.h"
#include "host/config/host_settings.h"
#include "runtime/doja_runtime.h"
#include "tests/common/battle_stand_in.h"

namespace {

using tovra::DojaRuntime;
using tovra::JavaException;

// Stands in for a game as the template argument of GameHooks. The hooks read and write the game
// through these static members, so a test sets the s_ variables, runs a hook and then checks what
// it left in them. The walking step and the data opener are replaceable functions, which lets a
// test script what the game would answer.
struct Fake {
  static constexpr int32_t kRows = 3;
  // Indexed by map number: the chapter that unlocks the wild boss, then the boss's number, 0 for
  // none. Map 2 has boss 1 from chapter 5 on; map 0 has no boss. The tests also use map 7 to ask
  // for a row past the end.
  static constexpr int32_t kWildBoss[kRows][2] = {{99, 0}, {2, 4}, {5, 1}};
// The accessor returns a reference because hooks assign through it, as when the encounter gate
// zeroes move_cnt.
#define FAKE_STATIC(n)          \
  static inline int32_t s_##n = 0; \
  static int32_t& n() { return s_##n; }
  FAKE_STATIC(scene)
  FAKE_STATIC(map_no)
  FAKE_STATIC(move_cnt)
  FAKE_STATIC(chapter)
  FAKE_STATIC(teki_pt)
  FAKE_STATIC(map_x)
  FAKE_STATIC(map_y)
  FAKE_STATIC(map_sp)
  FAKE_STATIC(mes_no)
  FAKE_STATIC(warp_cnt)
  FAKE_STATIC(warp_flg)
  FAKE_STATIC(warp_wait)
  FAKE_STATIC(hp)
  FAKE_STATIC(now_hp)
  FAKE_STATIC(max_hp)
  FAKE_STATIC(over_flg)
  FAKE_STATIC(cus_gage)
  FAKE_STATIC(cur_area)
  FAKE_STATIC(cur_no)
  FAKE_STATIC(key_bits)
  FAKE_STATIC(max_sel)
  FAKE_STATIC(sel_cnt)
#undef FAKE_STATIC
  static inline int32_t s_ex_lv = 0, s_map_data = 0, s_table = 0;
  // These three are returned by value: the hooks read them but cannot replace them. The first two
  // hold runtime array handles, with 0 for no array.
  static int32_t ex_lv() { return s_ex_lv; }
  static int32_t map_data() { return s_map_data; }
  static int32_t data_table() { return s_table; }
  // Empty after SetUp, and calling an empty std::function throws, so a test that really walks must
  // install a script first, usually with free_walk.
  static inline std::function<int32_t(DojaRuntime&, int32_t, int32_t, int32_t)> chack;
  static int32_t move_chack(DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy) { return chack(rt, canvas, dx, dy); }
  static inline std::function<int32_t(DojaRuntime&, int32_t)> open;
  // Counts attempts, failed ones included, so that the name test can tell a cached answer from a
  // second read.
  static inline int opens = 0;
  static int32_t data_open(DojaRuntime& rt, int32_t block) {
    ++opens;
    return open ? open(rt, block) : -1;
  }
  static inline bool idle = true, sel_ok = false, lower = false, third = false;
  static bool custom_idle() { return idle; }
  static bool selectable(DojaRuntime&, int32_t) { return sel_ok; }
  static bool lower_button() { return lower; }
  static bool third_button() { return third; }
};

using Hooks = tovra::assist::GameHooks<Fake>;

// Runs the hooks over Fake with a fresh runtime for each test. The statics of Fake and Hooks and
// the host settings outlive a test, so SetUp puts back the ones that would carry over into the
// walk, encounter, boss and name tests. The HP, gauge and custom screen statics are not among
// them; a test that depends on their starting value has to set it.
class FakeGame : public ::testing::Test {
 protected:
  // Some tests also call this directly to start over between cases. The runtime is then the same
  // one, so made_ keeps its standard objects from being created twice.
  void SetUp() override {
    if (!made_) tovra::create_standard_objects(rt);
    made_ = true;
    a().reset();
    a().hotkey_mode = 0;
    Fake::s_scene = 3;
    Fake::s_map_no = 0;
    Fake::s_move_cnt = 0;
    Fake::s_chapter = 0;
    Fake::s_teki_pt = 12;
    Fake::s_map_x = 80;
    Fake::s_map_y = 31;
    Fake::s_map_sp = 5;
    Fake::s_mes_no = 0;
    Fake::s_warp_cnt = Fake::s_warp_flg = Fake::s_warp_wait = 0;
    Fake::s_ex_lv = Fake::s_map_data = Fake::s_table = 0;
    Fake::chack = nullptr;
    Fake::open = nullptr;
    Fake::opens = 0;
    Fake::idle = true;
    Fake::sel_ok = Fake::lower = Fake::third = false;
    // Fractions of a step are carried from call to call; a remainder from an earlier test would
    // shift the 1, 2, 1, 2 sequences.
    Hooks::walk_carry = 0;
    Hooks::passthrough = false;
    Hooks::gauge = {};
    // The name cache is static too: without this a name resolved in one test would be answered in
    // the next without opening any data.
    Hooks::boss_names.clear();
    steps.clear();
  }
  // The options belong to the process-wide host settings, so they are put back for whatever test
  // runs next.
  void TearDown() override { a().reset(); }
  static tovra::AssistSettings& a() { return tovra::host_settings().assists.options; }
  // A 24 x 24 map of plain floor (1) with the given tiles.
  void map(std::vector<std::pair<int32_t, int32_t>> tiles) {
    // Tiles are indexed row * 24 + column, so 24 + 3 is column 3 of row 1. SetUp drops the handle,
    // so the map has to be built after it.
    Fake::s_map_data = tovra::new_int_array(rt, 24 * 24);
    for (int32_t i = 0; i < 24 * 24; ++i) *tovra::iaload(rt, Fake::s_map_data, i) = 1;
    for (auto [i, v] : tiles) *tovra::iaload(rt, Fake::s_map_data, i) = v;
  }
  // The game's own step: walks map_sp pixels (or what `block` allows) and
  // checks that the intercept lets it run.
  std::vector<int32_t> steps;
  // `block` gets the step size tried and returns the pixels walked, 0 for a blocked step.
  void free_walk(std::function<int32_t(int32_t)> block = nullptr) {
    Fake::chack = [this, block](DojaRuntime& r, int32_t c, int32_t dx, int32_t dy) {
      // The game's step asks the intercept first, even when the fast walk is what called it.
      // Unless the nested call answers -1, the walk would start itself again without end.
      EXPECT_EQ(Hooks::move_intercept(r, c, dx, dy), -1) << "the walk's own step is the game's";
      // Records the size tried, not the distance gained, so blocked steps appear in the list as
      // well.
      steps.push_back(Fake::s_map_sp);
      return block ? block(Fake::s_map_sp) : Fake::s_map_sp;
    };
  }
  DojaRuntime rt;
  bool made_ = false;
};

// The gate compares the walked count with the threshold scaled by the rate. At 200 % a threshold
// of 400 is passed at 201; at 1 % a threshold of 10 becomes 1000, which must be exceeded, not just
// reached. The 10000 % case does not follow from scaling: 800 would become 8, yet the first step
// has to meet an enemy.
TEST_F(FakeGame, EncounterGate) {
  tovra::test::BattleStandIn battle;
  struct Case {
    const char* what;
    int32_t rate;
    bool stealth, pvp;
    int32_t map, threshold, walked;
    bool want;
    int32_t move_cnt_after;  // -1: untouched
  };
  const Case cases[] = {
      {"rate 0", 0, false, false, 1, 10, 999, false, 0},
      {"rate 100", 100, false, false, 1, 10, 11, true, -1},
      {"rate 10000 first step", 10000, false, false, 1, 800, 1, true, -1},
      {"rate 200", 200, false, false, 1, 400, 201, true, -1},
      // The lowest rate still meets an enemy, a hundred times as late.
      {"rate 1 at its threshold", 1, false, false, 1, 10, 1000, false, -1},
      {"rate 1 past it", 1, false, false, 1, 10, 1001, true, -1},
      {"stealth on a map without a boss", 100, true, false, 0, 10, 999, false, 0},
      {"stealth on a boss map: the game's rule", 100, true, false, 1, 10, 11, true, -1},
      {"stealth past the table", 100, true, false, 7, 10, 999, false, 0},
      {"online battle: the game's rule", 0, false, true, 1, 10, 999, true, -1},
  };
  for (const Case& c : cases) {
    a().encounter_rate_pct = c.rate;
    a().wild_boss_only = c.stealth;
    battle.match = c.pvp;
    Fake::s_map_no = c.map;
    // An arbitrary non-zero mark, so that a count reset to 0 can be told from one left alone.
    Fake::s_move_cnt = 555;
    EXPECT_EQ(Hooks::encounter_gate(rt, c.threshold, c.walked), c.want) << c.what;
    EXPECT_EQ(Fake::s_move_cnt, c.move_cnt_after < 0 ? 555 : c.move_cnt_after) << c.what;
  }
}

TEST_F(FakeGame, WildBossSpawnAndForm) {
  // Indexed by boss number, with the unset entries 0. Length 5 makes index 4 the last valid one
  // and 5 the first past the end.
  Fake::s_ex_lv = tovra::new_int_array(rt, 5);
  *tovra::iaload(rt, Fake::s_ex_lv, 4) = 5;
  *tovra::iaload(rt, Fake::s_ex_lv, 1) = 2;
  struct Case {
    const char* what;
    bool stealth;
    int32_t radar, tier, map, boss_in, draw;
    int32_t boss_out, teki_out;
  };
  // A replaced enemy number is 300 + 4 * boss + form: boss 4 in form 3 gives 319, boss 2 in form 1
  // gives 309, and boss 1 with form 2 from ex_lv gives 306. An expected 12 means the enemy number
  // set before the call was kept. A draw of 0 is the lucky one.
  const Case cases[] = {
      {"stealth, tier 3, ordinary battle", true, 0, 3, 1, -1, 4, 4, 319},
      {"stealth, form from ex_lv (5 counts as 3)", true, 0, -1, 1, -1, 4, 4, 319},
      {"the game's boss, tier 1", false, 0, 1, 2, 2, 0, 2, 309},
      {"the game's boss, own form", false, 0, -1, 2, 2, 0, 2, 12},
      {"radar 2, a lucky draw before the unlock", false, 2, -1, 2, -1, 0, 1, 306},
      {"radar 2, no lucky draw", false, 2, -1, 2, -1, 3, -1, 12},
      {"radar 1, lucky draw", false, 1, -1, 2, -1, 0, -1, 12},
      {"stealth on a map without a boss", true, 0, 3, 0, -1, 0, -1, 12},
  };
  for (const Case& c : cases) {
    a().wild_boss_only = c.stealth;
    a().show_ex_boss = c.radar;
    a().ex_boss_tier = c.tier;
    Fake::s_map_no = c.map;
    Fake::s_teki_pt = 12;
    int32_t boss = c.boss_in;
    Hooks::spawn_wild_boss(rt, boss, c.draw);
    EXPECT_EQ(boss, c.boss_out) << c.what;
    EXPECT_EQ(Fake::s_teki_pt, c.teki_out) << c.what;
  }
  // With -1 the form comes from ex_lv, capped at 3; a missing array or an index outside it gives
  // 0. A tier set in the options, as at the end of this test, goes before the array.
  a().ex_boss_tier = -1;
  EXPECT_EQ(Hooks::ex_boss_tier(rt, 4), 3);
  EXPECT_EQ(Hooks::ex_boss_tier(rt, 1), 2);
  EXPECT_EQ(Hooks::ex_boss_tier(rt, 5), 0) << "past the array";
  EXPECT_EQ(Hooks::ex_boss_tier(rt, -1), 0);
  Fake::s_ex_lv = 0;
  EXPECT_EQ(Hooks::ex_boss_tier(rt, 4), 0) << "no array";
  a().ex_boss_tier = 2;
  EXPECT_EQ(Hooks::ex_boss_tier(rt, 4), 2);
}

TEST_F(FakeGame, FastWalkStepsInFivesAndRestoresTheStatics) {
  map({});
  free_walk();
  a().run_speed_pct = 500;
  // 500 % of a 5-pixel step is 25, walked as five ordinary steps so that the game's own checks run
  // at each of them.
  EXPECT_EQ(Hooks::move_intercept(rt, 0, 1, 0), 25);
  EXPECT_EQ(steps, (std::vector<int32_t>{5, 5, 5, 5, 5}));
  // The walk moves the position while it steps, then puts it back: the game adds the returned
  // distance itself, and would otherwise move the player twice.
  EXPECT_EQ(Fake::s_map_x, 80);
  EXPECT_EQ(Fake::s_map_y, 31);
  EXPECT_EQ(Fake::s_map_sp, 5);
  EXPECT_FALSE(Hooks::passthrough);
  // Diagonals and the neutral speed are the game's own.
  EXPECT_EQ(Hooks::move_intercept(rt, 0, 1, 1), -1);
  a().run_speed_pct = 100;
  EXPECT_EQ(Hooks::move_intercept(rt, 0, 0, 1), -1);
  // 150 % of a one-pixel step: 1, 2, 1, 2.
  a().run_speed_pct = 150;
  Fake::s_map_sp = 1;
  std::vector<int32_t> got;
  // Half a pixel is left over each second time: 150 gives 1 and carries 50, then 50 + 150 gives 2
  // and carries nothing. The 500 % walk above came out even, so the sequence starts from zero.
  for (int i = 0; i < 4; ++i) got.push_back(Hooks::move_intercept(rt, 0, 0, -1));
  EXPECT_EQ(got, (std::vector<int32_t>{1, 2, 1, 2}));
}

TEST_F(FakeGame, FastWalkStopsWhereSomethingHappens) {
  a().run_speed_pct = 500;
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> tiles;
    int32_t warp_flg, warp_cnt;
    int32_t want;
    int32_t start_x = 80;
    int32_t start_y = 31;
    bool down = false;
  };
  // From x = 80 on row 1 ((31 + 5) / 30) walking right: tile 3 of the row is
  // x 90..119, its warp trigger zone x mod 30 in 9..21 (from x = 99).
  // Walking down column 3 (x = 100): row 2 is y + 5 in 60..89, its zone
  // (y + 8) mod 30 in 9..21, y 61..73.
  const Case cases[] = {
      {"down: the zone's first row", {{48 + 3, 7}}, 0, 0, 5, 100, 56, true},
      {"down: its last row", {{48 + 3, 7}}, 0, 0, 5, 100, 68, true},
      {"down: past its last row", {{48 + 3, 7}}, 0, 0, 25, 100, 69, true},
      {"down: a special tile in the first column", {{24 + 0, 0x81}}, 0, 0, 15, 0, 10, true},
      {"warp tile: stops inside the trigger zone", {{24 + 3, 7}}, 0, 0, 20},
      {"warp tile: the zone's first pixel", {{24 + 3, 10}}, 0, 0, 15, 84},
      {"warp tile: its last pixel", {{24 + 3, 8}}, 0, 0, 5, 106},
      {"warp already triggered", {{24 + 3, 9}}, 1, 0, 5},
      {"special tile", {{24 + 3, 0x81}}, 0, 0, 10},
      {"special tile during a warp fade", {{24 + 3, 0x81}}, 0, 3, 25},
      {"first step off a warp tile", {}, 1, 0, 5},
  };
  for (const Case& c : cases) {
    // Clears the carry and the previous case's map and warp state. It also resets the options, so
    // the speed and map must be set again after it.
    SetUp();
    a().run_speed_pct = 500;
    map(c.tiles);
    free_walk();
    Fake::s_warp_flg = c.warp_flg;
    Fake::s_warp_cnt = c.warp_cnt;
    Fake::s_map_x = c.start_x;
    Fake::s_map_y = c.start_y;
    EXPECT_EQ(Hooks::move_intercept(rt, 0, c.down ? 0 : 1, c.down ? 1 : 0), c.want) << c.what;
    EXPECT_EQ(Fake::s_map_x, c.start_x) << c.what;
    EXPECT_EQ(Fake::s_map_y, c.start_y) << c.what << ": the game moves the player by the result";
  }
}

TEST_F(FakeGame, FastWalkAtAWallAMessageAndAnException) {
  map({});
  a().run_speed_pct = 500;
  // A wall 7 pixels ahead: two steps of 5 fail, the one-pixel retries walk on.
  int32_t room = 7;
  free_walk([&room](int32_t sp) {
    if (sp > room) return 0;
    room -= sp;
    return sp;
  });
  EXPECT_EQ(Hooks::move_intercept(rt, 0, 1, 0), 7);
  // The first 5 leaves 2 pixels of room. The next two fail at 5 and gain one pixel each by the
  // retry; then both 5 and 1 fail, which ends the walk at 5 + 1 + 1 = 7.
  EXPECT_EQ(steps, (std::vector<int32_t>{5, 5, 1, 5, 1, 5, 1}));
  // A step that starts a message ends the walk.
  SetUp();
  map({});
  a().run_speed_pct = 500;
  free_walk([](int32_t sp) {
    // The script sees the position before its own step: 80, 85, then 90. The message therefore
    // starts during the third step, which still counts, giving 15.
    if (Fake::s_map_x >= 90) Fake::s_mes_no = 4;
    return sp;
  });
  EXPECT_EQ(Hooks::move_intercept(rt, 0, 1, 0), 15);
  // An exception from the game's step leaves the statics as they were.
  SetUp();
  map({});
  a().run_speed_pct = 500;
  int calls = 0;
  Fake::chack = [&calls](DojaRuntime&, int32_t, int32_t, int32_t) -> int32_t {
    // Throws on the second step, after the first has changed map_sp and the walk has moved on, so
    // there is something to restore.
    if (++calls == 2) throw JavaException(1, "iaload", 9, 3);
    Fake::s_map_sp = 99;
    return 5;
  };
  EXPECT_THROW(Hooks::move_intercept(rt, 0, 1, 0), JavaException);
  EXPECT_EQ(Fake::s_map_x, 80);
  EXPECT_EQ(Fake::s_map_sp, 5);
  EXPECT_FALSE(Hooks::passthrough);
  free_walk();
  // Had passthrough stayed set, this call would be taken for a step of the walk itself and answer
  // -1.
  EXPECT_EQ(Hooks::move_intercept(rt, 0, 1, 0), 25) << "the walk works again";
}

TEST_F(FakeGame, FullHpZennyAndGauge) {
  struct Hp {
    const char* what;
    int32_t scene, over, hp;
    bool on;
    int32_t want;
  };
  // The refill applies on the net map, scene 3, and needs hp above 0 without the game-over flag; a
  // lost battle must not be undone by it.
  const Hp hp[] = {{"after a won battle", 3, 0, 123, true, 500},
                   {"between waves", 1, 0, 123, true, 123},
                   {"lost: hp 0", 3, 0, 0, true, 0},
                   {"lost: game over", 3, 1, 123, true, 123},
                   {"switched off", 3, 0, 123, false, 123}};
  for (const Hp& c : hp) {
    a().auto_full_hp = c.on;
    Fake::s_scene = c.scene;
    Fake::s_over_flg = c.over;
    // Both HP values start equal and must end equal: the refill writes the two together.
    Fake::s_hp = Fake::s_now_hp = c.hp;
    Fake::s_max_hp = 500;
    Hooks::auto_full_hp(rt);
    EXPECT_EQ(Fake::s_hp, c.want) << c.what;
    EXPECT_EQ(Fake::s_now_hp, c.want) << c.what;
  }
  a().zenny_rate_pct = 500;
  Fake::s_scene = 3;
  // The arguments after the runtime are the kind of item, 1 for zenny, a flag that is 1 when the
  // player loses it, and the amount.
  EXPECT_EQ(Hooks::scale_item_zenny(rt, 1, 0, 100), 500);
  EXPECT_EQ(Hooks::scale_item_zenny(rt, 1, 1, 100), 100) << "a loss";
  EXPECT_EQ(Hooks::scale_item_zenny(rt, 2, 0, 100), 100) << "not zenny";
  Fake::s_scene = 1;
  EXPECT_EQ(Hooks::scale_item_zenny(rt, 1, 0, 100), 100) << "inside a battle";
  a().custom_gauge_pct = 150;
  Fake::s_cus_gage = 10;
  std::vector<int32_t> g;
  // The gauge carries its fraction like the walk does: 1.5 per call comes out as 1, then 2.
  for (int i = 0; i < 4; ++i) g.push_back(Hooks::scale_custom_gauge(rt, 1));
  EXPECT_EQ(g, (std::vector<int32_t>{1, 2, 1, 2}));
  a().master = false;
  EXPECT_EQ(Hooks::scale_custom_gauge(rt, 1), 1);
}

TEST_F(FakeGame, TapIsConsumedOnce) {
  Fake::s_max_sel = 5;
  Fake::sel_ok = true;
  rt.tap_x = 10;
  rt.tap_y = 150;
  rt.tap_frames = 2;
  Fake::s_cur_area = 1;
  // One call does it all: it moves the cursor from area 1 to the tapped item, presses the select
  // bit and clears tap_frames, although two frames were still pending.
  Hooks::custom_screen_touch(rt);
  EXPECT_EQ(rt.tap_frames, 0);
  EXPECT_EQ(Fake::s_cur_area, 0);
  EXPECT_EQ(Fake::s_cur_no, 0);
  EXPECT_EQ(Fake::s_key_bits, 1 << 20);
  Fake::s_key_bits = 0;
  Hooks::custom_screen_touch(rt);
  EXPECT_EQ(Fake::s_key_bits, 0) << "no tap pending";
  // While the screen is busy a tap is dropped.
  Fake::idle = false;
  rt.tap_x = 100;
  rt.tap_y = 160;
  rt.tap_frames = 1;
  Hooks::custom_screen_touch(rt);
  // A tap kept until the screen is idle again would press something the player did not aim at, so
  // it is cleared without moving the cursor or pressing a key.
  EXPECT_EQ(rt.tap_frames, 0);
  EXPECT_EQ(Fake::s_key_bits, 0);
  EXPECT_EQ(Fake::s_cur_area, 0);
}

TEST_F(FakeGame, RadarAndTheNetMapFrame) {
  Fake::open = nullptr;  // no data: names fall back
  struct Case {
    const char* what;
    int32_t scene, map, radar, chapter;
    bool stealth, master;
    std::string text;
  };
  // On map 2 chapter 3 is below the row's 5, so the boss shows as locked, and chapter 5 itself
  // already unlocks it. The stealth line appears with the radar at 0 and before the boss's
  // chapter.
  const Case cases[] = {
      {"no boss here", 3, 0, 1, 0, false, true, "EX雷达: 本区无野生Boss"},
      {"locked", 3, 2, 1, 3, false, true, "EX: Boss#1 (第5章解锁)"},
      {"unlocked", 3, 2, 1, 5, false, true, "EX: Boss#1 [可遇]"},
      {"stealth", 3, 1, 0, 0, true, true, "EX: Boss#4 [潜行锁定]"},
      {"off the net map", 5, 2, 1, 5, false, true, ""},
      {"assists off", 3, 2, 1, 5, false, false, ""},
      {"radar off", 3, 2, 0, 5, false, true, ""},
  };
  for (const Case& c : cases) {
    a().show_ex_boss = c.radar;
    a().wild_boss_only = c.stealth;
    a().master = c.master;
    Fake::s_scene = c.scene;
    Fake::s_map_no = c.map;
    Fake::s_chapter = c.chapter;
    // A new status for each case, so that no text from the one before can be left in it.
    tovra::AssistStatus hud;
    Hooks::field_frame(rt, hud);
    EXPECT_EQ(hud.status_text, c.text) << c.what;
  }
  // Encounters off keep the walked count at 0 on the net map only.
  a().reset();
  a().encounter_rate_pct = 0;
  Fake::s_move_cnt = 40;
  Fake::s_scene = 5;
  tovra::AssistStatus hud;
  Hooks::field_frame(rt, hud);
  EXPECT_EQ(Fake::s_move_cnt, 40);
  Fake::s_scene = 3;
  Hooks::field_frame(rt, hud);
  EXPECT_EQ(Fake::s_move_cnt, 0);
}

// Data block 31 at ScratchPad offset 0 (16 bytes a group), block 29 after it
// (16 bytes an enemy name).
TEST_F(FakeGame, BossNamesAreReadOnceAndCached) {
  // Sized for groups 0 to 319 and enemies 0 to 7. Enemy 7's name ends exactly where the data does.
  std::vector<uint8_t> sp(16 * 320 + 16 * 8, 0);
  // Writes a big-endian 32-bit value: 0x0105 becomes the bytes 00 00 01 05. A group's enemy
  // entries lie at offsets 4, 8 and 12, and the first non-empty one names the boss.
  auto be = [&sp](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) sp[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  be(16 * 303 + 4, 0);        // first entry empty
  be(16 * 303 + 8, 0x0105);   // enemy 5 (low byte)
  be(16 * 303 + 12, 0x0006);  // not reached
  be(16 * 306 + 12, 0x0106);  // only the third entry: enemy 6
  sp[16 * 320 + 16 * 6] = 'X';  // a one-letter name
  be(16 * 307 + 4, 0x0007);     // enemy 7, a name of all 16 bytes
  const char* full = "Sixteen Letters!";
  for (int i = 0; i < 16; ++i) sp[16 * 320 + 16 * 7 + i] = static_cast<uint8_t>(full[i]);
  const char* name = "Mega";
  for (int i = 0; name[i]; ++i) sp[16 * 320 + 16 * 5 + i] = static_cast<uint8_t>(name[i]);
  rt.scratchpad.assign(sp.begin(), sp.end());
  rt.data_offset = 0;
  // Answers with an input stream over the matching part of the ScratchPad, or -1 for other blocks.
  Fake::open = [](DojaRuntime& r, int32_t block) {
    if (block == 31) return tovra::games::open_input(r, tovra::games::scratchpad_url(0, 16 * 320));
    if (block == 29) return tovra::games::open_input(r, tovra::games::scratchpad_url(16 * 320, 16 * 8));
    return -1;
  };
  Fake::s_table = 0;
  // The fallback given while the table is 0 must not be cached, or the real name would never
  // appear once the data is there.
  EXPECT_EQ(Hooks::resolve_boss_name(rt, 303, 0), "Boss#0") << "data not read yet";
  EXPECT_EQ(Fake::opens, 0);
  Fake::s_table = 1;
  EXPECT_EQ(Hooks::resolve_boss_name(rt, 303, 0), "Mega") << "tried again";
  // One open for the group block and one for the name block.
  EXPECT_EQ(Fake::opens, 2);
  EXPECT_EQ(Hooks::resolve_boss_name(rt, 303, 0), "Mega");
  EXPECT_EQ(Fake::opens, 2) << "cached";
  EXPECT_EQ(Hooks::resolve_boss_name(rt, 304, 1), "Boss#1") << "a group without enemies";
  EXPECT_EQ(Hooks::resolve_boss_name(rt, 306, 2), "X") << "the third entry, a one-letter name";
  EXPECT_EQ(Hooks::resolve_boss_name(rt, 307, 3), full) << "no padding left";
  {
    tovra::test::BattleStandIn battle;
    battle.match = true;
    // Group 305 has no enemies either, so the text would be the same outside a match; the count of
    // opens below shows that nothing was read.
    EXPECT_EQ(Hooks::resolve_boss_name(rt, 305, 1), "Boss#1");
  }
  // Two each for groups 303, 306 and 307, one for 304, which has no enemy to look up, and none for
  // 305 during the match.
  EXPECT_EQ(Fake::opens, 7);
}

}  // namespace
