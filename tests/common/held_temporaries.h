// Temporaries that a live writer holds: made with create_temporary for a
// file, as every writer makes them, then given the name a test wants (the
// writer's lock goes with the file), and held until the writer finishes,
// lets go or ends.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace tovra::test {

// A copy of `file` to hold at `name` (the name create_temporary gave when
// empty).
struct HeldCopy {
  std::string file;
  std::string name;
};

namespace held_detail {

// Makes the copy and moves it to its name; the descriptor (-1 on failure)
// holds its lock while it stays open.
inline int make_copy(const HeldCopy& copy, std::string& at) {
  std::string made;
  const int fd = tovra::platform::create_temporary(copy.file, made);
  if (fd < 0) return -1;
  at = copy.name.empty() ? made : copy.name;
  if (!tovra::platform::write_all(fd, "live", 4) || (at != made && std::rename(made.c_str(), at.c_str()) != 0)) {
    ::unlink(made.c_str());
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace held_detail

// Held by this process: the copies stay locked while the object lives.
class OwnTemporaries {
 public:
  explicit OwnTemporaries(const std::vector<HeldCopy>& copies) {
    for (const HeldCopy& copy : copies) {
      std::string at;
      const int fd = held_detail::make_copy(copy, at);
      if (fd < 0) made_ = false;
      fds_.push_back(fd);
      names_.push_back(at);
    }
  }
  ~OwnTemporaries() {
    for (const int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  OwnTemporaries(const OwnTemporaries&) = delete;
  OwnTemporaries& operator=(const OwnTemporaries&) = delete;
  bool made() const { return made_; }
  const std::vector<std::string>& names() const { return names_; }

 private:
  bool made_ = true;
  std::vector<int> fds_;
  std::vector<std::string> names_;
};

// Held by a child process that waits until it is told to finish, or is
// killed (as the destructor does, however the test ends).
class WriterProcess {
 public:
  explicit WriterProcess(std::vector<HeldCopy> copies) : copies_(std::move(copies)) {
    // Orders go through a socket, so that one sent to a writer that ended
    // fails instead of raising SIGPIPE here.
    int ready[2], orders[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, orders) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(orders[1]);
      child(ready[1], orders[0]);
    }
    ::close(ready[1]);
    ::close(orders[0]);
    orders_ = orders[1];
    if (pid_ < 0) {
      ::close(ready[0]);
      return;
    }
    // Each copy's name on a line, then an empty line once all are held.
    std::string said;
    char buf[512];
    pollfd p{ready[0], POLLIN, 0};
    while (said.size() < 2 || said.compare(said.size() - 2, 2, "\n\n") != 0) {
      if (::poll(&p, 1, 60000) <= 0) break;
      const ssize_t n = ::read(ready[0], buf, sizeof buf);
      if (n <= 0) break;
      said.append(buf, static_cast<size_t>(n));
    }
    ::close(ready[0]);
    if (said.size() < 2 || said.compare(said.size() - 2, 2, "\n\n") != 0) return;
    for (size_t from = 0; names_.size() < copies_.size();) {
      const size_t end = said.find('\n', from);
      names_.push_back(said.substr(from, end - from));
      from = end + 1;
    }
    made_ = true;
  }
  ~WriterProcess() { kill(); }
  WriterProcess(const WriterProcess&) = delete;
  WriterProcess& operator=(const WriterProcess&) = delete;

  bool made() const { return made_; }
  pid_t pid() const { return pid_; }
  // Where each copy is held.
  const std::vector<std::string>& names() const { return names_; }

  // Renames each copy over its file, as the writer's write would end, and
  // waits for the writer: true when every copy took its file's place.
  bool finish() {
    if (pid_ <= 0 || ::send(orders_, "f", 1, MSG_NOSIGNAL) != 1) return false;
    int status = 0;
    const bool ended = ::waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    close_orders();
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // Ends the writer as a kill does: its copies stay, held by no one.
  void kill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    close_orders();
  }

 private:
  [[noreturn]] void child(int ready, int orders) {
    std::vector<std::string> at(copies_.size());
    std::vector<int> fds;
    std::string said;
    for (size_t i = 0; i < copies_.size(); ++i) {
      const int fd = held_detail::make_copy(copies_[i], at[i]);
      if (fd < 0) _exit(2);
      fds.push_back(fd);
      said += at[i] + "\n";
    }
    said += "\n";
    if (::write(ready, said.data(), said.size()) != static_cast<ssize_t>(said.size())) _exit(3);
    char order = 0;
    if (::read(orders, &order, 1) != 1 || order != 'f') _exit(4);
    bool ok = true;
    for (size_t i = 0; i < copies_.size(); ++i) ok = std::rename(at[i].c_str(), copies_[i].file.c_str()) == 0 && ok;
    _exit(ok ? 0 : 1);
  }
  void close_orders() {
    if (orders_ >= 0) ::close(orders_);
    orders_ = -1;
  }

  std::vector<HeldCopy> copies_;
  std::vector<std::string> names_;
  pid_t pid_ = -1;
  int orders_ = -1;
  bool made_ = false;
};

}  // namespace tovra::test
