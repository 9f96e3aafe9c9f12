// The server's store of its state file. The file stays the snapshot; each
// stored change is appended to the journal beside it (records of the same
// lines, each closed by a commit line with its checksum) and synced before
// the request is answered, so that a save costs the same however many
// accounts there are. When the journal outgrows the snapshot it is set
// aside and merged with the snapshot into a new one on a thread of its own,
// while saves go on into a fresh journal.
//
// A write is answered as stored only once its own lines are on disk. Each
// record is built when it is written, from what memory holds then. When a
// write fails, its requests give back what they changed (the service's
// settle_writes) before anyone is told, and the lines it took are marked
// changed again: the next record holds what memory serves of them, and
// nothing the failed write carried. When the journal can no longer take
// records (it was moved, replaced or removed, cut short, or could not be cut
// back after a failure), every account is written anew from memory instead.
// When the snapshot, or the journal set aside for a merge, is no longer the
// file the writer left there (moved, replaced, cut or written over), the
// snapshot is written anew from memory, behind a record of every account in
// the journal.
//
// The files are reached through the data folder the writer holds the lock
// of, never by its name, so that no write lands in a folder another server
// may hold. Before each write, and once a second, the writer looks at the
// folder at the name: when another folder stands there (a restore or a sync
// tool's copy put in its place), it takes that folder's lock in place of
// its own and writes every account anew into it, so that the folder a
// restart serves holds what was answered stored. Where another server holds
// that folder, or none stands at the name, nothing is stored, and this is
// said.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "net/service_state.h"
#include "platform/platform.h"

namespace tovra::server {

// Journal bytes below which no compaction runs, however small the snapshot.
inline constexpr uint64_t kCompactionFloorBytes = 1u << 20;
// Writes whose outcome is kept, counted back from the newest ended: a
// range of failed writes is kept for each failure after a stored write,
// which would grow without end on a disk at its edge.
inline constexpr uint64_t kOutcomesKept = 4096;
// Descriptors the writer opens beside its journal at most at once: on its
// thread a new journal or temporary and the folder (to sync it), in a
// compaction the snapshot being read and the temporary of the new one.
inline constexpr size_t kWriterDescriptors = 4;

// What a writer left at a path: the file's identity, its size and the time
// of its last change; or that it left nothing there.
struct WrittenFile {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  uint64_t size = 0;
  int64_t modified_ns = 0;
};

class StateWriter {
 public:
  explicit StateWriter(ServiceState& state);
  ~StateWriter();
  StateWriter(const StateWriter&) = delete;
  StateWriter& operator=(const StateWriter&) = delete;

  // The data folder's lock, taken on `folder` (the name as given, which the
  // lines say), from before start() for the writer's life. Without it the
  // files are reached by their names and the folder is not looked at.
  void hold_folder(platform::HeldLock lock, const std::string& folder);
  // The folder as its files are reached: a path through the lock, so that a
  // file lands in the folder held whatever stands at its name by then (the
  // name itself where the system gives no such path).
  const std::string& folder_path() const { return folder_at_; }
  // `text` with the folder as reached named as given.
  std::string shown(std::string text) const;

  // Opens the journal (cut back to its last whole record), installs the
  // service's write_behind hook and starts the thread; the service mutex
  // must not be held. False, with a line in take_failures(), when the
  // journal cannot be opened: then nothing can be stored.
  bool start();
  // Writes what is still asked for, lets a running compaction end, then
  // ends the threads and removes the hook. When a write of the run failed,
  // the files at the folder's name are then read as a start reads them, to
  // find what they lack (unstored()).
  void stop();
  // After stop(): the accounts whose state, as memory serves it, a start
  // would not load (none unless a write failed), of how many in all, and
  // why (the fault of files a start would refuse; else empty).
  struct Unstored {
    size_t accounts = 0;
    size_t of = 0;
    std::string why;
  };
  const Unstored& unstored() const { return unstored_; }

