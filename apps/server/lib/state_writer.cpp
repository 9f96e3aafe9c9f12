#include "apps/server/lib/state_writer.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace tovra::server {

namespace {

namespace fs = std::filesystem;

// Failure lines held for the loop at most.
constexpr size_t kFailuresKept = 64;
// How often a whole state that could not be written is tried again.
constexpr uint64_t kWholeRetryMs = 1000;

// The name create_temporary tries first for `path`: the one a failure to
// make a temporary names.
std::string temporary_name(const std::string& path) { return path + ".tmp" + std::to_string(::getpid()); }

WrittenFile written_file(const struct stat& st) {
  WrittenFile file;
  file.present = true;
  file.device = st.st_dev;
  file.inode = st.st_ino;
  file.size = static_cast<uint64_t>(st.st_size);
  file.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return file;
}

// What stands at `path` now (nothing, when it cannot be looked at).
WrittenFile file_at(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? written_file(st) : WrittenFile{};
}

// Empty when the file at `path` is `written`, else why not, naming it as
// `what`: moved or removed, another file in its place, shorter or longer
// than written, or (`by_time`) written over in place.
std::string change_of(const std::string& what, const std::string& path, const WrittenFile& written, bool by_time) {
  struct stat at {};
  if (::stat(path.c_str(), &at) != 0) {
    if (errno == ENOENT && !written.present) return {};
    return what + " " + path + " is no longer in its place: " + std::strerror(errno);
  }
  if (!written.present) return what + " " + path + " was put there by another program";
  // A number of a file removed may come again for the next one made.
  if (at.st_dev != written.device || at.st_ino != written.inode || !S_ISREG(at.st_mode))
    return what + " " + path + " was replaced by another file";
  const WrittenFile now = written_file(at);
  if (now.size < written.size)
    return what + " " + path + " was cut short: it holds " + std::to_string(now.size) + " of the " +
           std::to_string(written.size) + " bytes written";
  if (now.size > written.size)
    return what + " " + path + " holds " + std::to_string(now.size) + " bytes, more than the " +
           std::to_string(written.size) + " written";
  if (by_time && now.modified_ns != written.modified_ns)
    return what + " " + path + " was written over by another program";
  return {};
}

// Appends go to the file's end wherever that is now: a file cut under the
// writer never gets a hole of zeros before the next record.
bool append_at_end(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_APPEND) == 0;
}

// Empty when the folder holding `path` is synced, else why not: a rename or
// a new file must survive a crash before it is relied on.
std::string sync_folder_of(const std::string& path) {
  std::string dir = fs::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return "cannot open the folder " + dir + ": " + std::strerror(errno);
  std::string failure;
  if (::fsync(dfd) != 0) failure = "cannot flush the folder " + dir + ": " + std::strerror(errno);
  ::close(dfd);
  return failure;
}

uint64_t size_of(const std::string& path) {
  std::error_code ec;
  const uintmax_t n = fs::file_size(path, ec);
  return ec ? 0 : static_cast<uint64_t>(n);
}

// Appends `line` to the record, keeping its line count and checksum.
void add_line(std::string& record, uint64_t& lines, uint32_t& crc, const std::string& line) {
  record += line;
  crc = state_crc(crc, line);
  ++lines;
}

}  // namespace

