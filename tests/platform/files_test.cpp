#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file_replace.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "tests/common/file_nodes.h"
#include "tests/common/file_size_limit.h"
#include "tests/common/held_temporaries.h"
#include "tests/common/lock_holder.h"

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

// A regular file made read-only is never replaced, though its folder would
// let a rename do it: one with no write bit at all (root too), and one this
// process may not write (shown where the process is not root, which may
// write it). The write fails with EACCES, said as the system says it, and
// the file keeps its bytes and its mode; through a link alike.
TEST(PlatformFiles, ReadOnlyFilesAreNeverReplaced) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    mode_t mode;
    bool through_link;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"0444", 0444, false, true},          {"0400", 0400, false, true},
      {"0000", 0000, false, true},          {"0444 through a link", 0444, true, true},
      {"0644", 0644, false, false},         {"0200", 0200, false, false},
      {"0644 through a link", 0644, true, false},
      {"0066 (group and others may write)", 0066, false, !root},
      {"0464 (group may write)", 0464, false, !root},
  };
  for (const auto& [wname, write] : kWriters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(wname) + ": " + c.name);
      const std::string dir = make_private_temp_dir("tovra-plat-");
      ASSERT_FALSE(dir.empty());
      const std::string file = dir + "/g.sav";
      ASSERT_TRUE(write_file_atomic(file, std::string("old")));
      ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
      const std::string path = c.through_link ? dir + "/link.sav" : file;
      if (c.through_link) fs::create_symlink("g.sav", path);
      errno = 0;
      EXPECT_EQ(write(path, "new"), !c.refused);
      if (c.refused) {
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(write_failure_reason(path, errno), "Permission denied");
      }
      struct stat st {};
      ASSERT_EQ(::stat(file.c_str(), &st), 0);
      if (c.refused) {
        EXPECT_EQ(st.st_mode & 07777, c.mode) << "the mode is kept";
      }
      ::chmod(file.c_str(), 0644);
      std::string back;
      ASSERT_TRUE(read_file(file, back));
      EXPECT_EQ(back, c.refused ? "old" : "new");
      if (c.through_link) {
        EXPECT_TRUE(fs::is_symlink(path));
      }
      tovra::test::expect_no_temporaries(dir);
      remove_tree(dir);
    }
  }
}

