// Runs the single-game programs as subprocesses (the stand-in game, and the
// real programs where they are built) and checks exit codes, standard output
// and standard error, and the files they leave.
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

using Env = std::map<std::string, std::string>;

struct Outcome {
  int code = -1;
  std::string out, err;
};

pid_t spawn(const std::string& program, const std::vector<std::string>& args, const Env& env, const std::string& cwd,
            const std::string& out_path, const std::string& err_path) {
  return tovra::test::spawn_program(program, args, env, cwd, out_path, err_path);
}
using tovra::test::wait_exit;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The KEY lines of the stand-in, in order.
std::vector<std::string> key_lines(const std::string& out) {
  std::vector<std::string> lines;
  size_t at = 0;
  while ((at = out.find("KEY ", at)) != std::string::npos) {
    const size_t end = out.find('\n', at);
    lines.push_back(out.substr(at, end - at));
    at = end;
  }
  return lines;
}

// The value after "<tag> " up to the end of its line.
std::string line_value(const std::string& out, const std::string& tag) {
  const size_t at = out.find(tag + " ");
  if (at == std::string::npos) return "";
  const size_t from = at + tag.size() + 1;
  return out.substr(from, out.find('\n', from) - from);
}

class SingleProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_private_temp_dir("tovra_single_prog");
    ASSERT_FALSE(dir_.empty());
    work_ = dir_ + "/work";
    tmp_ = dir_ + "/tmp";
    fs::create_directories(work_);
    fs::create_directories(tmp_);
  }
  void TearDown() override { remove_tree(dir_); }

  // The stand-in's two game files under the work folder, at their default places.
  void add_game_files(size_t sp_size = 1000) {
    fs::create_directories(work_ + "/assets/Test/bin");
    fs::create_directories(work_ + "/assets/Test/sp");
    std::ofstream(work_ + "/assets/Test/bin/Test.jar") << std::string("PK\x05\x06") + std::string(18, '\0');
    std::ofstream(work_ + "/assets/Test/sp/Test.sp") << std::string(sp_size, '\0');
  }
  std::string sp() const { return work_ + "/assets/Test/sp/Test.sp"; }

  // Every run reads and writes its own settings file, never one beside the
  // program (the one a user of the build tree gets).
  Outcome run(const std::string& program, std::vector<std::string> args, Env env = {}) {
    if (std::find(args.begin(), args.end(), "--config") == args.end()) {
      args.insert(args.begin(), {"--config", dir_ + "/controls.cfg"});
    }
    env.emplace("TMPDIR", tmp_);
    const std::string base = dir_ + "/run" + std::to_string(runs_++);
    const pid_t pid = spawn(program, args, env, work_, base + ".out", base + ".err");
    Outcome r;
    r.code = wait_exit(pid, 40000);
    read_file(base + ".out", r.out);
    read_file(base + ".err", r.err);
    return r;
  }
  Outcome app(const std::vector<std::string>& args, const Env& env = {}) { return run(TOVRA_TEST_SINGLE, args, env); }
  // A windowed start (on SDL's dummy drivers) or a headless one.
  Outcome app_started(bool windowed, std::vector<std::string> args) {
    if (!windowed) args.push_back("--headless");
    return app(args, {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
  }

  std::string dir_, work_, tmp_;
  int runs_ = 0;
};

// ---- --help ----

TEST_F(SingleProgramTest, HelpPrintsTheUsageAndEndsAtOnce) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"-h"},
                                               {"--scale", "2", "--help", "--sp", "nowhere.sp"},
                                               {"--autosave-self-test", "-h", "--bogus"}}) {
    Outcome r = app(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind(std::string("Usage: ") + TOVRA_TEST_SINGLE + " [options]\n", 0), 0u) << r.out;
    EXPECT_TRUE(has(r.out, "(default: assets/Test/bin/Test.jar)\n")) << r.out;
    EXPECT_TRUE(has(r.out, "(default: assets/Test/sp/Test.sp)\n")) << r.out;
    EXPECT_TRUE(has(r.out, "  --inject-key <F:K>    Inject DoJa key K at frame F (or F1-F2:K span)\n"));
    EXPECT_FALSE(has(r.out, "CLINIT")) << "the game does not start";
    EXPECT_EQ(r.err, "") << "nothing after --help is read and nothing is initialised";
  }
  EXPECT_TRUE(fs::is_empty(tmp_)) << "--help makes no scratch folder";
  EXPECT_FALSE(fs::exists(work_ + "/controls.cfg"));
}

