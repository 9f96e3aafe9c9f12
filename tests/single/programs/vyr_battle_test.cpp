// Runs the second game's programs on the generated installed cartridge into
// the first random battle of the scripted walk (the walk of vyr_field_test)
// and plays it out: won with a chip and the charged buster, its results paged
// through and the game saved back on the net map; escaped and saved; and,
// from the debug menu's battle row, a navi battle that refuses the escape and
// a virus battle lost to the game over and the title.
// The saved records show the reward: the escaped run's record is the same
// game without it; the lost battle saves nothing. Frames of the fight, the
// results, the refusal, the defeat, the game over and the title after it are
// compared with the expected pictures in golden/.
//
// After a deliberate change of these screens, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='VyrBattle*'
#include <cstdint>
#include <string>
#include <vector>

#include "tests/single/programs/vyr_program.h"
#include "tools/fixtures/vyr_cartridge.h"

#if defined(TOVRA_VYR_JP) && defined(TOVRA_VYR_EN)

namespace cart = tovra::fixtures::vyr_cartridge;

namespace {

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Key codes: 2 the digit, 11 '#', 16 LEFT, 17 UP, 18 RIGHT, 20 SELECT, 21 and
// 22 the soft keys. The new game's walk onto net map 1, where the bars of the
// first encounter (the cartridge's first-encounter group: one kind-3 virus)
// start near frame 1930 and its custom screen opens near 1950.
const Keys kWalk = {
    "1100:20",      "1140:20", "1160:18", "1180:20", "1200:18",      "1220:20",      "1240:16",
    "1260:20",      "1280:18", "1300:20", "1320:18", "1340:20",      "1360:18",      "1380:20",
    "1400:18",      "1420:18", "1440:20", "1460:20", "1480:20",      "1529-1560:18", "1570:20",
    "1580:20",      "1590:20", "1600:20", "1619-1680:18", "1709-1810:18", "1814-1900:16", "1904-1990:18",
};
// The custom screen: SELECT picks the first chip, LEFT moves to OK, SELECT
// commits. The fight: UP to the virus's row, SELECT throws the chip, '#' held
// past the full charge and let go fires the charged buster, which deletes it
// near frame 2168. The results open near 2197; three keys page through the
// time and rank, the reward chip and the zenny back to the net map.
const Keys kPick = {"2000:20", "2010:16", "2020:20"};
const Keys kAttack = {"2040:17", "2045:20", "2118-2164:11"};
const Keys kPages = {"2215:20", "2225:20", "2235:20"};
// On the net map: soft key 2 opens the VOD menu, UP reaches its save row from
// the top (the list wraps), three SELECTs ask, confirm and save.
Keys save_at(int f) {
  Keys k = {std::to_string(f) + ":22", std::to_string(f + 20) + ":17"};
  for (int d : {40, 50, 60}) k.push_back(std::to_string(f + d) + ":20");
  return k;
}
// Soft key 2 in the custom screen asks to escape; LEFT answers yes and the
// SELECTs step through the messages; the escape's draw falls under the chance
// the virus's hit points leave, and the net map is back near 2070.
Keys escape() {
  Keys k = {"2000:22", "2005:16"};
  for (int f = 2010; f <= 2060; f += 5) k.push_back(std::to_string(f) + ":20");
  return k;
}
// With the developer switch the title's left soft key opens the debug menu;
// thirty presses of 2 take its battle row to group 300 (a navi, which may not
// be fled) and SELECT starts it; its custom screen opens near 1255.
Keys navi_battle() {
  Keys k = {"1100:21"};
  for (int i = 0; i < 30; ++i) k.push_back(std::to_string(1120 + 4 * i) + ":2");
  k.push_back("1250:20");
  return k;
}
// Two RIGHTs take the debug menu's battle row to group 2 (three viruses that
// attack); the hand is committed as in kPick and the player then stands.
// With no game loaded the player enters with the empty record's 0 HP, so the
// first hit near frame 1500 deletes them; the defeat's lines run in near 1650
// and the game-over banner stands from near 1660.
const Keys kLostBattle = {"1100:21", "1120:18", "1124:18", "1250:20", "1300:20", "1310:16", "1320:20"};

// The save record's words as the program left them in its ScratchPad file.
std::vector<int32_t> record(const std::string& sav) {
  std::vector<int32_t> w;
  for (size_t at = 400; at + 4 <= sav.size() && w.size() < 484; at += 4) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(sav[at + i]);
    w.push_back(static_cast<int32_t>(v));
  }
  return w;
}
// Chips owned over the pack: a count a byte in words 90..236.
int pack_total(const std::vector<int32_t>& r) {
  int n = 0;
  for (size_t i = 90; i <= 236 && i < r.size(); ++i)
    for (int k = 0; k < 4; ++k) n += (static_cast<uint32_t>(r[i]) >> (8 * k)) & 255;
  return n;
}

