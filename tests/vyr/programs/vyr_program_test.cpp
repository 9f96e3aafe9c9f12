// Runs tovra_vyr_jp and tovra_vyr_en headless on the generated cartridge:
// they start, boot as far as the game is built, and stop with a clear line.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/common/child_process.h"

namespace fs = std::filesystem;

namespace {

struct Build {
  const char* name;
  const char* program;
  const char* folder;
  const char* first_unbuilt;
};
const Build kBuilds[] = {{"jp", TOVRA_VYR_JP, "VyR_jp", "vyr::jp HvCanvas.GameInit is not built"},
                         {"en", TOVRA_VYR_EN, "VyR", "vyr::en HvCanvas.EnBgLoad is not built"}};

class VyrProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tovra::platform::make_private_temp_dir("tovra_vyr_program");
    ASSERT_FALSE(dir_.empty());
    fs::create_directories(dir_ + "/tmp");
  }
  void TearDown() override { tovra::platform::remove_tree(dir_); }

  std::string copy_cartridge(const std::string& form, const std::string& name) {
    const std::string work = dir_ + "/" + name;
    fs::create_directories(work + "/assets");
    fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/vyr/" + form + "/assets", work + "/assets",
             fs::copy_options::recursive);
    return work;
  }

  struct Outcome {
    int code = -1;
    std::string err;
  };
  Outcome run(const Build& b, const std::string& work) {
    const std::string base = dir_ + "/run" + std::to_string(runs_++);
    const std::vector<std::string> args = {"--headless", "--fast-forward", "--max-frames", "50"};
    const std::map<std::string, std::string> env = {{"TMPDIR", dir_ + "/tmp"}, {"SDL_VIDEODRIVER", "dummy"},
                                                    {"SDL_AUDIODRIVER", "dummy"}};
    const pid_t pid = tovra::test::spawn_program(b.program, args, env, work, base + ".out", base + ".err");
    Outcome r;
    r.code = tovra::test::wait_exit(pid, 60000);
    tovra::platform::read_file(base + ".err", r.err);
    return r;
  }

  std::string dir_;
  int runs_ = 0;
};

TEST_F(VyrProgram, BothBuildsStartAndStopAtTheirFirstUnbuiltMethod) {
  for (const std::string form : {"installed", "fresh"}) {
    for (const Build& b : kBuilds) {
      const Outcome r = run(b, copy_cartridge(form, std::string(b.name) + form));
      EXPECT_EQ(r.code, 3) << b.name << " " << form << "\n" << r.err;
      EXPECT_NE(r.err.find(std::string("[Fatal Error] ") + b.first_unbuilt), std::string::npos)
          << b.name << " " << form << "\n" << r.err;
    }
  }
}

}  // namespace