// A file about to be replaced is moved aside ("<file><suffix>", then
// ".1" … while taken), through a link to what it names, and said; one made
// read-only may not be replaced, so it is not moved either (EACCES), and
// neither is a file that is not there.
TEST(PlatformFiles, KeepingAFileAsideLeavesAReadOnlyOneWhereItIs) {
  struct Case {
    const char* name;
    mode_t mode;  // 0: no file
    bool through_link;
    bool aside_taken;
    const char* kept_as;  // nullptr: not moved
  };
  const std::vector<Case> cases = {
      {"writable", 0644, false, false, "g.cfg.unreadable"},
      {"writable, the name taken", 0644, false, true, "g.cfg.unreadable.1"},
      {"writable through a link", 0644, true, false, "g.cfg.unreadable"},
      {"read-only", 0444, false, false, nullptr},
      {"read-only through a link", 0444, true, false, nullptr},
      {"absent", 0, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = make_private_temp_dir("tovra-plat-");
    ASSERT_FALSE(dir.empty());
    const std::string file = dir + "/g.cfg";
    if (c.mode != 0) {
      ASSERT_TRUE(write_file_atomic(file, std::string("old"), false));
      ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    }
    if (c.aside_taken) {
      ASSERT_TRUE(write_file_atomic(file + ".unreadable", std::string("earlier"), false));
    }
    const std::string path = c.through_link ? dir + "/link.cfg" : file;
    if (c.through_link) fs::create_symlink("g.cfg", path);
    ::testing::internal::CaptureStderr();
    errno = 0;
    const bool moved = keep_file_aside(path, ".unreadable", "test file");
    const int why = errno;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(moved, c.kept_as != nullptr);
    if (c.kept_as) {
      const std::string aside = dir + "/" + c.kept_as;
      EXPECT_EQ(err, "The test file " + file + " is kept as " + aside + "\n");
      std::string back;
      ASSERT_TRUE(read_file(aside, back));
      EXPECT_EQ(back, "old");
      EXPECT_FALSE(fs::exists(file));
    } else {
      EXPECT_EQ(err, "");
      EXPECT_EQ(why, c.mode != 0 ? EACCES : ENOENT);
      EXPECT_EQ(fs::exists(file), c.mode != 0);
      EXPECT_FALSE(fs::exists(file + ".unreadable"));
    }
    if (c.aside_taken) {
      std::string back;
      ASSERT_TRUE(read_file(file + ".unreadable", back));
      EXPECT_EQ(back, "earlier");
    }
    if (c.through_link) {
      EXPECT_TRUE(fs::is_symlink(path));
    }
    remove_tree(dir);
  }
}

// A new file never takes a name that is taken, by anything at all: it goes
// to the first free one of "<stem>_1<ext>", "<stem>_2<ext>" …, and what
// stands at the names passed over is left as it is.
TEST(PlatformFiles, ANewFileTakesTheFirstFreeName) {
  struct Case {
    const char* name;
    std::string file;                                    // asked for
    std::vector<std::pair<std::string, mode_t>> taken;  // what stands there (S_IFLNK: a link to nowhere)
    std::string written;
  };
  const std::vector<Case> cases = {
      {"free", "shot_5.bmp", {}, "shot_5.bmp"},
      {"a file of the user's", "shot_5.bmp", {{"shot_5.bmp", S_IFREG}}, "shot_5_1.bmp"},
      {"a fifo", "shot_5.bmp", {{"shot_5.bmp", S_IFIFO}}, "shot_5_1.bmp"},
      {"a folder", "shot_5.bmp", {{"shot_5.bmp", S_IFDIR}}, "shot_5_1.bmp"},
      {"a link to nowhere", "shot_5.bmp", {{"shot_5.bmp", S_IFLNK}}, "shot_5_1.bmp"},
      {"the next names too", "shot_5.bmp",
       {{"shot_5.bmp", S_IFREG}, {"shot_5_1.bmp", S_IFIFO}, {"shot_5_2.bmp", S_IFREG}}, "shot_5_3.bmp"},
      {"a later name only", "shot_5.bmp", {{"shot_5_1.bmp", S_IFREG}}, "shot_5.bmp"},
      {"no extension", "shot", {{"shot", S_IFREG}}, "shot_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = make_private_temp_dir("tovra-plat-");
    ASSERT_FALSE(dir.empty());
    for (const auto& [name, kind] : c.taken) {
      if (kind == S_IFLNK) {
        fs::create_symlink(dir + "/gone", dir + "/" + name);
      } else {
        ASSERT_TRUE(tovra::test::make_node(dir + "/" + name, kind));
      }
    }
    std::string written = "x";
    ASSERT_TRUE(write_new_file(dir + "/" + c.file, "picture", 7, written));
    EXPECT_EQ(written, dir + "/" + c.written);
    std::string back;
    ASSERT_TRUE(read_file(written, back));
    EXPECT_EQ(back, "picture");
    for (const auto& [name, kind] : c.taken) {
      if (kind == S_IFLNK) {
        EXPECT_TRUE(fs::is_symlink(dir + "/" + name));
        EXPECT_FALSE(fs::exists(dir + "/gone")) << "nothing written through the link";
        continue;
      }
      tovra::test::expect_node_kept(dir + "/" + name, kind);
      if (kind == S_IFREG) {
        ASSERT_TRUE(read_file(dir + "/" + name, back));
        EXPECT_EQ(back, "old");
      }
    }
    tovra::test::expect_no_temporaries(dir);
    remove_tree(dir);
  }
  // Two new files of one name, one after the other: both are kept.
  const std::string dir = make_private_temp_dir("tovra-plat-");
  ASSERT_FALSE(dir.empty());
  std::string first, second, back;
  ASSERT_TRUE(write_new_file(dir + "/s.bmp", "one", 3, first));
  ASSERT_TRUE(write_new_file(dir + "/s.bmp", "two", 3, second));
  EXPECT_EQ(first, dir + "/s.bmp");
  EXPECT_EQ(second, dir + "/s_1.bmp");
  ASSERT_TRUE(read_file(first, back));
  EXPECT_EQ(back, "one");
  ASSERT_TRUE(read_file(second, back));
  EXPECT_EQ(back, "two");
  // A folder that is not there: nothing is written, and errno says why.
  std::string none = "x";
  errno = 0;
  EXPECT_FALSE(write_new_file(dir + "/missing/s.bmp", "x", 1, none));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(none, "");
  // The 1,000th name is the last one tried: with it taken too, the write is
  // refused with EEXIST, and the temporary is gone.
  ASSERT_TRUE(write_file_atomic(dir + "/f.bmp", std::string("old")));
  for (int n = 1; n < 999; ++n)
    ASSERT_TRUE(write_file_atomic(dir + "/f_" + std::to_string(n) + ".bmp", std::string("old"), false));
  ASSERT_TRUE(write_new_file(dir + "/f.bmp", "x", 1, none));
  EXPECT_EQ(none, dir + "/f_999.bmp");
  errno = 0;
  EXPECT_FALSE(write_new_file(dir + "/f.bmp", "x", 1, none));
  EXPECT_EQ(errno, EEXIST);
  tovra::test::expect_no_temporaries(dir);
  remove_tree(dir);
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
  // A new file that cannot be written whole takes no name at all.
  const std::string dir = make_private_temp_dir("tovra-plat-");
  ASSERT_FALSE(dir.empty());
  std::string written = "x";
  bool ok = false;
  int why = 0;
  {
    const tovra::test::FileSizeLimit full_disk(100);
    const std::string bytes(1000, 'n');
    errno = 0;
    ok = write_new_file(dir + "/s.bmp", bytes.data(), bytes.size(), written);
    why = errno;
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(why, EFBIG);
  EXPECT_TRUE(written.empty());
  EXPECT_TRUE(fs::is_empty(dir)) << "no picture and no temporary left";
  remove_tree(dir);
}

// Each writer's temporary is "<path>.tmp<pid>", its own process's: what
// stands at another name ("<path>.tmp" of an older build, another
// process's copy) is left as it is, and one named with this process's id
// (an earlier run's whose id came round) is written over and gone. A folder
// at the process's own name shows that name is the one used: the write
// fails there, and only there.
// Whatever stands at the process's own temporary name (an earlier run's
// file whose id came round again, a folder) is passed over and kept.
TEST(PlatformFiles, TemporaryNamesAreTheProcessOwn) {
  const std::string own = ".tmp" + std::to_string(::getpid());
  const std::string other = ".tmp" + std::to_string(::getpid() + 1);
  struct Case {
    std::string suffix;  // beside the file
    bool folder;         // a folder there, else a file holding "torn"
    bool written;        // the write succeeds
    bool kept;           // what was there stays
  };
  const std::vector<Case> cases = {
      {".tmp", false, true, true},  {".tmp", true, true, true},   {other, false, true, true},
      {other, true, true, true},    {own, false, true, true},     {own, true, true, true},
  };
  for (const auto& [wname, write] : kWriters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(wname) + " " + c.suffix + (c.folder ? " folder" : " file"));
      const std::string dir = make_private_temp_dir("tovra-plat-");
      ASSERT_FALSE(dir.empty());
      const std::string path = dir + "/f.autosave";
      ASSERT_TRUE(write(path, "old"));
      const std::string beside = path + c.suffix;
      if (c.folder) {
        ASSERT_TRUE(fs::create_directory(beside));
      } else {
        ASSERT_TRUE(write_file_atomic(beside, std::string("torn")));
      }
      EXPECT_EQ(write(path, "new"), c.written);
      std::string back;
      ASSERT_TRUE(read_file(path, back));
      EXPECT_EQ(back, c.written ? "new" : "old");
      EXPECT_EQ(fs::exists(beside), c.kept);
      if (c.kept && !c.folder) {
        ASSERT_TRUE(read_file(beside, back));
        EXPECT_EQ(back, "torn");
      }
      size_t entries = 0;
      for (const auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++entries;
      }
      EXPECT_EQ(entries, c.kept ? 2u : 1u) << "no temporary of the write left";
      remove_tree(dir);
    }
  }
}

// Two processes writing one file at once (two copies of a program on one
// folder) never write into one temporary: a reader sees the old bytes or
// the new ones, whole, never an empty or cut file.
TEST(PlatformFiles, TwoProcessesReplacingOneFileNeverShowACutCopy) {
  const std::string dir = make_private_temp_dir("tovra-plat-");
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/g.autosave";
  const std::string a(65536, 'a'), b(65536, 'b');
  for (const auto& [wname, write] : kWriters) {
    SCOPED_TRACE(wname);
    ASSERT_TRUE(write(path, a));
    pid_t writers[2];
    for (int i = 0; i < 2; ++i) {
      writers[i] = ::fork();
      ASSERT_GE(writers[i], 0);
      if (writers[i] == 0) {
        for (int n = 0; n < 200; ++n)
          if (!write(path, i == 0 ? a : b)) _exit(1);
        _exit(0);
      }
    }
    int seen_cut = 0;
    for (int n = 0; n < 2000; ++n) {
      std::string back;
      if (read_file(path, back) && back != a && back != b) ++seen_cut;
    }
    for (const pid_t w : writers) {
      int status = 0;
      ASSERT_EQ(::waitpid(w, &status, 0), w);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    EXPECT_EQ(seen_cut, 0);
    tovra::test::expect_no_temporaries(dir);
  }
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

// A temporary is made anew by the process: a link, FIFO, folder or file
// found at its name is passed over, never written through or waited on,
// and every writer leaves it as it was.
TEST(PlatformFiles, ATemporaryNeverWritesThroughWhatStandsAtItsName) {
  const std::string own = ".tmp" + std::to_string(::getpid());
  using Write = bool (*)(const std::string&, const std::string&);
  const std::pair<const char*, Write> writers[] = {
      kWriters[0],
      kWriters[1],
      {"write_new_file",
       [](const std::string& p, const std::string& d) {
         std::string used;
         return write_new_file(p, d.data(), d.size(), used) && used == p;
       }},
  };
  for (const auto& [wname, write] : writers) {
    for (const mode_t kind : {S_IFLNK, S_IFIFO, S_IFDIR, S_IFREG}) {
      SCOPED_TRACE(std::string(wname) + " kind " + std::to_string(kind));
      const std::string dir = make_private_temp_dir("tovra-plat-");
      ASSERT_FALSE(dir.empty());
      const std::string outside = dir + "/outside.txt";
      ASSERT_TRUE(write_file_atomic(outside, std::string("mine")));
      const std::string path = dir + "/f.sav";
      const std::string taken = path + own;
      // The second name taken as well: the write goes on to the third.
      for (const std::string& at : {taken, taken + ".1"}) {
        if (kind == S_IFLNK) {
          ASSERT_EQ(::symlink("outside.txt", at.c_str()), 0);
        } else {
          ASSERT_TRUE(tovra::test::make_node(at, kind));
        }
      }
      EXPECT_TRUE(write(path, "save bytes"));
      std::string back;
      ASSERT_TRUE(read_file(path, back));
      EXPECT_EQ(back, "save bytes");
      struct stat st {};
      ASSERT_EQ(::lstat(path.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode)) << "the file is no link";
      ASSERT_TRUE(read_file(outside, back));
      EXPECT_EQ(back, "mine") << "nothing written through a link";
      for (const std::string& at : {taken, taken + ".1"}) tovra::test::expect_node_kept(at, kind);
      EXPECT_FALSE(fs::exists(fs::symlink_status(taken + ".2"))) << "the temporary used is gone";
      remove_tree(dir);
    }
  }
}

// The names are created one by one, each exclusively, the process's own
// name first; once all are taken the write fails with EEXIST and leaves
// nothing.
TEST(PlatformFiles, ATemporaryGivesUpOnceEveryNameIsTaken) {
  const std::string dir = make_private_temp_dir("tovra-plat-");
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/f.cfg";
  const std::string own = path + ".tmp" + std::to_string(::getpid());
  std::string name;
  int fd = create_temporary(path, name);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(name, own) << "nothing taken: the plain name";
  ::close(fd);
  ASSERT_EQ(::unlink(own.c_str()), 0);
  for (int n = 0; n < 99; ++n) ASSERT_TRUE(tovra::test::make_node(n == 0 ? own : own + "." + std::to_string(n), S_IFDIR));
  fd = create_temporary(path, name);
  ASSERT_GE(fd, 0) << "the hundredth name is free";
  EXPECT_EQ(name, own + ".99");
  ::close(fd);
  fd = create_temporary(path, name);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_TRUE(name.empty());
  EXPECT_FALSE(write_file_atomic(path, std::string("x")));
  EXPECT_FALSE(fs::exists(path));
  remove_tree(dir);
}

// A copy left by a killed write is known by its name, a passed-over one
// too, and is removed only when no live writer holds it, whatever pid its
// name shows: a running process's id, an ended one's or this process's. A
// live writer's copies stay, another process's and this process's own, and
// go once their writer has been killed.
TEST(PlatformFiles, OnlyCopiesNoLiveWriterHoldsAreRemoved) {
  const std::string dir = make_private_temp_dir("tovra-plat-");
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/controls.cfg";
  const tovra::test::WriterIds writers;
  ASSERT_TRUE(writers.made());
  const pid_t sleeper = writers.running, gone = writers.ended;
  const std::string running = std::to_string(sleeper), ended = std::to_string(gone),
                    own = std::to_string(::getpid()), tmp = path + ".tmp";
  struct Row {
    std::string name;
    bool removed;
  };
  const Row rows[] = {
      {"controls.cfg.tmp" + ended, true},          {"controls.cfg.tmp" + ended + ".3", true},
      {"controls.cfg.tmp" + own, true},            {"controls.cfg.tmp" + own + ".12", true},
      {"controls.cfg.tmp" + running, true},        {"controls.cfg.tmp" + running + ".1", true},
      {"controls.cfg.tmp" + ended + ".", false},   {"controls.cfg.tmp" + ended + ".x", false},
      {"controls.cfg.tmp" + ended + ".1.2", false}, {"controls.cfg.tmp" + ended + ".1234", false},
      {"controls.cfg.tmp." + ended, false},        {"controls.cfg", false},
  };
  for (const Row& r : rows) ASSERT_TRUE(write_file_atomic(dir + "/" + r.name, std::string("x")));
  tovra::test::WriterProcess writer(
      {{path, ""}, {path, tmp + ended + ".5"}, {path, tmp + running + ".6"}, {path, tmp + own + ".7"}});
  ASSERT_TRUE(writer.made());
  const tovra::test::OwnTemporaries held({{path, ""}, {path, tmp + ended + ".9"}});
  ASSERT_TRUE(held.made());
  remove_killed_temporaries(path);
  for (const Row& r : rows) EXPECT_EQ(fs::exists(dir + "/" + r.name), !r.removed) << r.name;
  for (const auto* names : {&writer.names(), &held.names()})
    for (const std::string& name : *names) EXPECT_TRUE(fs::is_regular_file(name)) << name << " is held";
  const std::vector<std::string> killed = writer.names();
  writer.kill();
  remove_killed_temporaries(path);
  for (const std::string& name : killed) EXPECT_FALSE(fs::exists(name)) << name << ": its writer was killed";
  for (const std::string& name : held.names()) EXPECT_TRUE(fs::is_regular_file(name)) << name << " is held";
  remove_tree(dir);
}

namespace {

// Runs `body` in a child process and gives its exit code (-1 when it was
// ended by a signal).
template <typename Body>
pid_t start_child(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) _exit(body());
  return pid;
}

int exit_code_of(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Programs changing one file by read, merge and rename under the lock never
// lose a change: each adds its own line to what it reads, many times over,
// and the file ends with every line. A writer that waited on a copy since
// renamed away takes the lock again on the new one.
TEST(PlatformLocks, ReadMergeAndRenameUnderTheLockLoseNoChange) {
  const std::string dir = make_private_temp_dir("tovra-plat-");
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/controls.cfg";
  constexpr int kWriters = 4, kEach = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    children.push_back(start_child([&, w] {
      for (int n = 0; n < kEach; ++n) {
        HeldLock lock;
        if (!lock_replaced_file(path, lock)) return 1;
        std::string text;
        if (!read_file(path, text)) return 2;
        text += "w" + std::to_string(w) + "n" + std::to_string(n) + "\n";
        if (!write_file_atomic(path, text, false)) return 3;
      }
      return 0;
    }));
  }
  for (const pid_t c : children) EXPECT_EQ(exit_code_of(c), 0);
  std::string text;
  ASSERT_TRUE(read_file(path, text));
  for (int w = 0; w < kWriters; ++w)
    for (int n = 0; n < kEach; ++n)
      EXPECT_NE(text.find("w" + std::to_string(w) + "n" + std::to_string(n) + "\n"), std::string::npos) << w << " " << n;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kWriters * kEach);
  tovra::test::expect_no_temporaries(dir);
  remove_tree(dir);
}

// What the lock is taken on: an empty file where none is, never a folder or
// a FIFO (refused at once, not waited on).
TEST(PlatformLocks, AReplacedFilesLockIsOnlyEverOnARegularFile) {
  const std::string dir = make_private_temp_dir("tovra-plat-");
  ASSERT_FALSE(dir.empty());
  HeldLock lock;
  ASSERT_TRUE(lock_replaced_file(dir + "/new.cfg", lock));
  EXPECT_TRUE(lock.held());
  std::string text = "x";
  ASSERT_TRUE(read_file(dir + "/new.cfg", text));
  EXPECT_EQ(text, "");
  lock.release();
  EXPECT_FALSE(lock.held());
  for (const auto& [kind, error] : {std::pair{S_IFDIR, EISDIR}, std::pair{S_IFIFO, EINVAL}}) {
    const std::string at = dir + "/node" + std::to_string(kind);
    ASSERT_TRUE(tovra::test::make_node(at, kind));
    errno = 0;
    EXPECT_FALSE(lock_replaced_file(at, lock));
    EXPECT_EQ(errno, error);
    EXPECT_FALSE(lock.held());
    tovra::test::expect_node_kept(at, kind);
  }
  errno = 0;
  EXPECT_FALSE(lock_replaced_file(dir + "/missing/x.cfg", lock));
  EXPECT_EQ(errno, ENOENT);
  // A lock taken anew lets go the one it held.
  auto locked_elsewhere = [](const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
  };
  ASSERT_TRUE(lock_replaced_file(dir + "/a.cfg", lock));
  EXPECT_TRUE(locked_elsewhere(dir + "/a.cfg"));
  ASSERT_TRUE(lock_replaced_file(dir + "/b.cfg", lock));
  EXPECT_TRUE(locked_elsewhere(dir + "/b.cfg"));
  EXPECT_FALSE(locked_elsewhere(dir + "/a.cfg"));
  lock.release();
  EXPECT_FALSE(locked_elsewhere(dir + "/b.cfg"));
  remove_tree(dir);
}

// A lock that another process keeps, running or stopped, is waited for
// kReplacedFileLockWaitMs and no longer, however many signals come during
// the wait: then the call gives up with EWOULDBLOCK, holding nothing and
// changing nothing. A lock let go during the wait is taken.
TEST(PlatformLocks, AReplacedFilesLockHeldElsewhereIsWaitedForABoundedTime) {
  const std::string dir = make_private_temp_dir("tovra-plat-");
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/controls.cfg";
  ASSERT_TRUE(write_file_atomic(path, std::string("mine\n"), false));
  // Signals handled without SA_RESTART, as the programs' own are, every few
  // milliseconds of a wait.
  struct sigaction quiet {}, before {};
  quiet.sa_handler = [](int) {};
  sigemptyset(&quiet.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &quiet, &before), 0);
  auto signalled_lock = [&path](HeldLock& lock) {
    const pthread_t waiter = ::pthread_self();
    std::atomic<bool> waiting{true};
    std::thread signaller([&] {
      while (waiting) {
        ::pthread_kill(waiter, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
      }
    });
    errno = 0;
    const bool taken = lock_replaced_file(path, lock);
    const int why = errno;
    waiting = false;
    signaller.join();
    errno = why;
    return taken;
  };
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "a stopped holder" : "a running holder");
    // Killed after 20 s: a wait that would not end takes the lock then.
    tovra::test::LockHolder holder(path, stopped, 20000);
    ASSERT_TRUE(holder.holding());
    HeldLock lock;
    const int64_t start = steady_ms();
    EXPECT_FALSE(signalled_lock(lock));
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_GE(steady_ms() - start, kReplacedFileLockWaitMs) << "given up before the wait was over";
    EXPECT_FALSE(lock.held());
    std::thread let_go([&holder] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      holder.release();
    });
    EXPECT_TRUE(signalled_lock(lock)) << std::strerror(errno);
    let_go.join();
    EXPECT_TRUE(lock.held());
  }
  ::sigaction(SIGUSR1, &before, nullptr);
  std::string text;
  ASSERT_TRUE(read_file(path, text));
  EXPECT_EQ(text, "mine\n");
  tovra::test::expect_no_temporaries(dir);
  remove_tree(dir);
}

