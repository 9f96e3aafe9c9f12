#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/file_replace.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "tests/common/file_nodes.h"
#include "tests/common/file_size_limit.h"

namespace fs = std::filesystem;
using namespace tovra::platform;

namespace {

// Both ways of replacing a file: with the folder flushed after the rename
// and without.
using Writer = bool (*)(const std::string&, const std::string&);
const std::pair<const char*, Writer> kWriters[] = {
    {"write_file_atomic", [](const std::string& p, const std::string& d) { return write_file_atomic(p, d); }},
    {"write_file_replacing",
     [](const std::string& p, const std::string& d) {
       return write_file_replacing(p, std::vector<uint8_t>(d.begin(), d.end()));
     }},
};

}  // namespace

TEST(PlatformFiles, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  for (const auto& [name, write] : kWriters) {
    SCOPED_TRACE(name);
    std::string dir = make_private_temp_dir("tovra-plat-");
    ASSERT_FALSE(dir.empty());
    std::string path = dir + "/f.bin";
    ASSERT_TRUE(write(path, "first version"));
    ASSERT_TRUE(write(path, "v2"));
    std::string back;
    ASSERT_TRUE(read_file(path, back));
    EXPECT_EQ(back, "v2");
    int files = 0;
    for (auto& e : fs::directory_iterator(dir)) {
      (void)e;
      ++files;
    }
    EXPECT_EQ(files, 1);
    // A folder that does not exist: the write fails and creates nothing.
    EXPECT_FALSE(write(dir + "/missing/f.bin", "x"));
    EXPECT_FALSE(write("", "x")) << "an empty path names no file";
    remove_tree(dir);
    EXPECT_FALSE(path_exists(dir));
  }
}

// A file kept elsewhere through a symbolic link (a save in a synced folder):
// both writers replace the link's target, in the target's folder, and the
// link stays a link. A chain of links is followed, relative ones from the
// folder of the link; a loop is an error, not a hang.
TEST(PlatformFiles, WritesGoThroughSymbolicLinksToTheirTargets) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link -> what it names, made in order
    bool target_exists;
  };
  const std::vector<Case> cases = {
      {"absolute", {{"play/g.sav", "@/synced/g.sav"}}, true},
      {"relative", {{"play/g.sav", "../synced/g.sav"}}, true},
      {"chain", {{"play/mid.sav", "../synced/g.sav"}, {"play/g.sav", "mid.sav"}}, true},
      {"dangling", {{"play/g.sav", "../synced/g.sav"}}, false},
  };
  for (const auto& [wname, write] : kWriters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(wname) + " " + c.name);
      const std::string dir = make_private_temp_dir("tovra-plat-");
      ASSERT_FALSE(dir.empty());
      fs::create_directories(dir + "/play");
      fs::create_directories(dir + "/synced");
      const std::string target = dir + "/synced/g.sav";
      if (c.target_exists) {
        ASSERT_TRUE(write_file_atomic(target, std::string("old")));
      }
      for (auto [link, to] : c.links) {
        if (to[0] == '@') to = dir + to.substr(1);
        fs::create_symlink(to, dir + "/" + link);
      }
      const std::string path = dir + "/play/g.sav";
      std::string resolved;
      ASSERT_TRUE(write_target(path, resolved));
      EXPECT_TRUE(fs::equivalent(fs::path(resolved).parent_path(), dir + "/synced")) << resolved;
      EXPECT_EQ(fs::path(resolved).filename(), "g.sav");
      ASSERT_TRUE(write(path, "new"));
      EXPECT_TRUE(fs::is_symlink(path));
      std::string back;
      ASSERT_TRUE(read_file(target, back));
      EXPECT_EQ(back, "new");
      // Nothing left beside the link or the target.
      for (const char* folder : {"/play", "/synced"})
        for (const auto& e : fs::directory_iterator(dir + folder))
          EXPECT_TRUE(e.path().filename() == "g.sav" || e.path().filename() == "mid.sav") << e.path();
      remove_tree(dir);
    }
  }
  const std::string dir = make_private_temp_dir("tovra-plat-");
  ASSERT_FALSE(dir.empty());
  // A file that is no link is its own target.
  std::string resolved;
  ASSERT_TRUE(write_target(dir + "/plain", resolved));
  EXPECT_EQ(resolved, dir + "/plain");
  // Two links naming each other, and one naming itself.
  fs::create_symlink("b", dir + "/a");
  fs::create_symlink("a", dir + "/b");
  fs::create_symlink("self", dir + "/self");
  for (const char* name : {"/a", "/self"}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_FALSE(write_target(dir + name, resolved));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_FALSE(write_file_atomic(dir + name, std::string("x")));
    EXPECT_FALSE(write_file_replacing(dir + name, std::vector<uint8_t>{1}));
    EXPECT_TRUE(fs::is_symlink(dir + name));
  }
  // A chain of 40 links is followed; one of 41 is refused as a loop.
  write_file_atomic(dir + "/end", std::string("x"));
  std::string prev = "end";
  for (int i = 1; i <= 41; ++i) {
    std::string name = "l";
    name += std::to_string(i);
    fs::create_symlink(prev, dir + "/" + name);
    prev = name;
  }
  ASSERT_TRUE(write_target(dir + "/l40", resolved));
  EXPECT_EQ(resolved, dir + "/end");
  EXPECT_FALSE(write_target(dir + "/l41", resolved));
  // The stale copies a killed write left are looked for beside the target.
  fs::create_directories(dir + "/synced");
  ASSERT_TRUE(write_file_atomic(dir + "/synced/g.sav.tmp77", std::string("torn")));
  fs::create_symlink("synced/g.sav", dir + "/g.sav");
  const std::vector<TemporaryCopy> copies = temporary_copies_of(dir + "/g.sav");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].pid, 77);
  EXPECT_TRUE(fs::equivalent(copies[0].path, dir + "/synced/g.sav.tmp77"));
  remove_tree(dir);
}

