// What every single-game program run shares: a private folder per test, a
// fresh copy of a game's generated installed cartridge per run, the program
// started there with its options, and what it left: its exit code, its
// standard error and the frame it dumped.
#pragma once
#include <gtest/gtest.h>

#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/common/child_process.h"
#include "tests/single/programs/pictures.h"

namespace {

class ProgramRun : public ::testing::Test {
 protected:
  explicit ProgramRun(const char* prefix) : prefix_(prefix) {}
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

  // A new run folder holding a copy of build/cartridges/<game>/installed.
  std::string fresh_work(const char* game) {
    namespace fs = std::filesystem;
    const std::string work = dir_ + "/run" + std::to_string(runs_++);
    fs::create_directories(work + "/assets");
    fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/" + game + "/installed/assets", work + "/assets",
             fs::copy_options::recursive);
    return work;
  }

  // Gives a run with no settings file or data folder of its own a settings
  // file in `work`: otherwise the program keeps its settings beside itself,
  // in a file that every run of the same program would share.
  static void private_settings(std::vector<std::string>& args, const std::string& work) {
    auto given = [&](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
    if (!given("--config") && !given("--data-dir")) args.insert(args.begin(), {"--config", work + "/controls.cfg"});
  }

  // Runs `program` in `work` with `args` (its frame dump asked for as
  // work/end.ppm) and the variables of `env` added; `started` is called with
  // the process id as soon as it runs.
  Outcome start(const std::string& work, const char* program, const std::vector<std::string>& args,
                std::map<std::string, std::string> env, int timeout_ms,
                const std::function<void(pid_t)>& started = nullptr) {
    env.emplace("TMPDIR", dir_ + "/tmp");
    env.emplace("SDL_VIDEODRIVER", "dummy");
    env.emplace("SDL_AUDIODRIVER", "dummy");
    const pid_t pid = tovra::test::spawn_program(program, args, env, work, work + "/out", work + "/err");
    if (started) started(pid);
    Outcome r;
    r.work = work;
    r.code = tovra::test::wait_exit(pid, timeout_ms);
    tovra::platform::read_file(work + "/err", r.err);
    std::string ppm;
    if (tovra::platform::read_file(work + "/end.ppm", ppm)) {
      EXPECT_TRUE(parse_ppm(ppm, r.frame)) << program;
    }
    return r;
  }

 private:
  const char* prefix_;
  std::string dir_;
  int runs_ = 0;
};

}  // namespace
