// Another program holding the lock that writers of a shared file take
// (platform::lock_replaced_file): a child process that takes it and keeps
// it, asleep or stopped (Ctrl-Z, SIGSTOP, a debugger), until it is let go.
// Past its bound the holder is killed, so that a wait that never ends gets
// the lock at last and fails its test instead of hanging it.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace tovra::test {

class LockHolder {
 public:
  LockHolder(const std::string& path, bool stopped, int bound_ms = 60000) {
    int ready[2];
    if (::pipe(ready) != 0) {
      ADD_FAILURE() << "no pipe";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      platform::HeldLock lock;
      const char c = platform::lock_replaced_file(path, lock) ? 'y' : 'n';
      if (::write(ready[1], &c, 1) != 1) _exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    holding_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
    if (pid_ <= 0) return;
    if (holding_ && stopped) {
      int status = 0;
      holding_ = ::kill(pid_, SIGSTOP) == 0 && ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    }
    watchdog_ = std::thread([this, bound_ms] {
      std::unique_lock<std::mutex> lock(m_);
      if (!cv_.wait_for(lock, std::chrono::milliseconds(bound_ms), [this] { return let_go_; })) ::kill(pid_, SIGKILL);
    });
    EXPECT_TRUE(holding_) << "the holder did not take the lock of " << path;
  }
  ~LockHolder() { release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool holding() const { return holding_; }
  pid_t pid() const { return pid_; }

  // Ends the holder (a stopped one too), and with it its lock.
  void release() {
    if (pid_ <= 0) return;
    {
      std::lock_guard<std::mutex> lock(m_);
      let_go_ = true;
    }
    cv_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    holding_ = false;
  }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
  std::mutex m_;
  std::condition_variable cv_;
  bool let_go_ = false;
  std::thread watchdog_;
};

}  // namespace tovra::test