StateWriter::StateWriter(ServiceState& state) : state_(state) {
  event_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

StateWriter::~StateWriter() {
  stop();
  if (event_fd_ >= 0) ::close(event_fd_);
  if (journal_fd_ >= 0) ::close(journal_fd_);
}

void StateWriter::hold_folder(platform::HeldLock lock, const std::string& folder) {
  folder_lock_ = std::move(lock);
  folder_shown_ = folder;
  // Where the system gives no path through the lock, the files are reached
  // by their names, as the folder at the name is.
  folder_at_ = platform::locked_folder_path(folder_lock_);
  if (folder_at_.empty()) folder_at_ = folder;
}

std::string StateWriter::shown(std::string text) const {
  if (folder_at_ == folder_shown_) return text;
  for (size_t at = text.find(folder_at_); at != std::string::npos; at = text.find(folder_at_, at)) {
    text.replace(at, folder_at_.size(), folder_shown_);
    at += folder_shown_.size();
  }
  return text;
}

bool StateWriter::folder_held(bool said) {
  if (folder_at_ == folder_shown_) return true;
  auto refuse = [&](std::string line) {
    if (said || line != folder_line_) fail(line);
    folder_line_ = std::move(line);
    return false;
  };
  const std::string folder = "[tovra_server] Data folder " + folder_shown_;
  struct stat at {};
  int error = 0;
  if (::stat(folder_shown_.c_str(), &at) != 0)
    error = errno;
  else if (!S_ISDIR(at.st_mode))
    error = ENOTDIR;
  if (error != 0)
    return refuse(folder + " is no longer there: " + std::strerror(error) + "; nothing is stored until it is\n");
  struct stat held {};
  if (::stat(folder_at_.c_str(), &held) == 0 && held.st_dev == at.st_dev && held.st_ino == at.st_ino) {
    if (!folder_line_.empty()) notice(folder + " is the folder held again; storing goes on\n");
    folder_line_.clear();
    return true;
  }
  const std::string elsewhere = folder + " is another folder now, ";
  const std::string held_by_another =
      elsewhere + "held by another server; nothing more is stored until this server is restarted\n";
  if (shut_out_ && at.st_dev == shut_out_device_ && at.st_ino == shut_out_inode_) return refuse(held_by_another);
  // A merge reads and replaces the files of the folder held until now.
  if (compactor_.joinable()) compactor_.join();
  if (!platform::move_folder_lock(folder_shown_, folder_lock_)) {
    if (errno != EWOULDBLOCK)
      return refuse(elsewhere + "which cannot be locked: " + std::strerror(errno) + "; nothing is stored until it can be\n");
    // What the other server stored there is not in memory: writing every
    // account over it would lose it.
    shut_out_ = true;
    shut_out_device_ = at.st_dev;
    shut_out_inode_ = at.st_ino;
    return refuse(held_by_another);
  }
  // Held now: whatever its files hold, every account is written anew there.
  folder_line_.clear();
  whole_ = true;
  whole_why_ = "the data folder " + folder_shown_ + " is another folder now";
  whole_at_ = 0;
  return true;
}

bool StateWriter::start() {
  std::lock_guard<std::mutex> service_lock(state_.mutex);
  path_ = state_.state_path;
  state_.changed_accounts.clear();
  state_.changed_rows.clear();
  state_.ranking_changed = false;
  next_id_ = state_.next_id;
  if (!path_.empty()) {
    journal_ = journal_path(path_);
    merging_ = merging_journal_path(path_);
    journal_fd_ = ::open(journal_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // A torn last record was dropped by the reader; the next record goes
    // where it began, so that it never sits behind a record that fails.
    if (journal_fd_ < 0 || ::ftruncate(journal_fd_, static_cast<off_t>(state_.journal_whole_bytes)) != 0 ||
        ::lseek(journal_fd_, 0, SEEK_END) < 0 || ::fsync(journal_fd_) != 0) {
      fail("[tovra_server] Failed to open the journal " + journal_ + ": " + std::strerror(errno) + "\n");
      if (journal_fd_ >= 0) ::close(journal_fd_);
      journal_fd_ = -1;
      return false;
    }
    journal_bytes_ = state_.journal_whole_bytes;
    snapshot_bytes_ = size_of(path_);
    // The files as they were loaded are the ones this run goes on from.
    snapshot_ = file_at(path_);
    set_aside_ = file_at(merging_);
    if (const std::string failure = sync_folder_of(journal_); !failure.empty())
      fail("[tovra_server] Failed to write state file " + path_ + ": " + failure + "\n");
  }
  // A compaction that a kill cut short is done again first.
  const bool left_over = set_aside_.present;
  if (left_over) compacting_ = true;
  state_.write_behind = [this] { return request(); };
  thread_ = std::thread([this] { run(); });
  if (left_over) compactor_ = std::thread([this, id = next_id_] { compact(id); });
  return true;
}

void StateWriter::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  if (compactor_.joinable()) compactor_.join();
  {
    std::lock_guard<std::mutex> service_lock(state_.mutex);
    state_.write_behind = nullptr;
  }
  bool failed = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    failed = failed_once_;
  }
  if (failed) {
    unstored_ = count_unstored();
  } else {
    std::lock_guard<std::mutex> service_lock(state_.mutex);
    unstored_.of = state_.accounts.size();
  }
}

StateWriter::Unstored StateWriter::count_unstored() {
  Unstored out;
  if (path_.empty()) return out;
  // As a restart finds them: at the folder's name, whatever it holds.
  ServiceState files;
  files.server_file_form = true;
  files.fill_npc_ranking();
  const StateFileRead read = files.open_state_file(shown(path_));
  std::lock_guard<std::mutex> service_lock(state_.mutex);
  out.of = state_.accounts.size();
  if (read == StateFileRead::Unreadable || read == StateFileRead::Unparsable) {
    out.accounts = out.of;
    out.why = files.read_fault.text();
    return out;
  }
  std::unordered_set<std::string> short_of;
  for (const auto& [uid, account] : state_.accounts) {
    const auto it = files.accounts.find(uid);
    if (it == files.accounts.end() || files.account_line(it->second) != state_.account_line(account))
      short_of.insert(uid);
  }
  std::unordered_map<int32_t, std::string> rows;
  files.for_each_row_as_written(nullptr, [&](const RankRow& row) { rows[row.row_id] = files.rank_line(row); });
  state_.for_each_row_as_written(nullptr, [&](const RankRow& row) {
    const auto it = rows.find(row.row_id);
    if ((it == rows.end() || it->second != state_.rank_line(row)) && state_.accounts.count(row.uid))
      short_of.insert(row.uid);
  });
  out.accounts = short_of.size();
  return out;
}

