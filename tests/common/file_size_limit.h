// A disk that "fills up": while one of these lives, no file of this process
// grows past `bytes` (the write fails with EFBIG instead of the process
// getting SIGXFSZ). Put back as it was on destruction.
#pragma once
#include <signal.h>
#include <sys/resource.h>

namespace tovra::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_signal_);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &old_signal_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct sigaction old_signal_ {};
  rlimit saved_{};
};

}  // namespace tovra::test
