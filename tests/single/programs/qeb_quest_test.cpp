// Runs the first game's programs through town 4's quest counter, continued
// from a saved game in town 4: the list of quests on offer, quest 1's texts
// and its take question, the install, and the record and ScratchPad the run
// left; a second run from that save finds quest 1 in progress. Frames are
// compared with the expected pictures in golden/.
//
// After a deliberate change of these screens, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='QebQuest*'
#include <algorithm>
#include <string>
#include <vector>

#include "tests/single/programs/qeb_saved_game.h"
#include "tools/fixtures/qeb_cartridge.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

namespace {

namespace cart = tovra::fixtures::qeb_cartridge;

constexpr int32_t kActiveQuestWord = 360;

class QebQuest : public QebSavedGame {
 protected:
  QebQuest() : QebSavedGame("tovra_qeb_quest") {}

  // The new game saved in town 4.
  std::string town4_save(const Build& b) {
    std::string sav = new_game_save(b);
    if (!sav.empty()) set_saved_word(sav, kTownWord, 4);
    return sav;
  }
};

bool holds(const std::string& sp, int32_t at, const std::vector<uint8_t>& bytes) {
  if (at < 0 || sp.size() < static_cast<size_t>(at) + bytes.size()) return false;
  return std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const uint8_t*>(sp.data()) + at);
}

// SELECT continues the game in town 4; RIGHT twice and SELECT open the
// jack-in list, whose first row, SELECTed, is the quest counter and its list.
const std::vector<std::string> kToCounter = {"500:20", "520:18", "530:18", "540:20", "550:20"};

// From the list, a SELECT every 20 frames (each page is whole by then):
// quest 1's three texts, the take question, yes (the install runs and says
// so) and back to the list.
std::vector<std::string> take_script() {
  std::vector<std::string> s = kToCounter;
  for (int f = 570; f <= 670; f += 20) s.push_back(std::to_string(f) + ":20");
  return s;
}

TEST_F(QebQuest, QuestIsTakenInstalledAndStaysInProgress) {
  const std::vector<std::pair<int, const char*>> shots = {
      {560, "quest_list"}, {580, "quest_text"}, {648, "quest_take"}, {660, "quest_installed"}, {685, "quest_listed"}};
  const auto e = cart::quest_file(1, "e.jar"), s = cart::quest_file(1, "s.jar");
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    const std::string sav = town4_save(b);
    ASSERT_FALSE(sav.empty());
    ASSERT_EQ(saved_word(sav, kActiveQuestWord), 0) << "no quest before";
    expect_shots(b, sav, take_script(), shots);

    Outcome end = run_saved(b, 700, sav, take_script());
    ASSERT_EQ(end.code, 0) << end.err;
    const std::string after = saved(end, b);
    EXPECT_EQ(saved_word(after, kActiveQuestWord), 1) << "quest 1 active in the record";
    EXPECT_EQ(system_word(after, 38), 1) << "the installed quest";
    EXPECT_EQ(system_word(after, 39), 0) << "the install's operation mark cleared";
    EXPECT_EQ(system_word(after, 40), static_cast<int32_t>(e.size()));
    EXPECT_EQ(system_word(after, 41), static_cast<int32_t>(s.size()));
    const int32_t base = system_word(after, 48);
    EXPECT_TRUE(holds(after, base + 4424, e)) << "the quest's event archive in its block";
    EXPECT_TRUE(holds(after, base + 5448, s)) << "the quest's text archive in its block";
    for (const auto& m : cart::quest_maps(1)) {
      if (m.map < 0 || m.map >= 100) continue;
      EXPECT_TRUE(holds(after, base + 836 + 48 * m.map + 44, std::vector<uint8_t>(m.value.begin(), m.value.end())))
          << "net map " << int(m.map);
    }
    for (const auto& t : cart::quest_towns(1)) {
      const std::vector<uint8_t> lo(t.patch.begin(), t.patch.begin() + 4), hi(t.patch.begin() + 4, t.patch.end());
      EXPECT_TRUE(holds(after, base + 12 + 36 * t.town, lo) && holds(after, base + 28 + 36 * t.town, hi))
          << "town " << int(t.town) << "'s patch";
    }

    // The game continued from that save: quest 1, SELECTed in the list, is
    // the quest in progress (the review question).
    Outcome again = run_saved(b, 585, after, {"500:20", "520:18", "530:18", "540:20", "550:20", "570:20"});
    ASSERT_EQ(again.code, 0) << again.err;
    expect_golden(b, "quest_in_progress", again.frame);
  }
}

}  // namespace

#endif
