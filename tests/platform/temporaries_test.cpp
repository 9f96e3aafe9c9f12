// A writer's temporary is judged alive by the lock it holds on it: what
// stands at a temporary's name and is no regular file is never touched,
// and no order of a writer's and a start's steps ever takes a live copy
// away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_replace.h"
#include "platform/platform.h"
#include "tests/common/child_process.h"
#include "tests/common/file_nodes.h"
#include "tests/common/held_temporaries.h"

namespace fs = std::filesystem;
using namespace tovra::platform;

namespace {

// Whether `name` leads to the file open as `fd`.
bool names(const std::string& name, int fd) {
  struct stat open_file {}, named {};
  return fd >= 0 && ::fstat(fd, &open_file) == 0 && ::lstat(name.c_str(), &named) == 0 &&
         open_file.st_ino == named.st_ino && open_file.st_dev == named.st_dev;
}

// The process's own first temporary name for `path`.
std::string own_name(const std::string& path) { return path + ".tmp" + std::to_string(::getpid()); }

// What a test does at a step, once: the hook is a plain function, so the
// scene is held here.
struct Scene {
  TemporaryStep step = TemporaryStep::Made;
  std::string name;
  std::function<void()> act;
  bool done = false;
};
Scene g_scene;

void on_step(TemporaryStep step, const std::string& name) {
  if (g_scene.done || step != g_scene.step || name != g_scene.name) return;
  g_scene.done = true;
  g_scene.act();
}

// Acts at `step` on `name` for the scope's life.
struct AtStep {
  AtStep(TemporaryStep step, const std::string& name, std::function<void()> act) {
    g_scene = Scene{step, name, std::move(act), false};
    set_temporary_step_hook(on_step);
  }
  ~AtStep() {
    set_temporary_step_hook(nullptr);
    g_scene = Scene{};
  }
  bool acted() const { return g_scene.done; }
};

// A left-over copy, held by no one, at `at`.
void leave_copy(const std::string& at) {
  const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0) << at;
  ASSERT_EQ(::write(fd, "torn", 4), 4);
  ::close(fd);
}

}  // namespace

// A link (to a left copy or to nothing), a FIFO, a folder, a socket or a
// device at a temporary's name is left as it is, the file a link names
// too; a left copy beside them goes.
TEST(PlatformTemporaries, WhatIsNoRegularFileAtATemporarysNameIsLeftAlone) {
  const std::string dir = make_private_temp_dir("tovra-tmps-");
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/g.sav", tmp = path + ".tmp";
  leave_copy(dir + "/torn");
  leave_copy(tmp + "1");
  ASSERT_EQ(::symlink("torn", (tmp + "2").c_str()), 0);
  ASSERT_EQ(::symlink("nothing", (tmp + "3").c_str()), 0);
  ASSERT_EQ(::symlink("g.sav.tmp1", (tmp + "4").c_str()), 0);
  struct Node {
    std::string at;
    mode_t kind;
  };
  std::vector<Node> nodes = {{tmp + "5", S_IFIFO}, {tmp + "6", S_IFDIR}};
  for (const Node& n : nodes) ASSERT_TRUE(tovra::test::make_node(n.at, n.kind));
  if (tovra::test::make_node(tmp + "7", S_IFCHR)) nodes.push_back({tmp + "7", S_IFCHR});
  const std::string socket_at = tmp + "8";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(socket_at.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, socket_at.c_str(), socket_at.size() + 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  nodes.push_back({socket_at, S_IFSOCK});

  remove_killed_temporaries(path);
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp + "1"))) << "the left copy goes";
  for (const char* link : {"2", "3", "4"}) EXPECT_TRUE(fs::is_symlink(tmp + link)) << link;
  std::string torn;
  EXPECT_TRUE(read_file(dir + "/torn", torn) && torn == "torn") << "a link's file stays";
  for (const Node& n : nodes) tovra::test::expect_node_kept(n.at, n.kind);
  ::close(sock);
  remove_tree(dir);
}

// A start that takes a new copy away before its writer has locked it: the
// writer then never writes into that name, which a second writer took
// meanwhile, but makes another; neither is taken by the next start.
TEST(PlatformTemporaries, ACopyTakenBeforeItsLockIsMadeAgainUnderAnotherName) {
  const std::string dir = make_private_temp_dir("tovra-tmps-");
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/g.sav", own = own_name(path);
  std::string second_name;
  int second = -1;
  std::string name;
  int fd = -1;
  {
    const AtStep seam(TemporaryStep::Made, own, [&] {
      remove_killed_temporaries(path);
      second = create_temporary(path, second_name);
    });
    fd = create_temporary(path, name);
    EXPECT_TRUE(seam.acted());
  }
  ASSERT_GE(fd, 0);
  ASSERT_GE(second, 0);
  EXPECT_EQ(second_name, own) << "the name taken away was free again";
  EXPECT_EQ(name, own + ".1");
  remove_killed_temporaries(path);
  EXPECT_TRUE(names(name, fd)) << name;
  EXPECT_TRUE(names(second_name, second)) << second_name;
  ::close(fd);
  ::close(second);
  remove_killed_temporaries(path);
  EXPECT_FALSE(fs::exists(name));
  EXPECT_FALSE(fs::exists(second_name));
  remove_tree(dir);
}

