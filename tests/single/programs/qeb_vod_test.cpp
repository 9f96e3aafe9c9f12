// Runs the first game's programs through the VOD menu opened in the town of a
// new game: the folder list, the library, the navi status, the mail inbox and
// a save, the folder editor's swap, sort, refused and accepted moves and its
// dropped changes, and the skills page opened from the navi status; each
// page's frame compared with the expected pictures in golden/, and the saved
// record read back.
//
// After a deliberate change of these screens, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='QebVod*'
#include <algorithm>
#include <string>
#include <vector>

#include "tests/single/programs/qeb_saved_game.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

namespace {

// SELECT on the title starts a new game, SELECT closes its opening message
// and soft key 2 in the town opens the VOD menu on its first entry. Each page
// is left by soft key 1, back onto the entry that opened it. A press moves
// the cursor one entry; held, it moves one entry a frame from its fifth
// frame on. DOWN 0 -> 1 (library), twice 1 -> 3 (navi status), then 3 -> 4
// (mail) and 4 -> 5 (save).
const std::vector<std::string> kScript = {
    "500:20",     "520:20", "540:22",     "550:20", "570:21", "590:19",     "610:20", "630:21",     "650:19", "655:19",
    "670:20",     "690:21", "710:19", "730:20", "750:21", "770:19", "790:20", "800:20",     "810:20",
};

class QebVod : public QebSavedGame {
 protected:
  QebVod() : QebSavedGame("tovra_qeb_vod") {}
};

TEST_F(QebVod, EveryPageOpensAndTheMenuSaves) {
  const std::vector<std::pair<int, const char*>> shots = {
      {545, "vod_top"}, {568, "vod_folder"}, {628, "vod_library"}, {688, "vod_status"}, {748, "vod_mail"}};
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    expect_shots(b, std::string(), kScript, shots);
    Outcome end = run_saved(b, 830, std::string(), kScript);
    ASSERT_EQ(end.code, 0) << end.err;
    expect_golden(b, "vod_saved", end.frame);
    std::string sav;
    ASSERT_TRUE(tovra::platform::read_file(save_file(end.work, b), sav)) << "the game was saved";
    EXPECT_EQ(saved_word(sav, 5), 0) << "a new game's zenny";
  }
}

// The code letter of chip entry e on the generated cartridge: entries 2i and
// 2i + 1 carry codes i and i + 1 (mod 26).
int32_t entry_code(int32_t e) { return (e / 2 + e % 2) % 26; }

std::vector<int32_t> saved_folder(const std::string& sav) {
  std::vector<int32_t> slots;
  for (int32_t w = kFolderWord; w < kFolderWord + 15; ++w) {
    slots.push_back(saved_word(sav, w) & 0xFFFF);
    slots.push_back(static_cast<int32_t>(static_cast<uint32_t>(saved_word(sav, w)) >> 16));
  }
  return slots;
}

// The folder editor opened on a new game's folder 0 (SELECT on the VOD's
// first entry, on the folder list and on its edit answer): SELECT picks slot
// 0 up, DOWN twice moves two slots and SELECT swaps slots 0 and 2. The folder holds
// 29 chips, so SOFT1 asks to leave (message 13); SELECT shows the leave
// question and SELECT on its first answer drops the changes. The VOD menu
// then saves.
const std::vector<std::string> kDropScript = {
    "500:20", "520:20", "540:22", "550:20", "560:20", "570:20", "580:20", "590:19", "595:19", "600:20",
    "610:21", "620:20", "630:20", "640:21", "650:17", "670:20", "680:20", "690:20",
};

TEST_F(QebVod, EditorSwapsAndDroppingTheChangesPutsTheFolderBack) {
  const std::vector<std::pair<int, const char*>> shots = {{605, "vod_edit_swap"},
                                               {615, "vod_edit_incomplete"},
                                               {625, "vod_edit_leave"},
                                               {635, "vod_edit_dropped"}};
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    expect_shots(b, std::string(), kDropScript, shots);
    Outcome end = run_saved(b, 710, std::string(), kDropScript);
    ASSERT_EQ(end.code, 0) << end.err;
    const std::vector<int32_t> before = saved_folder(new_game_save(b));
    ASSERT_NE(before[0], before[2]) << "the swap must show";
    EXPECT_EQ(saved_folder(saved(end, b)), before) << "the backup put back";
  }
}

