// tovra_collection as a new user first meets it: --help, a headless run with
// nothing to play, an empty ScratchPad image, and the launcher's window on
// small and large screens under a private X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/common/child_process.h"
#ifdef TOVRA_HAVE_XTEST
#include "tests/single/programs/x_display.h"
#endif

namespace fs = std::filesystem;

namespace {

// Runs the collection program as a child process and checks its exit code and printed text. A run
// passes through start, which spawns the child with both output streams going to one file, and
// finish, which waits for the exit and reads that file back. The fixture gives every test a
// temporary tree of its own, and out_ names the output of the latest start, so output() belongs to
// the child started last. The window tests split a run the same way around a private X server:
// launch waits for the window, close ends the child and collects its result.
struct Ran {
  int code = -1;
  std::string out;  // standard output and standard error, interleaved
};

class FirstUse : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tovra::platform::make_private_temp_dir("tovra_first_use");
    // A fatal failure here makes googletest skip the test body, so no test works with paths such
    // as "/cart" built from an empty dir_.
    ASSERT_FALSE(dir_.empty());
    assets_ = dir_ + "/cart";
    data_ = dir_ + "/data";
    work_ = dir_ + "/work";
    for (const std::string& d : {assets_, data_, work_}) fs::create_directories(d);
  }
  void TearDown() override { tovra::platform::remove_tree(dir_); }

  pid_t start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    std::map<std::string, std::string> e = env;
    // emplace leaves a key that is already there alone, so a caller's own driver wins: launch
    // passes x11 for video and still gets the dummy audio driver.
    e.emplace("SDL_VIDEODRIVER", "dummy");
    e.emplace("SDL_AUDIODRIVER", "dummy");
    // The counter gives each run a fresh file, out0.txt, then out1.txt, so text from an earlier
    // run cannot satisfy a later check.
    out_ = dir_ + "/out" + std::to_string(runs_++) + ".txt";
    return tovra::test::spawn_program(TOVRA_COLLECTION, args, e, work_, out_, out_);
  }
  std::string output() const {
    std::string s;
    tovra::platform::read_file(out_, s);
    return s;
  }
  Ran finish(pid_t pid, int timeout_ms = 40000) {
    Ran r;
    // The wait comes before the read, so the text includes what the child printed on its way out.
    r.code = tovra::test::wait_exit(pid, timeout_ms);
    r.out = output();
    return r;
  }
  Ran run(const std::vector<std::string>& args) { return finish(start(args)); }

  // A copy of a generated cartridge's assets folder under assets_.
  void copy_cartridge(const std::string& game, const std::string& kind) {
    // Clearing first keeps files of the previous cartridge from making another build look present,
    // and brings back an image that the last case emptied.
    fs::remove_all(assets_ + "/assets");
    fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/" + game + "/" + kind + "/assets", assets_ + "/assets",
             fs::copy_options::recursive);
  }

  std::string dir_, assets_, data_, work_, out_;
  int runs_ = 0;
};

bool has(const Ran& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

TEST_F(FirstUse, HelpPrintsTheUsageAndEndsAtOnce) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--scale", "2", "--help", "--game", "nosuch"}}) {
    const Ran r = run(args);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has(r, std::string("Usage: ") + TOVRA_COLLECTION + " [options]\n")) << r.out;
    for (const char* option : {"  --game <build>", "  --lang <mode>", "  --asset-dir <path>", "  --data-dir <path>",
                               "  --headless", "  --touch", "  --help, -h"})
      EXPECT_TRUE(has(r, option)) << option << "\n" << r.out;
    EXPECT_FALSE(has(r, "TOVRA variant=")) << "nothing is looked for after --help";
    EXPECT_FALSE(has(r, "refused")) << "what follows --help is not read";
  }
  EXPECT_FALSE(fs::exists(data_ + "/controls.cfg"));
}

TEST_F(FirstUse, HeadlessWithNothingToRunFailsAndSaysWhereItLooked) {
  Ran r = run({"--headless", "--asset-dir", assets_, "--data-dir", data_});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(has(r, "Nothing to run: no game build has its files")) << r.out;
  for (const char* missing : {"  qeb_jp: not found: assets/QeB_jp/bin/QeB.jar; not found: assets/QeB_jp/sp/QeB.sp;",
                              "  qeb_en: not found: assets/QeB/bin/QeB.jar;", "  vyr_jp: not found: assets/VyR_jp/",
                              "  vyr_en: not found: assets/VyR/"})
    EXPECT_TRUE(has(r, missing)) << missing << "\n" << r.out;
  EXPECT_TRUE(has(r, "Looked in: " + assets_ + ", ")) << r.out;
  // canonical resolves symbolic links, so a temporary folder reached through one still matches the
  // resolved path the program prints.
  EXPECT_TRUE(has(r, "the working folder " + fs::canonical(work_).string() + "\n")) << r.out;

  // The JP files are there but the language asked for needs the Chinese pack.
  copy_cartridge("qeb", "installed");
  r = run({"--headless", "--lang", "zh", "--asset-dir", assets_, "--data-dir", data_});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(has(r, "no game build has its files for --lang zh")) << r.out;
  EXPECT_TRUE(has(r, "  qeb_jp with ZH: not found: assets/translations/qeb_zh.json")) << r.out;
  EXPECT_FALSE(has(r, "  qeb_jp with ZH: not found: assets/QeB_jp/")) << "the JP files were found\n" << r.out;
}

