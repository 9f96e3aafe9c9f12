// A program killed while it writes its save leaves the temporary copy of the
// .sav beside it; the next start removes that copy and leaves alone one of
// the same form that a live writer holds, whatever pid its name shows and
// wherever that writer runs (another PID namespace too). All four programs. Every
// file a run writes (the .sav, the .autosave, the settings file, the
// --dump-ppm picture, the local service state, a screenshot) has its killed
// writes' temporaries removed so at the start, and a link, a FIFO or a file
// found at a write's temporary name is never written through or waited on.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/file_nodes.h"
#include "tests/common/held_temporaries.h"
#include "tests/single/programs/program_run.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN) && defined(TOVRA_VYR_JP) && defined(TOVRA_VYR_EN)

namespace {

namespace fs = std::filesystem;
using tovra::platform::read_file;

struct Program {
  const char* name;
  const char* path;
  const char* game;  // the cartridge folder
  const char* save;   // the save file, under the run's folder
  const char* other;  // the other build's save there
};
const Program kPrograms[] = {
    {"qeb jp", TOVRA_QEB_JP, "qeb", "assets/QeB_jp/sp/QeB.sp.sav", "assets/QeB/sp/QeB.sp.sav"},
    {"qeb en", TOVRA_QEB_EN, "qeb", "assets/QeB/sp/QeB.sp.sav", "assets/QeB_jp/sp/QeB.sp.sav"},
    {"vyr jp", TOVRA_VYR_JP, "vyr", "assets/VyR_jp/sp/VyR.sp.sav", "assets/VyR/sp/VyR.sp.sav"},
    {"vyr en", TOVRA_VYR_EN, "vyr", "assets/VyR/sp/VyR.sp.sav", "assets/VyR_jp/sp/VyR.sp.sav"},
};

// A file size limit well under the save's ~440 KB: the save's write is the
// first to reach it, and the kernel ends the program there with SIGXFSZ,
// its temporary copy cut at the limit.
constexpr rlim_t kLimit = 64 * 1024;

class SaveTemporaries : public ProgramRun {
 protected:
  SaveTemporaries() : ProgramRun("tovra_save_tmp") {}

  Outcome run(const Program& p, const std::string& work, bool limited) {
    std::vector<std::string> args = {"--headless", "--fast-forward", "--max-frames", "10"};
    private_settings(args, work);
    rlimit size{}, core{};
    ::getrlimit(RLIMIT_FSIZE, &size);
    ::getrlimit(RLIMIT_CORE, &core);
    if (limited) {
      // Set here for the child to inherit, and given back as soon as it runs.
      const rlimit small{kLimit, size.rlim_max == RLIM_INFINITY || size.rlim_max > kLimit ? size.rlim_max : kLimit};
      const rlimit no_core{0, core.rlim_max};
      EXPECT_EQ(::setrlimit(RLIMIT_CORE, &no_core), 0);
      EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    return start(work, p.path, args, {}, 60000, [&](pid_t pid) {
      child_ = pid;
      if (!limited) return;
      ::setrlimit(RLIMIT_FSIZE, &size);
      ::setrlimit(RLIMIT_CORE, &core);
    });
  }
  pid_t child_ = 0;
};

TEST_F(SaveTemporaries, AKillDuringTheSaveLeavesACopyThatTheNextStartRemoves) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const std::string work = fresh_work(p.game);
    const std::string save = work + "/" + p.save;
    const Outcome killed = run(p, work, true);
    ASSERT_EQ(killed.code, 128 + SIGXFSZ) << killed.err;
    const std::string left = save + ".tmp" + std::to_string(child_);
    ASSERT_TRUE(fs::is_regular_file(left)) << "the killed write's copy";
    EXPECT_EQ(fs::file_size(left), kLimit);
    EXPECT_FALSE(fs::exists(save));

    // Like-named files that are no stale copy of this save: one whose name
    // does not end in a pid, and a copy of the other build's save, which is
    // that program's to remove. One named with a running process's id (this
    // test's) that no writer holds is a stale copy all the same.
    const std::string not_a_pid = save + ".tmp" + std::to_string(child_) + "x";
    const std::string other = work + "/" + p.other + ".tmp" + std::to_string(child_);
    const std::string unheld = save + ".tmp" + std::to_string(::getpid()) + ".1";
    for (const std::string& f : {not_a_pid, other, unheld})
      ASSERT_TRUE(tovra::platform::write_file_atomic(f, f, false));
    // A live writer's copy, here this test's own.
    const tovra::test::OwnTemporaries live({{work + "/" + p.save, ""}});
    ASSERT_TRUE(live.made());