// A saved game with one copy of chip entry 2 (chip 2, of which the folder
// holds four) and three of entry 40 in the pack. The editor counts a full
// folder until a leave check recounts it: SOFT1 asks, SELECT shows the leave
// question and DOWN and SELECT keep editing. RIGHT opens the pack; SELECT
// twice on its first row tries to add chip 2 a fifth time and is refused
// (SELECT closes the message); DOWN and three pairs of SELECTs fill the
// folder's three empty slots with entry 40. LEFT, soft key 2 and DOWN twice
// open the sort window on its code row, SELECT sorts by code and soft key 2
// closes it; with 30 chips SOFT1 leaves, SOFT1 again, and the VOD menu saves.
const std::vector<std::string> kAddScript = {
    "500:20", "520:22", "540:20", "550:20", "560:20",                      // the editor
    "570:21", "580:20", "590:19", "600:20",                                // keep editing
    "610:18", "620:20", "630:20", "640:20",                                // refused
    "650:19", "660:20", "670:20", "680:20", "690:20", "700:20", "710:20",  // added
    "720:16", "730:22", "740:19", "743:19", "750:20", "760:22",            // sorted
    "770:21", "780:21", "790:17", "810:20", "820:20", "830:20",        // saved
};

TEST_F(QebVod, EditorRefusesAFifthCopyAddsFromThePackAndSortsByCode) {
  const std::vector<std::pair<int, const char*>> shots = {{635, "vod_pack_refused"},
                                               {715, "vod_pack_added"},
                                               {745, "vod_sort_window"},
                                               {765, "vod_sorted"}};
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    std::string sav = new_game_save(b);
    ASSERT_FALSE(sav.empty());
    set_saved_word(sav, kChipCountWord, 1u << 16);
    set_saved_word(sav, kChipCountWord + 10, 3);
    expect_shots(b, sav, kAddScript, shots);
    Outcome end = run_saved(b, 850, sav, kAddScript);
    ASSERT_EQ(end.code, 0) << end.err;
    const std::string after = saved(end, b);
    EXPECT_EQ(saved_copies(after, 2), 1) << "the refused chip stays in the pack";
    EXPECT_EQ(saved_copies(after, 40), 0) << "the added chip left the pack";
    std::vector<int32_t> want = saved_folder(sav);
    std::vector<int32_t> got = saved_folder(after);
    for (size_t s = 1; s < got.size(); ++s) {
      EXPECT_LE(entry_code(got[s - 1]), entry_code(got[s])) << "slot " << s;
    }
    std::replace(want.begin(), want.end(), 0, 40);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << "the folder's chips and the added one";
  }
}

// A saved game whose story has opened the skills, with skill entries 5
// (skill 1, two cells) and 11 (skill 2, three cells) held once and three
// cells. DOWN three times moves the VOD cursor onto the navi status;
// SELECT opens it and SELECT the skills. SELECT places skill 1; DOWN and
// SELECT try skill 2, which finds one free cell (message 18), and SELECT
// closes the message. SOFT1 back to the status page, SOFT1 to the top, DOWN
// twice onto the save entry and three SELECTs save.
const std::vector<std::string> kSkillScript = {
    "500:20", "520:22", "530:19", "534:19", "538:19", "545:20", "560:20", "570:20", "590:19", "600:20",
    "610:20", "620:21", "640:21", "650:19", "654:19", "660:20", "670:20", "680:20",
};

TEST_F(QebVod, SkillsOpenFromTheStatusPlaceASkillAndRefuseOneThatDoesNotFit) {
  const std::vector<std::pair<int, const char*>> shots = {{555, "vod_status_skills"},
                                                          {565, "vod_skills"},
                                                          {585, "vod_skills_placed"},
                                                          {605, "vod_skills_no_room"},
                                                          {630, "vod_status_equipped"}};
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    std::string sav = new_game_save(b);
    ASSERT_FALSE(sav.empty());
    set_saved_word(sav, kSkillsOpenWord, 1);
    set_saved_word(sav, kSkillCountWord + 1, 1u << 8);
    set_saved_word(sav, kSkillCountWord + 2, 1u << 24);
    expect_shots(b, sav, kSkillScript, shots);
    Outcome end = run_saved(b, 700, sav, kSkillScript);
    ASSERT_EQ(end.code, 0) << end.err;
    const std::string after = saved(end, b);
    EXPECT_EQ(saved_word(after, kSkillSetWord), 5) << "skill entry 5 placed first";
    for (int32_t c : {0, 1}) EXPECT_EQ(saved_word(after, kSlotMapWord + c) & 255, 5) << "cell " << c;
    EXPECT_EQ(saved_word(after, kSlotMapWord + 2), 0) << "the free cell";
    EXPECT_EQ(saved_count(after, kSkillCountWord, 5), 0) << "its copy is in the cells";
    EXPECT_EQ(saved_count(after, kSkillCountWord, 11), 1) << "the skill that did not fit";
  }
}

}  // namespace

#endif
