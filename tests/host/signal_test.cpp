#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "host/shell/process_exit.h"
#include "platform/platform.h"
#include "tests/common/child_process.h"

namespace {

char process_state(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

}  // namespace

// A termination signal that finds the program blocked (here in the open of a
// FIFO no one writes to) is not swallowed: the call returns, the quit flag is
// up, and the run can end at its next pump. Each signal is tried in a child
// of its own: SIGHUP (the terminal closed) as the other two.
TEST(SignalHandler, ASignalEndsACallThatIsBlocked) {
  const std::string dir = tovra::platform::make_private_temp_dir("tovra_host_signal");
  ASSERT_FALSE(dir.empty());
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      tovra::install_signal_handlers();
      const char c = 'r';
      if (::write(ready[1], &c, 1) != 1) _exit(5);
      const int fd = ::open(fifo.c_str(), O_RDONLY);
      const int error = errno;
      if (fd >= 0) _exit(4);
      if (!tovra::quit_requested.load()) _exit(3);
      _exit(error == EINTR ? 0 : 2);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    // Asleep in the open.
    for (int i = 0; i < 1000 && process_state(child) != 'S'; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(process_state(child), 'S');
    ASSERT_EQ(::kill(child, sig), 0);
    EXPECT_EQ(tovra::test::wait_exit(child, 20000), 0) << "the open went on waiting";
  }
  tovra::platform::remove_tree(dir);
}

// What a signal after the first does: any number of SIGHUPs (a closing
// terminal sends more than one) only ask for the end again, after any first
// signal, while a second SIGINT or SIGTERM ends the process at once by the
// signal. The first signal is the one the end is told of.
TEST(SignalHandler, OnlyASecondSigintOrSigtermEndsTheProcessAtOnce) {
  struct Case {
    int first, then;
    bool survives;
  };
  const Case cases[] = {
      {SIGHUP, SIGHUP, true}, {SIGINT, SIGHUP, true}, {SIGINT, SIGINT, false}, {SIGTERM, SIGTERM, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.then));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      tovra::install_signal_handlers();
      ::raise(c.first);
      for (int n = 0; n < 5; ++n) ::raise(c.then);
      _exit(tovra::quit_requested.load() && tovra::quit_signal.load() == c.first ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.survives) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.then) << status;
    }
  }
}
