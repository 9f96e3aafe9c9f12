// What the first game's program runs share: both builds, a run of one program
// on a fresh copy of the generated installed cartridge with scripted keys,
// its last frame compared with an expected picture in golden/, and words of
// the save record the run left.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/common/child_process.h"
#include "tests/single/programs/pictures.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

namespace {

struct Build {
  const char* name;
  const char* program;
};
const Build kBuilds[] = {{"jp", TOVRA_QEB_JP}, {"en", TOVRA_QEB_EN}};

// The save file a run of this build leaves in its cartridge folder.
inline std::string save_file(const std::string& work, const Build& b) {
  return work + "/assets/" + (std::string(b.name) == "jp" ? "QeB_jp" : "QeB") + "/sp/QeB.sp.sav";
}

// A big-endian word of the save record the run left in its ScratchPad file.
inline int32_t saved_word(const std::string& sav, int32_t word) {
  const size_t at = 300 + 4 * static_cast<size_t>(word);
  if (sav.size() < at + 4) return -1;
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(sav[at + i]);
  return static_cast<int32_t>(v);
}

class QebProgram : public ::testing::Test {
 protected:
  explicit QebProgram(const char* prefix) : prefix_(prefix) {}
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
    std::string work;  // the run's folder, with the cartridge it played on
  };
  // `keys` are the program's options after the frame count and the dump;
  // `prepare`, when given, sees the run's folder before the program starts.
  Outcome run_keys(const Build& b, int frames, bool window, const std::vector<std::string>& keys,
                   const std::function<void(const std::string&)>& prepare = {}) {
    namespace fs = std::filesystem;
    const std::string work = dir_ + "/run" + std::to_string(runs_++);
    fs::create_directories(work + "/assets");
    fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/installed/assets", work + "/assets",
             fs::copy_options::recursive);
    if (prepare) prepare(work);
    std::vector<std::string> args = {"--fast-forward", "--max-frames", std::to_string(frames), "--dump-ppm",
                                     work + "/end.ppm"};
    if (!window) args.insert(args.begin(), "--headless");
    args.insert(args.end(), keys.begin(), keys.end());
    const std::map<std::string, std::string> env = {{"TMPDIR", dir_ + "/tmp"}, {"SDL_VIDEODRIVER", "dummy"}};
    const pid_t pid = tovra::test::spawn_program(b.program, args, env, work, work + "/out", work + "/err");
    Outcome r;
    r.work = work;
    r.code = tovra::test::wait_exit(pid, 60000);
    tovra::platform::read_file(work + "/err", r.err);
    std::string ppm;
    if (tovra::platform::read_file(work + "/end.ppm", ppm)) {
      EXPECT_TRUE(parse_ppm(ppm, r.frame)) << b.name;
    }
    return r;
  }

  // The picture golden/qeb_<what>_<build>.ppm.gz.
  void expect_golden(const Build& b, const char* what, const Picture& actual) {
    ::expect_golden(std::string("qeb_") + what + "_" + b.name, actual);
  }

 private:
  const char* prefix_;
  std::string dir_;
  int runs_ = 0;
};

}  // namespace

#endif
