// How a game program's end goes when its terminal closes and when another
// program holds its settings file: repeated hangups never cut the end's
// save short, and a holder that never lets go (the user's own lock, a
// stopped program) keeps the end, or a window's F5, for a few seconds at
// most. Both games; nothing of the user's is lost or left behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/file_nodes.h"
#include "tests/common/lock_holder.h"
#include "tests/single/programs/program_run.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_VYR_JP)

namespace {

namespace fs = std::filesystem;
using tovra::platform::read_file;

struct Program {
  const char* name;
  const char* path;
  const char* game;  // its cartridge; none for the stand-in, which plays on small files of its own
  const char* sp;    // its ScratchPad file, under the run's folder
};
// The stand-in writes its save at the end only; the games write theirs as
// they boot, and at the end when it changed since.
const Program kPrograms[] = {
    {"stand-in", TOVRA_TEST_SINGLE, nullptr, "assets/Test/sp/Test.sp"},
    {"qeb jp", TOVRA_QEB_JP, "qeb", "assets/QeB_jp/sp/QeB.sp"},
    {"vyr jp", TOVRA_VYR_JP, "vyr", "assets/VyR_jp/sp/VyR.sp"},
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Whether the process has a handler for `sig` (its SigCgt mask): a signal
// sent before then would end it by the signal's default action.
bool catches(pid_t pid, int sig) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
  return false;
}

// Whether the process has `path` open (the settings save takes its lock on
// an open copy; nothing else keeps the file open).
bool has_open(pid_t pid, const std::string& path) {
  std::error_code ec;
  const fs::path want = fs::canonical(path, ec);
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code gone;
    if (fs::read_symlink(e.path(), gone) == want) return true;
  }
  return false;
}

// Waits up to a minute for `what` of a process that still runs.
bool wait_until(pid_t pid, const std::function<bool()>& what) {
  for (int waited = 0; waited < 60000; waited += 5) {
    if (what()) return true;
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

const char kHeldLine[] =
    " is held by another program: it is left as it is, and changed settings hold for this run only\n";

class ProgramEnd : public ProgramRun {
 protected:
  ProgramEnd() : ProgramRun("tovra_prog_end") {}

  // A windowed run (SDL's dummy driver) of `p` in a fresh folder whose
  // settings file names the player OLD, started with --name NEW and `more`;
  // `lock` is called with the settings file before the start, `started`
  // (when given) once the run is under way: its signals caught, its save to
  // be written (the stand-in's at its end, a game's as it boots).
  Outcome renamed_run(const Program& p, const std::vector<std::string>& more,
                      const std::function<void(const std::string&)>& lock,
                      const std::function<void(pid_t, const std::string&)>& started) {
    const std::string work = fresh_work(p.game ? p.game : "qeb");
    if (!p.game) {
      fs::create_directories(work + "/assets/Test/bin");
      fs::create_directories(work + "/assets/Test/sp");
      std::ofstream(work + "/assets/Test/bin/Test.jar") << std::string("PK\x05\x06") + std::string(18, '\0');
      std::ofstream(work + "/" + p.sp) << std::string(1000, '\0');
    }
    const std::string cfg = work + "/controls.cfg";
    std::ofstream(cfg) << "player_name=OLD\n";
    lock(cfg);
    std::vector<std::string> args = {"--config", cfg, "--name", "NEW"};
    args.insert(args.end(), more.begin(), more.end());
    const std::string sav = work + "/" + p.sp + ".sav";
    auto under_way = [&](pid_t pid) {
      if (!catches(pid, SIGHUP) || !catches(pid, SIGTERM)) return false;
      if (p.game) return fs::exists(sav);
      std::string out;
      return read_file(work + "/out", out) && has(out, "\nUID ");
    };
    return start(work, p.path, args, {{"TOVRA_SINGLE_TEST_FRAMES", "100000000"}}, 120000, [&](pid_t pid) {
      if (!started) return;
      ASSERT_TRUE(wait_until(pid, [&] { return under_way(pid); })) << "the program ended before its run was under way";
      started(pid, cfg);
    });
  }

  // What the end left: the settings file as `cfg_text`, the save whole (as
  // large as the ScratchPad file), and nothing beside either.
  void expect_left(const Program& p, const Outcome& r, const std::string& cfg_text) {
    std::string cfg, sp, save;
    EXPECT_TRUE(read_file(r.work + "/controls.cfg", cfg));
    EXPECT_EQ(cfg, cfg_text);
    ASSERT_TRUE(read_file(r.work + "/" + p.sp, sp));
    EXPECT_TRUE(read_file(r.work + "/" + p.sp + ".sav", save)) << "no save";
    EXPECT_EQ(save.size(), sp.size()) << "the save is not whole";
    tovra::test::expect_no_temporaries(r.work);
    tovra::test::expect_no_temporaries(fs::path(r.work + "/" + p.sp).parent_path().string());
  }
};

// A closing terminal: the first SIGHUP begins the end, whose settings save
// waits here for the lock the test holds, and four more SIGHUPs come while
// it waits. The end goes on: once the lock is let go the name is written,
// the save too, nothing is left beside the files, and the code is 0.
TEST_F(ProgramEnd, RepeatedHangupsNeverCutTheEndsSaveShort) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    std::unique_ptr<tovra::test::LockHolder> holder;
    const Outcome r = renamed_run(
        p, {}, [&](const std::string& cfg) { holder = std::make_unique<tovra::test::LockHolder>(cfg, false); },
        [&](pid_t pid, const std::string& cfg) {
          ASSERT_TRUE(holder->holding());
          ::kill(pid, SIGHUP);
          EXPECT_TRUE(wait_until(pid, [&] { return has_open(pid, cfg); })) << "the end never reached its save";
          for (int n = 0; n < 4; ++n) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ::kill(pid, SIGHUP);
          }
          holder->release();
        });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(has(r.err, kHeldLine)) << r.err;
    expect_left(p, r, "player_name=NEW\n");
  }
}

