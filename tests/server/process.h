// Runs the built server program as a child process for the program-level
// tests: its standard output and error go to files that the test reads.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support.h"

namespace tovra::test {

// For `in_child`: the child may open no more descriptors than `open_files`.
inline std::function<void()> limit_open_files(rlim_t open_files) {
  return [open_files] {
    const struct rlimit files = {open_files, open_files};
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0) ::_exit(121);
  };
}

inline std::string server_binary() { return std::string(TOVRA_BINARY_DIR) + "/apps/tovra_server"; }

class ServerProcess {
 public:
  // `env` entries ("NAME=value") are added to the child's environment, each
  // in place of the inherited variable of its name.
  // `closed_output`: standard output is a pipe whose reader is already gone.
  // `in_child` runs in the child before the program (to set its limits).
  ServerProcess(const std::vector<std::string>& args, const std::string& work_dir,
                const std::vector<std::string>& env = {}, bool closed_output = false,
                const std::function<void()>& in_child = {})
      : out_path_(work_dir + "/stdout-" + std::to_string(next_number()) + ".txt"),
        err_path_(out_path_.substr(0, out_path_.size() - 4) + "-err.txt") {
    // The files exist before the child runs, so a reader never sees an
    // earlier run's output.
    platform::write_file_atomic(out_path_, std::string(), false);
    platform::write_file_atomic(err_path_, std::string(), false);
    int pipe_ends[2] = {-1, -1};
    if (closed_output && ::pipe(pipe_ends) != 0) pipe_ends[0] = pipe_ends[1] = -1;
    pid_ = ::fork();
    if (pid_ == 0) {
      int out = closed_output ? pipe_ends[1] : ::open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (out > 2) ::close(out);
      if (err > 2) ::close(err);
      if (closed_output) ::close(pipe_ends[0]);
      if (::chdir(work_dir.c_str()) != 0) ::_exit(120);
      if (in_child) in_child();
      // Freed buffers go back quickly under the address sanitizer, so that
      // memory measurements see what the program holds.
      std::string asan = "ASAN_OPTIONS=";
      if (const char* v = std::getenv("ASAN_OPTIONS")) asan += std::string(v) + ":";
      asan += "quarantine_size_mb=1";
      // An entry of `env` takes the place of the inherited one of its name.
      auto named_in = [](const std::string& entry, const std::vector<std::string>& list) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        return std::any_of(list.begin(), list.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; });
      };
      std::vector<std::string> envs = {asan};
      for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0 && !named_in(*e, env)) envs.push_back(*e);
      envs.insert(envs.end(), env.begin(), env.end());
      std::vector<char*> envp;
      for (auto& e : envs) envp.push_back(e.data());
      envp.push_back(nullptr);
      std::vector<std::string> all = {server_binary()};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    if (closed_output) {
      ::close(pipe_ends[0]);
      ::close(pipe_ends[1]);
    }
  }
  ~ServerProcess() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  std::string out() const { return read(out_path_); }
  std::string err() const { return read(err_path_); }

  // Waits until standard output holds `needle`; false on time-out or exit.
  bool wait_for_output(const std::string& needle, int timeout_ms = 20000) {
    const int64_t give_up = platform::steady_ms() + timeout_ms;
    while (platform::steady_ms() < give_up) {
      if (out().find(needle) != std::string::npos) return true;
      if (exited()) return out().find(needle) != std::string::npos;
      platform::sleep_ms(5);
    }
    return false;
  }
  // The exit code once the child has ended (-1 on time-out, 128+n for a signal).
  int wait_exit(int timeout_ms = 20000) {
    const int64_t give_up = platform::steady_ms() + timeout_ms;
    while (!exited() && platform::steady_ms() < give_up) platform::sleep_ms(5);
    return exited_ ? code_ : -1;
  }
  int stop(int signal_number, int timeout_ms = 20000) {
    ::kill(pid_, signal_number);
    return wait_exit(timeout_ms);
  }
  // Processor time used so far, user and system, in seconds (-1 when unknown).
  double cpu_seconds() const {
    std::string stat;
    if (!platform::read_file("/proc/" + std::to_string(pid_) + "/stat", stat)) return -1;
    // The fields after the name, which is in parentheses and may hold spaces.
    const size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return -1;
    std::istringstream fields(stat.substr(name_end + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::stoull(field);
      if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  // Descriptors the child holds open, all or only those numbered below
  // `below` (the numbers its limit lets it open) (-1 when unknown).
  int open_descriptors(long below = -1) const {
    std::error_code ec;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
      if (below < 0 || std::atol(it->path().filename().c_str()) < below) ++n;
    return ec ? -1 : n;
  }
  // UDP sockets the child holds open (-1 when unknown): its descriptors
  // whose socket the system lists among the UDP ones.
  int udp_sockets() const {
    std::string table;
    if (!platform::read_file("/proc/net/udp", table)) return -1;
    std::vector<std::string> udp;  // the inode column of each row
    std::istringstream rows(table);
    std::string row;
    std::getline(rows, row);  // the heading
    while (std::getline(rows, row)) {
      std::istringstream fields(row);
      std::string field;
      for (int i = 0; i < 10 && fields >> field; ++i) {
      }
      if (fields) udp.push_back(field);
    }
    std::error_code ec;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      std::error_code link_ec;
      const std::string target = std::filesystem::read_symlink(it->path(), link_ec).string();
      if (!link_ec && target.rfind("socket:[", 0) == 0 &&
          std::find(udp.begin(), udp.end(), target.substr(8, target.size() - 9)) != udp.end())
        ++n;
    }
    return ec ? -1 : n;
  }
  // Resident memory in KiB (0 when unknown).
  long resident_kib() const {
    std::string status;
    if (!platform::read_file("/proc/" + std::to_string(pid_) + "/status", status)) return 0;
    size_t p = status.find("VmRSS:");
    return p == std::string::npos ? 0 : std::atol(status.c_str() + p + 6);
  }

 private:
  bool exited() {
    if (exited_) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    exited_ = true;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }
  static int next_number() {
    static int n = 0;
    return ++n;
  }
  static std::string read(const std::string& path) {
    std::string text;
    platform::read_file(path, text);
    return text;
  }

  std::string out_path_, err_path_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int code_ = -1;
};

// The server on a free loopback port, its data under `data_dir` and its
// output files in `work_dir`, as the program tests that talk to it start it.
class LoopbackServer : public ServerProcess {
 public:
  LoopbackServer(const std::string& data_dir, const std::string& work_dir)
      : LoopbackServer(free_port(), data_dir, work_dir) {}
  uint16_t port() const { return port_; }
  // Waits until it serves; false when no port was free or it never got there.
  bool listening() { return port_ != 0 && wait_for_output("(TCP HTTP/1.1 + UDP Relay)\n"); }

 private:
  LoopbackServer(uint16_t port, const std::string& data_dir, const std::string& work_dir)
      : ServerProcess({"--bind", "127.0.0.1", "--port", std::to_string(port), "--data-dir", data_dir}, work_dir),
        port_(port) {}
  uint16_t port_;
};

}  // namespace tovra::test
