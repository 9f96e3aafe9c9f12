// The server's store of its state file. The file stays the snapshot; each
// stored change is appended to the journal beside it (records of the same
// lines, each closed by a commit line with its checksum) and synced before
// the request is answered, so that a save costs the same however many
// accounts there are. When the journal outgrows the snapshot it is set
// aside and merged with the snapshot into a new one on a thread of its own,
// while saves go on into a fresh journal.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/service_state.h"

namespace tovra::server {

// Journal bytes below which no compaction runs, however small the snapshot.
inline constexpr uint64_t kCompactionFloorBytes = 1u << 20;

class StateWriter {
 public:
  explicit StateWriter(ServiceState& state);
  ~StateWriter();
  StateWriter(const StateWriter&) = delete;
  StateWriter& operator=(const StateWriter&) = delete;

  // Opens the journal (cut back to its last whole record), installs the
  // service's write_behind hook and starts the thread; the service mutex
  // must not be held. False, with a line in take_failures(), when the
  // journal cannot be opened: then nothing can be stored.
  bool start();
  // Writes what is still asked for, lets a running compaction end, then
  // ends the threads and removes the hook.
  void stop();

  // How a write that a request waits for turned out.
  enum class Outcome { Pending, Stored, Failed };
  Outcome outcome(uint64_t write) const;
  // Readable (poll) whenever a write has ended; drained by acknowledge().
  int ready_fd() const { return event_fd_; }
  void acknowledge();
  // Writes ended (for tests and the load test).
  uint64_t writes_done() const { return done_.load(); }
  // Compactions ended on disk, and whether one is running.
  uint64_t compactions_done() const { return compactions_.load(); }
  bool compacting() const { return compacting_.load(); }
  // The lines of the writes that failed since the last call, each naming
  // the file and the reason (the oldest are kept when many pile up).
  std::vector<std::string> take_failures();
  // Journal bytes past which a compaction runs even below the snapshot's
  // size (tests set it low); set before start().
  void set_compaction_floor(uint64_t bytes) { floor_ = bytes; }

 private:
  // Called with the service mutex held: the changed lines become one
  // journal record; returns the number of the write that will hold it.
  uint64_t request();
  void run();
  void fail(const std::string& line);
  // Empty when the batch is in the journal and synced, else why not.
  std::string append(const std::string& batch);
  // Sets the journal aside and starts a compaction when it has outgrown
  // the snapshot.
  void maybe_compact(int32_t next_id);
  // Merges the snapshot and the set-aside journal into a new snapshot.
  void compact(int32_t next_id);
  std::string merge(int32_t next_id);

  ServiceState& state_;
  std::string path_;
  std::string journal_;
  std::string merging_;
  int event_fd_ = -1;
  int journal_fd_ = -1;
  uint64_t journal_bytes_ = 0;  // writer thread only
  uint64_t floor_ = kCompactionFloorBytes;

  std::mutex mutex_;  // guards the fields up to `stop_`
  std::condition_variable wake_;
  std::string batch_;      // records asked for and not yet taken
  int32_t next_id_ = 0;    // the ranking id as of the newest record
  uint64_t asked_ = 0;     // number of the newest write asked for
  uint64_t taken_ = 0;     // number of the newest write begun
  bool stop_ = false;
  std::vector<std::string> failures_;

  std::atomic<uint64_t> done_{0};    // newest write ended
  std::atomic<uint64_t> stored_{0};  // newest write ended on disk
  std::atomic<uint64_t> snapshot_bytes_{0};
  std::atomic<bool> compacting_{false};
  std::atomic<uint64_t> compactions_{0};
  std::atomic<bool> merge_failed_{false};
  uint64_t retry_at_ = 0;  // writer thread only: journal bytes before a failed merge is tried again
  bool broken_ = false;  // a failed append could not be cut back: nothing more is stored
  std::thread thread_;
  std::thread compactor_;
};

// Removes temporary state files that an earlier run left behind: files named
// like the temporary copies of `state_path`, never the file itself.
void remove_stale_state_temporaries(const std::string& state_path);

}  // namespace tovra::server
