// Runs the first game's programs on the generated installed cartridge through
// a scripted key sequence: the title, a new game in the town, its opening
// event, the jack-in, a walk over the net map across a conveyor and a warp,
// up to the first random encounter and its custom screen. Frames of the event,
// the town, the net map and the custom screen are compared with the expected
// pictures in golden/.
//
// After a deliberate change of these screens, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='QebField*'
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

// Frame numbers of the script: SELECT on the title starts a new game whose
// opening event shows a message; SELECT closes it; two RIGHTs and SELECT
// open the jack-in list, SELECT asks, two more answer; DOWN held walks the
// lane (its conveyor pushes) onto the warp to the next map; RIGHT held walks
// on until the encounter.
const std::vector<std::string> kScript = {
    "--inject-key", "500:20",     "--inject-key", "520:20",     "--inject-key", "530:18", "--inject-key", "540:18",
    "--inject-key", "550:20",     "--inject-key", "560:20",     "--inject-key", "570:20", "--inject-key", "580:20",
    "--inject-key", "620-720:19", "--inject-key", "740-900:18",
};

// Text is drawn with the machine's fonts; allow a few edge pixels to differ.
constexpr double kTolerance = 0.002;

class QebField : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tovra::platform::make_private_temp_dir("tovra_qeb_field");
    ASSERT_FALSE(dir_.empty());
    fs::create_directories(dir_ + "/tmp");
  }
  void TearDown() override { tovra::platform::remove_tree(dir_); }

  struct Outcome {
    int code = -1;
    std::string err;
    Picture frame;
  };
  Outcome run(const Build& b, int frames, bool window = false) {
    const std::string work = dir_ + "/run" + std::to_string(runs_++);
    fs::create_directories(work + "/assets");
    fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/installed/assets", work + "/assets",
             fs::copy_options::recursive);
    std::vector<std::string> args = {"--fast-forward", "--max-frames", std::to_string(frames), "--dump-ppm",
                                     work + "/end.ppm"};
    if (!window) args.insert(args.begin(), "--headless");
    args.insert(args.end(), kScript.begin(), kScript.end());
    const std::map<std::string, std::string> env = {{"TMPDIR", dir_ + "/tmp"}, {"SDL_VIDEODRIVER", "dummy"}};
    const pid_t pid = tovra::test::spawn_program(b.program, args, env, work, work + "/out", work + "/err");
    Outcome r;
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

}  // namespace

#endif