// A settings file another program holds and never lets go: the user's own
// `flock controls.cfg sleep 20`, or a program stopped while it holds it.
// An end asked for by SIGTERM gives the save up after the wait, says so in
// one line, leaves the file as it was and writes the save as usual. A
// windowed run's F5 waits no longer: the run plays on to its frame limit.
TEST_F(ProgramEnd, ASettingsFileHeldElsewhereHoldsNoEnd) {
  struct Case {
    const char* what;
    const Program& program;
    bool stopped;
    std::vector<std::string> more;  // empty: ended by SIGTERM
  };
  const std::vector<Case> cases = {
      {"a running holder, SIGTERM", kPrograms[1], false, {}},
      {"a stopped holder, SIGTERM", kPrograms[0], true, {}},
      {"a stopped holder, SIGTERM", kPrograms[2], true, {}},
      {"a stopped holder, F5", kPrograms[2], true, {"--fast-forward", "--max-frames", "8", "--inject-key", "3:106"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program.name) + ", " + c.what);
    std::unique_ptr<tovra::test::LockHolder> holder;
    std::string cfg_path;
    const Outcome r = renamed_run(
        c.program, c.more,
        [&](const std::string& cfg) {
          cfg_path = cfg;
          holder = std::make_unique<tovra::test::LockHolder>(cfg, c.stopped);
        },
        c.more.empty() ? [](pid_t pid, const std::string&) { ::kill(pid, SIGTERM); }
                       : std::function<void(pid_t, const std::string&)>());
    EXPECT_TRUE(holder->holding());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.err, "The settings file " + cfg_path + kHeldLine)) << r.err;
    holder->release();
    expect_left(c.program, r, "player_name=OLD\n");
  }
}

// A closing terminal's `prog 2>&1 | tee log`: the pipe's reader is gone by
// the time the end writes its line (here the held settings file's), which
// then fails; the end goes on and writes the save, and the code is 0.
TEST_F(ProgramEnd, AGoneReaderOfItsLinesCutsNoEndShort) {
  for (const Program& p : {kPrograms[0], kPrograms[1]}) {
    SCOPED_TRACE(p.name);
    std::unique_ptr<tovra::test::LockHolder> holder;
    int reader = -1;
    const Outcome r = renamed_run(
        p, {},
        [&](const std::string& cfg) {
          holder = std::make_unique<tovra::test::LockHolder>(cfg, true);
          // The run's standard error, a pipe whose reader the test holds.
          const std::string err = fs::path(cfg).parent_path().string() + "/err";
          ASSERT_EQ(::mkfifo(err.c_str(), 0600), 0);
          reader = ::open(err.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
          ASSERT_GE(reader, 0);
        },
        [&](pid_t pid, const std::string&) {
          ::close(reader);
          ::kill(pid, SIGTERM);
        });
    EXPECT_EQ(r.code, 0);
    holder->release();
    expect_left(p, r, "player_name=OLD\n");
  }
}

}  // namespace

#endif