// Neither writer ever replaces what is not a regular file: a device node, a
// FIFO, a socket or a folder (or a link to one) stays as it is, the write
// fails with errno EINVAL (EISDIR for a folder) and its reason reads as
// such; nothing is left beside it. The device is the test's own node, made
// with the null device's numbers, so that a write through it harms nothing.
TEST(PlatformFiles, OnlyRegularFilesAreEverReplaced) {
  struct Case {
    const char* name;
    mode_t kind;       // what stands there (0: nothing)
    bool through_link;
    int error;         // 0: the write succeeds
  };
  const std::vector<Case> cases = {
      {"absent", 0, false, 0},
      {"regular", S_IFREG, false, 0},
      {"link to a regular file", S_IFREG, true, 0},
      {"device", S_IFCHR, false, EINVAL},
      {"link to a device", S_IFCHR, true, EINVAL},
      {"fifo", S_IFIFO, false, EINVAL},
      {"link to a fifo", S_IFIFO, true, EINVAL},
      {"socket", S_IFSOCK, false, EINVAL},
      {"link to a socket", S_IFSOCK, true, EINVAL},
      {"folder", S_IFDIR, false, EISDIR},
      {"link to a folder", S_IFDIR, true, EISDIR},
  };
  for (const auto& [wname, write] : kWriters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(wname) + ": " + c.name);
      const std::string dir = make_private_temp_dir("tovra-plat-");
      ASSERT_FALSE(dir.empty());
      const std::string node = dir + "/node";
      if (c.kind != 0 && !tovra::test::make_node(node, c.kind)) {
        remove_tree(dir);
        continue;
      }
      const std::string path = c.through_link ? dir + "/link" : node;
      if (c.through_link) fs::create_symlink("node", path);
      errno = 0;
      const bool ok = write(path, "new");
      EXPECT_EQ(ok, c.error == 0);
      if (c.error != 0) {
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(write_failure_reason(path, errno), c.kind == S_IFDIR ? std::strerror(EISDIR) : kNotRegularFile);
      }
      tovra::test::expect_node_kept(node, c.kind == 0 ? S_IFREG : c.kind);
      if (c.through_link) {
        EXPECT_TRUE(fs::is_symlink(path));
      }
      std::string back;
      if (c.error == 0) {
        ASSERT_TRUE(read_file(node, back));
        EXPECT_EQ(back, "new");
      }
      size_t entries = 0;
      for (const auto& e : fs::directory_iterator(dir)) {
        ++entries;
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
      }
      EXPECT_EQ(entries, c.through_link ? 2u : 1u);
      remove_tree(dir);
    }
  }
  // A write that fails for another reason keeps the system's reason.
  EXPECT_EQ(write_failure_reason("/nonexistent-folder/f", EPERM), std::strerror(EPERM));
  EXPECT_EQ(write_failure_reason("/nonexistent-folder/f", 0), std::strerror(EIO));
}

// A write that fails midway (the disk "fills up" after 100 bytes) leaves the
// old file whole and no temporary beside it, and says why.
TEST(PlatformFiles, AFailedWriteLeavesTheOldFileWhole) {
  for (const auto& [wname, write] : kWriters) {
    SCOPED_TRACE(wname);
    const std::string dir = make_private_temp_dir("tovra-plat-");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/f.sav";
    ASSERT_TRUE(write_file_atomic(path, std::string("old")));
    bool ok = false;
    int why = 0;
    {
      const tovra::test::FileSizeLimit full_disk(100);
      errno = 0;
      ok = write(path, std::string(1000, 'n'));
      why = errno;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(why, EFBIG);
    std::string back;
    ASSERT_TRUE(read_file(path, back));
    EXPECT_EQ(back, "old");
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
      (void)e;
      ++entries;
    }
    EXPECT_EQ(entries, 1u) << "no temporary left";
    remove_tree(dir);
  }
}