uint64_t StateWriter::request() {
  // The record is built when the thread takes it, from what memory holds
  // then: a change given back in between is never written.
  uint64_t number = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    number = ++asked_;
  }
  wake_.notify_one();
  return number;
}

uint64_t StateWriter::take(int32_t& next_id) {
  std::lock_guard<std::mutex> service_lock(state_.mutex);
  uint64_t number = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    number = taken_ = asked_;
    next_id = next_id_ = state_.next_id;
  }
  taken_accounts_.merge(state_.changed_accounts);
  state_.changed_accounts.clear();
  taken_rows_.merge(state_.changed_rows);
  state_.changed_rows.clear();
  const bool ranking = std::exchange(state_.ranking_changed, false);
  taken_ranking_ = taken_ranking_ || ranking;
  record_.clear();
  if (path_.empty()) return number;
  uint64_t lines = 0;
  uint32_t crc = 0;
  for (const std::string& uid : taken_accounts_) {
    auto it = state_.accounts.find(uid);
    if (it != state_.accounts.end()) add_line(record_, lines, crc, state_.account_line(it->second));
  }
  if (!taken_rows_.empty() || taken_ranking_) {
    state_.for_each_row_as_written(&taken_rows_,
                                   [&](const RankRow& row) { add_line(record_, lines, crc, state_.rank_line(row)); });
    // Last, so that the id set wins over the rows' own rule.
    add_line(record_, lines, crc, "NEXT_ID " + std::to_string(state_.next_id) + "\n");
  }
  if (lines > 0) record_ += commit_line(lines, crc);
  return number;
}

StateWriter::Outcome StateWriter::outcome(uint64_t write) const {
  const uint64_t done = done_.load();
  if (done < write) return Outcome::Pending;
  if (done - write > kOutcomesKept) return Outcome::Forgotten;
  // A write that failed stays failed: what it carried was given back, and
  // a later write never carries it.
  std::lock_guard<std::mutex> lock(failed_mutex_);
  const auto after = std::upper_bound(failed_.begin(), failed_.end(), write,
                                      [](uint64_t w, const std::pair<uint64_t, uint64_t>& r) { return w < r.first; });
  if (after != failed_.begin() && write <= std::prev(after)->second) return Outcome::Failed;
  return Outcome::Stored;
}

void StateWriter::acknowledge() {
  uint64_t count = 0;
  if (event_fd_ >= 0 && ::read(event_fd_, &count, sizeof count) < 0) count = 0;
}

std::vector<std::string> StateWriter::take_failures() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  out.swap(failures_);
  return out;
}

uint64_t StateWriter::take_repeated_failures() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(repeated_, 0);
}

std::string repeated_failures_line(uint64_t count) {
  return "[tovra_server] \xE2\x80\xA6 " + std::to_string(count) + " more failed writes in the last second\n";
}

void StateWriter::fail(const std::string& said) {
  const std::string line = shown(said);
  std::lock_guard<std::mutex> lock(mutex_);
  failed_once_ = true;
  if (line == last_failure_ || failures_.size() >= kFailuresKept) {
    ++repeated_;
    return;
  }
  failures_.push_back(line);
  last_failure_ = line;
}

void StateWriter::notice(const std::string& said) {
  const std::string line = shown(said);
  std::lock_guard<std::mutex> lock(mutex_);
  // The failures counted so far come before the line that ends them.
  if (repeated_ > 0) failures_.push_back(repeated_failures_line(std::exchange(repeated_, 0)));
  failures_.push_back(line);
  last_failure_.clear();
}

void StateWriter::end_writes(uint64_t number, bool stored) {
  {
    // What a failed round took is written again as memory holds it; the
    // requests then learn how their writes ended from the service, which
    // gives back what a failed one changed before anything else is taken,
    // and drops the lines of accounts and rows it takes back whole, so
    // that nothing is kept for them.
    std::lock_guard<std::mutex> service_lock(state_.mutex);
    if (!stored) {
      state_.changed_accounts.merge(taken_accounts_);
      state_.changed_rows.merge(taken_rows_);
      state_.ranking_changed = state_.ranking_changed || taken_ranking_;
    }
    state_.settle_writes(number, stored);
    taken_accounts_.clear();
    taken_rows_.clear();
    taken_ranking_ = false;
  }
  const uint64_t done = done_.load();
  if (!stored && number > done) {
    std::lock_guard<std::mutex> lock(failed_mutex_);
    if (!failed_.empty() && failed_.back().second == done)
      failed_.back().second = number;
    else
      failed_.emplace_back(done + 1, number);
    while (number - failed_.front().second > kOutcomesKept) failed_.pop_front();
  }
  done_.store(std::max(done, number));
  const uint64_t one = 1;
  if (event_fd_ >= 0 && ::write(event_fd_, &one, sizeof one) < 0) {
    // the loop still sees the outcome at its next pass
  }
}

