// Runs tovra_collection and the stand-in collection program as subprocesses
// and checks exit codes, log lines, standard error and the files they leave.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "tests/common/child_process.h"
#include "tests/common/file_nodes.h"
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace fs = std::filesystem;
using tovra::platform::make_private_temp_dir;
using tovra::platform::read_file;
using tovra::platform::remove_tree;

extern char** environ;

namespace {

struct Outcome {
  int code = -1;
  std::string out;  // standard output and standard error, interleaved
};

class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args, const std::string& out_path,
        const std::map<std::string, std::string>& env, const std::string& cwd)
      : out_path_(out_path) {
    pid_ = tovra::test::spawn_program(program, args, env, cwd, out_path, out_path);
  }
  pid_t pid() const { return pid_; }
  std::string output() const {
    std::string s;
    read_file(out_path_, s);
    return s;
  }
  bool wait_for_output(const std::string& text, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 10) {
      if (output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  Outcome finish(int timeout_ms = 40000) {
    Outcome r;
    r.code = tovra::test::wait_exit(pid_, timeout_ms);
    r.out = output();
    return r;
  }

 private:
  std::string out_path_;
  pid_t pid_ = -1;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_private_temp_dir("tovra_host_prog");
    ASSERT_FALSE(dir_.empty());
    assets_ = dir_ + "/cart";
    data_ = dir_ + "/data";
    work_ = dir_ + "/work";
    fs::create_directories(data_);
    fs::create_directories(work_);
  }
  void TearDown() override { remove_tree(dir_); }

  // A build's two game files; the .sp is zero bytes of the given size.
  void add_build(const std::string& folder, const std::string& game, size_t sp_size = 1000) {
    fs::create_directories(assets_ + "/assets/" + folder + "/bin");
    fs::create_directories(assets_ + "/assets/" + folder + "/sp");
    std::ofstream(assets_ + "/assets/" + folder + "/bin/" + game + ".jar") << std::string("PK\x05\x06") + std::string(18, '\0');
    std::ofstream(assets_ + "/assets/" + folder + "/sp/" + game + ".sp") << std::string(sp_size, '\0');
  }
  std::string sp_of(const std::string& folder, const std::string& game) {
    return assets_ + "/assets/" + folder + "/sp/" + game + ".sp";
  }

  // Every run keeps its settings, saves and service state in a data folder
  // of its own (this one unless the case names another or none is wanted),
  // never beside the program, where a user of the build tree has theirs.
  Outcome run(const std::string& program, std::vector<std::string> args,
          const std::map<std::string, std::string>& env = {}) {
    if (std::find(args.begin(), args.end(), "--data-dir") == args.end() &&
        std::find(args.begin(), args.end(), "--no-data-dir") == args.end()) {
      args.insert(args.begin(), {"--data-dir", data_});
    }
    args.erase(std::remove(args.begin(), args.end(), "--no-data-dir"), args.end());
    Child c(program, args, dir_ + "/out" + std::to_string(runs_++) + ".txt", env, work_);
    return c.finish();
  }
  Outcome app(std::vector<std::string> args, const std::map<std::string, std::string>& env = {}) {
    return run(TOVRA_TEST_APP, std::move(args), env);
  }

  std::string dir_, assets_, data_, work_;
  int runs_ = 0;
};

bool has(const Outcome& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

// ---- the deliverable ----

TEST_F(ProgramTest, CollectionRunsItsLinkedBuildsAndRefusesTheOthers) {
  add_build("QeB_jp", "QeB");
  add_build("VyR_jp", "VyR");
  // The first game is linked: it boots, and on this empty image with no
  // service its start-up download fails, which a headless run ends as a
  // failed start.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--game", "qeb_jp", "--headless"}, {"--game", "QEB", "--headless"}}) {
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--asset-dir", assets_});
    Outcome r = run(TOVRA_COLLECTION, a);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r, "TOVRA SDL_main starting...")) << r.out;
    EXPECT_TRUE(has(r, "TOVRA variant=qeb_jp ready=1")) << r.out;
    EXPECT_TRUE(has(r, "TOVRA launching qeb lang=")) << r.out;
    EXPECT_FALSE(has(r, "is not built")) << r.out;
  }
  // The second game is linked too: its start-up download fails the same way.
  Outcome r = run(TOVRA_COLLECTION, {"--game", "vyr_jp", "--headless", "--asset-dir", assets_});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(has(r, "TOVRA variant=vyr_jp ready=1")) << r.out;
  EXPECT_TRUE(has(r, "TOVRA launching vyr lang=")) << r.out;
  EXPECT_FALSE(has(r, "is not built")) << r.out;
}

