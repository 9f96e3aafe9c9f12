// Files of every kind that tests put where a program writes: made by the
// test in its own temporary folder, never the machine's own devices. A
// device node carries the null device's numbers, so that a write that went
// through it would harm nothing.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace tovra::test {

inline const dev_t kTestDevice = makedev(1, 3);

// Makes a node of `kind` (S_IFREG holding "old", S_IFDIR, S_IFCHR, S_IFIFO,
// S_IFSOCK) at `path`. False, with a note in the log, when a device node
// cannot be made here (the row is then passed over); any other failure
// fails the test.
inline bool make_node(const std::string& path, mode_t kind) {
  int made = 0;
  if (kind == S_IFREG) {
    FILE* f = std::fopen(path.c_str(), "wb");
    made = f && std::fputs("old", f) >= 0 && std::fclose(f) == 0 ? 0 : -1;
  } else if (kind == S_IFDIR) {
    made = ::mkdir(path.c_str(), 0700);
  } else {
    made = ::mknod(path.c_str(), kind | 0600, kind == S_IFCHR ? kTestDevice : 0);
  }
  if (made == 0) return true;
  const int why = errno;
  if (kind == S_IFCHR) {
    GTEST_LOG_(INFO) << "no device node can be made here: " << std::strerror(why);
    return false;
  }
  ADD_FAILURE() << "cannot make " << path << ": " << std::strerror(why);
  return false;
}

// The node at `path` is still of `kind` (a device with the same numbers).
inline void expect_node_kept(const std::string& path, mode_t kind) {
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
  EXPECT_EQ(st.st_mode & S_IFMT, kind) << path;
  if (kind == S_IFCHR) {
    EXPECT_EQ(st.st_rdev, kTestDevice) << path;
  }
}

// Takes every name a write of `path` by process `pid` could make its
// temporary at (folders, which nothing writes into), so that the write
// fails as one that cannot make its copy.
inline bool take_every_temporary_name(const std::string& path, long pid) {
  const std::string own = path + ".tmp" + std::to_string(pid);
  for (int n = 0; n < 100; ++n) {
    std::error_code ec;
    if (!std::filesystem::create_directories(n == 0 ? own : own + "." + std::to_string(n), ec) || ec) return false;
  }
  return true;
}

// No temporary file of a failed or refused write is left in `folder`.
inline void expect_no_temporaries(const std::string& folder) {
  for (const auto& e : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Two process ids that tell a killed writer's leftovers from a running
// one's: `running` is a process that waits until this goes (it is killed
// then, however the test ends), `ended` one that has ended and been reaped.
struct WriterIds {
  pid_t running = -1;
  pid_t ended = -1;
  WriterIds() {
    running = ::fork();
    if (running == 0) {
      ::pause();
      _exit(0);
    }
    ended = ::fork();
    if (ended == 0) _exit(0);
    int status = 0;
    if (ended > 0 && ::waitpid(ended, &status, 0) != ended) ended = -1;
  }
  ~WriterIds() {
    if (running <= 0) return;
    ::kill(running, SIGKILL);
    int status = 0;
    ::waitpid(running, &status, 0);
  }
  WriterIds(const WriterIds&) = delete;
  WriterIds& operator=(const WriterIds&) = delete;
  bool made() const { return running > 0 && ended > 0; }
};

}  // namespace tovra::test