TEST_F(SingleProgramTest, EachProgramShowsItsOwnPaths) {
  struct Program {
    const char* path;
    const char* jar;
    const char* sp;
  };
  const std::vector<Program> programs = {
#ifdef TOVRA_QEB_JP
      {TOVRA_QEB_JP, "assets/QeB_jp/bin/QeB.jar", "assets/QeB_jp/sp/QeB.sp"},
#endif
#ifdef TOVRA_QEB_EN
      {TOVRA_QEB_EN, "assets/QeB/bin/QeB.jar", "assets/QeB/sp/QeB.sp"},
#endif
#ifdef TOVRA_VYR_JP
      {TOVRA_VYR_JP, "assets/VyR_jp/bin/VyR.jar", "assets/VyR_jp/sp/VyR.sp"},
#endif
#ifdef TOVRA_VYR_EN
      {TOVRA_VYR_EN, "assets/VyR/bin/VyR.jar", "assets/VyR/sp/VyR.sp"},
#endif
  };
  if (programs.empty()) GTEST_SKIP() << "no game build is linked yet";
  for (const Program& p : programs) {
    Outcome r = run(p.path, {"--help"});
    EXPECT_EQ(r.code, 0) << p.path;
    EXPECT_TRUE(has(r.out, std::string("Path to original .jar file (default: ") + p.jar + ")\n")) << r.out;
    EXPECT_TRUE(has(r.out, std::string("Path to original .sp file  (default: ") + p.sp + ")\n")) << r.out;
    // Without game files the start-up stops at the ScratchPad.
    r = run(p.path, {"--headless", "--fast-forward"});
    EXPECT_EQ(r.code, 1) << p.path << "\n" << r.err;
    EXPECT_EQ(r.err, std::string("Failed to open ScratchPad file: ") + p.sp + "\nnot found: " + p.jar +
                         "\nnot found: " + p.sp + "\nlooked in: the working folder " + work_ + ", " +
                         fs::path(p.path).parent_path().string() + "/\n")
        << p.path;
  }
}

// Every option the README names is one a program knows: each "--word" of
// the README is in the --help text of the collection, a game program or the
// server (those on a scripts/fuzz.sh line, in that script).
TEST_F(SingleProgramTest, EveryOptionTheReadmeNamesIsInAProgramsHelp) {
  std::string readme, fuzz_script;
  ASSERT_TRUE(read_file(std::string(TOVRA_SOURCE_DIR) + "/README.md", readme));
  ASSERT_TRUE(read_file(std::string(TOVRA_SOURCE_DIR) + "/scripts/fuzz.sh", fuzz_script));
  std::vector<std::string> programs = {TOVRA_COLLECTION, TOVRA_SERVER};
#ifdef TOVRA_QEB_JP
  programs.push_back(TOVRA_QEB_JP);
#endif
#ifdef TOVRA_VYR_EN
  programs.push_back(TOVRA_VYR_EN);
#endif
  std::string help;
  for (const std::string& p : programs) {
    Outcome r = run(p, {"--help"});
    EXPECT_EQ(r.code, 0) << p << "\n" << r.err;
    EXPECT_TRUE(has(r.out, "  --")) << p << " lists no option:\n" << r.out;
    help += r.out;
  }
  auto option_char = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; };
  size_t named = 0;
  size_t line_start = 0;
  for (size_t at = readme.find("--"); at != std::string::npos; at = readme.find("--", at + 2)) {
    // A whole option: "--" after a blank, a backtick or a bracket, then a letter.
    if (at > 0 && option_char(readme[at - 1])) continue;
    if (at + 2 >= readme.size() || readme[at + 2] < 'a' || readme[at + 2] > 'z') continue;
    size_t end = at + 2;
    while (end < readme.size() && option_char(readme[end])) ++end;
    const std::string option = readme.substr(at, end - at);
    line_start = readme.rfind('\n', at);
    const std::string line = readme.substr(line_start + 1, readme.find('\n', at) - line_start - 1);
    ++named;
    if (has(line, "scripts/fuzz.sh")) {
      EXPECT_TRUE(has(fuzz_script, option)) << option << " (on: " << line << ") is not an option of scripts/fuzz.sh";
      continue;
    }
    EXPECT_TRUE(has(help, "  " + option + " ") || has(help, "  " + option + ",") || has(help, "  " + option + "\n"))
        << option << " (on: " << line << ") is in no program's --help";
  }
  EXPECT_GT(named, 30u) << "the README's options were not found";
}

// ---- start-up failures and exit codes ----

