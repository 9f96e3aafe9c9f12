// The fighter build's cleaning of a peer's build, the bot's keys and the
// round-start guess of the peer's Buster.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/qeb/statics.h"
#include "pvp/qeb/driver.h"

using namespace qeb::jp;
using namespace qeb::jp::pvp;

namespace {

// Feeds tables of plain values to sanitize_qeb_build and bot_input_for, and sets up side 1 of the
// global match for compute_round_initial_remote_buster_pred, then compares the results with fixed
// answers. The build tests run with the chip table static at 0; the bot tests build a fresh
// CombatState for each case. Both the static and the match behind pvp_match() outlive a test, so
// whatever changes them here saves the old value first and puts it back.
constexpr uint32_t kLeft = 0x10000, kUp = 0x20000, kRight = 0x40000, kDown = 0x80000;
constexpr uint32_t kSelect = 0x100000, kSoft1 = 0x200000, kBuster = 0x800;

// Without the chip table every id below 213 passes.
struct NoChipTable : ::testing::Test {
  int32_t saved = sf_app_HvCanvas_tip;
  tovra::DojaRuntime rt;
  // The initializer of saved runs before this body, so it holds the old reference by the time the
  // static is zeroed. The destructor puts it back even when a test ends early.
  NoChipTable() { sf_app_HvCanvas_tip = 0; }
  ~NoChipTable() override { sf_app_HvCanvas_tip = saved; }
};

TEST_F(NoChipTable, NumbersAreHeldToWhatTheGameTakes) {
  struct Case {
    int32_t hp, l0, l1, l2, reg_on, reg_slot;
    int32_t want_hp, want_l0, want_l1, want_l2, want_on, want_slot;
  };
  // Numbers are clamped: hp to 100..1000, level[0] and level[1] to 1..5, level[2] to 0..4. The
  // slot depends on the flag: with flag 0, slot 7 becomes 0, while flag 5 counts as 1 and slot 40
  // becomes 29.
  const Case cases[] = {
      {5000, 9, 9, 9, 0, 7, 1000, 5, 5, 4, 0, 0},  {0, 0, 0, 0, 5, 40, 100, 1, 1, 0, 1, 29},
      {100, 1, 1, -1, 1, -3, 100, 1, 1, 0, 1, 0},   {1000, 5, 5, 4, 1, 29, 1000, 5, 5, 4, 1, 29},
      {101, 2, 3, 1, 0, 0, 101, 2, 3, 1, 0, 0},
  };
  for (const Case& c : cases) {
    FighterBuild in;
    in.hp = c.hp;
    in.level[0] = c.l0;
    in.level[1] = c.l1;
    in.level[2] = c.l2;
    in.navi_chip_flag = c.reg_on;
    in.navi_chip = c.reg_slot;
    const FighterBuild b = sanitize_qeb_build(rt, in);
    EXPECT_EQ(b.hp, c.want_hp) << c.hp;
    EXPECT_EQ(b.level[0], c.want_l0) << c.l0;
    EXPECT_EQ(b.level[1], c.want_l1) << c.l1;
    EXPECT_EQ(b.level[2], c.want_l2) << c.l2;
    EXPECT_EQ(b.navi_chip_flag, c.want_on) << c.reg_on;
    EXPECT_EQ(b.navi_chip, c.want_slot) << c.reg_slot;
  }
}

TEST_F(NoChipTable, PartCountsAndFolderEntries) {
  FighterBuild in;
  // The upper limit depends on the index: 11 at index 1 comes back as 10, 2 at index 5 as 1, 4 at
  // index 15 as 3. A negative count becomes 0.
  const std::vector<std::pair<int, int>> parts = {{0, -3}, {1, 11}, {4, 10}, {5, 2}, {15, 2}, {15, 4},
                                                  {16, 5}, {17, 4}, {18, 2}, {23, 6}, {28, 5}};
  const std::vector<int> want = {0, 10, 10, 1, 2, 3, 4, 4, 1, 5, 5};
  for (size_t i = 0; i < parts.size(); ++i) {
    in.parts.fill(0);
    // Indices 29 and 30 take no count, so the 9 planted in both must come back as 0 for each pair.
    in.parts[29] = in.parts[30] = 9;
    in.parts[static_cast<size_t>(parts[i].first)] = static_cast<int8_t>(parts[i].second);
    const FighterBuild b = sanitize_qeb_build(rt, in);
    EXPECT_EQ(b.parts[static_cast<size_t>(parts[i].first)], want[i]) << parts[i].first << " " << parts[i].second;
    EXPECT_EQ(b.parts[29], 0);
    EXPECT_EQ(b.parts[30], 0);
  }
  // The id sits above the low byte: 0xD4 passes and 0xD5 does not, and a low byte of 0x1A passes
  // where 0x1B does not. A refused entry becomes 512, which is 0x0200. The top byte is dropped, so
  // 0xFF000201 is kept as 0x201, but bit 16 still counts: 0x10100 has id 0x101, which is too
  // large.
  const std::vector<std::pair<uint32_t, uint32_t>> entries = {
      {0x0000, 512},     {0xD500, 512},  {0x021B, 512},    {0x021A, 0x021A}, {0xD41A, 0xD41A},
      {0xFF000201, 0x201}, {0x0100, 0x0100}, {0x10000 | 0x0100, 512}};
  for (const auto& [entry, kept] : entries) {
    in.folder.fill(0x0200);
    in.folder[29] = entry;
    EXPECT_EQ(sanitize_qeb_build(rt, in).folder[29], kept) << std::hex << entry;
  }
}

TEST_F(NoChipTable, NamesAndTheExtension) {
  // The limit is 24 bytes, not characters: 23 letters and a three-byte character make 26, and the
  // character goes whole, leaving 23. Control bytes and 0x7F each become a space, and a zero byte
  // ends the name.
  const std::vector<std::pair<std::string, std::string>> names = {
      {std::string(30, 'A'), std::string(24, 'A')},
      {"\x01\x02\x1f\x7f", "    "},
      {"", "NAVI"},
      {std::string("AB\0CD", 5), "AB"},
      // 8 three-byte characters and one more: cut to whole characters.
      {"あいうえおかきくけ", "あいうえおかきく"},
      {std::string(23, 'x') + "あ", std::string(23, 'x')},
  };
  for (const auto& [in_name, want] : names) {
    FighterBuild in;
    in.name = in_name;
    in.has_vyr_v2 = true;
    in.ext_values[3] = 7;
    in.ext_byte = 1;
    const FighterBuild b = sanitize_qeb_build(rt, in);
    EXPECT_EQ(b.name, want) << in_name;
    EXPECT_FALSE(b.has_vyr_v2);
    EXPECT_EQ(b.ext_values[3], 0);
    EXPECT_EQ(b.ext_byte, 0);
  }
}

// Side 1 gets only its row here; its column and tip_no keep their defaults, so a test that plays
// side 1 has to fill them in.
CombatState bot_state(uint32_t turn, uint16_t round, int32_t my_y, int32_t op_y, int32_t my_x, int32_t tip_no) {
  CombatState c;
  c.combat_turn = turn;
  c.custom_round = round;
  c.sides[0].pos_y = my_y;
  c.sides[1].pos_y = op_y;
  c.sides[0].pos_x = my_x;
  c.sides[0].tip_no = tip_no;
  return c;
}

TEST(BotInput, KeysOfThePattern) {
  struct Case {
    uint32_t turn;
    uint16_t round;
    int32_t my_y, op_y, my_x, tip_no, gage, stop;
    uint32_t want;
  };
  // For side 0, b is the turn itself. A move is combined with the Buster, as on turn 10 (10 mod 32
  // is below 22), but using a chip or opening the custom screen replaces it: turn 14 gives kSelect
  // alone.
  const Case cases[] = {
      // The custom screen: side 0 on turns divisible by 8, full gauge, no chip, no freeze, before round 6.
      {8, 1, 1, 1, 1, -1, 128, 0, kSoft1},
      {16, 5, 1, 1, 1, -1, 128, 0, kSoft1},
      {16, 6, 1, 1, 1, -1, 128, 0, kBuster},
      {16, 15, 1, 1, 1, -1, 128, 0, kBuster},
      {16, 1, 1, 1, 1, -1, 127, 0, kBuster},
      {16, 1, 1, 1, 1, -1, 128, 1, kBuster},
      {12, 1, 1, 1, 1, -1, 128, 0, kBuster},
      // Following the opponent's row on b mod 10 = 0, stepping off it on b mod 30 = 0.
      {10, 6, 0, 2, 1, -1, 0, 0, kDown | kBuster},
      {10, 6, 2, 0, 1, -1, 0, 0, kUp | kBuster},
      {10, 6, 1, 1, 1, -1, 0, 0, kBuster},
      {30, 6, 1, 1, 1, -1, 0, 0, kUp},
      {30, 6, 0, 0, 1, -1, 0, 0, kDown},
      // Between the columns on b mod 14 = 5.
      {5, 6, 1, 1, 1, -1, 0, 0, kRight | kBuster},
      {5, 6, 1, 1, 2, -1, 0, 0, kLeft | kBuster},
      // A chip in hand is used on b mod 12 = 2, or b mod 6 = 2 in the opponent's row.
      {14, 6, 1, 2, 1, 0, 0, 0, kSelect},
      {8, 6, 1, 1, 1, 3, 0, 0, kSelect},
      {8, 6, 1, 2, 1, 3, 0, 0, kBuster},
      // The Buster: held for 22 of every 32 turns, then pressed on the odd ones from 25.
      {21, 6, 1, 1, 1, -1, 0, 0, kBuster},
      {22, 6, 1, 1, 1, -1, 0, 0, 0},
      {24, 6, 1, 1, 1, -1, 0, 0, 0},
      {25, 6, 1, 1, 1, -1, 0, 0, kBuster},
      {26, 6, 1, 1, 1, -1, 0, 0, 0},
      {31, 6, 1, 1, 1, -1, 0, 0, kBuster},
  };
  for (const Case& c : cases) {
    const CombatState s = bot_state(c.turn, c.round, c.my_y, c.op_y, c.my_x, c.tip_no);
    EXPECT_EQ(bot_input_for(s, 0, c.gage, c.stop), c.want) << "turn " << c.turn << " round " << c.round;
  }
}

TEST(BotInput, SideOneRunsTheSamePatternElevenTurnsLater) {
  // An empty gauge and round 6 keep the custom screen out of the comparison, since its turns do
  // not follow the shift of eleven.
  for (uint32_t t = 0; t < 200; ++t) {
    CombatState c0 = bot_state(t + 11, 6, 1, 1, 1, -1);
    CombatState c1 = bot_state(t, 6, 1, 1, 1, -1);
    c1.sides[1] = c0.sides[0];
    c1.sides[0] = c0.sides[1];
    EXPECT_EQ(bot_input_for(c1, 1, 0, 0), bot_input_for(c0, 0, 0, 0)) << t;
  }
  // Its custom screen opens on turns 4 modulo 8.
  CombatState c = bot_state(12, 1, 1, 1, 1, -1);
  // bot_state left this at its default, and the custom screen needs an empty hand. Turn 12 opens
  // it although 12 + 11 = 23 is no multiple of 8.
  c.sides[1].tip_no = -1;
  EXPECT_EQ(bot_input_for(c, 1, 128, 0), kSoft1);
  c.combat_turn = 16;
  EXPECT_NE(bot_input_for(c, 1, 128, 0), kSoft1);
}

TEST(BotInput, TheRoundStartGuessOfThePeersBuster) {
  struct Case {
    int32_t key_cnt, tip_no;
    uint32_t prev_keys, want;
  };
  // A key_cnt of 0 predicts no key at all. Otherwise 0x880 is predicted again as it was, kSelect
  // is repeated only without a chip in hand, and the remaining cases give bit 10.
  const Case cases[] = {
      {0, -1, 0x800, 0},           {1, -1, 0, 1u << 10},           {5, 2, 0x880, 0x880},
      {1, -1, kSelect, kSelect},   {1, 0, kSelect, 1u << 10},      {3, -1, kSelect | 0x400, 0x400},
  };
  PvpMatchState& m = pvp_match();
  // The function takes only a side number and reads the global match, so the cases are written
  // there and the whole side is restored at the end.
  const SideContext saved = m.combat.sides[1];
  for (const Case& c : cases) {
    m.combat.sides[1].key_cnt = c.key_cnt;
    m.combat.sides[1].tip_no = c.tip_no;
    m.combat.sides[1].prev_keys = c.prev_keys;
    EXPECT_EQ(compute_round_initial_remote_buster_pred(1), c.want) << c.key_cnt << " " << std::hex << c.prev_keys;
  }
  m.combat.sides[1] = saved;
}

}  // namespace
