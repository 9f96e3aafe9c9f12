// Runs the first game's programs into a battle the navi loses: a saved game
// continued in town 0, whose slot-0 person (in the state the save gives it)
// shows a message, waits 0 frames and starts the cartridge's battle that can
// be lost. The navi only stands; the enemy's attacks delete it, the defeat
// runs into the game-over banner, which waits for SELECT (or its own 100
// frames), and the title follows. Nothing is saved on the way. Frames of the
// defeat, the game over and the title after it are compared with the
// expected pictures in golden/; the same battle with the damage cut to 0 %
// is not lost.
//
// After a deliberate change of these screens, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='QebLostBattle*'
#include <string>
#include <vector>

#include "tests/single/programs/pictures.h"
#include "tests/single/programs/qeb_saved_game.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

namespace {

class QebLostBattle : public QebSavedGame {
 protected:
  QebLostBattle() : QebSavedGame("tovra_qeb_lost") {}
};

// SELECT continues the game in the town; RIGHT and SELECT open the talk
// list, SELECT talks to the slot-0 person: its message. SELECT closes it,
// the wait passes and the battle starts; in the custom screen SELECT picks
// the first chip, LEFT moves to OK and SELECT confirms. The navi then
// stands: it is deleted near frame 650 and the game-over banner stands from
// near 685.
const std::vector<std::string> kLoseScript = {"500:20", "520:18", "530:20", "540:20",
                                              "560:20", "600:20", "605:16", "610:20"};

TEST_F(QebLostBattle, StandingNaviIsDeletedIntoTheGameOverAndTheTitleSavingNothing) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    std::string sav = new_game_save(b);
    ASSERT_FALSE(sav.empty());
    set_saved_word(sav, kTownStateWord, 0x03020103);  // slot 0 in state 3
    std::vector<std::string> select = kLoseScript;
    select.push_back("720:20");
    const std::pair<int, const char*> shots[] = {
        {660, "battle_defeat"}, {700, "battle_lost"}, {740, "title_after_loss"}};
    for (const auto& [frame, what] : shots) {
      Outcome r = run_saved(b, frame, sav, select);
      ASSERT_EQ(r.code, 0) << what << "\n" << r.err;
      expect_golden(b, what, r.frame);
      EXPECT_TRUE(saved(r, b) == sav) << what << ": the loss saved nothing";
    }
    // Without SELECT the banner still stands when the title would show, and
    // leaves by itself after its 100 frames.
    Outcome waiting = run_saved(b, 740, sav, kLoseScript);
    ASSERT_EQ(waiting.code, 0) << waiting.err;
    expect_golden(b, "battle_lost", waiting.frame);
    Outcome later = run_saved(b, 820, sav, kLoseScript);
    ASSERT_EQ(later.code, 0) << later.err;
    expect_golden(b, "title_after_banner", later.frame);
    EXPECT_TRUE(saved(later, b) == sav) << "the loss saved nothing";
  }
}

// With the damage taken cut to 0 % the same battle is not lost: when the
// title would follow the loss, the battle still runs, and nothing is saved.
TEST_F(QebLostBattle, NoDamageAtZeroPercentLeavesTheNaviStanding) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    std::string sav = new_game_save(b);
    ASSERT_FALSE(sav.empty());
    set_saved_word(sav, kTownStateWord, 0x03020103);
    std::vector<std::string> args = key_options(kLoseScript);
    args.insert(args.end(), {"--inject-key", "720:20", "--damage-pct", "0"});
    Outcome r = run_keys(b, 740, false, args, [&](const std::string& work) {
      EXPECT_TRUE(tovra::platform::write_file_atomic(save_file(work, b), sav, false)) << b.name;
    });
    ASSERT_EQ(r.code, 0) << r.err;
    const Picture title = read_golden(std::string("qeb_title_after_loss_") + b.name);
    const size_t area = static_cast<size_t>(title.width) * title.height;
    EXPECT_GT(differing(r.frame, title, nullptr, 3), area / 5) << "no title: the battle goes on";
    EXPECT_TRUE(saved(r, b) == sav) << "nothing saved";
  }
}

}  // namespace

#endif