  // How a write that a request waits for turned out (the requests
  // themselves are answered by settle_writes as it ends); Forgotten for a
  // write more than kOutcomesKept before the newest ended, whose outcome
  // is no longer kept.
  enum class Outcome { Pending, Stored, Failed, Forgotten };
  Outcome outcome(uint64_t write) const;
  // Readable (poll) whenever a write has ended; drained by acknowledge().
  int ready_fd() const { return event_fd_; }
  void acknowledge();
  // Writes ended (for tests and the load test).
  uint64_t writes_done() const { return done_.load(); }
  // Compactions ended on disk, and whether one is running.
  uint64_t compactions_done() const { return compactions_.load(); }
  bool compacting() const { return compacting_.load(); }
  // The lines said since the last call: each failure naming the file and
  // the reason, and the line of a whole state written anew. A failure is
  // said once: the same failure again is only counted, until storing
  // works again.
  std::vector<std::string> take_failures();
  // Failures counted and not said since the last call.
  uint64_t take_repeated_failures();

  // The steps of the writer that a test can make fail: an append to the
  // journal, and a new file or a rename in the data folder.
  enum class FileStep { Append, NewFile };
  // Called before each such step (a merge's rename on the merge's thread);
  // a result other than 0 makes the step fail with that errno. Set before
  // start().
  void set_fault_for_test(std::function<int(FileStep)> fault) { fault_ = std::move(fault); }
  // Journal bytes past which a compaction runs even below the snapshot's
  // size (tests set it low); set before start().
  void set_compaction_floor(uint64_t bytes) { floor_ = bytes; }

 private:
  // Called with the service mutex held: returns the number of the write
  // that will hold the changed lines.
  uint64_t request();
  void run();
  // Whether the folder at the data folder's name is the one held, or has
  // just been locked in its place (and every account is then to be written
  // anew). Else nothing may be stored, and the line that says why is said
  // when it is new, or counted when `said`.
  bool folder_held(bool said);
  // Compares memory with the files at the folder's name, read as a start
  // reads them.
  Unstored count_unstored();
  void fail(const std::string& line);
  // A line that is no failure; the next failure is said again.
  void notice(const std::string& line);
  // Ends writes up to `number`, stored or not: the service settles their
  // requests first, and a failure marks the lines the round took changed
  // again.
  void end_writes(uint64_t number, bool stored);
  // Takes the service mutex: the lines changed so far become this round's
  // record, as memory holds them now; the number of the newest write
  // asked for, which the record holds, and the ranking id with it.
  uint64_t take(int32_t& next_id);
  // Writes the round of write `number`.
  void write(uint64_t number, int32_t next_id);
  // Appends the round's record, or writes the whole state when the journal
  // cannot take it; ends the writes up to `number`. `retry`: a try again
  // of the lines failed writes took, said only when `last`, the final try
  // before stopping (made whenever the one before was).
  void store_held(uint64_t number, int32_t next_id, bool retry, bool last);
  // Once a second without writes, and at stop: the lines failed writes
  // took are tried again, and the files are checked to be still the ones
  // written.
  void idle(bool last);
  // Empty when the journal at its path is the file written, whole, else
  // why not.
  std::string journal_moved();
  // The same for the snapshot and the journal set aside for a merge: what
  // a compaction reads and replaces.
  std::string snapshot_changed() const;
  std::string merging_changed() const;
  // Either of them, looked at from the writer's thread.
  std::string state_files_changed();
  // Appends the batch to the journal and syncs it. Stored when it is in
  // the journal and the journal is still the file written; else `why`
  // holds why not, and nothing of the batch is left in the file: Failed
  // when the write failed, JournalChanged when the journal was cut,
  // replaced or moved as the batch went in (or could not be cut back),
  // so that it can take no more records.
  enum class Appended { Stored, Failed, JournalChanged };
  Appended append(const std::string& batch, std::string& why);
  // Writes every account and the ranking from memory as the journal's one
  // record, replacing the journal whole, then merges it into a new
  // snapshot; ends every write asked for so far. A failure is said when
  // `said`.
  void write_whole(bool said);
  // Appends every account and ranking row as memory holds them to
  // `record` (its line count, the NEXT_ID line's among them, in `lines`),
  // under the service's lock: the write number they hold, all asked so far.
  uint64_t take_every_account(std::string& record, uint64_t& lines, int32_t& next_id);
  // The snapshot, or the journal set aside for a merge, is no longer the
  // file written (`why`), while the journal holds write `number`: a record
  // of every account is appended, and the snapshot is written anew from
  // memory; ends every write asked for so far. `last`: the try at the stop,
  // made however soon after the one before.
  void write_snapshot(uint64_t number, bool said, bool last, const std::string& why);
  int fault(FileStep step) const { return fault_ ? fault_(step) : 0; }
  // Sets the journal aside and starts a compaction when it has outgrown
  // the snapshot (or at once, when `now`).
  void maybe_compact(int32_t next_id, bool now = false);
  // Merges the snapshot and the set-aside journal into a new snapshot.
  void compact(int32_t next_id);
  // Empty when merged, else why not; `changed` when it was not begun or
  // not ended because either file is no longer the one written (the
  // writer's thread then writes every account anew).
  std::string merge(int32_t next_id, bool& changed);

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
  int32_t next_id_ = 0;    // the ranking id as of the newest record
  uint64_t asked_ = 0;     // number of the newest write asked for
  uint64_t taken_ = 0;     // number of the newest write begun
  bool stop_ = false;
  std::vector<std::string> failures_;
  std::string last_failure_;   // said, and the same again is only counted
  uint64_t repeated_ = 0;      // failures counted and not said