TEST_F(FirstUse, AnEmptyScratchPadImageIsNamed) {
  struct Case {
    const char* game;
    const char* kind;
    const char* build;
    const char* sp;
    bool good_save;  // a save of the image's size beside it
  };
  const std::vector<Case> cases = {
      {"qeb", "installed", "qeb_jp", "assets/QeB_jp/sp/QeB.sp", true},
      {"qeb", "fresh", "qeb_jp", "assets/QeB_jp/sp/QeB.sp", false},
      {"vyr", "installed", "vyr_jp", "assets/VyR_jp/sp/VyR.sp", false},
      {"vyr", "installed", "vyr_en", "assets/VyR/sp/VyR.sp", true},
  };
  for (const Case& c : cases) {
    copy_cartridge(c.game, c.kind);
    // A save left by the case before would otherwise lie beside an image that is meant to have
    // none, as between the first two rows.
    fs::remove_all(data_);
    fs::create_directories(data_);
    const std::string sp = assets_ + "/" + c.sp;
    // The save is named after the image, with a prefix for one build: qeb_jp gets QeB.sp.sav,
    // vyr_en gets VyR_VyR.sp.sav.
    if (c.good_save) {
      // The save of an earlier run: as large as the image was.
      const std::string sav = data_ + "/" + (std::string(c.build) == "vyr_en" ? "VyR_" : "") +
                              fs::path(sp).filename().string() + ".sav";
      // This has to precede the truncation below, or the save would be empty as well.
      fs::copy_file(sp, sav);
    }
    // The file stays in place with zero bytes, so the run meets an empty image and not a missing
    // one.
    std::ofstream(sp, std::ios::trunc).close();
    const Ran r = run({"--game", c.build, "--headless", "--fast-forward", "--asset-dir", assets_, "--data-dir", data_});
    const std::string at = std::string(c.game) + " " + c.kind + " " + c.build;
    EXPECT_EQ(r.code, 1) << at << "\n" << r.out;
    EXPECT_TRUE(has(r, "The ScratchPad file " + sp + " is empty")) << at << "\n" << r.out;
    EXPECT_FALSE(has(r, "is damaged")) << at << ": the save is not blamed\n" << r.out;
    EXPECT_FALSE(has(r, "[Start-up failed]")) << at << "\n" << r.out;
  }
}

#ifdef TOVRA_HAVE_XTEST