// One folder, one holder: a second lock is refused at once, in this process
// and in another; the lock goes with its holder, a SIGKILL too, and leaves
// nothing in the folder.
TEST(PlatformLocks, AFolderHasOneHolderUntilItsProcessEnds) {
  const std::string dir = make_private_temp_dir("tovra-plat-");
  ASSERT_FALSE(dir.empty());
  HeldLock first, second;
  ASSERT_TRUE(try_lock_folder(dir, first));
  errno = 0;
  EXPECT_FALSE(try_lock_folder(dir, second));
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_EQ(exit_code_of(start_child([&] {
              HeldLock other;
              return !try_lock_folder(dir, other) && errno == EWOULDBLOCK ? 0 : 1;
            })),
            0);
  first.release();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = start_child([&] {
    HeldLock held;
    const char c = try_lock_folder(dir, held) ? 'y' : 'n';
    if (::write(ready[1], &c, 1) != 1) return 1;
    ::pause();
    return 0;
  });
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  EXPECT_FALSE(try_lock_folder(dir, second));
  ::kill(holder, SIGKILL);
  EXPECT_EQ(exit_code_of(holder), -1);
  EXPECT_TRUE(try_lock_folder(dir, second));
  EXPECT_TRUE(fs::is_empty(dir));
  ::close(ready[0]);
  ::close(ready[1]);
  errno = 0;
  EXPECT_FALSE(try_lock_folder(dir + "/missing", first));
  EXPECT_EQ(errno, ENOENT);
  // A lock moved goes with its new holder; one moved over a held lock
  // lets that one go.
  const std::string other_dir = dir + "/other";
  ASSERT_TRUE(fs::create_directory(other_dir));
  HeldLock moved(std::move(second));
  EXPECT_TRUE(moved.held());
  EXPECT_FALSE(second.held());
  HeldLock over;
  ASSERT_TRUE(try_lock_folder(other_dir, over));
  over = std::move(moved);
  EXPECT_TRUE(over.held());
  EXPECT_FALSE(moved.held());
  HeldLock probe;
  EXPECT_TRUE(try_lock_folder(other_dir, probe)) << "the lock moved over is let go";
  EXPECT_FALSE(try_lock_folder(dir, probe)) << "the lock moved is still held";
  EXPECT_FALSE(probe.held());
  HeldLock again;
  EXPECT_TRUE(try_lock_folder(other_dir, again)) << "a lock tried anew lets go the one it held";
  over.release();
  EXPECT_TRUE(try_lock_folder(dir, probe));
  remove_tree(dir);
}