    const Outcome next = run(p, work, false);
    ASSERT_EQ(next.code, 0) << next.err;
    EXPECT_FALSE(fs::exists(left)) << "the stale copy is removed";
    EXPECT_FALSE(fs::exists(unheld)) << "a stale copy named with a running process's id is removed";
    EXPECT_TRUE(fs::is_regular_file(save));
    EXPECT_GT(fs::file_size(save), kLimit) << "the save written whole";
    for (const std::string& f : {not_a_pid, other}) {
      std::string kept;
      EXPECT_TRUE(read_file(f, kept) && kept == f) << f << " is left alone";
    }
    EXPECT_TRUE(fs::is_regular_file(live.names()[0])) << "a live writer's copy is left alone";
    EXPECT_FALSE(fs::exists(save + ".tmp" + std::to_string(child_))) << "the next run's own copy is gone after its rename";
  }
}

// The jack-in of the first game's field script: the net map it leads to
// is the first new place, which the autosave writes.
const std::vector<std::string> kQebJackIn = {"500:20", "520:20", "530:18", "540:18", "550:20",
                                             "560:20", "570:20", "580:20"};
constexpr int kQebJackedFrame = 610;

// The options of a run that writes every file it can in a short run, and
// those files under its folder: headless, the save and the picture at its
// end and, in the first game, the autosave at the net map; windowed (SDL's
// dummy driver), the settings as well (--fps 15 is a change). A windowed
// run with no frame limit when `frames` is 0.
std::vector<std::string> writing_run(const Program& p, const std::string& work, bool windowed, int frames) {
  std::vector<std::string> args = {"--fast-forward", "--config", work + "/controls.cfg", "--dump-ppm",
                                   work + "/end.ppm"};
  if (windowed) args.insert(args.end(), {"--fps", "15"});
  const bool jack_in = !windowed && std::string(p.game) == "qeb";
  if (!windowed) args.insert(args.begin(), "--headless");
  if (frames > 0) args.insert(args.end(), {"--max-frames", std::to_string(jack_in ? kQebJackedFrame : frames)});
  if (jack_in)
    for (const std::string& k : kQebJackIn) args.insert(args.end(), {"--inject-key", k});
  return args;
}
std::vector<std::string> written_files(const Program& p, const std::string& work, bool windowed) {
  std::vector<std::string> files = {work + "/" + p.save, work + "/end.ppm"};
  if (windowed) files.push_back(work + "/controls.cfg");
  else if (std::string(p.game) == "qeb") files.push_back(work + "/" + p.save + ".autosave");
  return files;
}

// Runs `program` with `args` through the shell, which first makes a node of
// `kind` at "<file>.tmp<its own pid>" for each file (the pid the program
// keeps once the shell becomes it): a link to work/outside.txt, a FIFO or a
// file holding "old".
pid_t spawn_with_nodes(const std::string& work, const char* program, const std::vector<std::string>& args,
                       const std::vector<std::string>& files, mode_t kind, const std::string& tmp_dir) {
  std::string script;
  for (const std::string& f : files) {
    const std::string at = "'" + f + "'.tmp$$";
    if (kind == S_IFLNK) script += "ln -s '" + work + "/outside.txt' " + at + " || exit 91\n";
    else if (kind == S_IFIFO) script += "mkfifo " + at + " || exit 92\n";
    else script += "printf old > " + at + " || exit 93\n";
  }
  script += "exec \"$0\" \"$@\"\n";
  std::vector<std::string> sh_args = {"-c", script, program};
  sh_args.insert(sh_args.end(), args.begin(), args.end());
  return tovra::test::spawn_program("/bin/sh", sh_args,
                                    {{"TMPDIR", tmp_dir}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}},
                                    work, work + "/out", work + "/err");
}

