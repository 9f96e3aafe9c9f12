#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/io/scratchpad.h"
#include "tests/common/held_temporaries.h"

using namespace tovra;
namespace fs = std::filesystem;

namespace {

struct TempDir {
  std::string path = platform::make_private_temp_dir("tovra-sp-");
  ~TempDir() { platform::remove_tree(path); }
};

std::vector<uint8_t> file_bytes(const std::string& p) {
  std::vector<uint8_t> v;
  platform::read_file(p, v);
  return v;
}

}  // namespace

TEST(ScratchPad, LayoutRules) {
  EXPECT_EQ(scratchpad_data_offset(3164), 64u);
  EXPECT_EQ(scratchpad_data_offset(3100), 0u);
  EXPECT_EQ(scratchpad_data_offset(64), 64u);

  struct Case {
    size_t size;
    const char* arg;  // written at the argument offset when it fits
    const char* path;
    bool second;
    std::optional<bool> built = std::nullopt;  // the game of the build a program was compiled for
  };
  const Case cases[] = {
      {64 + kAppArgOffset + 5 + 100, "10001", "x/QeB.sp", true},  // the argument wins over the path
      {64 + kAppArgOffset + 5 + 100, "10000", "x/QeB.sp", false},
      {3100, nullptr, "assets/VyR/sp/VyR.sp", true},  // too short for the argument: the path decides
      {3100, nullptr, "assets/QeB/sp/QeB.sp", false},
      {64 + kAppArgOffset + 5 + 100, "xxxxx", "assets/VyR/sp/VyR.sp", true},  // long image without the marker: the path decides
      // A program's build decides over the image and the path.
      {64 + kAppArgOffset + 5 + 100, "10001", "assets/VyR/sp/VyR.sp", false, false},
      {3100, nullptr, "assets/QeB/sp/QeB.sp", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    DojaRuntime rt;
    rt.scratchpad.assign(c.size, 0);
    rt.sp_path = c.path;
    uint64_t off = scratchpad_data_offset(c.size);
    if (c.arg) std::memcpy(rt.scratchpad.data() + off + kAppArgOffset, c.arg, 5);
    configure_scratchpad(rt, c.built);
    EXPECT_EQ(rt.data_offset, off);
    EXPECT_EQ(rt.second_game != 0, c.second);
    EXPECT_EQ(rt.save_offset, c.second ? 400u : 300u);
    EXPECT_EQ(rt.save_length, c.second ? 2192u : 1748u);
  }
}

TEST(ScratchPad, OverlayLoadReplacesDataAreaOnlyWhenItFits) {
  TempDir dir;
  DojaRuntime rt;
  rt.scratchpad.assign(164, 0xAA);  // 64-byte header + 100 data bytes
  configure_scratchpad(rt);
  rt.sav_path = dir.path + "/QeB.sp.sav";

  rt.load_sav_overlay();  // missing file: no change
  EXPECT_EQ(rt.scratchpad[64], 0xAA);

  std::vector<uint8_t> too_big(101, 0x11);
  platform::write_file_atomic(rt.sav_path, too_big);
  rt.load_sav_overlay();
  EXPECT_EQ(rt.scratchpad[64], 0xAA);  // one byte over the data area: ignored whole

  std::vector<uint8_t> exact(100, 0x22);
  platform::write_file_atomic(rt.sav_path, exact);
  rt.load_sav_overlay();
  EXPECT_EQ(rt.scratchpad[63], 0xAA);  // header untouched
  EXPECT_EQ(rt.scratchpad[64], 0x22);
  EXPECT_EQ(rt.scratchpad[163], 0x22);

  std::vector<uint8_t> shorter(10, 0x33);
  platform::write_file_atomic(rt.sav_path, shorter);
  rt.load_sav_overlay();
  EXPECT_EQ(rt.scratchpad[73], 0x33);
  EXPECT_EQ(rt.scratchpad[74], 0x22);
}

// At the load, the copies of the save that killed writes left go, whatever
// pid they are named with: a gone process's, this process's (it has written
// nothing yet), a running one's. A copy a live writer holds and other names
// stay.
TEST(ScratchPad, OverlayLoadRemovesStaleCopiesOfTheSave) {
  TempDir dir;
  DojaRuntime rt;
  rt.scratchpad.assign(164, 0xAA);
  configure_scratchpad(rt);
  rt.sav_path = dir.path + "/QeB.sp.sav";
  const pid_t gone = ::fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(gone, &status, 0), gone);
  const std::string stale = rt.sav_path + ".tmp" + std::to_string(gone);
  const std::string own = rt.sav_path + ".tmp" + std::to_string(::getpid());
  const std::string unheld = rt.sav_path + ".tmp" + std::to_string(::getppid());
  const std::string others[] = {rt.sav_path + ".tmp", rt.sav_path + ".tmp" + std::to_string(gone) + "b",
                                dir.path + "/VyR.sp.sav.tmp" + std::to_string(gone)};
  for (const std::string& f : {stale, own, unheld})
    ASSERT_TRUE(platform::write_file_atomic(f, std::vector<uint8_t>(30, 1)));
  for (const std::string& f : others) ASSERT_TRUE(platform::write_file_atomic(f, std::vector<uint8_t>(30, 1)));
  ASSERT_TRUE(platform::write_file_atomic(rt.sav_path, std::vector<uint8_t>(100, 0x22)));
  const tovra::test::OwnTemporaries live({{rt.sav_path, stale + ".1"}});
  ASSERT_TRUE(live.made());
  rt.load_sav_overlay();
  for (const std::string& f : {stale, own, unheld}) EXPECT_FALSE(fs::exists(f)) << f;
  for (const std::string& f : others) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::exists(live.names()[0])) << "a live writer's copy stays";
  EXPECT_EQ(rt.scratchpad[64], 0x22) << "the save itself still loads";
}

