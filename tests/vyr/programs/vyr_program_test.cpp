// Runs tovra_vyr_jp and tovra_vyr_en headless on the generated cartridge:
// they start, boot as far as the game is built, and stop with a clear line.
#include <gtest/gtest.h>

#include <cctype>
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
  const char* ns;
};
const Build kBuilds[] = {{"jp", TOVRA_VYR_JP, "VyR_jp", "vyr::jp"}, {"en", TOVRA_VYR_EN, "VyR", "vyr::en"}};

// A pixel of a program's frame dump (P6, the 240 x 240 screen at 3 x from the
// top left), as 0xRRGGBB; -1 when the dump is not a picture that large.
int64_t pixel(const std::string& ppm, int x, int y) {
  size_t pos = 0;
  int fields[3] = {0, 0, 0};
  if (ppm.compare(0, 2, "P6") != 0) return -1;
  pos = 2;
  for (int& f : fields) {
    while (pos < ppm.size() && isspace(static_cast<unsigned char>(ppm[pos]))) ++pos;
    while (pos < ppm.size() && isdigit(static_cast<unsigned char>(ppm[pos]))) f = f * 10 + (ppm[pos++] - '0');
  }
  ++pos;
  const int w = fields[0], h = fields[1];
  if (w < 720 || h < 720) return -1;
  const size_t i = pos + 3 * (static_cast<size_t>(3 * y + 1) * w + 3 * x + 1);
  if (i + 2 >= ppm.size()) return -1;
  return static_cast<uint8_t>(ppm[i]) << 16 | static_cast<uint8_t>(ppm[i + 1]) << 8 | static_cast<uint8_t>(ppm[i + 2]);
}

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
    std::string ppm;  // the last frame
    std::string out;
  };
  Outcome run(const Build& b, const std::string& work, const std::vector<std::string>& more = {},
              const std::string& frames = "3000") {
    const std::string base = dir_ + "/run" + std::to_string(runs_++);
    std::vector<std::string> args = {"--headless", "--fast-forward", "--max-frames", frames, "--dump-ppm", base + ".ppm"};
    args.insert(args.end(), more.begin(), more.end());
    const std::map<std::string, std::string> env = {{"TMPDIR", dir_ + "/tmp"}, {"SDL_VIDEODRIVER", "dummy"},
                                                    {"SDL_AUDIODRIVER", "dummy"}};
    const pid_t pid = tovra::test::spawn_program(b.program, args, env, work, base + ".out", base + ".err");
    Outcome r;
    r.code = tovra::test::wait_exit(pid, 60000);
    tovra::platform::read_file(base + ".err", r.err);
    tovra::platform::read_file(base + ".ppm", r.ppm);
    tovra::platform::read_file(base + ".out", r.out);
    return r;
  }

  std::string dir_;
  int runs_ = 0;
};

// The installed cartridge boots to the title, which the frame limit ends as
// a normal run; the last frame is the title picture: black above row 100,
// then bands growing red toward the bottom, the two pictures of the title.
TEST_F(VyrProgram, InstalledCartridgeReachesTheTitle) {
  for (const Build& b : kBuilds) {
    const Outcome r = run(b, copy_cartridge("installed", b.name));
    EXPECT_EQ(r.code, 0) << b.name << "\n" << r.err;
    EXPECT_EQ(r.err.find("is not built"), std::string::npos) << b.name << "\n" << r.err;
    EXPECT_EQ(pixel(r.ppm, 120, 60), 0x000000) << b.name;
    EXPECT_EQ(pixel(r.ppm, 230, 104), 0x050001) << b.name;    // band 1: (190 / 35, 0, 52 / 35)
    EXPECT_EQ(pixel(r.ppm, 230, 238), 0xB80032) << b.name;    // band 34: (184, 0, 50)
    EXPECT_NE(pixel(r.ppm, 18, 9), 0x000000) << b.name;       // picture 2 at (17, 8)
    EXPECT_NE(pixel(r.ppm, 174, 104), 0x050001) << b.name;    // picture 3 at (173, 103)
  }
}

// The fresh cartridge downloads and installs its data through the offline
// service (scenario 1's install says its five block sizes), then shows the
// title; the next run finds the data installed and downloads nothing.
TEST_F(VyrProgram, FreshCartridgeInstallsOnceThenReachesTheTitle) {
  for (const Build& b : kBuilds) {
    const std::string work = copy_cartridge("fresh", std::string(b.name) + "fresh");
    for (int pass = 0; pass < 2; ++pass) {
      const Outcome r = run(b, work);
      EXPECT_EQ(r.code, 0) << b.name << " " << pass << "\n" << r.err;
      EXPECT_EQ(r.out.find("75dat:") != std::string::npos, pass == 0) << b.name << " " << pass << "\n" << r.out;
      EXPECT_EQ(pixel(r.ppm, 230, 238), 0xB80032) << b.name << " " << pass;
    }
  }
}

// DOWN and SELECT at the title open the options menu over it: the JP
// frame shows its picture (green title bar and body, the dark blue panel, the
// message window); neither build stops at the menu itself.
TEST_F(VyrProgram, TitleOpensTheOptionsMenu) {
  for (const Build& b : kBuilds) {
    const Outcome r = run(b, copy_cartridge("installed", std::string(b.name) + "opt"),
                          {"--inject-key", "2500-2501:19", "--inject-key", "2520-2521:20"}, "2600");
    EXPECT_EQ(r.err.find("OptionMenu is not built"), std::string::npos) << b.name << "\n" << r.err;
    if (std::string(b.name) != "jp") continue;
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(pixel(r.ppm, 60, 10), 0x007830);
    EXPECT_EQ(pixel(r.ppm, 2, 100), 0x08B870);
    EXPECT_EQ(pixel(r.ppm, 20, 150), 0x105068);
    EXPECT_EQ(pixel(r.ppm, 230, 230), 0xFFFFFF);
  }
}

}  // namespace