class WriteTemporaries : public ProgramRun {
 protected:
  WriteTemporaries() : ProgramRun("tovra_write_tmp") {}
  // The test's own temporary folder, beside the run folders.
  static std::string tmp_of(const std::string& work) { return fs::path(work).parent_path().string() + "/tmp"; }

  // What the writes of `files` left: each a regular file with what it
  // should hold, the user's outside.txt untouched, each link and FIFO as it
  // was. A regular file named with the program's own id is an earlier run's
  // copy (the id came round again): the start removed it.
  void expect_written(const Program& p, const std::string& work, pid_t pid, mode_t kind,
                      const std::vector<std::string>& files) {
    for (const std::string& f : files) {
      SCOPED_TRACE(f);
      struct stat st {};
      ASSERT_EQ(::lstat(f.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode)) << "a regular file";
      const std::string at = f + ".tmp" + std::to_string(pid);
      if (kind == S_IFREG) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(at))) << at;
      } else {
        tovra::test::expect_node_kept(at, kind);
      }
      std::string text;
      ASSERT_TRUE(read_file(f, text));
      if (f == work + "/" + p.save) {
        EXPECT_GT(text.size(), kLimit) << "the save written whole";
      } else if (f == work + "/" + p.save + ".autosave") {
        EXPECT_EQ(text.compare(0, 8, "TOVRAS01"), 0);
      } else if (f == work + "/end.ppm") {
        EXPECT_EQ(text.compare(0, 3, "P6\n"), 0);
      } else {
        EXPECT_NE(text.find("\nhigh_fps_mode=0\n"), std::string::npos) << text;
      }
    }
    std::string text;
    EXPECT_TRUE(read_file(work + "/outside.txt", text) && text == "mine") << "nothing written through a link";
  }
};

// A link (to a file of the user's), a FIFO or a file at the temporary name
// of each file a run writes: the run ends with exit 0, every file is a
// regular one with its bytes, and no link is written through.
TEST_F(WriteTemporaries, WhatStandsAtATemporarysNameIsPassedOver) {
  for (const Program& p : kPrograms) {
    for (const bool windowed : {false, true}) {
      for (const mode_t kind : {S_IFLNK, S_IFIFO, S_IFREG}) {
        SCOPED_TRACE(std::string(p.name) + (windowed ? " windowed" : " headless") + " kind " + std::to_string(kind));
        const std::string work = fresh_work(p.game);
        std::ofstream(work + "/outside.txt") << "mine";
        const std::vector<std::string> files = written_files(p, work, windowed);
        const pid_t pid = spawn_with_nodes(work, p.path, writing_run(p, work, windowed, 10), files, kind, tmp_of(work));
        const int code = tovra::test::wait_exit(pid, 120000);
        std::string err;
        read_file(work + "/err", err);
        ASSERT_EQ(code, 0) << err;
        expect_written(p, work, pid, kind, files);
      }
    }
  }
}

// With a FIFO at the save's and the settings' temporary names, a run ended
// by SIGTERM ends with exit 0 and both written: no write waits on the
// FIFOs. F5 (the font mode) pressed at frame 3 writes the settings during
// play; the save is written at the end.
TEST_F(WriteTemporaries, AFifoAtATemporarysNameNeverHoldsTheEnd) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const std::string work = fresh_work(p.game);
    std::ofstream(work + "/outside.txt") << "mine";
    std::vector<std::string> args = writing_run(p, work, true, 0);
    args.insert(args.end(), {"--inject-key", "3:106"});
    // The picture is the frame limit's: a run ended otherwise writes none.
    const std::vector<std::string> files = {work + "/" + p.save, work + "/controls.cfg"};
    const pid_t pid = spawn_with_nodes(work, p.path, args, files, S_IFIFO, tmp_of(work));
    std::string cfg;
    for (int waited = 0; waited < 60000; waited += 10) {
      if (read_file(work + "/controls.cfg", cfg) && cfg.find("\nhd_font_mode=0\n") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(cfg.find("\nhd_font_mode=0\n"), std::string::npos) << "the write during play";
    ::kill(pid, SIGTERM);
    const int code = tovra::test::wait_exit(pid, 60000);
    std::string err;
    read_file(work + "/err", err);
    ASSERT_EQ(code, 0) << "the end waited on a FIFO\n" << err;
    expect_written(p, work, pid, S_IFIFO, files);
  }
}

