// What the second game's program runs share: both builds, a run of one
// program on a fresh copy of the generated installed cartridge with scripted
// keys (its last frame dumped), and the save record the run left.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/common/child_process.h"
#include "tests/single/programs/pictures.h"

#if defined(TOVRA_VYR_JP) && defined(TOVRA_VYR_EN)

namespace {

struct VyrBuild {
  const char* name;
  const char* program;
  const char* folder;  // of the cartridge's files
};
const VyrBuild kVyrBuilds[] = {{"jp", TOVRA_VYR_JP, "VyR_jp"}, {"en", TOVRA_VYR_EN, "VyR"}};

// A big-endian word of the save record (at position 400 of the ScratchPad).
inline int32_t vyr_saved_word(const std::string& sav, int32_t word) {
  const size_t at = 400 + 4 * static_cast<size_t>(word);
  if (sav.size() < at + 4) return -1;
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(sav[at + i]);
  return static_cast<int32_t>(v);
}

class VyrProgram : public ::testing::Test {
 protected:
  explicit VyrProgram(const char* prefix) : prefix_(prefix) {}
  void SetUp() override {
    dir_ = tovra::platform::make_private_temp_dir(prefix_);
    ASSERT_FALSE(dir_.empty());
    std::filesystem::create_directories(dir_ + "/tmp");
  }
  void TearDown() override { tovra::platform::remove_tree(dir_); }

  struct Outcome {
    int code = -1;
    std::string err;
    Picture frame;
    std::string sav;  // the ScratchPad file the run left
  };
  // The run up to frame `frames` with each of `keys` injected; `env` adds to
  // the environment.
  Outcome run_keys(const VyrBuild& b, int frames, const std::vector<std::string>& keys,
                   const std::map<std::string, std::string>& env = {}) {
    namespace fs = std::filesystem;
    const std::string work = dir_ + "/run" + std::to_string(runs_++);
    fs::create_directories(work + "/assets");
    fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/vyr/installed/assets", work + "/assets",
             fs::copy_options::recursive);
    std::vector<std::string> args = {"--headless", "--fast-forward", "--max-frames", std::to_string(frames),
                                     "--dump-ppm", work + "/end.ppm"};
    for (const std::string& k : keys) {
      args.push_back("--inject-key");
      args.push_back(k);
    }
    std::map<std::string, std::string> all = {
        {"TMPDIR", dir_ + "/tmp"}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    all.insert(env.begin(), env.end());
    const pid_t pid = tovra::test::spawn_program(b.program, args, all, work, work + "/out", work + "/err");
    Outcome r;
    r.code = tovra::test::wait_exit(pid, 120000);
    tovra::platform::read_file(work + "/err", r.err);
    std::string ppm;
    if (tovra::platform::read_file(work + "/end.ppm", ppm)) {
      EXPECT_TRUE(parse_ppm(ppm, r.frame)) << b.name;
    }
    tovra::platform::read_file(work + "/assets/" + b.folder + "/sp/VyR.sp.sav", r.sav);
    return r;
  }

 private:
  const char* prefix_;
  std::string dir_;
  int runs_ = 0;
};

}  // namespace

#endif