class VyrBattle : public VyrProgram {
 protected:
  VyrBattle() : VyrProgram("tovra_vyr_battle") {}

  struct Result : Outcome {
    std::vector<int32_t> saved;  // the save record after the run
  };
  Result run(const Build& b, int frames, const Keys& keys, bool debug = false) {
    RunOptions o;
    o.debug = debug;
    Result r;
    static_cast<Outcome&>(r) = run_keys(b, frames, keys, "", o);
    r.saved = record(r.sav);
    return r;
  }
  void expect_golden_of(const Build& b, const char* what, const Result& r) {
    EXPECT_EQ(r.err.find("is not built"), std::string::npos) << what << "\n" << r.err;
    expect_golden(std::string("vyr_") + what + "_" + b.name, r.frame);
  }
};

TEST_F(VyrBattle, FirstEncounterIsWonItsRewardPaidAndSaved) {
  const Keys won = kWalk + kPick + kAttack + kPages + save_at(2260);
  // The virus's zenny: stats row kind * 4 + level, bits 21 up, in tens.
  const int32_t reward = (cart::enemy_stats_word(4 * 3 + 0, 0) >> 21) * 10;
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    const std::pair<int, const char*> shots[] = {{2060, "battle_fight"}, {2210, "battle_results"}};
    for (const auto& [frame, what] : shots) {
      Result r = run(b, frame, won);
      ASSERT_EQ(r.code, 0) << what << "\n" << r.err;
      expect_golden_of(b, what, r);
    }
    Result win = run(b, 2340, won);
    ASSERT_EQ(win.code, 0) << win.err;
    Result fled = run(b, 2180, kWalk + escape() + save_at(2100));
    ASSERT_EQ(fled.code, 0) << fled.err;
    ASSERT_GE(win.saved.size(), 237u) << "saved after the battle";
    ASSERT_GE(fled.saved.size(), 237u) << "saved after the escape";
    // Both saved on net map 1, which only the field's own menu can do: the
    // battle handed the field back, and no new battle started on the return.
    EXPECT_EQ(win.saved[0], 1);
    EXPECT_EQ(fled.saved[0], 1);
    EXPECT_EQ(win.saved[5], fled.saved[5] + reward) << "the zenny reward";
    EXPECT_EQ(win.saved[6], fled.saved[6]) << "this virus pays no pieces";
    EXPECT_EQ(win.saved[11], fled.saved[11] + 1) << "one chip more in the pack";
    EXPECT_EQ(pack_total(win.saved), pack_total(fled.saved) + 1) << "the reward chip's count";

    // The same road without the attacks: the virus stands on plain panels
    // and is still there, so the menu keys open nothing and no save is made.
    Result idle = run(b, 2340, kWalk + kPick + kPages + save_at(2260));
    ASSERT_EQ(idle.code, 0) << idle.err;
    ASSERT_GE(idle.saved.size(), 1u);
    EXPECT_NE(idle.saved[0], 1) << "no save on the net map without winning";
  }
}

// A navi battle refuses the escape: soft key 2 shows the refusal instead of
// the question, SELECT closes it and the custom screen goes on.
TEST_F(VyrBattle, ANaviBattleRefusesTheEscape) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    const std::pair<int, const char*> shots[] = {{1305, "battle_escape_refused"}, {1330, "battle_after_refusal"}};
    for (const auto& [frame, what] : shots) {
      Result r = run(b, frame, navi_battle() + Keys{"1290:22", "1310:20"}, true);
      ASSERT_EQ(r.code, 0) << what << "\n" << r.err;
      expect_golden_of(b, what, r);
    }
  }
}

// A battle lost to the viruses' attacks: the defeat sequence, the game-over
// banner, which waits for SELECT (or its own 100 frames), and the title.
// Nothing is saved on the way: the save file stays as the battle found it.
TEST_F(VyrBattle, ALostBattleEndsInTheGameOverAndTheTitle) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    // The save file as it stands in the custom screen, before any hit.
    const Result before = run(b, 1300, kLostBattle, true);
    ASSERT_EQ(before.code, 0) << before.err;
    ASSERT_FALSE(before.sav.empty());
    const Keys select = kLostBattle + Keys{"1720:20"};
    const std::pair<int, const char*> shots[] = {
        {1650, "battle_defeat"}, {1700, "battle_lost"}, {1740, "title_after_loss"}};
    for (const auto& [frame, what] : shots) {
      Result r = run(b, frame, select, true);
      ASSERT_EQ(r.code, 0) << what << "\n" << r.err;
      expect_golden_of(b, what, r);
      EXPECT_TRUE(r.sav == before.sav) << what << ": the loss saved nothing";
    }
    // Without SELECT the banner still stands when the title would show.
    Result waiting = run(b, 1740, kLostBattle, true);
    ASSERT_EQ(waiting.code, 0) << waiting.err;
    expect_golden_of(b, "battle_lost", waiting);
  }
}

}  // namespace

#endif