// Temporaries that killed writes left beside every file a run writes go at
// its start, whatever pid they are named with; those a live writer holds
// (this test) stay. The local service state and the screenshots are the
// working folder's here, as a program without a data folder keeps them.
TEST_F(WriteTemporaries, KilledWritesTemporariesOfEveryFileGoAtTheStart) {
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(gone, &status, 0), gone);
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const std::string work = fresh_work(p.game);
    ASSERT_TRUE(tovra::platform::write_file_atomic(
        work + "/helvar_local.db", std::string("# tovra Helvar i-mode persistent service state\nNEXT_ID 2050\n"), false));
    const std::vector<std::string> files = {
        work + "/game.sav",        work + "/game.sav.autosave",          work + "/controls.cfg",
        work + "/helvar_local.db", work + "/screenshot_1700000000.bmp", work + "/end.ppm",
    };
    std::vector<tovra::test::HeldCopy> held;
    for (const std::string& f : files) {
      for (const std::string& left : {f + ".tmp" + std::to_string(gone), f + ".tmp" + std::to_string(::getpid()) + ".1"})
        ASSERT_TRUE(tovra::platform::write_file_atomic(left, std::string("x"), false));
      held.push_back({f, f + ".tmp" + std::to_string(::getpid())});
    }
    const tovra::test::OwnTemporaries live(held);
    ASSERT_TRUE(live.made());
    const Outcome r = start(work, p.path,
                            {"--headless", "--fast-forward", "--max-frames", "5", "--config", work + "/controls.cfg",
                             "--sav", work + "/game.sav", "--dump-ppm", work + "/end.ppm"},
                            {}, 60000);
    ASSERT_EQ(r.code, 0) << r.err;
    for (const std::string& f : files) {
      EXPECT_FALSE(fs::exists(f + ".tmp" + std::to_string(gone))) << f << ": the killed write's copy is removed";
      EXPECT_FALSE(fs::exists(f + ".tmp" + std::to_string(::getpid()) + ".1"))
          << f << ": a copy no writer holds is removed, though its name shows a running process";
      EXPECT_TRUE(fs::exists(f + ".tmp" + std::to_string(::getpid()))) << f << ": a live writer's copy stays";
    }
  }
}

// A program started in another PID namespace (as a desktop sandbox starts
// it) sees no process of the writers outside it: a writer outside that holds
// copies of the .sav, the .autosave and the settings file while it starts
// keeps them, and its writes then take their files' places.
TEST_F(WriteTemporaries, AStartInAnotherPidNamespaceLeavesALiveWritersCopies) {
  const char* unshare = "/usr/bin/unshare";
  const std::vector<std::string> pid_namespace = {"--pid", "--fork", "--mount-proc"};
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const std::string work = fresh_work(p.game);
    if (&p == kPrograms) {
      std::vector<std::string> probe = pid_namespace;
      probe.push_back("/bin/sh");
      probe.insert(probe.end(), {"-c", "true"});
      const pid_t pid = tovra::test::spawn_program(unshare, probe, {}, work, work + "/probe", work + "/probe");
      if (!fs::exists(unshare) || tovra::test::wait_exit(pid, 60000) != 0)
        GTEST_SKIP() << "no PID namespace can be made here";
    }
    const std::string save = work + "/" + p.save, autosave = save + ".autosave", cfg = work + "/controls.cfg";
    tovra::test::WriterProcess outside({{save, ""}, {autosave, ""}, {cfg, ""}});
    ASSERT_TRUE(outside.made());
    std::vector<std::string> args = pid_namespace;
    args.insert(args.end(), {p.path, "--headless", "--fast-forward", "--max-frames", "10", "--config", cfg});
    const Outcome r = start(work, unshare, args, {}, 120000);
    ASSERT_EQ(r.code, 0) << r.err;
    for (const std::string& name : outside.names()) EXPECT_TRUE(fs::is_regular_file(name)) << name << " is left";
    ASSERT_TRUE(outside.finish()) << "the writer outside could not rename its copies into place";
    for (const std::string& f : {save, autosave, cfg}) {
      std::string text;
      EXPECT_TRUE(read_file(f, text) && text == "live") << f;
    }
  }
}

}  // namespace

#endif