// A start that holds a new copy's lock when its writer comes to lock it
// (another thread here, as another process would): the writer leaves that
// copy to the start and makes another, which the start leaves.
TEST(PlatformTemporaries, ACopyAStartHoldsIsLeftToIt) {
  const std::string dir = make_private_temp_dir("tovra-tmps-");
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/g.sav", own = own_name(path);
  std::mutex m;
  std::condition_variable cv;
  bool made = false, taken = false, returned = false;
  auto wait_for = [&](bool& flag) {
    std::unique_lock<std::mutex> lock(m);
    cv.wait_for(lock, std::chrono::seconds(60), [&] { return flag; });
  };
  auto mark = [&](bool& flag) {
    std::lock_guard<std::mutex> lock(m);
    flag = true;
    cv.notify_all();
  };
  // The maker's seam and the start's run on different threads: one scene
  // each, kept apart by their step.
  static std::function<void(TemporaryStep, const std::string&)> act;
  act = [&](TemporaryStep step, const std::string& name) {
    if (name != own) return;
    if (step == TemporaryStep::Made && !made) {
      mark(made);
      wait_for(taken);
    } else if (step == TemporaryStep::Taken && !taken) {
      mark(taken);
      wait_for(returned);
    }
  };
  set_temporary_step_hook([](TemporaryStep step, const std::string& name) { act(step, name); });
  std::thread start([&] {
    wait_for(made);
    remove_killed_temporaries(path);
  });
  std::string name;
  const int fd = create_temporary(path, name);
  mark(returned);
  start.join();
  set_temporary_step_hook(nullptr);
  EXPECT_TRUE(taken);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(name, own + ".1");
  EXPECT_TRUE(names(name, fd)) << "the writer's copy is still there";
  EXPECT_FALSE(fs::exists(own)) << "the start took the copy it held";
  ::close(fd);
  remove_tree(dir);
}

// Whatever another start or a new writer does at a left copy's name
// between a start's steps, no live copy is taken away: a new writer that
// takes the name once the start holds the old copy's locks keeps its copy,
// and of two starts at once only one ever unlinks the name, so that a
// writer that took it after one start's unlink never loses its copy to the
// other's. The left copy goes.
TEST(PlatformTemporaries, NoStepOfAStartTakesAwayALiveCopy) {
  struct Case {
    const char* what;
    TemporaryStep step;
    bool second_start;
  };
  const Case cases[] = {
      {"a new writer once the start holds the old copy", TemporaryStep::Taken, false},
      {"a second start as the first is about to unlink", TemporaryStep::Removing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = make_private_temp_dir("tovra-tmps-");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/g.sav", own = own_name(path);
    leave_copy(own);
    std::string name;
    int fd = -1;
    {
      const AtStep seam(c.step, own, [&] {
        if (c.second_start) remove_killed_temporaries(path);
        else ::unlink(own.c_str());
        if (!fs::exists(fs::symlink_status(own))) fd = create_temporary(path, name);
      });
      remove_killed_temporaries(path);
      EXPECT_TRUE(seam.acted());
    }
    if (!c.second_start) {
      EXPECT_GE(fd, 0) << "the new writer made its copy";
    }
    if (fd >= 0) {
      EXPECT_EQ(name, own);
      EXPECT_TRUE(names(own, fd)) << "a writer's copy was taken away";
      ::close(fd);
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(own))) << "the left copy goes";
    }
    remove_tree(dir);
  }
}

// Writers of every kind write over and over while another process removes
// the copies no one holds, as every start does: no write ever fails, and
// nothing is left.
TEST(PlatformTemporaries, WritesBesideAStartThatRemovesLeftCopiesAllSucceed) {
  const std::string dir = make_private_temp_dir("tovra-tmps-");
  ASSERT_FALSE(dir.empty());
  const std::string atomic = dir + "/a.sav", replacing = dir + "/b.autosave", fresh = dir + "/c.bmp";
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  const pid_t remover = ::fork();
  ASSERT_GE(remover, 0);
  if (remover == 0) {
    ::close(stop[1]);
    ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
    char c = 0;
    while (::read(stop[0], &c, 1) < 0 && errno == EAGAIN)
      for (const std::string& f : {atomic, replacing, fresh}) remove_killed_temporaries(f);
    _exit(0);
  }
  ::close(stop[0]);
  constexpr int kRounds = 1500;
  int failed = 0;
  for (int n = 0; n < kRounds; ++n) {
    const std::string bytes = "round " + std::to_string(n);
    if (!write_file_atomic(atomic, bytes, false)) ++failed;
    if (!write_file_replacing(replacing, std::vector<uint8_t>(bytes.begin(), bytes.end()))) ++failed;
    std::string written;
    if (!write_new_file(fresh, bytes.data(), bytes.size(), written)) ++failed;
    else ::unlink(written.c_str());
  }
  ::close(stop[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(remover, &status, 0), remover);
  EXPECT_EQ(failed, 0);
  tovra::test::expect_no_temporaries(dir);
  std::string text;
  EXPECT_TRUE(read_file(atomic, text) && text == "round " + std::to_string(kRounds - 1));
  remove_tree(dir);
}

// A writer's lock never meets the lock of the file it replaces: a copy
// renamed over the settings file and still held lets another program take
// that file's lock at once.
TEST(PlatformTemporaries, AHeldCopyInPlaceLeavesTheReplacedFilesLockFree) {
  const std::string dir = make_private_temp_dir("tovra-tmps-");
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/controls.cfg";
  const tovra::test::OwnTemporaries held({{path, path}});
  ASSERT_TRUE(held.made());
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    HeldLock lock;
    _exit(lock_replaced_file(path, lock) ? 0 : 1);
  }
  EXPECT_EQ(tovra::test::wait_exit(other, 60000), 0);
  remove_tree(dir);
}
