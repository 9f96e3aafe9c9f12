// The server's writer of the state file: one thread that rewrites the file
// whole (temporary file, fsync, rename) while the poll loop goes on serving.
// The loop hands it every stored change through the service's write_behind
// hook; the changes arriving during one write are written together by the
// next. The writer keeps each account's file line ready, so that its copy of
// the state is a list of shared lines taken in a moment, not the accounts.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "net/service_state.h"

namespace tovra::server {

class StateWriter {
 public:
  explicit StateWriter(ServiceState& state);
  ~StateWriter();
  StateWriter(const StateWriter&) = delete;
  StateWriter& operator=(const StateWriter&) = delete;

  // Takes every account's line, installs the service's write_behind hook and
  // starts the thread; the service mutex must not be held.
  void start();
  // Writes what is still asked for, then ends the thread and removes the hook.
  void stop();

  // How a write that a request waits for turned out.
  enum class Outcome { Pending, Stored, Failed };
  Outcome outcome(uint64_t write) const;
  // Readable (poll) whenever a write has ended; drained by acknowledge().
  int ready_fd() const { return event_fd_; }
  void acknowledge();
  // Writes ended (for tests and the load test).
  uint64_t writes_done() const { return done_.load(); }
  // The lines of the writes that failed since the last call, each naming
  // the file and the reason (the oldest are kept when many pile up).
  std::vector<std::string> take_failures();

 private:
  // Called with the service mutex held: takes the changed lines, returns the
  // number of the write that will hold them.
  uint64_t request();
  void run();
  // Empty when the file was written, else why not.
  std::string write_file(const std::string& head, const std::string& ranking,
                         const std::vector<std::shared_ptr<const std::string>>& lines);

  ServiceState& state_;
  std::string path_;
  int event_fd_ = -1;

  std::mutex mutex_;  // guards the fields up to `stop_`
  std::condition_variable wake_;
  std::string head_;
  std::shared_ptr<const std::string> ranking_;
  std::unordered_map<std::string, std::shared_ptr<const std::string>> lines_;
  uint64_t asked_ = 0;  // number of the newest write asked for
  uint64_t taken_ = 0;  // number of the newest write begun
  bool stop_ = false;
  std::vector<std::string> failures_;

  std::atomic<uint64_t> done_{0};    // newest write ended
  std::atomic<uint64_t> stored_{0};  // newest write ended on disk
  std::thread thread_;
};

// Removes temporary state files that an earlier run left behind: files named
// like the temporary copies of `state_path`, never the file itself.
void remove_stale_state_temporaries(const std::string& state_path);

}  // namespace tovra::server
