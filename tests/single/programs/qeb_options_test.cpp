// Runs the first game's programs on the generated cartridge into the options
// menu from the title: a sound level step and the reset to a new game, seen
// in the ScratchPad overlay the run leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/common/child_process.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

namespace fs = std::filesystem;

namespace {

int32_t word_at(const std::string& s, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(s.at(at))) << 24 |
                              static_cast<uint32_t>(static_cast<uint8_t>(s.at(at + 1))) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(s.at(at + 2))) << 8 |
                              static_cast<uint8_t>(s.at(at + 3)));
}

std::vector<std::string> keys(const std::vector<std::pair<int, int>>& presses) {
  std::vector<std::string> out;
  for (const auto& [frame, code] : presses) {
    out.push_back("--inject-key");
    out.push_back(std::to_string(frame) + ":" + std::to_string(code));
  }
  return out;
}

TEST(QebOptions, SoundLevelAndResetToANewGameReachTheOverlay) {
  const struct {
    const char* name;
    const char* program;
    bool en;
  } builds[] = {{"jp", TOVRA_QEB_JP, false}, {"en", TOVRA_QEB_EN, true}};
  constexpr int kDown = 19, kLeft = 16, kSelect = 20;
  for (const auto& b : builds) {
    const std::string dir = tovra::platform::make_private_temp_dir("tovra_qeb_options");
    fs::create_directories(dir + "/tmp");
    fs::create_directories(dir + "/assets");
    fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/installed/assets", dir + "/assets",
             fs::copy_options::recursive);
    // The title's second row opens the menu; the sound row (the EN build's
    // second) steps from "medium" to "small"; four rows down the reset is
    // confirmed twice.
    std::vector<std::pair<int, int>> presses = {{450, kDown}, {470, kSelect}};
    int f = 490;
    if (b.en) presses.push_back({f += 10, kDown});
    presses.push_back({f += 20, kLeft});
    for (int i = 0; i < 4; ++i) presses.push_back({f += 10, kDown});
    for (int k : {kSelect, kSelect, kLeft, kSelect, kLeft, kSelect}) presses.push_back({f += 20, k});
    const std::string sav = dir + "/QeB.sp.sav";
    auto run = [&](int frames, const std::vector<std::string>& extra) {
      std::vector<std::string> args = {"--headless", "--fast-forward", "--max-frames", std::to_string(frames),
                                       "--config", dir + "/controls.cfg", "--sav", sav, "--offline"};
      args.insert(args.end(), extra.begin(), extra.end());
      const std::map<std::string, std::string> env = {{"TMPDIR", dir + "/tmp"}, {"SDL_VIDEODRIVER", "dummy"}};
      const pid_t pid = tovra::test::spawn_program(b.program, args, env, dir, dir + "/run.out", dir + "/run.err");
      const int code = tovra::test::wait_exit(pid, 60000);
      std::string err;
      tovra::platform::read_file(dir + "/run.err", err);
      EXPECT_EQ(code, 0) << b.name << "\n" << err;
    };
    // A first start saves a new game; it is then played on: chapter 1
    // started, some money.
    run(440, {});
    std::string overlay;
    ASSERT_TRUE(tovra::platform::read_file(sav, overlay)) << b.name;
    ASSERT_NE(word_at(overlay, 300 + 4 * 3), 0) << b.name << ": no saved game";
    overlay.replace(300 + 4 * 356, 4, std::string("\0\0\0\1", 4));
    overlay.replace(300 + 4 * 5, 4, std::string("\0\0\x10\x92", 4));
    ASSERT_TRUE(tovra::platform::write_file_atomic(sav, overlay));
    run(f + 60, keys(presses));
    ASSERT_TRUE(tovra::platform::read_file(sav, overlay)) << b.name;
    EXPECT_NE(word_at(overlay, 300 + 4 * 5), 0x1092) << b.name;  // the money is gone
    EXPECT_EQ(word_at(overlay, 4 * 53), 2) << b.name;    // the sound level
    EXPECT_EQ(word_at(overlay, 4 * 39), 0) << b.name;    // no install left marked
    EXPECT_EQ(word_at(overlay, 300 + 4 * 355), 1) << b.name;   // chapter 1 ...
    EXPECT_EQ(word_at(overlay, 300 + 4 * 356), -1) << b.name;  // ... not started
    EXPECT_NE(word_at(overlay, 300 + 4 * 3), 0) << b.name;     // a player in the record
    tovra::platform::remove_tree(dir);
  }
}

}  // namespace

#endif
