// Runs the first game's programs through the VOD menu opened in the town of a
// new game: the folder list, the library, the navi status, the mail inbox and
// a save, each page's frame compared with the expected pictures in golden/,
// and the saved record read back.
//
// After a deliberate change of these screens, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='QebVod*'
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/common/child_process.h"
#include "tests/single/programs/pictures.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

namespace fs = std::filesystem;
using tovra::platform::read_file;

namespace {

struct Build {
  const char* name;
  const char* program;
};
const Build kBuilds[] = {{"jp", TOVRA_QEB_JP}, {"en", TOVRA_QEB_EN}};

// SELECT on the title starts a new game, SELECT closes its opening message
// and soft key 2 in the town opens the VOD menu on its first entry. Each page
// is left by soft key 1, back onto the entry that opened it. A list key's
// first press moves the cursor two entries and a held key one entry per
// frame from its fourth frame on, so the holds below are sized to land on
// the next entry: UP for six frames 0 -> 1 (library), DOWN three frames
// 1 -> 3 (navi status), DOWN eight frames 3 -> 4 (mail) and 4 -> 5 (save).
const std::vector<std::string> kScript = {
    "500:20",     "520:20", "540:22",     "550:20", "570:21", "590-595:17", "610:20", "630:21",     "650-652:19",
    "670:20",     "690:21", "710-717:19", "730:20", "750:21", "770-777:19", "790:20", "800:20",     "810:20",
};

constexpr double kTolerance = 0.002;  // the machine's fonts may differ at a few edge pixels

class QebVod : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tovra::platform::make_private_temp_dir("tovra_qeb_vod");
    ASSERT_FALSE(dir_.empty());
    fs::create_directories(dir_ + "/tmp");
  }
  void TearDown() override { tovra::platform::remove_tree(dir_); }

  struct Outcome {
    int code = -1;
    std::string err;
    Picture frame;
    std::string work;
  };
  Outcome run(const Build& b, int frames) {
    const std::string work = dir_ + "/run" + std::to_string(runs_++);
    fs::create_directories(work + "/assets");
    fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/installed/assets", work + "/assets",
             fs::copy_options::recursive);
    std::vector<std::string> args = {"--headless",    "--fast-forward", "--max-frames", std::to_string(frames),
                                     "--dump-ppm", work + "/end.ppm"};
    for (const std::string& k : kScript) {
      args.push_back("--inject-key");
      args.push_back(k);
    }
    const std::map<std::string, std::string> env = {{"TMPDIR", dir_ + "/tmp"}, {"SDL_VIDEODRIVER", "dummy"}};
    const pid_t pid = tovra::test::spawn_program(b.program, args, env, work, work + "/out", work + "/err");
    Outcome r;
    r.work = work;
    r.code = tovra::test::wait_exit(pid, 60000);
    read_file(work + "/err", r.err);
    std::string ppm;
    if (read_file(work + "/end.ppm", ppm)) {
      EXPECT_TRUE(parse_ppm(ppm, r.frame)) << b.name;
    }
    return r;
  }

  void expect_golden(const Build& b, const char* what, const Picture& actual) {
    const std::string path =
        std::string(TOVRA_SOURCE_DIR) + "/tests/single/programs/golden/qeb_" + what + "_" + b.name + ".ppm.gz";
    const std::string header = "P6\n" + std::to_string(actual.width) + " " + std::to_string(actual.height) + "\n255\n";
    if (tovra::platform::env_var("TOVRA_UPDATE_GOLDENS") == "1") {
      EXPECT_TRUE(write_gz(path, header + actual.rgb));
    }
    std::string bytes;
    Picture want;
    ASSERT_TRUE(read_gz(path, bytes) && parse_ppm(bytes, want)) << path;
    ASSERT_EQ(actual.width, want.width) << what;
    ASSERT_EQ(actual.height, want.height) << what;
    const size_t n = differing(actual, want, nullptr, 3);
    if (static_cast<double>(n) > kTolerance * actual.width * actual.height) {
      const std::string keep = std::string(TOVRA_BINARY_DIR) + "/qeb_" + what + "_" + b.name + ".ppm";
      tovra::platform::write_file_atomic(keep, header + actual.rgb);
      ADD_FAILURE() << b.name << " " << what << ": " << n << " pixels differ; the frame is in " << keep;
    }
  }

  std::string dir_;
  int runs_ = 0;
};

int32_t saved_word(const std::string& sav, int32_t word) {
  const size_t at = 300 + 4 * static_cast<size_t>(word);
  if (sav.size() < at + 4) return -1;
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(sav[at + i]);
  return static_cast<int32_t>(v);
}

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
    const std::string folder = std::string(b.name) == "jp" ? "QeB_jp" : "QeB";
    ASSERT_TRUE(read_file(end.work + "/assets/" + folder + "/sp/QeB.sp.sav", sav)) << "the game was saved";
    EXPECT_EQ(saved_word(sav, 5), 0) << "a new game's zenny";
  }
}

}  // namespace

#endif
