#include "apps/server/lib/state_writer.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace tovra::server {

namespace {

namespace fs = std::filesystem;

// Failure lines held for the loop at most.
constexpr size_t kFailuresKept = 64;

// The temporary copy's name: the state file's, ".tmp" and the process id.
std::string temporary_path(const std::string& path) { return path + ".tmp" + std::to_string(::getpid()); }

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

StateWriter::StateWriter(ServiceState& state) : state_(state) {
  event_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

StateWriter::~StateWriter() {
  stop();
  if (event_fd_ >= 0) ::close(event_fd_);
}

void StateWriter::start() {
  std::lock_guard<std::mutex> service_lock(state_.mutex);
  path_ = state_.state_path;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [uid, account] : state_.accounts)
      lines_[uid] = std::make_shared<const std::string>(state_.account_line(account));
    ranking_ = std::make_shared<const std::string>(state_.ranking_lines());
    head_ = state_.head_lines();
  }
  state_.changed_accounts.clear();
  state_.ranking_changed = false;
  state_.write_behind = [this] { return request(); };
  thread_ = std::thread([this] { run(); });
}

void StateWriter::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  std::lock_guard<std::mutex> service_lock(state_.mutex);
  state_.write_behind = nullptr;
}

uint64_t StateWriter::request() {
  // Lines are built outside the writer's lock: the thread only ever waits
  // for the exchange of pointers.
  std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> changed;
  changed.reserve(state_.changed_accounts.size());
  for (const std::string& uid : state_.changed_accounts) {
    auto it = state_.accounts.find(uid);
    changed.emplace_back(uid, it == state_.accounts.end()
                                  ? nullptr
                                  : std::make_shared<const std::string>(state_.account_line(it->second)));
  }
  state_.changed_accounts.clear();
  std::shared_ptr<const std::string> ranking;
  if (state_.ranking_changed) ranking = std::make_shared<const std::string>(state_.ranking_lines());
  state_.ranking_changed = false;
  std::string head = state_.head_lines();

  uint64_t number = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [uid, line] : changed) {
      if (line)
        lines_[uid] = std::move(line);
      else
        lines_.erase(uid);
    }
    if (ranking) ranking_ = std::move(ranking);
    head_ = std::move(head);
    number = ++asked_;
  }
  wake_.notify_one();
  return number;
}

StateWriter::Outcome StateWriter::outcome(uint64_t write) const {
  // A later write holds every earlier change, so any stored write at or
  // after this one stores it; the first write to end decides otherwise.
  if (stored_.load() >= write) return Outcome::Stored;
  if (done_.load() >= write) return Outcome::Failed;
  return Outcome::Pending;
}

void StateWriter::acknowledge() {
  uint64_t count = 0;
  if (event_fd_ >= 0 && ::read(event_fd_, &count, sizeof count) < 0) count = 0;
}

void StateWriter::run() {
  std::vector<std::shared_ptr<const std::string>> lines;
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return stop_ || asked_ > taken_; });
    if (asked_ == taken_) return;  // stopping, and nothing left to write
    const uint64_t number = asked_;
    taken_ = number;
    const std::string head = head_;
    const std::shared_ptr<const std::string> ranking = ranking_;
    lines.clear();
    lines.reserve(lines_.size());
    for (const auto& [uid, line] : lines_) lines.push_back(line);
    lock.unlock();

    const std::string failure = write_file(head, ranking ? *ranking : std::string(), lines);
    lines.clear();
    if (failure.empty()) {
      stored_.store(number);
    } else {
      std::lock_guard<std::mutex> relock(mutex_);
      if (failures_.size() < kFailuresKept)
        failures_.push_back("[tovra_server] Failed to write state file " + path_ + ": " + failure + "\n");
    }
    done_.store(number);
    const uint64_t one = 1;
    if (event_fd_ >= 0 && ::write(event_fd_, &one, sizeof one) < 0) {
      // the loop still sees the outcome at its next pass
    }
  }
}

std::vector<std::string> StateWriter::take_failures() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  out.swap(failures_);
  return out;
}

std::string StateWriter::write_file(const std::string& head, const std::string& ranking,
                                    const std::vector<std::shared_ptr<const std::string>>& lines) {
  if (path_.empty()) return {};
  const std::string tmp = temporary_path(path_);
  auto failed = [](const std::string& step) { return step + ": " + std::strerror(errno); };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failed("cannot create " + tmp);
  // The lines go out in writes of about a megabyte.
  constexpr size_t kChunk = 1 << 20;
  std::string buffer;
  buffer.reserve(kChunk + 8192);
  bool ok = true;
  auto put = [&](const std::string& text) {
    if (!ok) return;
    if (buffer.size() + text.size() > kChunk && !buffer.empty()) {
      ok = write_all(fd, buffer.data(), buffer.size());
      buffer.clear();
    }
    if (text.size() > kChunk)
      ok = ok && write_all(fd, text.data(), text.size());
    else
      buffer += text;
  };
  put(head);
  for (const auto& line : lines) put(*line);
  put(ranking);
  if (ok && !buffer.empty()) ok = write_all(fd, buffer.data(), buffer.size());
  std::string failure;
  if (!ok) failure = failed("cannot write " + tmp);
  if (failure.empty() && ::fsync(fd) != 0) failure = failed("cannot flush " + tmp);
  if (::close(fd) != 0 && failure.empty()) failure = failed("cannot close " + tmp);
  if (failure.empty() && std::rename(tmp.c_str(), path_.c_str()) != 0)
    failure = failed("cannot rename " + tmp + " to it");
  if (!failure.empty()) {
    ::unlink(tmp.c_str());
    return failure;
  }
  // The rename itself must survive a crash before the answer says stored.
  std::string dir = fs::path(path_).parent_path().string();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return failed("cannot open the folder " + dir);
  if (::fsync(dfd) != 0) failure = failed("cannot flush the folder " + dir);
  ::close(dfd);
  return failure;
}

void remove_stale_state_temporaries(const std::string& state_path) {
  const fs::path path(state_path);
  const std::string prefix = path.filename().string() + ".tmp";
  std::error_code ec;
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
    std::error_code kind;
    if (!it->is_regular_file(kind) || kind) continue;
    std::error_code removed;
    fs::remove(it->path(), removed);
  }
}

}  // namespace tovra::server
