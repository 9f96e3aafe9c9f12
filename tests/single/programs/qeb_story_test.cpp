// Runs the first game's programs on the generated installed cartridge
// through chapter 1's story to its end: a new game, the talk that starts the
// story with its message and chip, the story battle won with the buster, the
// reward and the chapter marked cleared, the return to the title with the
// chapter's end, the update to chapter 2 and that chapter's opening event.
// Frames of the story message, the chapter's end, the title of the next
// chapter and its opening are compared with the expected pictures in
// golden/, and the save record is checked at the chapter's end and after
// the update.
//
// After a deliberate change of these screens, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='QebStory*'
#include <string>
#include <vector>

#include "tests/single/programs/qeb_program.h"
#include "tools/fixtures/qeb_cartridge.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

using tovra::platform::read_file;
namespace cart = tovra::fixtures::qeb_cartridge;

namespace {

constexpr int kLeft = 16, kRight = 18, kSelect = 20, kBuster = 7;

// Frame numbers of the script. SELECT on the title starts a new game whose
// opening event shows a message; SELECT closes it. RIGHT and SELECT open the
// talk list, SELECT talks to the person: the story's message. SELECT on the
// shown page gives the chip and starts the battle; in the custom screen
// SELECT picks the first chip, LEFT moves to OK and SELECT confirms; buster
// shots delete the enemy; four SELECTs page through the result window back
// to the town, where the event goes on with the won branch and its message.
// SELECT closes it: the chapter ends on the title's chapter-end screen.
// SELECT saves and goes on, SELECT asks for the next chapter, SELECT answers
// yes and the chapter is installed, SELECT closes its message, and SELECT on
// the title's first entry starts chapter 2.
std::vector<std::string> story_script() {
  std::vector<std::string> keys;
  auto key = [&keys](int at, int k) {
    keys.push_back("--inject-key");
    keys.push_back(std::to_string(at) + ":" + std::to_string(k));
  };
  key(500, kSelect);
  key(520, kSelect);
  key(530, kRight);
  key(535, kSelect);
  key(540, kSelect);
  key(560, kSelect);
  key(600, kSelect);
  key(605, kLeft);
  key(610, kSelect);
  for (int f = 630; f <= 660; f += 6) key(f, kBuster);
  for (int f : {700, 710, 720, 730, 750, 770, 790, 810, 840, 870}) key(f, kSelect);
  return keys;
}

class QebStory : public QebProgram {
 protected:
  QebStory() : QebProgram("tovra_qeb_story") {}
  Outcome run(const Build& b, int frames) { return run_keys(b, frames, false, story_script()); }
};

// The owned count of a chip entry in the save record (four to a word).
int32_t saved_chip_count(const std::string& sav, int32_t entry) {
  return (saved_word(sav, 88 + entry / 4) >> (8 * (entry % 4))) & 255;
}

TEST_F(QebStory, ChapterOneIsPlayedThroughItsEndIntoChapterTwo) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    expect_shots(b, {{556, "story_message"}, {765, "chapter_end"}, {890, "next_chapter_opening"}},
                 [&](int frame) { return run(b, frame); });

    // The chapter's end saves the cleared chapter: the battle's 100 zenny
    // and the story's reward, the story's chip, still chapter 1.
    Outcome end = run(b, 780);
    ASSERT_EQ(end.code, 0) << end.err;
    std::string sav;
    ASSERT_TRUE(read_file(save_file(end.work, b), sav));
    EXPECT_EQ(saved_word(sav, 5), 100 + cart::kStoryZenny);
    EXPECT_EQ(saved_chip_count(sav, cart::kStoryChip), 1);
    EXPECT_EQ(saved_word(sav, 355), 1) << "chapter";
    EXPECT_EQ(saved_word(sav, 356), 1) << "cleared";

    // The update moves the game to chapter 2 in the town and installs that
    // chapter's events; what was won stays.
    Outcome next = run(b, 860);
    ASSERT_EQ(next.code, 0) << next.err;
    expect_golden(b, "next_chapter_title", next.frame);
    ASSERT_TRUE(read_file(save_file(next.work, b), sav));
    EXPECT_EQ(saved_word(sav, 355), 2) << "chapter";
    EXPECT_EQ(saved_word(sav, 356), -1) << "a chapter not begun";
    EXPECT_EQ(saved_word(sav, 16), 5) << "in the real world";
    EXPECT_EQ(saved_word(sav, 354), 0) << "town";
    EXPECT_EQ(saved_word(sav, 5), 100 + cart::kStoryZenny);
    EXPECT_EQ(saved_chip_count(sav, cart::kStoryChip), 1);
    EXPECT_EQ(system_word(sav, 42), static_cast<int32_t>(cart::chapter_file(2, "e.jar").size()));
    EXPECT_EQ(system_word(sav, 39), 0) << "the update finished";
  }
}

}  // namespace

#endif