  std::atomic<uint64_t> done_{0};  // newest write ended
  // The writes that failed, as ranges of numbers in order (first, last),
  // of the newest kOutcomesKept writes ended.
  mutable std::mutex failed_mutex_;
  std::deque<std::pair<uint64_t, uint64_t>> failed_;
  std::atomic<uint64_t> snapshot_bytes_{0};
  std::atomic<bool> compacting_{false};
  std::atomic<uint64_t> compactions_{0};
  std::atomic<bool> merge_failed_{false};
  // The snapshot as written, and the journal set aside for a merge: set by
  // the compaction while one runs, else by the writer's thread. The
  // compaction puts a file in their place, or takes one away, and sets its
  // mark under `files_mutex_`, under which the writer's thread looks.
  WrittenFile snapshot_;
  WrittenFile set_aside_;
  std::mutex files_mutex_;
  uint64_t retry_at_ = 0;  // writer thread only: journal bytes before a failed merge is tried again
  // Writer thread only: the round's record and the lines it took (marked
  // changed again when it fails); the failed writes since the last stored
  // one, whose lines wait to be written again; and whether the journal
  // can no longer take records, so that the whole state must be written
  // anew (not tried again before `whole_at_`, steady milliseconds).
  std::string record_;
  std::unordered_set<std::string> taken_accounts_;
  std::unordered_set<int32_t> taken_rows_;
  bool taken_ranking_ = false;
  uint64_t held_failed_ = 0;
  bool whole_ = false;
  std::string whole_why_;
  std::string whole_failure_;  // the line of the last failed try
  uint64_t whole_at_ = 0;
  uint64_t snapshot_at_ = 0;  // the snapshot written anew not tried again before
  std::function<int(FileStep)> fault_;
  // The data folder: its lock, its name as given and as reached. Writer
  // thread only once started: the line of why nothing is stored (empty
  // while the folder held stands at the name), and the folder found held
  // by another server, never taken over in this run (the saves it stored
  // are not in memory).
  platform::HeldLock folder_lock_;
  std::string folder_shown_;
  std::string folder_at_;
  std::string folder_line_;
  bool shut_out_ = false;
  dev_t shut_out_device_ = 0;
  ino_t shut_out_inode_ = 0;
  bool failed_once_ = false;  // under mutex_: a failure was said or counted
  Unstored unstored_;
  std::thread thread_;
  std::thread compactor_;
};

// "… N more failed writes in the last second": the count of the failures
// not said one by one.
std::string repeated_failures_line(uint64_t count);

// Removes temporary state files that an earlier run left behind: files named
// like the temporary copies of `state_path`, never the file itself.
void remove_stale_state_temporaries(const std::string& state_path);

}  // namespace tovra::server