std::string StateWriter::journal_moved() {
  if (journal_fd_ < 0) return {};
  // A journal moved, removed or replaced in the data folder would take the
  // saves where no restart reads them. One cut short (a log tool's ": >")
  // has lost records, and the next would follow a torn one; one grown
  // holds bytes the writer never wrote.
  struct stat open_file {};
  if (::fstat(journal_fd_, &open_file) != 0) return "cannot look at " + journal_ + ": " + std::strerror(errno);
  WrittenFile written = written_file(open_file);
  written.size = journal_bytes_;
  return change_of("the journal", journal_, written, false);
}

std::string StateWriter::snapshot_changed() const {
  // Moved out, or an older copy put in its place: a merge over it would
  // drop what it lacks.
  return change_of("the state file", path_, snapshot_, true);
}

std::string StateWriter::merging_changed() const { return change_of("the journal", merging_, set_aside_, false); }

std::string StateWriter::state_files_changed() {
  // A compaction's own new snapshot is never taken for another file.
  std::lock_guard<std::mutex> files(files_mutex_);
  std::string changed = snapshot_changed();
  return changed.empty() ? merging_changed() : changed;
}

StateWriter::Appended StateWriter::append(const std::string& batch, std::string& why) {
  if (batch.empty()) return Appended::Stored;
  if (journal_fd_ < 0) {
    why = "the journal " + journal_ + " is not open";
    return Appended::Failed;
  }
  size_t written = 0;
  if (const int e = fault(FileStep::Append); e != 0)
    why = "cannot write " + journal_ + ": " + std::strerror(e);
  else if (!platform::write_all(journal_fd_, batch.data(), batch.size(), &written))
    why = "cannot write " + journal_ + ": " + std::strerror(errno);
  else if (::fdatasync(journal_fd_) != 0)
    why = "cannot flush " + journal_ + ": " + std::strerror(errno);
  const bool failed = !why.empty();
  std::string moved;
  if (!failed) {
    journal_bytes_ += batch.size();
    // Cut or replaced as the record went in, it may stand where no
    // restart reads it, or alone.
    moved = journal_moved();
    if (moved.empty()) return Appended::Stored;
  }
  // The record is not stored: none of it may stay in the file, or a later
  // record would sit behind one that fails its checksum, and a cut
  // journal would bring it back at a restart. Appends go to the end, so
  // its bytes are the last before where the write ended, wherever a cut
  // left them; a cut that took them leaves nothing to take back.
  const off_t end = ::lseek(journal_fd_, 0, SEEK_CUR);
  struct stat now {};
  const off_t began = end - static_cast<off_t>(written);
  bool cut_back = end >= 0 && ::fstat(journal_fd_, &now) == 0;
  if (cut_back && now.st_size > began)
    cut_back = ::ftruncate(journal_fd_, std::max<off_t>(began, 0)) == 0 && ::fdatasync(journal_fd_) == 0;
  // A failed write is one the journal takes again only when it was not
  // cut or replaced meanwhile.
  if (failed) moved = journal_moved();
  if (!cut_back && moved.empty())
    moved = "the journal " + journal_ + " could not be cut back after a failed write";
  if (moved.empty()) return Appended::Failed;
  why = std::move(moved);
  return Appended::JournalChanged;
}

void StateWriter::run() {
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto due = [this] { return stop_ || asked_ > taken_; };
    if (path_.empty()) {
      wake_.wait(lock, due);
    } else if (!wake_.wait_for(lock, std::chrono::seconds(1), due)) {
      lock.unlock();
      idle(false);
      continue;
    }
    if (asked_ == taken_) {  // stopping, and nothing left to write
      lock.unlock();
      idle(true);
      return;
    }
    lock.unlock();
    int32_t next_id = 0;
    const uint64_t number = take(next_id);
    write(number, next_id);
  }
}

void StateWriter::write(uint64_t number, int32_t next_id) {
  if (path_.empty()) return end_writes(number, true);
  store_held(number, next_id, false, false);
}

void StateWriter::idle(bool last) {
  if (path_.empty() || !folder_held(false)) return;
  if (held_failed_ == 0 && !whole_ && journal_moved().empty() && state_files_changed().empty()) return;
  uint64_t before = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    before = taken_;
  }
  int32_t next_id = 0;
  const uint64_t number = take(next_id);
  // A write asked for meanwhile makes this a write of its own.
  store_held(number, next_id, number == before, last);
}