// The frequent writer's temporary is "<path>.tmp": one a killed write left
// behind is written over and gone after the next write.
TEST(PlatformFiles, ReplacingWriteTakesOverATemporaryLeftBehind) {
  std::string dir = make_private_temp_dir("tovra-plat-");
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/f.autosave";
  ASSERT_TRUE(write_file_atomic(path + ".tmp", std::string("torn")));
  ASSERT_TRUE(write_file_replacing(path, std::vector<uint8_t>{1, 2, 3}));
  std::string back;
  ASSERT_TRUE(read_file(path, back));
  EXPECT_EQ(back, std::string("\x01\x02\x03"));
  EXPECT_FALSE(path_exists(path + ".tmp"));
  remove_tree(dir);
}

// The temporary copies of one file: "<name>.tmp<digits>" beside it, regular
// files only, with the pid read from the name.
TEST(PlatformFiles, TemporaryCopiesOfAFile) {
  const std::string dir = make_private_temp_dir("tovra-plat-");
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/G.sp.sav";
  for (const char* name : {"G.sp.sav.tmp4242", "G.sp.sav.tmp7", "G.sp.sav.tmp", "G.sp.sav.tmp12x", "G.sp.sav.tmp-3",
                           "G.sp.sav.autosave.tmp9", "G.sp.sav", "xG.sp.sav.tmp5", "G.sp.sav.tmp1234567890123456789"})
    ASSERT_TRUE(write_file_atomic(dir + "/" + name, std::string("x")));
  fs::create_directory(dir + "/G.sp.sav.tmp88");
  fs::create_symlink(dir + "/G.sp.sav", dir + "/G.sp.sav.tmp99");
  std::vector<TemporaryCopy> copies = temporary_copies_of(path);
  std::sort(copies.begin(), copies.end(), [](const TemporaryCopy& a, const TemporaryCopy& b) { return a.pid < b.pid; });
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].path, dir + "/G.sp.sav.tmp7");
  EXPECT_EQ(copies[0].pid, 7);
  EXPECT_EQ(copies[1].path, dir + "/G.sp.sav.tmp4242");
  EXPECT_EQ(copies[1].pid, 4242);
  EXPECT_TRUE(temporary_copies_of(dir + "/missing/G.sp.sav").empty());
  remove_tree(dir);
}

// A process runs until it has ended: one that exited and waits to be reaped
// has ended too.
TEST(PlatformProcess, RunningUntilItEnds) {
  EXPECT_TRUE(process_running(own_process_id()));
  EXPECT_FALSE(process_running(0));
  EXPECT_FALSE(process_running(-1));
  const pid_t child = ::fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // Exited, not yet reaped: wait for the kernel to mark it so.
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(process_running(child));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(process_running(child));
}

TEST(PlatformFiles, TimesAndKinds) {
  EXPECT_EQ(file_mtime_seconds(""), 0);
  EXPECT_EQ(file_mtime_seconds("/nonexistent/file"), 0);
  std::string dir = make_private_temp_dir("tovra-plat-");
  std::string path = dir + "/a";
  std::ofstream(path) << "x";
  int64_t now = unix_time_seconds();
  EXPECT_LE(std::abs(file_mtime_seconds(path) - now), 5);
  EXPECT_TRUE(path_is_directory(dir));
  EXPECT_FALSE(path_is_directory(path));
  remove_tree(dir);
}

// A FIFO, a device or a socket is told from a file and a folder, through a
// link too, and is never read: a read of a FIFO with no writer returns at
// once, where an open that waited would hang the test.
TEST(PlatformFiles, SpecialFilesAreToldApartAndNeverWaitedOn) {
  const std::string dir = make_private_temp_dir("tovra-plat-");
  const std::string file = dir + "/file", fifo = dir + "/fifo", link = dir + "/link";
  std::ofstream(file) << "x";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, link);
  const std::vector<std::pair<std::string, bool>> kinds = {
      {file, false}, {dir, false}, {dir + "/missing", false}, {"", false},
      {fifo, true},  {link, true}, {"/dev/null", true},
  };
  for (const auto& [path, special] : kinds) EXPECT_EQ(path_is_special_file(path), special) << path;
  for (const std::string& path : {fifo, link, std::string("/dev/zero")}) {
    std::vector<uint8_t> bytes = {1};
    errno = 0;
    EXPECT_FALSE(read_file(path, bytes)) << path;
    EXPECT_EQ(errno, EINVAL) << path;
    EXPECT_EQ(bytes, std::vector<uint8_t>{1}) << "left as it was";
  }
  std::string text;
  errno = 0;
  EXPECT_FALSE(read_file(dir, text));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_TRUE(read_file(file, text));
  EXPECT_EQ(text, "x");
  EXPECT_EQ(folder_read_problem(dir), "");
  EXPECT_EQ(folder_read_problem(file), std::strerror(ENOTDIR));
  EXPECT_EQ(folder_read_problem(dir + "/missing"), std::strerror(ENOENT));
  remove_tree(dir);
}

TEST(PlatformClock, SteadyClockAdvancesWithSleep) {
  int64_t a = steady_ms();
  sleep_ms(5);
  EXPECT_GE(steady_ms() - a, 5);
  uint8_t buf[16] = {};
  EXPECT_TRUE(secure_random(buf, sizeof buf));
}
