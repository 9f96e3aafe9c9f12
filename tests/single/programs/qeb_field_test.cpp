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
    std::string work;  // the run's folder, with the cartridge it played on
  };
  Outcome run(const Build& b, int frames, bool window = false, const std::vector<std::string>& more = {}) {
    const std::string work = dir_ + "/run" + std::to_string(runs_++);
    fs::create_directories(work + "/assets");
    fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/installed/assets", work + "/assets",
             fs::copy_options::recursive);
    std::vector<std::string> args = {"--fast-forward", "--max-frames", std::to_string(frames), "--dump-ppm",
                                     work + "/end.ppm"};
    if (!window) args.insert(args.begin(), "--headless");
    args.insert(args.end(), kScript.begin(), kScript.end());
    args.insert(args.end(), more.begin(), more.end());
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

// The first encounter played to its end: in the custom screen SELECT picks
// the first chip, LEFT moves to OK and SELECT confirms; buster shots (key 7)
// delete the enemy; three SELECTs page through the result window (time and
// rank, the chip, the zenny) back to the net map; soft key 2 opens the VOD
// menu, DOWN held for six frames reaches its save entry and three SELECTs
// save.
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
  key("1060-1065", 19);
  for (int f : {1072, 1080, 1088}) key(std::to_string(f), 20);
  return keys;
}

// A big-endian word of the save record the run left in its ScratchPad file.
int32_t saved_word(const std::string& sav, int32_t word) {
  const size_t at = 300 + 4 * static_cast<size_t>(word);
  if (sav.size() < at + 4) return -1;
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(sav[at + i]);
  return static_cast<int32_t>(v);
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
    const std::string folder = std::string(b.name) == "jp" ? "QeB_jp" : "QeB";
    ASSERT_TRUE(read_file(end.work + "/assets/" + folder + "/sp/QeB.sp.sav", sav)) << "the game was saved";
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
