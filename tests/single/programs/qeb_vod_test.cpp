// Runs the first game's programs through the VOD menu opened in the town of a
// new game: the folder list, the library, the navi status, the mail inbox and
// a save, each page's frame compared with the expected pictures in golden/,
// and the saved record read back.
//
// After a deliberate change of these screens, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='QebVod*'
#include <string>
#include <vector>

#include "tests/single/programs/qeb_program.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

namespace {

// SELECT on the title starts a new game, SELECT closes its opening message
// and soft key 2 in the town opens the VOD menu on its first entry. Each page
// is left by soft key 1, back onto the entry that opened it. A scripted key
// is in the keypad state a frame before its press event arrives, so its
// first press moves the cursor two entries; held, it moves one entry a frame
// from its fourth frame on. The holds below land on the next entry: UP six
// frames 0 -> 1 (library), DOWN three frames 1 -> 3 (navi status), DOWN
// eight frames 3 -> 4 (mail) and 4 -> 5 (save).
const std::vector<std::string> kScript = {
    "500:20",     "520:20", "540:22",     "550:20", "570:21", "590-595:17", "610:20", "630:21",     "650-652:19",
    "670:20",     "690:21", "710-717:19", "730:20", "750:21", "770-777:19", "790:20", "800:20",     "810:20",
};

class QebVod : public QebProgram {
 protected:
  QebVod() : QebProgram("tovra_qeb_vod") {}
  Outcome run(const Build& b, int frames) {
    std::vector<std::string> keys;
    for (const std::string& k : kScript) {
      keys.push_back("--inject-key");
      keys.push_back(k);
    }
    return run_keys(b, frames, false, keys);
  }
};

TEST_F(QebVod, EveryPageOpensAndTheMenuSaves) {
  const std::pair<int, const char*> shots[] = {
      {545, "vod_top"}, {568, "vod_folder"}, {628, "vod_library"}, {688, "vod_status"}, {748, "vod_mail"}};
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    for (const auto& [frame, what] : shots) {
      Outcome r = run(b, frame);
      ASSERT_EQ(r.code, 0) << what << "\n" << r.err;
      expect_golden(b, what, r.frame);
    }
    Outcome end = run(b, 830);
    ASSERT_EQ(end.code, 0) << end.err;
    expect_golden(b, "vod_saved", end.frame);
    std::string sav;
    ASSERT_TRUE(tovra::platform::read_file(save_file(end.work, b), sav)) << "the game was saved";
    EXPECT_EQ(saved_word(sav, 5), 0) << "a new game's zenny";
  }
}

}  // namespace

#endif