class FirstUseWindow : public FirstUse {
 protected:
  void SetUp() override {
    FirstUse::SetUp();
    xvfb_ = find_xvfb();
    // The skip ends SetUp and keeps the test body from running; TearDown still removes the folder.
    if (xvfb_.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the launcher's window runs are skipped";
  }
  // Starts the launcher on `x` with no game files; its window, or 0.
  Window launch(XDisplay& x, pid_t& pid) {
    pid = start({"--asset-dir", assets_, "--data-dir", data_}, {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", x.name()}});
    return x.wait_window(pid);
  }
  // Closes the launcher's window and waits for its end.
  Ran close(XDisplay& x, Window win, pid_t pid) {
    Ran r;
    r.code = x.close_and_wait(win, pid);
    r.out = output();
    return r;
  }
  std::string xvfb_;
};

TEST_F(FirstUseWindow, TheLauncherLiesWhollyOnTheScreen) {
  struct Case {
    const char* screen;
    int sw, sh;
    int x, y, w, h;  // -1: only on the screen, with the launcher's shape
  };
  // On the larger screen the 540x900 window fits and is centred: (1920 - 540) / 2 = 690 and (1080
  // - 900) / 2 = 90. On the smaller one 900 rows do not fit in 800.
  const std::vector<Case> cases = {
      {"1280x800x24", 1280, 800, -1, -1, -1, -1},
      {"1920x1080x24", 1920, 1080, 690, 90, 540, 900},
  };
  for (const Case& c : cases) {
    XDisplay x(xvfb_, c.screen);
    ASSERT_TRUE(x.ok()) << c.screen;
    // Watching starts before the launch, so the window's first appearance is counted too.
    x.watch_maps();
    pid_t pid = -1;
    const Window win = launch(x, pid);
    ASSERT_NE(win, 0u) << c.screen << "\n" << output();
    int gx = 0, gy = 0, gw = 0, gh = 0;
    // The window settles where SDL put it: read once it stays the same over
    // ten reads and the launcher has drawn into it.
    ASSERT_FALSE(x.wait_drawn(win).rgb.empty()) << c.screen << "\n" << output();
    EXPECT_EQ(x.maps_seen(), 1) << c.screen << ": the window shows once, not made anew after it showed";
    // No real size is -1, so the first reading cannot match and leaves same at 0.
    int same = 0, last[4] = {-1, -1, -1, -1};
    const bool settled = wait_until(
        [&] {
          if (!x.geometry(win, gx, gy, gw, gh)) return false;
          const int now[4] = {gx, gy, gw, gh};
          // Any move or resize starts the count again; ten matches in a row take eleven equal
          // readings.
          same = std::equal(now, now + 4, last) ? same + 1 : 0;
          std::copy(now, now + 4, last);
          return same >= 10;
        },
        kWindowWaitMs);
    ASSERT_TRUE(settled) << c.screen;
    EXPECT_GE(gx, 0) << c.screen;
    EXPECT_GE(gy, 0) << c.screen;
    EXPECT_LE(gx + gw, c.sw) << c.screen;
    EXPECT_LE(gy + gh, c.sh) << c.screen;
    if (c.w > 0) {
      EXPECT_EQ(gx, c.x) << c.screen;
      EXPECT_EQ(gy, c.y) << c.screen;
      EXPECT_EQ(gw, c.w) << c.screen;
      EXPECT_EQ(gh, c.h) << c.screen;
    } else {
      EXPECT_EQ(gh, c.sh) << c.screen << ": as large as fits";
      // At full height 800 the ideal width is 480, as 480 * 900 / 800 = 540. The tolerance leaves
      // room for rounding: 481 gives 541.1 and passes, 482 gives 542.3 and fails.
      EXPECT_NEAR(gw * 900.0 / gh, 540.0, 1.5) << c.screen << ": " << gw << "x" << gh;
    }
    const Ran r = close(x, win, pid);
    EXPECT_EQ(r.code, 0) << c.screen << "\n" << r.out;
  }
}

TEST_F(FirstUseWindow, EnterOnAMissingBuildSaysWhatIsMissingAndWhere) {
  XDisplay x(xvfb_);
  ASSERT_TRUE(x.ok());
  pid_t pid = -1;
  const Window win = launch(x, pid);
  ASSERT_NE(win, 0u) << output();
  // This picture is the baseline for wait_changed, so it must be taken before the first Enter.
  const Picture before = x.wait_drawn(win);
  ASSERT_FALSE(before.rgb.empty()) << "the launcher never drew its window\n" << output();
  // A key sent before the window takes input is lost: Enter again while no
  // answer has come.
  const std::string answer = "TOVRA launcher: cannot play qeb_jp with ZH:";
  // Zero makes the first poll send Enter at once; later ones follow at least 10000 ms apart.
  int64_t next_tap = 0;
  const bool said = wait_until(
      [&] {
        // Looking for the answer before tapping means no further Enter is sent once it has come.
        if (output().find(answer) != std::string::npos) return true;
        if (tovra::platform::steady_ms() >= next_tap) {
          x.tap(win, XK_Return);
          next_tap = tovra::platform::steady_ms() + 10000;
        }
        return false;
      },
      kWindowWaitMs);
  // A failure here does not end the test, so the launcher is still closed below.
  EXPECT_TRUE(said) << output();
  const Picture after = x.wait_changed(win, before);
  EXPECT_FALSE(after.rgb.empty()) << "the answer to Enter never showed in the window";
  EXPECT_TRUE(x.window_of(pid) != 0) << "the launcher stays open";
  const Ran r = close(x, win, pid);
  EXPECT_EQ(r.code, 0) << r.out;
  // With no --lang given, the launcher tries the build with ZH, which needs three files: the jar,
  // the image and the translation pack.
  EXPECT_TRUE(has(r, "not found: assets/QeB_jp/bin/QeB.jar; not found: assets/QeB_jp/sp/QeB.sp; "
                     "not found: assets/translations/qeb_zh.json")) << r.out;
  EXPECT_TRUE(has(r, "looked in: " + assets_ + ", ")) << r.out;
  // Showing the answer must not resize the window.
  EXPECT_EQ(before.width, after.width);
  EXPECT_EQ(before.height, after.height);
}

#endif

}  // namespace