void StateWriter::store_held(uint64_t number, int32_t next_id, bool retry, bool last) {
  // A try again is no write of its own: only the last one is said.
  const bool said = !retry || last;
  if (!folder_held(said)) return end_writes(number, false);
  if (!whole_) {
    if (std::string moved = journal_moved(); !moved.empty()) {
      whole_ = true;
      whole_why_ = std::move(moved);
      whole_at_ = 0;
    }
  }
  if (whole_) {
    record_.clear();  // memory holds them, and the whole state is written from it
    if (last || static_cast<uint64_t>(platform::steady_ms()) >= whole_at_) return write_whole(said);
    // Tried less than a second ago: not again for every write.
    if (said && !whole_failure_.empty()) fail(whole_failure_);
    return end_writes(number, false);
  }
  // Nothing that memory still serves is left to write (a try again after
  // every change was given back).
  if (record_.empty()) {
    if (std::string changed = state_files_changed(); !changed.empty())
      return write_snapshot(number, said, last, changed);
    return end_writes(number, true);
  }
  std::string failure;
  const Appended appended = append(record_, failure);
  record_.clear();
  if (appended == Appended::JournalChanged) {
    whole_ = true;
    whole_why_ = std::move(failure);
    return write_whole(said);
  }
  if (appended == Appended::Stored) {
    if (held_failed_ > 0)
      notice("[tovra_server] Wrote state file " + path_ + " again, after " + std::to_string(held_failed_) +
             " writes that had failed\n");
    held_failed_ = 0;
    if (std::string changed = state_files_changed(); !changed.empty())
      return write_snapshot(number, said, last, changed);
    end_writes(number, true);
    return maybe_compact(next_id);
  }
  if (said) fail("[tovra_server] Failed to write state file " + path_ + ": " + failure + "\n");
  if (!retry) ++held_failed_;
  end_writes(number, false);
}

void StateWriter::write_whole(bool said) {
  // One try a second while it fails.
  whole_at_ = static_cast<uint64_t>(platform::steady_ms()) + kWholeRetryMs;
  if (compactor_.joinable()) compactor_.join();  // it reads and replaces the snapshot
  std::string tmp;
  auto failed = [&](const std::string& step, int error, uint64_t number) {
    whole_failure_ = "[tovra_server] Failed to write state file " + path_ + ": " + whole_why_ +
                     "; writing every account anew: " + step + ": " + std::strerror(error) + "\n";
    if (said) fail(whole_failure_);
    end_writes(number, false);
  };
  int fd = -1;
  if (const int e = fault(FileStep::NewFile); e != 0) errno = e;
  else fd = platform::create_temporary(journal_, tmp);
  if (fd >= 0 && !append_at_end(fd)) {
    const int error = errno;
    ::unlink(tmp.c_str());
    ::close(fd);
    fd = -1;
    errno = error;
  }
  if (fd < 0) {
    const int error = errno;
    uint64_t number = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      number = taken_;
    }
    return failed("cannot create " + temporary_name(journal_), error, number);
  }
  // Every write asked for so far is in memory, and so in this record.
  std::string record;
  uint64_t lines = 0;
  int32_t next_id = 0;
  const uint64_t number = take_every_account(record, lines, next_id);
  // Last, so that the id set wins over the rows' own rule.
  record += "NEXT_ID " + std::to_string(next_id) + "\n";
  record += commit_line(lines, state_crc(0, record));
  std::string step;
  if (!platform::write_all(fd, record.data(), record.size()))
    step = "cannot write " + tmp;
  else if (::fdatasync(fd) != 0)
    step = "cannot flush " + tmp;
  else if (std::rename(tmp.c_str(), journal_.c_str()) != 0)
    step = "cannot rename " + tmp + " to " + journal_;
  if (!step.empty()) {
    const int error = errno;
    ::unlink(tmp.c_str());
    ::close(fd);
    return failed(step, error, number);
  }
  // The journal in its place now holds every account over whatever
  // snapshot is there; a journal set aside for a merge is held by it too.
  const std::string folder = sync_folder_of(journal_);
  ::close(journal_fd_);
  journal_fd_ = fd;
  journal_bytes_ = record.size();
  whole_ = false;
  held_failed_ = 0;
  ::unlink(merging_.c_str());
  set_aside_ = WrittenFile{};
  // Whatever snapshot stands (none, or a copy put in its place) is merged
  // under a journal that holds every account.
  snapshot_ = file_at(path_);
  notice("[tovra_server] Wrote every account anew to " + journal_ + " (" + whole_why_ + "); storing goes on\n");
  if (!folder.empty()) fail("[tovra_server] Failed to write state file " + path_ + ": " + folder + "\n");
  end_writes(number, true);
  // Merged into a new snapshot at once, which starts a fresh journal.
  maybe_compact(next_id, true);
}