// ---- every row of the failure table, through the stand-in builds ----

TEST_F(ProgramTest, ExitCodesAndReports) {
  add_build("QeB_jp", "QeB");
  add_build("VyR_jp", "VyR");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {{"--game", "nosuch"}, 1, {"--game: refused: 'nosuch' is none of qeb, vyr, qeb_jp, qeb_en, vyr_jp, vyr_en\n"}},
      {{"--game", "qeb_jp"}, 0, {"TOVRA launching qeb lang=0", "CLINIT", "RETURNED"}},
      {{"--game", "vyr_en"}, 1, {"TOVRA selected variant not compiled (title=vyr, lang=2)"}},
      {{"--game", "qeb_en"},
       1,
       {"Failed to open ScratchPad file: assets/QeB/sp/QeB.sp", "TOVRA DojaRuntime::init FAILED for qeb"}},
      {{"--game", "vyr_jp"},
       3,
       {"TOVRA Fatal Error: stand-in build failed", "[Fatal Error] stand-in build failed"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> a = c.args;
    a.insert(a.end(), {"--headless", "--fast-forward", "--asset-dir", assets_, "--data-dir", data_});
    Outcome r = app(a);
    EXPECT_EQ(r.code, c.code) << c.args[1] << "\n" << r.out;
    for (const auto& line : c.lines) EXPECT_TRUE(has(r, line)) << c.args[1] << " lacks " << line << "\n" << r.out;
  }
  // The EN stand-in throws a JavaException out of its static initialiser.
  add_build("QeB", "QeB");
  Outcome r = app({"--game", "qeb_en", "--headless", "--asset-dir", assets_});
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_TRUE(has(r, "TOVRA Uncaught JavaException ref=7")) << r.out;
  EXPECT_TRUE(has(r, "[Uncaught JavaException] a thrown Java object in a method that cannot be named (object 7, ref=7)\n")) << r.out;
}

TEST_F(ProgramTest, GameKeysAndLanguageWords) {
  add_build("QeB_jp", "QeB");
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const std::vector<Case> cases = {
      // an exact build without --lang runs with the overlay language
      {{"--game", "qeb_jp"}, "TOVRA launching qeb lang=0"},
      {{"--game", "QEB_JP", "--lang", "orig"}, "TOVRA launching qeb lang=1"},
      {{"--game", "qeb_jp", "--lang", "EN"}, "TOVRA launching qeb lang=0"},
      // a bare key picks the first available language: no pack, so JP
      {{"--game", "qeb"}, "TOVRA launching qeb lang=1"},
      {{"--game", "qeb", "--lang", "Japanese"}, "TOVRA launching qeb lang=1"},
      // an unknown word, or a value option without its value, is refused
      {{"--lang", "klingon"}, "--lang: refused: 'klingon' is none of auto, zh, cn, chinese, jp, ja, japanese, orig, original, en, eng, english\n"},
      {{"--lang", "ja"}, "TOVRA launching qeb lang=1"},
      {{"--lang", "auto"}, "TOVRA launching qeb lang=1"},
      {{"--game"}, "--game: refused: it needs a value\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> a = {"--headless", "--fast-forward", "--asset-dir", assets_};
    a.insert(a.end(), c.args.begin(), c.args.end());
    Outcome r = app(a);
    // A refused value ends the program with 1 before any game is chosen.
    EXPECT_EQ(r.code, c.line.rfind("--", 0) == 0 ? 1 : 0) << r.out;
    EXPECT_TRUE(has(r, c.line)) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "") << "\n" << r.out;
  }
  // Headless, a chosen language that no build has: nothing runs, which is a
  // failure.
  Outcome r = app({"--headless", "--lang", "zh", "--asset-dir", assets_});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(has(r, "Nothing to run: no game build has its files for --lang zh")) << r.out;
  EXPECT_TRUE(has(r, "TOVRA launcher exited without selecting a game (proceed=0")) << r.out;
  EXPECT_TRUE(has(r, "TOVRA variant=qeb_jp ready=1")) << r.out;
  EXPECT_TRUE(has(r, "TOVRA variant=vyr_jp ready=0")) << r.out;
}

// A build whose files are symbolic links to files kept elsewhere is one the
// launcher offers and a headless start plays, as it plays the files.
TEST_F(ProgramTest, ABuildWhoseFilesAreLinksIsOffered) {
  add_build("QeB_jp", "QeB");
  fs::create_directories(dir_ + "/kept");
  for (const char* file : {"/bin/QeB.jar", "/sp/QeB.sp"}) {
    const std::string at = assets_ + "/assets/QeB_jp" + file;
    const std::string kept = dir_ + "/kept/" + fs::path(file).filename().string();
    fs::rename(at, kept);
    fs::create_symlink(kept, at);
  }
  Outcome r = app({"--headless", "--fast-forward", "--asset-dir", assets_});
  EXPECT_TRUE(has(r, "TOVRA variant=qeb_jp ready=1")) << r.out;
  EXPECT_TRUE(has(r, "TOVRA launching qeb lang=1")) << r.out;
  EXPECT_FALSE(has(r, "Nothing to run")) << r.out;
}

TEST_F(ProgramTest, MisspelledOptionsAreWarnedAboutAndBadNumbersRefused) {
  add_build("QeB_jp", "QeB");
  // A misspelt option and its value are skipped with a warning each; the
  // largest frame limit plays.
  Outcome r = app({"--game", "qeb_jp", "--headless", "--fast-forward", "--max-frames", "2147483647", "--asset-dir",
                   assets_, "--max-frame", "2"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(has(r, "RETURNED")) << r.out;
  EXPECT_TRUE(has(r, "FRAME 5")) << r.out;
  EXPECT_TRUE(has(r, "warning: unknown option '--max-frame' ignored\nwarning: unknown option '2' ignored\n")) << r.out;
  // A frame limit too large for its type, or a value option at the end, is
  // refused: nothing runs.
  r = app({"--game", "qeb_jp", "--headless", "--max-frames", "4294967297", "--asset-dir", assets_});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(has(r, "--max-frames: refused: '4294967297' is outside 0..2147483647\n")) << r.out;
  EXPECT_FALSE(has(r, "CLINIT")) << r.out;
  r = app({"--game", "qeb_jp", "--headless", "--asset-dir", assets_, "--scale"});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(has(r, "--scale: refused: it needs a value\n")) << r.out;
  // A folder for the assets that is not there is refused, not passed over
  // for the working folder's.
  for (const std::string& where : {assets_ + "/none", assets_ + "/assets/QeB_jp/bin/QeB.jar"}) {
    SCOPED_TRACE(where);
    r = app({"--game", "qeb_jp", "--headless", "--fast-forward", "--asset-dir", where});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r, "--asset-dir: refused: ")) << r.out;
    EXPECT_FALSE(has(r, "CLINIT")) << r.out;
  }
}

TEST_F(ProgramTest, FrameLimitEndsThroughTheExitPathAndFlushes) {
  add_build("QeB_jp", "QeB");
  Outcome r = app({"--game", "qeb_jp", "--headless", "--fast-forward", "--max-frames", "2", "--asset-dir", assets_,
               "--data-dir", data_});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(has(r, "FRAME 2")) << r.out;
  EXPECT_FALSE(has(r, "FRAME 3")) << r.out;
  EXPECT_FALSE(has(r, "RETURNED")) << r.out;
  std::vector<uint8_t> sav;
  ASSERT_TRUE(read_file(data_ + "/QeB.sp.sav", sav)) << r.out;
  ASSERT_EQ(sav.size(), 1000u);
  EXPECT_EQ(sav[0], 0x5A);
  // Headless runs never write controls.cfg.
  EXPECT_FALSE(fs::exists(data_ + "/controls.cfg"));

  // Without a data directory the overlay lies beside the .sp; start returning
  // ends through main, which still flushes. The working folder's settings
  // file is the one read.
  std::ofstream(work_ + "/controls.cfg") << "player_name=WORK\n";
  Outcome r2 = app({"--game", "qeb_jp", "--headless", "--fast-forward", "--asset-dir", assets_, "--no-data-dir"});
  EXPECT_EQ(r2.code, 0) << r2.out;
  EXPECT_TRUE(has(r2, "RETURNED"));
  EXPECT_TRUE(fs::exists(sp_of("QeB_jp", "QeB") + ".sav"));
}

// A windowed run that waits in the launcher, where nobody picks a game, ends
// at its frame limit as it would in the game: exit code 0, with a line.
TEST_F(ProgramTest, FrameLimitEndsARunWaitingInTheLauncher) {
  add_build("QeB_jp", "QeB");
  Outcome r = app({"--max-frames", "5", "--asset-dir", assets_, "--data-dir", data_},
                  {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(has(r, "TOVRA launcher: the frame limit of 5 frames was reached before a game was chosen")) << r.out;
  EXPECT_FALSE(has(r, "CLINIT")) << r.out;
}

// A run waiting in the launcher, where nobody picks a game, ends on a
// termination signal as closing the window does: exit code 0. SIGHUP (the
// terminal closed) among them, whose default action would end the process
// by the signal.
TEST_F(ProgramTest, TerminationSignalEndsARunWaitingInTheLauncher) {
  add_build("QeB_jp", "QeB");
  for (const int sig : {SIGHUP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    Child c(TOVRA_TEST_APP, {"--asset-dir", assets_, "--data-dir", data_},
            dir_ + "/launcher" + std::to_string(sig) + ".txt",
            {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, work_);
    // The builds are looked for just before the launcher opens.
    ASSERT_TRUE(c.wait_for_output("TOVRA title=vyr zh_pack_ready=", 20000)) << c.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(c.pid(), sig);
    Outcome r = c.finish();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has(r, "TOVRA launcher exited without selecting a game (proceed=0")) << r.out;
    EXPECT_FALSE(has(r, "CLINIT")) << r.out;
  }
}

TEST_F(ProgramTest, WindowedRunUnderTheDummyDriverWritesSettings) {
  add_build("QeB_jp", "QeB");
  Outcome r = app({"--game", "qeb_jp", "--max-frames", "3", "--asset-dir", assets_, "--data-dir", data_},
              {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(r.code, 0) << r.out;
  std::string cfg;
  ASSERT_TRUE(read_file(data_ + "/controls.cfg", cfg)) << r.out;
  EXPECT_EQ(cfg.rfind("# tovra-mobile-recomp keybindings", 0), 0u);
  tovra::test::expect_no_temporaries(data_);
}

// SIGTERM, and SIGHUP (the terminal closed) alike, end the run as a quit
// does: the save is written and the exit code is 0.
TEST_F(ProgramTest, TerminationSignalEndsTheRunNormally) {
  add_build("QeB_jp", "QeB");
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    fs::remove(data_ + "/QeB.sp.sav");
    Child c(TOVRA_TEST_APP, {"--game", "qeb_jp", "--headless", "--asset-dir", assets_, "--data-dir", data_},
            dir_ + "/sig" + std::to_string(sig) + ".txt", {{"TOVRA_TEST_LOOP", "1"}}, work_);
    ASSERT_TRUE(c.wait_for_output("FRAME 2", 20000)) << c.output();
    ::kill(c.pid(), sig);
    Outcome r = c.finish();
    EXPECT_EQ(r.code, 0) << r.out;
    std::vector<uint8_t> sav;
    ASSERT_TRUE(read_file(data_ + "/QeB.sp.sav", sav));
    EXPECT_EQ(sav[0], 0x5A);
    EXPECT_FALSE(fs::exists(data_ + "/controls.cfg")) << "without a window the signal path saves no settings";
  }
}

TEST_F(ProgramTest, TerminationSignalWithAWindowSavesSettings) {
  add_build("QeB_jp", "QeB");
  std::ofstream(data_ + "/controls.cfg") << "player_name=SIGNALLED\n";
  // --fps 15 is this run's one change of a setting: the save writes it.
  Child c(TOVRA_TEST_APP, {"--game", "qeb_jp", "--fps", "15", "--asset-dir", assets_, "--data-dir", data_},
          dir_ + "/sigw.txt",
          {{"TOVRA_TEST_LOOP", "1"}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, work_);
  ASSERT_TRUE(c.wait_for_output("FRAME 2", 20000)) << c.output();
  std::string cfg;
  read_file(data_ + "/controls.cfg", cfg);
  EXPECT_EQ(cfg, "player_name=SIGNALLED\n") << "a readable file is not rewritten at start";
  ::kill(c.pid(), SIGINT);
  Outcome r = c.finish();
  EXPECT_EQ(r.code, 0) << r.out;
  ASSERT_TRUE(read_file(data_ + "/controls.cfg", cfg));
  EXPECT_EQ(cfg, "high_fps_mode=0\nplayer_name=SIGNALLED\n") << "the change written over the file's own lines";
}

// ---- startup guard ----

TEST_F(ProgramTest, StartupGuardStopsOnARunningFarlow) {
  const std::string bin = dir_ + "/bin";
  fs::create_directories(bin);
  fs::copy_file("/bin/sleep", bin + "/farlow");
  fs::permissions(bin + "/farlow", fs::perms::owner_all);
  Child farlow(bin + "/farlow", {"60"}, dir_ + "/farlow.txt", {}, "");
  // Wait until the copy runs under its name.
  bool seen = false;
  for (int i = 0; i < 500 && !seen; ++i) {
    std::error_code ec;
    seen = fs::read_symlink("/proc/" + std::to_string(farlow.pid()) + "/exe", ec).filename() == "farlow";
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(seen);
  for (const char* program : {TOVRA_COLLECTION, TOVRA_TEST_APP}) {
    Outcome r = run(program, {"--headless"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r, "Startup blocked: detected `farlow` on this device.\n"
                       "启动已阻止：检测到本机安装或运行了 `farlow`。\n\n"
                       "Detected item(s) / 命中项:\n")) << r.out;
    EXPECT_TRUE(has(r, "  - process: farlow.exe (PID " + std::to_string(farlow.pid()) + ")\n")) << r.out;
    EXPECT_TRUE(has(r, "\nPlease completely uninstall/remove `farlow` and try again.\n"
                       "请彻底卸载或移除 `farlow` 后重试。\n")) << r.out;
    EXPECT_FALSE(has(r, "TOVRA SDL_main starting...")) << "the guard runs first";
  }
  ::kill(farlow.pid(), SIGKILL);
  farlow.finish();

  // Nothing found: start-up goes on (to find no game files here).
  Outcome r = run(TOVRA_COLLECTION, {"--headless"});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(has(r, "Nothing to run: no game build has its files")) << r.out;
  EXPECT_FALSE(has(r, "Startup blocked")) << r.out;
}

TEST_F(ProgramTest, StartupGuardReportsInstalledFolders) {
  const std::string appdata = dir_ + "/AppData";
  fs::create_directories(appdata + "/farlow");
  const std::string profile = dir_ + "/Profile";
  fs::create_directories(profile + "/Desktop");
  std::ofstream(profile + "/Desktop/farlow.lnk") << "x";
  Outcome r = run(TOVRA_COLLECTION, {"--headless"},
              {{"APPDATA", appdata}, {"USERPROFILE", profile}, {"LOCALAPPDATA", ""}, {"ProgramFiles", ""}});
  EXPECT_EQ(r.code, 1) << r.out;
  const size_t d = r.out.find("  - dir: " + fs::canonical(appdata).string() + "/farlow\n");
  const size_t f = r.out.find("  - file: " + fs::canonical(profile).string() + "/Desktop/farlow.lnk\n");
  EXPECT_NE(d, std::string::npos) << r.out;
  EXPECT_NE(f, std::string::npos) << r.out;
  EXPECT_LT(d, f) << "candidates are reported in their order";
}

}  // namespace
