// A program killed while it writes its save leaves the temporary copy of the
// .sav beside it; the next start removes that copy and leaves alone one of
// the same form whose writer is still running. All four programs.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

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

    // Like-named files that are no stale copy of this save: one of a process
    // still running (this test), one whose name does not end in a pid, and a
    // copy of the other build's save, which is that program's to remove.
    const std::string live = save + ".tmp" + std::to_string(::getpid());
    const std::string not_a_pid = save + ".tmp" + std::to_string(child_) + "x";
    const std::string other = work + "/" + p.other + ".tmp" + std::to_string(child_);
    for (const std::string& f : {live, not_a_pid, other}) ASSERT_TRUE(tovra::platform::write_file_atomic(f, f, false));

    const Outcome next = run(p, work, false);
    ASSERT_EQ(next.code, 0) << next.err;
    EXPECT_FALSE(fs::exists(left)) << "the stale copy is removed";
    EXPECT_TRUE(fs::is_regular_file(save));
    EXPECT_GT(fs::file_size(save), kLimit) << "the save written whole";
    for (const std::string& f : {live, not_a_pid, other}) {
      std::string kept;
      EXPECT_TRUE(read_file(f, kept) && kept == f) << f << " is left alone";
    }
    EXPECT_FALSE(fs::exists(save + ".tmp" + std::to_string(child_))) << "the next run's own copy is gone after its rename";
  }
}

}  // namespace

#endif