uint64_t StateWriter::take_every_account(std::string& record, uint64_t& lines, int32_t& next_id) {
  std::lock_guard<std::mutex> service_lock(state_.mutex);
  std::lock_guard<std::mutex> lock(mutex_);
  // What is marked changed is in these lines: nothing is left to write.
  state_.changed_accounts.clear();
  state_.changed_rows.clear();
  state_.ranking_changed = false;
  next_id = next_id_ = state_.next_id;
  lines = 1 + state_.accounts.size();
  for (const auto& [uid, account] : state_.accounts) state_.append_account_line(record, account);
  state_.for_each_row_as_written(nullptr, [&](const RankRow& row) {
    state_.append_rank_line(record, row);
    ++lines;
  });
  return taken_ = asked_;
}

void StateWriter::write_snapshot(uint64_t number, bool said, bool last, const std::string& why) {
  // The journal holds write `number`: it is stored whatever becomes of the
  // snapshot. One try a second while it fails, and a last one at the stop.
  const uint64_t now = static_cast<uint64_t>(platform::steady_ms());
  if (!last && now < snapshot_at_) return end_writes(number, true);
  snapshot_at_ = now + kWholeRetryMs;
  if (compactor_.joinable()) compactor_.join();
  auto failed = [&](const std::string& step) {
    if (said)
      fail("[tovra_server] Failed to write state file " + path_ + ": " + why + "; writing every account anew: " + step +
           "\n");
  };
  // Whatever else stands in its place is left as it is.
  if (platform::path_is_special_file(path_) || platform::path_is_directory(path_)) {
    failed(path_ + ": " + platform::kNotRegularFile);
    return end_writes(number, true);
  }
  std::string tmp;
  int fd = -1;
  if (const int e = fault(FileStep::NewFile); e != 0) errno = e;
  else fd = platform::create_temporary(path_, tmp);
  if (fd < 0) {
    failed("cannot create " + temporary_name(path_) + ": " + std::strerror(errno));
    return end_writes(number, true);
  }
  // Every account and row as memory holds them after every write asked for
  // so far: the journal's record of them, and the snapshot's lines.
  std::string record;
  uint64_t lines = 0;
  int32_t next_id = 0;
  const uint64_t newest = take_every_account(record, lines, next_id);
  const size_t body = record.size();
  const std::string next = "NEXT_ID " + std::to_string(next_id) + "\n";
  const std::string head = std::string(kStateFileComment) + "\n" + std::string(kSealLine) + "\n" + next;
  const std::string end = end_line(lines, state_crc(state_crc(0, head), std::string_view(record).substr(0, body)));
  record += next;  // last, so that the id set wins over the rows' own rule
  record += commit_line(lines, state_crc(0, record));
  // The record goes to the journal first, so that a start at any step from
  // here on reads what memory holds, whichever snapshot and set-aside
  // journal it finds: the journal's last record sets every account.
  std::string failure;
  if (const Appended appended = append(record, failure); appended != Appended::Stored) {
    ::unlink(tmp.c_str());
    ::close(fd);
    // The journal cannot take the writes: every account is written anew
    // to a new journal instead, at once when it was cut or replaced as
    // the record went in (the journal's records before it may be gone).
    whole_ = true;
    if (appended == Appended::JournalChanged) {
      whole_why_ = std::move(failure);
      return write_whole(said);
    }
    whole_why_ = why;
    whole_failure_ = "[tovra_server] Failed to write state file " + path_ + ": " + failure + "\n";
    if (said) fail(whole_failure_);
    whole_at_ = now + kWholeRetryMs;
    end_writes(number, true);
    return end_writes(newest, false);
  }
  std::string step;
  int error = 0;
  auto stop_at = [&](const std::string& what) {
    error = errno;
    step = what;
  };
  struct stat written {};
  if (!platform::write_all(fd, head.data(), head.size()) || !platform::write_all(fd, record.data(), body) ||
      !platform::write_all(fd, end.data(), end.size()))
    stop_at("cannot write " + tmp);
  else if (::fsync(fd) != 0)
    stop_at("cannot flush " + tmp);
  else if (::fstat(fd, &written) != 0)
    stop_at("cannot look at " + tmp);
  // The descriptor holds the temporary's lock until it is renamed or
  // removed, so that no start takes it away meanwhile.
  if (step.empty() && !platform::temporary_flushed(fd)) stop_at("cannot close " + tmp);
  if (step.empty()) {
    const int e = fault(FileStep::NewFile);
    if (e != 0) errno = e;
    if (e != 0 || std::rename(tmp.c_str(), path_.c_str()) != 0) stop_at("cannot rename " + tmp + " to " + path_);
  }
  if (!step.empty()) {
    ::unlink(tmp.c_str());
    ::close(fd);
    failed(step + ": " + std::strerror(error));
    return end_writes(newest, true);
  }
  ::close(fd);
  snapshot_ = written_file(written);
  snapshot_bytes_ = snapshot_.size;
  // The snapshot holds what a journal set aside for a merge held.
  ::unlink(merging_.c_str());
  set_aside_ = WrittenFile{};
  const std::string folder = sync_folder_of(path_);
  snapshot_at_ = 0;
  notice("[tovra_server] Wrote every account anew to " + path_ + " (" + why + "); storing goes on\n");
  if (!folder.empty()) fail("[tovra_server] Failed to write state file " + path_ + ": " + folder + "\n");
  end_writes(newest, true);
  maybe_compact(next_id);
}