// A folder lock moved to the folder now at a name: the path through the
// lock names the folder held wherever it is moved, keeps its number when
// the lock moves, and the old folder is let go only once the new one is
// held. A folder held elsewhere, or none, leaves the lock where it was.
TEST(PlatformLocks, AFolderLockMovesToTheFolderAtAName) {
  const std::string dir = make_private_temp_dir("tovra-plat-");
  ASSERT_FALSE(dir.empty());
  const std::string data = dir + "/data";
  ASSERT_TRUE(fs::create_directory(data));
  HeldLock lock, probe;
  EXPECT_EQ(locked_folder_path(lock), "");
  ASSERT_TRUE(try_lock_folder(data, lock));
  const std::string through = locked_folder_path(lock);
  ASSERT_EQ(through.rfind("/proc/self/fd/", 0), 0u) << through;
  ASSERT_TRUE(write_file_atomic(through + "/file", std::string("held")));
  fs::rename(data, dir + "/moved");
  ASSERT_TRUE(fs::create_directory(data));
  ASSERT_TRUE(write_file_atomic(through + "/later", std::string("held")));
  EXPECT_TRUE(fs::exists(dir + "/moved/later"));
  EXPECT_TRUE(fs::is_empty(data));

  HeldLock other;
  ASSERT_TRUE(try_lock_folder(data, other));
  errno = 0;
  EXPECT_FALSE(move_folder_lock(data, lock));
  EXPECT_EQ(errno, EWOULDBLOCK);
  errno = 0;
  EXPECT_FALSE(move_folder_lock(dir + "/missing", lock));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(try_lock_folder(dir + "/moved", probe)) << "still held where it was";
  EXPECT_EQ(locked_folder_path(lock), through);
  other.release();

  EXPECT_TRUE(move_folder_lock(data, lock));
  EXPECT_EQ(locked_folder_path(lock), through);
  ASSERT_TRUE(write_file_atomic(through + "/new", std::string("held")));
  EXPECT_TRUE(fs::exists(data + "/new"));
  EXPECT_FALSE(try_lock_folder(data, probe));
  EXPECT_TRUE(try_lock_folder(dir + "/moved", probe)) << "the old folder is let go";
  probe.release();
  // Its own folder again: nothing changes.
  EXPECT_TRUE(move_folder_lock(data, lock));
  EXPECT_FALSE(try_lock_folder(data, probe));
  // A lock that holds nothing takes the folder as try_lock_folder does.
  HeldLock fresh;
  EXPECT_TRUE(move_folder_lock(dir + "/moved", fresh));
  EXPECT_FALSE(try_lock_folder(dir + "/moved", probe));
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