TEST_F(SingleProgramTest, MissingScratchPadEndsWithOne) {
  Outcome r = app({"--headless"});
  EXPECT_EQ(r.code, 1);
  // Which files are missing, and where they were looked for.
  const std::string places = "looked in: the working folder " + work_ + ", " +
                             fs::path(TOVRA_TEST_SINGLE).parent_path().string() + "/\n";
  EXPECT_EQ(r.err, "Failed to open ScratchPad file: assets/Test/sp/Test.sp\nnot found: assets/Test/bin/Test.jar\n"
                   "not found: assets/Test/sp/Test.sp\n" + places);
  EXPECT_FALSE(has(r.out, "CLINIT"));
  add_game_files();
  r = app({"--headless", "--sp", "elsewhere/none.sp"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Failed to open ScratchPad file: elsewhere/none.sp\nnot found: elsewhere/none.sp\n" + places);
}

TEST_F(SingleProgramTest, ExitCodesOfTheGameOutcomes) {
  add_game_files();
  struct Case {
    std::string game;
    std::vector<std::string> args;
    int code;
    std::vector<std::string> out;
    std::string err;
    bool flushed;
  };
  const std::vector<Case> cases = {
      {"plays", {}, 0, {"CLINIT", "RETURNED"}, "", true},
      {"plays", {"--max-frames", "3"}, 0, {"CLINIT"}, "", true},
      {"java", {}, 2, {}, "[Uncaught JavaException] a thrown Java object in a method that cannot be named (object 7, ref=7)\n", false},
      {"fatal", {}, 3, {"CLINIT"}, "[Fatal Error] stand-in build failed\n", false},
  };
  for (const Case& c : cases) {
    fs::remove(sp() + ".sav");
    std::vector<std::string> args = {"--headless", "--fast-forward"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome r = app(args, {{"TOVRA_SINGLE_TEST_GAME", c.game}});
    EXPECT_EQ(r.code, c.code) << c.game << "\n" << r.out << r.err;
    for (const auto& line : c.out) EXPECT_TRUE(has(r.out, line + "\n")) << c.game << " lacks " << line;
    EXPECT_EQ(r.err, c.err) << c.game;
    if (!c.args.empty()) {
      EXPECT_FALSE(has(r.out, "RETURNED")) << "the frame limit ends the run inside the game";
    }
    std::vector<uint8_t> sav;
    EXPECT_EQ(read_file(sp() + ".sav", sav) && sav.size() == 1000 && sav[0] == 0x5A, c.flushed) << c.game;
  }
}

// ---- frame limit, frame dump and scripted keys ----

// The picture file of --dump-ppm is replaced as every file the programs
// write: a FIFO or a device node there (the test's own), or a link to one,
// is never waited on nor written; said once, and the run ends as it would.
TEST_F(SingleProgramTest, APictureFileThatIsNoRegularFileIsLeftAsItIs) {
  add_game_files();
  const std::vector<std::pair<mode_t, bool>> cases = {
      {S_IFIFO, false}, {S_IFIFO, true}, {S_IFCHR, false}, {S_IFCHR, true}};
  for (const auto& [kind, through_link] : cases) {
    SCOPED_TRACE(std::string(kind == S_IFIFO ? "fifo" : "device") + (through_link ? " through a link" : ""));
    const std::string node = dir_ + "/node", link = dir_ + "/frame.ppm";
    fs::remove(node);
    fs::remove(link);
    if (!tovra::test::make_node(node, kind)) continue;
    if (through_link) fs::create_symlink("node", link);
    const std::string ppm = through_link ? link : node;
    Outcome r = app({"--headless", "--fast-forward", "--max-frames", "3", "--dump-ppm", ppm});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "Cannot write the picture file " + ppm + ": it is not a regular file\n");
    tovra::test::expect_node_kept(node, kind);
    if (through_link) {
      EXPECT_TRUE(fs::is_symlink(link));
    }
    tovra::test::expect_no_temporaries(dir_);
  }
}

TEST_F(SingleProgramTest, FrameLimitWritesTheLastFrameAsBinaryPpm) {
  add_game_files();
  struct Case {
    std::vector<std::string> args;
    int width, height;
  };
  const std::vector<Case> cases = {
      {{}, 720, 780},
      {{"--scale", "1", "--font-mode", "pixel"}, 240, 260},
      {{"--scale", "2", "--font-mode", "pixel"}, 480, 520},
      {{"--scale", "1"}, 720, 780},  // the HD picture keeps at least its threefold size
  };
  for (const Case& c : cases) {
    const std::string ppm = dir_ + "/frame.ppm";
    fs::remove(ppm);
    std::vector<std::string> args = {"--headless", "--fast-forward", "--max-frames", "3", "--dump-ppm", ppm};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome r = app(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(has(r.out, "RETURNED"));
    std::string data;
    ASSERT_TRUE(read_file(ppm, data)) << r.out << r.err;
    const std::string header = "P6\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n255\n";
    ASSERT_EQ(data.rfind(header, 0), 0u) << data.substr(0, 20);
    ASSERT_EQ(data.size(), header.size() + static_cast<size_t>(c.width) * c.height * 3);
    // The third frame's picture: its number in the blue channel.
    EXPECT_EQ(static_cast<uint8_t>(data[header.size()]), 0x10);
    EXPECT_EQ(static_cast<uint8_t>(data[header.size() + 1]), 0x20);
    EXPECT_EQ(static_cast<uint8_t>(data[header.size() + 2]), 3);
  }
  // A dump path without a frame limit writes nothing.
  const std::string ppm = dir_ + "/none.ppm";
  Outcome r = app({"--headless", "--fast-forward", "--dump-ppm", ppm});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(has(r.out, "RETURNED"));
  EXPECT_FALSE(fs::exists(ppm));
}

TEST_F(SingleProgramTest, InjectedKeysReachTheGameOnTheirFrames) {
  add_game_files();
  Outcome r = app({"--headless", "--fast-forward", "--inject-key", "2-3:5", "--inject-key", "4:7", "--inject-key",
                   "6:9", "--inject-key", "12:1"});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> want = {"KEY press 5 at 2",   "KEY release 5 at 4", "KEY press 7 at 4",
                                         "KEY release 7 at 5", "KEY press 9 at 6",   "KEY release 9 at 7"};
  EXPECT_EQ(key_lines(r.out), want) << r.out;
  // A key without its frame, a number that names no key and a span that
  // runs backwards are refused, and no key is played.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"8", "'8' is not F:K or F1-F2:K"},
      {"5:99999", "'99999' names no key (0..30 a phone key, 100..106 a host key)"},
      {"10-5:20", "'10-5' runs backwards: its last frame comes before its first"},
  };
  for (const auto& [value, why] : refused) {
    SCOPED_TRACE(value);
    r = app({"--headless", "--fast-forward", "--inject-key", "2-3:5", "--inject-key", value});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.err, "--inject-key: refused: " + why + "\n");
    EXPECT_TRUE(key_lines(r.out).empty()) << r.out;
  }
}

// ---- switches, overrides and the settings file ----

TEST_F(SingleProgramTest, SuiteSwitchesRunHeadlessAndFastForward) {
  add_game_files();
  struct Case {
    std::string option;
    std::string flags;
  };
  const std::vector<Case> cases = {
      {"--pvp-self-test", "FLAGS pvp=1 bot=0 assist=0 autosave=0"},
      {"--assist-self-test", "FLAGS pvp=0 bot=0 assist=1 autosave=0"},
      {"--autosave-self-test", "FLAGS pvp=0 bot=0 assist=0 autosave=1"},
  };
  for (const Case& c : cases) {
    // The stand-in game runs no suite: whichever way it ends, the run ends
    // with 1 and says that the suites gave no verdict.
    Outcome r = app({c.option, "--max-frames", "2"});
    EXPECT_EQ(r.code, 1) << c.option << "\n" << r.err;
    EXPECT_EQ(r.err, "[SELF-TEST NOT RUN] " + c.option +
                         ": the suites did not run to their verdict (the program ended first)\n");
    EXPECT_TRUE(has(r.out, c.flags + "\n")) << r.out;
    EXPECT_TRUE(has(r.out, "RUN headless=1 fast_forward=1 fps=60 max_frames=2")) << r.out;
  }
  Outcome r = app({"--pvp-auto-bot", "--headless", "--max-frames", "1"});
  EXPECT_TRUE(has(r.out, "FLAGS pvp=0 bot=1 assist=0 autosave=0\n")) << r.out;
  EXPECT_TRUE(has(r.out, "RUN headless=1 fast_forward=0 ")) << "the bot switch sets nothing else";
}

TEST_F(SingleProgramTest, SwitchesWhosePartIsNotLinkedAreRefused) {
  add_game_files();
  const Env without{{"TOVRA_SINGLE_TEST_PARTS", "none"}};
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--pvp-create"}, "[Fatal Error] --pvp-create: this program is built without the online battle engine\n"},
      {{"--pvp-join", "3"}, "[Fatal Error] --pvp-join: this program is built without the online battle engine\n"},
      {{"--pvp-self-test"},
       "[Fatal Error] --pvp-self-test: this program is built without the online battle verification suites\n"},
      {{"--assist-self-test"},
       "[Fatal Error] --assist-self-test: this program is built without the assist verification suite\n"},
      {{"--autosave-self-test"},
       "[Fatal Error] --autosave-self-test: this program is built without the autosave verification suite\n"},
  };
  for (const auto& [args, line] : cases) {
    std::vector<std::string> a = args;
    a.push_back("--headless");
    Outcome r = app(a, without);
    EXPECT_EQ(r.code, 3) << args[0];
    EXPECT_EQ(r.err, line);
    EXPECT_FALSE(has(r.out, "CLINIT")) << args[0];
  }
  EXPECT_TRUE(fs::is_empty(tmp_)) << "a refused run makes no scratch folder";
  EXPECT_FALSE(fs::exists(sp() + ".sav"));
  // The bot switch alone asks for nothing the program lacks.
  Outcome r = app({"--pvp-auto-bot", "--headless", "--fast-forward"}, without);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(has(r.out, "RETURNED"));
}

