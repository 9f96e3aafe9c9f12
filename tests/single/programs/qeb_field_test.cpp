// Runs the first game's programs on the generated installed cartridge through
// a scripted key sequence: the title, a new game in the town, its opening
// event, the jack-in, a walk over the net map across a conveyor and a warp,
// up to the first random encounter and its custom screen. Frames of the event,
// the town, the net map and the custom screen are compared with the expected
// pictures in golden/.
//
// After a deliberate change of these screens, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='QebField*'
#include <string>
#include <vector>

#include "tests/single/programs/qeb_program.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

using tovra::platform::read_file;

namespace {

// Frame numbers of the script: SELECT on the title starts a new game whose
// opening event shows a message; SELECT closes it; two RIGHTs and SELECT
// open the jack-in list, SELECT asks, two more answer; DOWN held walks the
// lane (its conveyor pushes) onto the warp to the next map; RIGHT held walks
// on until the encounter.
const std::vector<std::string> kScript = {
    "--inject-key", "500:20",     "--inject-key", "520:20",     "--inject-key", "530:18", "--inject-key", "540:18",
    "--inject-key", "550:20",     "--inject-key", "560:20",     "--inject-key", "570:20", "--inject-key", "580:20",
    "--inject-key", "619-720:19", "--inject-key", "739-900:18",
};

class QebField : public QebProgram {
 protected:
  QebField() : QebProgram("tovra_qeb_field") {}
  Outcome run(const Build& b, int frames, bool window = false, const std::vector<std::string>& more = {}) {
    std::vector<std::string> keys = kScript;
    keys.insert(keys.end(), more.begin(), more.end());
    return run_keys(b, frames, window, keys);
  }
};

// The first encounter played to its end: in the custom screen SELECT picks
// the first chip, LEFT moves to OK and SELECT confirms; buster shots (key 7)
// delete the enemy; three SELECTs page through the result window (time and
// rank, the chip, the zenny) back to the net map; soft key 2 opens the VOD
// menu, UP reaches its save entry (the list wraps) and three SELECTs save.
std::vector<std::string> battle_script() {
  std::vector<std::string> keys;
  auto key = [&keys](const std::string& at, int k) {
    keys.push_back("--inject-key");
    keys.push_back(at + ":" + std::to_string(k));
  };
  key("920", 20);
  key("925", 16);
  key("930", 20);
  for (int f = 950; f <= 980; f += 6) key(std::to_string(f), 7);
  for (int f : {1010, 1020, 1030}) key(std::to_string(f), 20);
  key("1050", 22);
  key("1060", 17);
  for (int f : {1072, 1080, 1088}) key(std::to_string(f), 20);
  return keys;
}

TEST_F(QebField, NewGameReachesTheNetMapAndItsFirstEncounter) {
  const std::pair<int, const char*> shots[] = {{510, "event"}, {528, "town"}, {640, "net_map"}};
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    for (const auto& [frame, what] : shots) {
      Outcome r = run(b, frame);
      ASSERT_EQ(r.code, 0) << what << "\n" << r.err;
      expect_golden(b, what, r.frame);
    }
    // The walk ends in the first battle: its opening wipe deals the hand
    // and the custom screen waits for a choice, headless and in a window
    // (SDL's dummy video driver here).
    for (bool window : {false, true}) {
      Outcome end = run(b, 1200, window);
      ASSERT_EQ(end.code, 0) << end.err;
      if (!window) expect_golden(b, "battle_custom", end.frame);
    }
  }
}

TEST_F(QebField, FirstEncounterIsWonItsRewardGrantedAndSaved) {
  const std::pair<int, const char*> shots[] = {{960, "battle_fight"}, {1015, "battle_results"}};
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    for (const auto& [frame, what] : shots) {
      Outcome r = run(b, frame, false, battle_script());
      ASSERT_EQ(r.code, 0) << what << "\n" << r.err;
      expect_golden(b, what, r.frame);
    }
    Outcome end = run(b, 1100, false, battle_script());
    ASSERT_EQ(end.code, 0) << end.err;
    std::string sav;
    ASSERT_TRUE(read_file(save_file(end.work, b), sav)) << "the game was saved";
    // A new game's zenny (0) and the battle's reward: the enemy's 100.
    EXPECT_EQ(saved_word(sav, 5), 100);
  }
}

// Soft key 2 in the custom screen asks to escape; LEFT answers yes and
// SELECTs step through the messages: the escape succeeds and the run is back
// on the net map.
TEST_F(QebField, FirstEncounterCanBeEscaped) {
  std::vector<std::string> keys = {"--inject-key", "920:22", "--inject-key", "925:16"};
  for (int f = 930; f <= 990; f += 5) {
    keys.push_back("--inject-key");
    keys.push_back(std::to_string(f) + ":20");
  }
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    Outcome r = run(b, 1000, false, keys);
    ASSERT_EQ(r.code, 0) << r.err;
    expect_golden(b, "battle_escaped", r.frame);
  }
}

}  // namespace

#endif