TEST(ScratchPad, FlushWritesDataAreaAndClearsDirty) {
  TempDir dir;
  DojaRuntime rt;
  rt.scratchpad.assign(164, 0);
  configure_scratchpad(rt);
  rt.sav_path = dir.path + "/QeB.sp.sav";
  rt.scratchpad[64] = 7;
  rt.dirty = 1;
  rt.flush_scratchpad();
  EXPECT_EQ(rt.dirty, 0);
  auto sav = file_bytes(rt.sav_path);
  ASSERT_EQ(sav.size(), 100u);
  EXPECT_EQ(sav[0], 7);

  // A folder that cannot hold the file: nothing changes and dirty stays set.
  rt.sav_path = dir.path + "/missing/QeB.sp.sav";
  rt.dirty = 1;
  rt.flush_scratchpad();
  EXPECT_EQ(rt.dirty, 1);

  // An image no longer than its data offset writes nothing.
  DojaRuntime tiny;
  tiny.scratchpad.assign(64, 0);
  configure_scratchpad(tiny);
  tiny.sav_path = dir.path + "/tiny.sav";
  tiny.dirty = 1;
  tiny.flush_scratchpad();
  EXPECT_EQ(tiny.dirty, 1);
  EXPECT_FALSE(platform::path_exists(tiny.sav_path));
}

// A process killed in the middle of a flush leaves either the old overlay or
// the new one, never a torn file.
TEST(ScratchPad, FlushInterruptedByKillLeavesAWholeOverlay) {
  TempDir dir;
  const std::string sav = dir.path + "/big.sav";
  const size_t n = 4 * 1024 * 1024;
  ASSERT_TRUE(platform::write_file_atomic(sav, std::vector<uint8_t>(n, 0x01)));
  for (int round = 0; round < 6; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      DojaRuntime rt;
      rt.scratchpad.assign(n, 0);
      rt.sav_path = sav;
      for (uint8_t v = 2;; v = static_cast<uint8_t>(v == 200 ? 2 : v + 1)) {
        std::fill(rt.scratchpad.begin(), rt.scratchpad.end(), v);
        rt.flush_scratchpad();
      }
    }
    platform::sleep_ms(20 + round * 15);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    auto bytes = file_bytes(sav);
    ASSERT_EQ(bytes.size(), n) << "round " << round;
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [&](uint8_t b) { return b == bytes[0]; }))
        << "torn overlay in round " << round;
  }
}