void StateWriter::maybe_compact(int32_t next_id, bool now) {
  if (path_.empty() || compacting_ || whole_) return;
  if (compactor_.joinable()) compactor_.join();
  if (merge_failed_.exchange(false)) retry_at_ = journal_bytes_ + std::max(snapshot_bytes_.load(), floor_);
  const bool left_over = set_aside_.present;  // an earlier merge failed
  // A merge, or a setting aside, that failed is tried again only once the
  // journal has grown as much again, not at every save.
  if (!now && journal_bytes_ < retry_at_) return;
  if (!left_over && !now && journal_bytes_ <= std::max(snapshot_bytes_.load(), floor_)) return;
  // A merge reads and replaces these: never over files the writer did not
  // leave (the next write, or the next second, writes the snapshot anew).
  if (!state_files_changed().empty()) return;
  if (!left_over) {
    int error = fault(FileStep::NewFile);
    if (error == 0 && std::rename(journal_.c_str(), merging_.c_str()) != 0) error = errno;
    if (error != 0) {
      retry_at_ = journal_bytes_ + std::max(snapshot_bytes_.load(), floor_);
      fail("[tovra_server] Failed to set the journal " + journal_ + " aside: " + std::strerror(error) + "\n");
      return;
    }
    // The journal set aside is the one written to, all of it.
    struct stat open_file {};
    set_aside_ = ::fstat(journal_fd_, &open_file) == 0 ? written_file(open_file) : file_at(merging_);
    set_aside_.size = journal_bytes_;
    const int fresh = ::open(journal_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    std::string failure = fresh < 0 ? std::string("cannot create ") + journal_ + ": " + std::strerror(errno)
                                    : sync_folder_of(journal_);
    if (!failure.empty()) {
      // Go on with the old journal where it was.
      if (fresh >= 0) ::close(fresh);
      if (std::rename(merging_.c_str(), journal_.c_str()) == 0) {
        set_aside_ = WrittenFile{};
      } else {
        whole_ = true;
        whole_why_ = "the journal " + journal_ + " could not be put back after a failed merge";
        whole_at_ = 0;
      }
      retry_at_ = journal_bytes_ + std::max(snapshot_bytes_.load(), floor_);
      fail("[tovra_server] Failed to write state file " + path_ + ": " + failure + "\n");
      return;
    }
    ::close(journal_fd_);
    journal_fd_ = fresh;
    journal_bytes_ = 0;
    retry_at_ = 0;
  }
  compacting_ = true;
  compactor_ = std::thread([this, next_id] { compact(next_id); });
}

void StateWriter::compact(int32_t next_id) {
  bool changed = false;
  const std::string failure = merge(next_id, changed);
  if (changed) {
    // Nothing is said here: the writer's thread finds the change and
    // writes every account anew, with its line.
  } else if (failure.empty()) {
    snapshot_bytes_ = snapshot_.size;
    ++compactions_;
  } else {
    fail("[tovra_server] Failed to rewrite state file " + path_ + " from its journal: " + failure + "\n");
    merge_failed_ = true;
  }
  compacting_ = false;
}

std::string StateWriter::merge(int32_t next_id, bool& changed) {
  // Only the files written are merged: another file in the place of
  // either would drop accounts it lacks, or bring in what was never stored.
  changed = !merging_changed().empty() || !snapshot_changed().empty();
  if (changed) return {};
  // What the set-aside journal changed; the snapshot's other lines are
  // copied as they are, so only the changes are ever held.
  ServiceState changes;
  changes.server_file_form = true;
  if (changes.load_journal_file(merging_) != StateFileRead::Loaded) return changes.read_fault.text();

  std::string tmp;
  auto failed = [](const std::string& step) { return step + ": " + std::strerror(errno); };
  int fd = platform::create_temporary(path_, tmp);
  if (fd < 0) return failed("cannot create " + temporary_name(path_));
  constexpr size_t kChunk = 1 << 20;
  std::string buffer;
  buffer.reserve(kChunk + 16384);
  bool ok = true;
  uint32_t crc = 0;
  uint64_t records = 0;
  auto put = [&](std::string_view text) {
    crc = state_crc(crc, text);
    buffer.append(text);
    if (buffer.size() >= kChunk) {
      ok = ok && platform::write_all(fd, buffer.data(), buffer.size());
      buffer.clear();
    }
  };
  put(std::string(kStateFileComment) + "\n" + std::string(kSealLine) + "\n");
  put("NEXT_ID " + std::to_string(next_id) + "\n");
  ++records;

  std::vector<RankRow> rows;
  std::string reason;
  size_t line = 0;
  const FileLines read = read_file_lines(path_, [&](std::string_view text, bool) {
    ++line;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    const size_t first = text.find_first_not_of(" \t\v\f");
    if (first == std::string_view::npos || text[first] == '#') return true;
    if (text.substr(first, 8) == "ACCOUNT " || text.substr(first, 8) == "ACCOUNT\t") {
      std::string_view rest = text.substr(first + 8);
      rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t\v\f")));
      const std::string uid(rest.substr(0, rest.find_first_of(" \t\v\f")));
      if (changes.accounts.count(uid)) return true;  // written below as it is now
      put(text.substr(first));
      put("\n");
      ++records;
      return true;
    }
    StateRecord record;
    if (const std::string why = parse_state_record(text, true, true, record); !why.empty()) {
      reason = path_ + " line " + std::to_string(line) + ": " + why;
      return false;
    }
    if (record.kind == StateRecord::Kind::Rank) rows.push_back(std::move(record.row));
    return true;
  });
  // No snapshot yet: the journal is all there is.
  if (read != FileLines::Read && read != FileLines::Missing && reason.empty())
    reason = platform::path_is_special_file(path_) ? "cannot read " + path_ + ": " + platform::kNotRegularFile
                                                    : failed("cannot read " + path_);
  if (reason.empty()) {
    for (const auto& [uid, account] : changes.accounts) {
      put(changes.account_line(account));
      ++records;
    }
    // Without rows of its own the snapshot stood for the computer rows.
    if (rows.empty() && !changes.ranking.empty()) {
      ServiceState base;
      base.fill_npc_ranking();
      rows = std::move(base.ranking);
    }
    for (RankRow& row : changes.ranking) {
      auto it = std::find_if(rows.begin(), rows.end(), [&](const RankRow& r) { return r.row_id == row.row_id; });
      if (it != rows.end())
        *it = std::move(row);
      else
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const RankRow& x, const RankRow& y) { return x.score > y.score; });
    for (const RankRow& row : rows) {
      put(changes.rank_line(row));
      ++records;
    }
    const std::string end = end_line(records, crc);
    buffer += end;
    ok = ok && platform::write_all(fd, buffer.data(), buffer.size());
  }
  std::string failure = reason;
  if (failure.empty() && !ok) failure = failed("cannot write " + tmp);
  if (failure.empty() && ::fsync(fd) != 0) failure = failed("cannot flush " + tmp);
  struct stat written {};
  if (failure.empty() && ::fstat(fd, &written) != 0) failure = failed("cannot look at " + tmp);
  if (failure.empty() && !platform::temporary_flushed(fd)) failure = failed("cannot close " + tmp);
  if (const int e = failure.empty() ? fault(FileStep::NewFile) : 0; e != 0) {
    errno = e;
    failure = failed("cannot rename " + tmp + " to it");
  }
  {
    std::lock_guard<std::mutex> files(files_mutex_);
    // What was read is what the files held only while they are still the
    // ones written: a cut or a copy put in place since is not in it.
    changed = failure.empty() && (!merging_changed().empty() || !snapshot_changed().empty());
    if (failure.empty() && !changed && std::rename(tmp.c_str(), path_.c_str()) != 0)
      failure = failed("cannot rename " + tmp + " to it");
    if (failure.empty() && !changed) snapshot_ = written_file(written);
  }
  if (!failure.empty() || changed) {
    ::unlink(tmp.c_str());
    ::close(fd);
    return failure;
  }
  ::close(fd);
  if (failure = sync_folder_of(path_); !failure.empty()) return failure;
  // Only now is the set-aside journal in the snapshot.
  {
    std::lock_guard<std::mutex> files(files_mutex_);
    if (::unlink(merging_.c_str()) != 0) return failed("cannot remove " + merging_);
    set_aside_ = WrittenFile{};
  }
  return sync_folder_of(path_);
}

void remove_stale_state_temporaries(const std::string& state_path) {
  for (const std::string& path : {state_path, journal_path(state_path)})
    for (const platform::TemporaryCopy& copy : platform::temporary_copies_of(path)) {
      std::error_code removed;
      fs::remove(copy.path, removed);
    }
}

}  // namespace tovra::server