TEST_F(SingleProgramTest, OverridesWinOverTheSettingsFile) {
  add_game_files();
  const std::string cfg = dir_ + "/my.cfg";
  std::ofstream(cfg) << "player_name=FILE\nassist_buster_mult=7\nassist_damage_pct=50\nonline_mode=1\n"
                        "server_url=file.example:1\n";
  struct Case {
    std::vector<std::string> args;
    std::string settings;
  };
  const std::vector<Case> cases = {
      {{}, "name=FILE online=1 server=file.example:1 buster=7 damage=50 hd_font=1"},
      {{"--name", "CLI", "--buster-mult", "0", "--damage-pct", "9999"},
       "name=CLI online=1 server=file.example:1 buster=1 damage=500 hd_font=1"},
      {{"--offline", "--font-mode", "pixel"},
       "name=FILE online=0 server=file.example:1 buster=7 damage=50 hd_font=0"},
      {{"--server", "cli.example:2"}, "name=FILE online=1 server=cli.example:2 buster=7 damage=50 hd_font=1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless", "--fast-forward", "--max-frames", "1", "--config", cfg};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome r = app(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(line_value(r.out, "SETTINGS"), c.settings) << r.out;
  }
  std::string text;
  read_file(cfg, text);
  EXPECT_EQ(text.rfind("player_name=FILE\n", 0), 0u) << "headless runs leave the settings file alone";
}

TEST_F(SingleProgramTest, TextOptionsTheSettingCannotHoldAreRefusedBeforeAnythingRuns) {
  add_game_files();
  const std::string cfg = dir_ + "/mine.cfg";
  const std::string text = "player_name=MINE\nonline_mode=0\n";
  std::ofstream(cfg) << text;
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{"--name", "EVIL\nonline_mode=1\nserver_url=evil.example:1"},
       "--name: refused: the value must be 1 to 12 printable ASCII characters, without '='\n"},
      {{"--name", "THIRTEENCHARS"}, "--name: refused: the value must be 1 to 12 printable ASCII characters, without '='\n"},
      {{"--uid", "NV1\nonline_mode=1"},
       "--uid: refused: the value must be 1 to 40 printable ASCII characters without spaces, without '='\n"},
      {{"--server", "evil.example:1\nplayer_name=X"},
       "--server: refused: the value must be 1 to 44 printable ASCII characters without spaces, without '='\n"},
  };
  for (const Case& c : cases) {
    // In a window, where a run saves its settings on the way out.
    std::vector<std::string> args = {"--config", cfg, "--max-frames", "2", "--fast-forward"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome r = app(args, {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
    EXPECT_EQ(r.code, 1) << c.args[0];
    EXPECT_EQ(r.err, c.line);
    EXPECT_FALSE(has(r.out, "CLINIT"));
    std::string now;
    read_file(cfg, now);
    EXPECT_EQ(now, text) << c.args[0];
  }
  EXPECT_FALSE(fs::exists(sp() + ".sav"));
}

TEST_F(SingleProgramTest, MisspelledOptionsAreWarnedAboutAndTheRunGoesOn) {
  add_game_files();
  Outcome r = app({"--headless", "--fast-forward", "--max-frame", "3"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err,
            "warning: unknown option '--max-frame' ignored\n"
            "warning: unknown option '3' ignored\n");
  EXPECT_TRUE(has(r.out, "RETURNED")) << "no frame limit was set";
  EXPECT_TRUE(has(r.out, "max_frames=0 ")) << r.out;
  // A value option with nothing after it is refused: no run without the
  // limit that was asked for.
  r = app({"--headless", "--fast-forward", "--max-frames"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.err, "--max-frames: refused: it needs a value\n");
  EXPECT_FALSE(has(r.out, "CLINIT")) << r.out;
}

// Values the program could not use are refused at start, with their line
// and exit code 1, before the game starts: a folder for the assets that is
// not there, a server address it cannot reach (the server listens on IPv4).
TEST_F(SingleProgramTest, UnusableFoldersAndServerAddressesAreRefusedAtStart) {
  add_game_files();
  const std::string server = "' is not host:port (a host name or IPv4 address, ':' and a port from 1 to 65535)\n";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--asset-dir", "nowhere"}, "--asset-dir: refused: there is no folder 'nowhere'\n"},
      {{"--asset-dir", "assets/Test/sp/Test.sp"}, "--asset-dir: refused: 'assets/Test/sp/Test.sp' is not a folder\n"},
      {{"--server", "::1"}, "--server: refused: '::1" + server},
      {{"--server", "::1:8765"}, "--server: refused: '::1:8765" + server},
      {{"--server", "[::1]:8765"}, "--server: refused: '[::1]:8765" + server},
      {{"--server", "127.0.0.1:8765:1"}, "--server: refused: '127.0.0.1:8765:1" + server},
  };
  for (const auto& [args, line] : cases) {
    SCOPED_TRACE(args[1]);
    std::vector<std::string> a = {"--headless", "--fast-forward", "--max-frames", "3"};
    a.insert(a.end(), args.begin(), args.end());
    Outcome r = app(a);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.err, line);
    EXPECT_FALSE(has(r.out, "CLINIT")) << r.out;
  }
  // The folder that is there is searched.
  Outcome r = app({"--headless", "--fast-forward", "--max-frames", "3", "--asset-dir", work_});
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(SingleProgramTest, FilesThatCannotBeWrittenAreSaidOnceWithTheirPathAndReason) {
  add_game_files();
  // A windowed first run writes its settings at once; the stand-in's
  // changed ScratchPad is flushed at the end.
  const std::string cfg = dir_ + "/none/controls.cfg", sav = dir_ + "/none/game.sav";
  Outcome r = app({"--config", cfg, "--sav", sav, "--max-frames", "3", "--fast-forward"},
                  {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "Cannot write the settings file " + cfg + ": No such file or directory\n"
                   "Cannot write the save file " + sav + ": No such file or directory\n");
}

// Files kept elsewhere through symbolic links, with nothing behind them yet
// (a new synced folder): the first windowed start writes the settings file
// and the end the save, each into its link's target, and the links stay.
TEST_F(SingleProgramTest, LinkedSettingsAndSaveFilesAreWrittenThrough) {
  add_game_files();
  fs::create_directories(dir_ + "/synced");
  const std::string cfg = dir_ + "/controls.cfg", sav = dir_ + "/game.sav";
  fs::create_symlink("synced/controls.cfg", cfg);
  fs::create_symlink(dir_ + "/synced/game.sav", sav);
  Outcome r = app({"--config", cfg, "--sav", sav, "--max-frames", "3", "--fast-forward"},
                  {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::is_symlink(cfg));
  EXPECT_TRUE(fs::is_symlink(sav));
  std::string text, saved;
  ASSERT_TRUE(read_file(dir_ + "/synced/controls.cfg", text));
  EXPECT_TRUE(has(text, "\nup_key1=")) << "a whole settings file:\n" << text;
  ASSERT_TRUE(read_file(dir_ + "/synced/game.sav", saved));
  EXPECT_EQ(saved.size(), 1000u) << "the ScratchPad's data, written at the end";
  for (const std::string& folder : {dir_, dir_ + "/synced"})
    tovra::test::expect_no_temporaries(folder);
}

// A settings file that is a FIFO is never opened, in a windowed start as in a
// headless one: the start goes on with the defaults and leaves it in place.
TEST_F(SingleProgramTest, ASettingsFileThatIsAFifoNeverHoldsTheStart) {
  add_game_files();
  const std::string cfg = dir_ + "/controls.cfg";
  ASSERT_EQ(::mkfifo(cfg.c_str(), 0600), 0);
  const std::string line =
      "The settings file " + cfg + " was not read: it is not a regular file; the defaults are used\n";
  for (const bool windowed : {true, false}) {
    SCOPED_TRACE(windowed ? "windowed" : "headless");
    Outcome r = app_started(windowed, {"--config", cfg, "--max-frames", "3", "--fast-forward"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, line);
    struct stat st {};
    ASSERT_EQ(::lstat(cfg.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
}

// A hand-written settings file: its UTF-8 mark is passed over, each value
// its key cannot use is said once (a windowed start loads it twice) with its
// key and line, and a uid or name the command line would refuse is not used:
// the uid the requests carry is a fresh one.
TEST_F(SingleProgramTest, SettingsValuesTheFileCannotUseAreSaidAndNotSent) {
  add_game_files();
  const std::string cfg = dir_ + "/hand.cfg";
  std::ofstream(cfg, std::ios::binary) << "\xEF\xBB\xBFonline_mode=1\nmaster_volume=abc\nplayer_uid="
                                       << std::string(200000, 'U') << "\nplayer_name=\xFF\xFE\n";
  const std::string at = "The settings file " + cfg + ", line ";
  const std::vector<std::string> said = {
      at + "2: master_volume=abc is not a whole number; it is read as 0\n",
      at + "3: player_uid (200000 bytes) is not 1 to 40 printable ASCII characters without spaces or '='; it is not "
           "used\n",
      at + "4: player_name=\\xFF\\xFE is not 1 to 18 bytes of UTF-8 text without control characters or '='; it is "
           "not used\n",
  };
  for (const bool windowed : {true, false}) {
    SCOPED_TRACE(windowed ? "windowed" : "headless");
    Outcome r = app_started(windowed, {"--config", cfg, "--max-frames", "2", "--fast-forward"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::string want;
    for (const std::string& line : said) want += line;
    EXPECT_EQ(r.err, want);
    EXPECT_TRUE(has(line_value(r.out, "SETTINGS"), "name=DELVARO online=1 ")) << r.out;
    const std::string uid = line_value(r.out, "UID");
    EXPECT_EQ(uid.size(), 34u) << "a fresh uid, not the file's";
    EXPECT_EQ(uid.rfind("NV", 0), 0u) << uid;
  }
}

// A settings file without write permission (which root may write too) is
// left as it is at a change of a setting (F5 here, twice), with one line; a
// writable one takes the change.
TEST_F(SingleProgramTest, AReadOnlySettingsFileIsLeftAsItIs) {
  add_game_files();
  const std::string cfg = dir_ + "/controls.cfg";
  const std::string text = "player_name=KEPT\n";
  const std::vector<std::string> args = {"--config", cfg,           "--max-frames",   "6", "--fast-forward",
                                         "--inject-key", "2:106", "--inject-key", "4:106"};
  const Env env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
  std::ofstream(cfg) << text;
  ASSERT_EQ(::chmod(cfg.c_str(), 0444), 0);
  Outcome r = app(args, env);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "The settings file " + cfg +
                       " is read-only: it is left as it is, and changed settings hold for this run only\n");
  std::string now;
  read_file(cfg, now);
  EXPECT_EQ(now, text);
  struct stat st {};
  ASSERT_EQ(::stat(cfg.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  tovra::test::expect_no_temporaries(dir_);

  ASSERT_EQ(::chmod(cfg.c_str(), 0644), 0);
  r = app(args, env);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  read_file(cfg, now);
  EXPECT_EQ(now, "hd_font_mode=1\n" + text) << "switched twice, saved over the file's own line";
}

// A save its owner made read-only (chmod 444), or a link to one, is left as
// it is at the end's flush, bytes and mode, as root too: one line says so
// with the system's reason, and the run ends as it would.
TEST_F(SingleProgramTest, AReadOnlySaveIsLeftAsItIs) {
  add_game_files();
  for (const bool windowed : {false, true}) {
    for (const bool through_link : {false, true}) {
      SCOPED_TRACE(std::string(windowed ? "windowed" : "headless") + (through_link ? ", through a link" : ""));
      const std::string file = dir_ + "/locked" + std::to_string(windowed) + std::to_string(through_link) + ".sav";
      const std::string sav = through_link ? file + ".link" : file;
      const std::string bytes(1000, '\x33');  // the whole data area: nothing of it is short
      std::ofstream(file) << bytes;
      ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
      if (through_link) fs::create_symlink(file, sav);
      const Outcome r = app_started(windowed, {"--sav", sav, "--max-frames", "3", "--fast-forward"});
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(r.err, "Cannot write the save file " + sav + ": Permission denied\n");
      std::string now;
      read_file(file, now);
      EXPECT_TRUE(now == bytes) << "the save was replaced";
      struct stat st {};
      ASSERT_EQ(::stat(file.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0444u);
      if (through_link) {
        EXPECT_TRUE(fs::is_symlink(sav));
      }
      ::chmod(file.c_str(), 0644);
    }
  }
  tovra::test::expect_no_temporaries(dir_);
}

// A settings file that is a device node, a FIFO, or a link to one, named
// with --config: a changed setting (F5, twice) leaves it as it is, is said
// once, and holds for the run. The device is the test's own node, with the
// null device's numbers.
TEST_F(SingleProgramTest, ASettingsFileThatIsNoRegularFileIsLeftAsItIs) {
  add_game_files();
  struct Case {
    const char* name;
    mode_t kind;
    bool through_link;
  };
  const std::vector<Case> cases = {
      {"device", S_IFCHR, false},
      {"link to a device", S_IFCHR, true},
      {"fifo", S_IFIFO, false},
      {"link to a fifo", S_IFIFO, true},
  };
  const Env env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string node = dir_ + "/node", link = dir_ + "/linked.cfg";
    fs::remove(node);
    fs::remove(link);
    if (!tovra::test::make_node(node, c.kind)) continue;
    if (c.through_link) fs::create_symlink("node", link);
    const std::string cfg = c.through_link ? link : node;
    Outcome r = app({"--config", cfg, "--max-frames", "6", "--fast-forward", "--inject-key", "2:106", "--inject-key",
                     "4:106"},
                    env);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "The settings file " + cfg +
                         " was not read: it is not a regular file; the defaults are used\n"
                         "The settings file " + node +
                         " is not a regular file: it is left as it is, and changed settings hold for this run only\n");
    EXPECT_TRUE(has(r.out, "HD_FONT 0 at ")) << "the first change holds: " << r.out;
    EXPECT_TRUE(has(r.out, "HD_FONT 1 at ")) << r.out;
    tovra::test::expect_node_kept(node, c.kind);
    if (c.through_link) {
      EXPECT_TRUE(fs::is_symlink(link));
    }
    tovra::test::expect_no_temporaries(dir_);
  }
}

// A font named with --font, and the local service state file, that are
// FIFOs are never opened: each is said once, and the run goes on.
TEST_F(SingleProgramTest, AFontOrALocalStateFileThatIsAFifoIsSaidAndPassedOver) {
  add_game_files();
  const std::string font = dir_ + "/font.ttf";
  ASSERT_EQ(::mkfifo(font.c_str(), 0600), 0);
  const std::string state = work_ + "/helvar_local.db";
  ASSERT_EQ(::mkfifo(state.c_str(), 0600), 0);
  for (const bool windowed : {true, false}) {
    SCOPED_TRACE(windowed ? "windowed" : "headless");
    Outcome r = app_started(windowed, {"--font", font, "--max-frames", "3", "--fast-forward"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "The font file " + font + " is passed over: it is not a regular file\n"
                     "The local service state file helvar_local.db is passed over: it is not a regular file\n");
    struct stat st {};
    ASSERT_EQ(::lstat(state.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
}

// ---- the assist and autosave suites' scratch files ----

TEST_F(SingleProgramTest, SuiteSelfTestsWorkOnScratchCopiesOnly) {
  add_game_files();
  const std::string own = dir_ + "/mine.sav";
  std::ofstream(own) << "ORIGINAL-OVERLAY";
  std::ofstream(own + ".autosave") << "ORIGINAL-AUTOSAVE";

  struct Case {
    std::vector<std::string> args;
    std::string name;       // the scratch overlay's file name; "*" the suite's default one
    std::string data;       // what the scratch overlay held at start
    std::string auto_data;  // and its .autosave
  };
  const std::vector<Case> cases = {
      {{}, "*", "", ""},
      {{"--sav", ""}, "*", "", ""},
      {{"--sav", own}, "mine.sav", "ORIGINAL-OVERLAY", "ORIGINAL-AUTOSAVE"},
      {{"--sav", own, "--max-frames", "2"}, "mine.sav", "ORIGINAL-OVERLAY", "ORIGINAL-AUTOSAVE"},
      {{"--sav", dir_ + "/absent.sav"}, "absent.sav", "", ""},
  };
  // With both switches the assist suite is the one that runs.
  const std::vector<std::pair<std::vector<std::string>, std::string>> suites = {
      {{"--autosave-self-test"}, "autosave"},
      {{"--assist-self-test"}, "assist"},
      {{"--autosave-self-test", "--assist-self-test"}, "assist"},
  };
  for (const auto& [switches, suite] : suites) {
    const std::string fixed = "tovra_" + suite + "_selftest.sav";
    // A file of the fixed name in the shared temporary folder is nobody's scratch.
    std::ofstream(tmp_ + "/" + fixed) << "SOMEONE-ELSES";
    std::ofstream(tmp_ + "/" + fixed + ".autosave") << "SOMEONE-ELSES-AUTO";
    for (const Case& c : cases) {
      std::vector<std::string> args = switches;
      args.insert(args.end(), c.args.begin(), c.args.end());
      Outcome r = app(args);
      // The stand-in game runs no suite, so no verdict is given.
      EXPECT_EQ(r.code, 1) << suite << "\n" << r.err;
      EXPECT_TRUE(has(r.err, "[SELF-TEST NOT RUN] --" + suite + "-self-test: ")) << r.err;
      const fs::path sav = line_value(r.out, "SAV");
      EXPECT_EQ(sav.filename().string(), c.name == "*" ? fixed : c.name) << r.out;
      EXPECT_EQ(sav.parent_path().parent_path(), fs::path(tmp_)) << r.out;
      EXPECT_EQ(sav.parent_path().filename().string().rfind("tovra_" + suite + "_selftest_", 0), 0u) << r.out;
      EXPECT_EQ(line_value(r.out, "SAVDATA"), c.data);
      EXPECT_EQ(line_value(r.out, "AUTOSAVEDATA"), c.auto_data);
      EXPECT_FALSE(fs::exists(sav.parent_path())) << "the scratch folder goes with the process";
    }
    std::string text;
    EXPECT_TRUE(read_file(tmp_ + "/" + fixed, text) && text == "SOMEONE-ELSES");
    EXPECT_TRUE(read_file(tmp_ + "/" + fixed + ".autosave", text) && text == "SOMEONE-ELSES-AUTO");
    fs::remove(tmp_ + "/" + fixed);
    fs::remove(tmp_ + "/" + fixed + ".autosave");
  }
  std::string text;
  EXPECT_TRUE(read_file(own, text) && text == "ORIGINAL-OVERLAY") << text;
  EXPECT_TRUE(read_file(own + ".autosave", text) && text == "ORIGINAL-AUTOSAVE") << text;
  EXPECT_FALSE(fs::exists(dir_ + "/absent.sav"));
  EXPECT_FALSE(fs::exists(sp() + ".sav")) << "the game's own overlay is not touched either";
  EXPECT_TRUE(fs::is_empty(tmp_)) << "no scratch folder is left behind";
}

// ---- startup guard ----

TEST_F(SingleProgramTest, StartupGuardRefusesEvenHelp) {
  const std::string bin = dir_ + "/bin";
  fs::create_directories(bin);
  fs::copy_file("/bin/sleep", bin + "/farlow");
  fs::permissions(bin + "/farlow", fs::perms::owner_all);
  const pid_t farlow = spawn(bin + "/farlow", {"60"}, {}, "", dir_ + "/farlow.out", dir_ + "/farlow.err");
  bool seen = false;
  for (int i = 0; i < 500 && !seen; ++i) {
    std::error_code ec;
    seen = fs::read_symlink("/proc/" + std::to_string(farlow) + "/exe", ec).filename() == "farlow";
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(seen);
  add_game_files();
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"--headless"}}) {
    Outcome r = app(args);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_EQ(r.out, "") << "no usage and no game";
    EXPECT_TRUE(has(r.err, "Startup blocked: detected `farlow` on this device.\n")) << r.err;
    EXPECT_TRUE(has(r.err, "  - process: farlow.exe (PID " + std::to_string(farlow) + ")\n")) << r.err;
  }
  ::kill(farlow, SIGKILL);
  wait_exit(farlow, 5000);
  EXPECT_FALSE(fs::exists(sp() + ".sav"));
}

}  // namespace
