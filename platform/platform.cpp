#include "platform/platform.h"
#include "platform/file_replace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tovra::platform {

int64_t steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double steady_ms_precise() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void sleep_ms(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int64_t unix_time_seconds() { return static_cast<int64_t>(std::time(nullptr)); }

bool local_time(int64_t unix_seconds, std::tm& out) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  return localtime_r(&t, &out) != nullptr;
}

int64_t file_mtime_seconds(const std::string& path) {
  if (path.empty()) return 0;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_mtim.tv_sec);
}

bool path_exists(const std::string& path) {
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
    throw fs::filesystem_error("exists", fs::path(path), ec);
  return fs::exists(st);
}

bool path_is_directory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool path_is_special_file(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

std::string folder_read_problem(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  // Listing needs the right to read it, opening what is in it the right to
  // search it: a name looked up answers for the second.
  struct stat st;
  const int found = ::fstatat(fd, ".tovra", &st, AT_SYMLINK_NOFOLLOW);
  const int why = errno;
  ::close(fd);
  if (found != 0 && why == EACCES) return std::strerror(why);
  return "";
}

template <typename Buf>
static bool read_whole(const std::string& path, Buf& out, uint64_t max_size = UINT64_MAX) {
  // Opened without waiting, so that a FIFO put in a file's place between a
  // caller's look and this read is refused, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  int why = 0;
  if (::fstat(fd, &st) != 0) why = errno;
  else if (S_ISDIR(st.st_mode)) why = EISDIR;
  else if (!S_ISREG(st.st_mode)) why = EINVAL;
  if (why != 0) {
    ::close(fd);
    errno = why;
    return false;
  }
  FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    ::close(fd);
    return false;
  }
  Buf data;
  char chunk[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (n > max_size - data.size()) {
      ok = false;
      break;
    }
    data.insert(data.end(), chunk, chunk + n);
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  if (ok) out.swap(data);
  return ok;
}

bool read_file(const std::string& path, std::vector<uint8_t>& out) { return read_whole(path, out); }
bool read_file(const std::string& path, std::string& out) { return read_whole(path, out); }
bool read_file(const std::string& path, std::vector<uint8_t>& out, uint64_t max_size) {
  return read_whole(path, out, max_size);
}

bool write_all(int fd, const void* data, size_t size, size_t* written) {
  const char* p = static_cast<const char*>(data);
  if (written) *written = 0;
  while (size > 0) {
    ssize_t w = ::write(fd, p, size);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    size -= static_cast<size_t>(w);
    if (written) *written += static_cast<size_t>(w);
  }
  return true;
}

bool write_target(const std::string& path, std::string& target) {
  // As deep as the kernel itself follows links.
  constexpr int kMaxLinks = 40;
  target = path;
  for (int followed = 0;; ++followed) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (followed == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    std::string to(std::max<size_t>(static_cast<size_t>(st.st_size), PATH_MAX) + 1, '\0');
    const ssize_t n = ::readlink(target.c_str(), to.data(), to.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) >= to.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    to.resize(static_cast<size_t>(n));
    const fs::path next(to);
    target = next.is_absolute() ? to : (fs::path(target).parent_path() / next).string();
  }
}

bool replaceable_file(const std::string& target) {
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISREG(st.st_mode)) {
    // A file its owner made read-only is kept, though the folder would let a
    // rename replace it. Root may write any file, so its mode bits are looked
    // at as well as what the process may do.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      errno = EACCES;
      return false;
    }
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
  }
  errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  return false;
}

std::string write_failure_reason(const std::string& path, int error) {
  if (path_is_special_file(path)) return kNotRegularFile;
  return std::strerror(error != 0 ? error : EIO);
}

namespace {

std::atomic<TemporaryStepHook> g_temporary_step_hook{nullptr};

void at_step(TemporaryStep step, const std::string& name) {
  if (const TemporaryStepHook hook = g_temporary_step_hook.load(std::memory_order_acquire)) hook(step, name);
}

// Locks the whole of the open file behind `fd` as `type`, without waiting.
// The lock is the open file's own: it meets every other open of the file,
// this process's too, never a flock, and goes with the open file's last
// descriptor.
int lock_open_file(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however long the file grows
  return ::fcntl(fd, F_OFD_SETLK, &lock);
}

// Whether `name` itself (no link followed) still leads to the file open as `fd`.
bool names_open_file(const std::string& name, int fd) {
  struct stat open_file {}, named {};
  return ::fstat(fd, &open_file) == 0 && ::lstat(name.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
         open_file.st_ino == named.st_ino;
}

}  // namespace

void set_temporary_step_hook(TemporaryStepHook hook) { g_temporary_step_hook.store(hook, std::memory_order_release); }

int create_temporary(const std::string& path, std::string& name, unsigned mode) {
  constexpr int kMostNames = 100;
  name.clear();
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  // The process's own: two programs writing one file never write into one
  // copy, and a copy left by a killed write names its process.
  const std::string own = path + ".tmp" + std::to_string(::getpid());
  for (int n = 0; n < kMostNames; ++n) {
    const std::string candidate = n == 0 ? own : own + "." + std::to_string(n);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd < 0) {
      if (errno != EEXIST) return -1;
      continue;
    }
    at_step(TemporaryStep::Made, candidate);
    // Until it is locked a start may take the new file for a killed write's
    // and remove it. One that holds it now does so: the file is left to it.
    // Where the file system has no such locks the copy goes unlocked, and no
    // start can take a lock to remove it either.
    if (lock_open_file(fd, F_WRLCK) != 0 && (errno == EAGAIN || errno == EACCES)) {
      ::close(fd);
      continue;
    }
    // Removed before the lock was taken, and perhaps made anew by another
    // writer since: the name is no longer this writer's.
    if (!names_open_file(candidate, fd)) {
      ::close(fd);
      continue;
    }
    name = candidate;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

bool temporary_flushed(int fd) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return copy >= 0 && ::close(copy) == 0;
}

namespace {

// Removes the temporary copy, then closes it (its lock held until the name
// is gone), and keeps errno as the failure left it.
void drop_temporary(const std::string& tmp, int fd) {
  const int why = errno;
  ::unlink(tmp.c_str());
  ::close(fd);
  errno = why;
}

bool replace_file(const std::string& link, const void* data, size_t size, bool sync, bool sync_dir) {
  if (link.empty()) return false;
  std::string path;
  if (!write_target(link, path)) return false;
  // Looked at before a temporary is made beside it (no copy left in /dev),
  // and again right before the rename, which would replace whatever is there.
  if (!replaceable_file(path)) return false;
  std::string tmp;
  int fd = create_temporary(path, tmp);
  if (fd < 0) return false;
  bool ok = write_all(fd, data, size);
  if (ok && sync) ok = ::fsync(fd) == 0;
  if (ok) ok = temporary_flushed(fd);
  if (ok) ok = replaceable_file(path);
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    drop_temporary(tmp, fd);
    return false;
  }
  ::close(fd);
  if (sync_dir) {
    // Make the rename itself durable.
    std::string dir = fs::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
  return true;
}

}  // namespace

bool write_file_atomic(const std::string& path, const void* data, size_t size, bool sync) {
  return replace_file(path, data, size, sync, sync);
}

namespace {

// The n-th name after `path`: "<stem>_<n><extension>" beside it.
std::string numbered_name(const std::string& path, int n) {
  if (n == 0) return path;
  const fs::path p(path);
  return (p.parent_path() / (p.stem().string() + "_" + std::to_string(n) + p.extension().string())).string();
}

// Gives the written temporary the name `name` unless anything at all is
// there: false, errno EEXIST, when it is taken.
bool give_free_name(const std::string& tmp, const std::string& name) {
  if (::link(tmp.c_str(), name.c_str()) == 0) {
    ::unlink(tmp.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // A file system without hard links: a rename that refuses to replace.
  const int why = errno;
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EINVAL || errno == ENOSYS) errno = why;
  return false;
}

}  // namespace

bool write_new_file(const std::string& path, const void* data, size_t size, std::string& written) {
  constexpr int kMostNames = 1000;
  written.clear();
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  std::string tmp;
  const int fd = create_temporary(path, tmp);
  if (fd < 0) return false;
  bool ok = write_all(fd, data, size) && temporary_flushed(fd);
  // Each name is taken or refused in one step: one looked at first could be
  // taken by another process before the write.
  for (int n = 0; ok && n < kMostNames; ++n) {
    const std::string name = numbered_name(path, n);
    if (give_free_name(tmp, name)) {
      ::close(fd);
      written = name;
      return true;
    }
    ok = errno == EEXIST;
  }
  drop_temporary(tmp, fd);
  return false;
}

bool keep_file_aside(const std::string& file, const char* suffix, const char* what) {
  namespace fs = std::filesystem;
  std::string path;
  errno = 0;
  if (!write_target(file, path)) return false;
  // One that may not be replaced (made read-only) is not moved either.
  if (!replaceable_file(path)) return false;
  std::error_code ec;
  std::string aside = path + suffix;
  for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) aside = path + suffix + "." + std::to_string(n);
  errno = 0;
  if (std::rename(path.c_str(), aside.c_str()) != 0) return false;
  std::fprintf(stderr, "The %s %s is kept as %s\n", what, path.c_str(), aside.c_str());
  std::fflush(stderr);
  return true;
}

std::vector<TemporaryCopy> temporary_copies_of(const std::string& link) {
  std::vector<TemporaryCopy> out;
  std::string path;
  if (!write_target(link, path)) return out;
  const fs::path target(path);
  const std::string prefix = target.filename().string() + ".tmp";
  if (prefix == ".tmp") return out;
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    // "<pid>", or "<pid>.<n>" for a name create_temporary passed over to.
    const size_t stop = name.find_first_not_of("0123456789", prefix.size());
    const size_t pid_digits = (stop == std::string::npos ? name.size() : stop) - prefix.size();
    if (stop != std::string::npos &&
        (name[stop] != '.' || stop + 1 == name.size() ||
         name.find_first_not_of("0123456789", stop + 1) != std::string::npos || name.size() - stop - 1 > 3))
      continue;
    // A pid too long to be one is no copy of ours.
    if (pid_digits == 0 || pid_digits > 18) continue;
    std::error_code kind;
    if (!it->is_regular_file(kind) || kind || it->is_symlink(kind)) continue;
    out.push_back({it->path().string(), std::stoll(name.substr(prefix.size(), pid_digits))});
  }
  return out;
}

void remove_killed_temporaries(const std::string& path) {
  for (const TemporaryCopy& copy : temporary_copies_of(path)) {
    // Opened without waiting and no link followed: what was seen as a
    // regular file may be a FIFO, a device or a link by now.
    const int fd = ::open(copy.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // The first lock fails while a writer holds its copy, whatever its pid
    // and wherever it runs. The second keeps two starts apart, so that only
    // one of them ever unlinks the name.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lock_open_file(fd, F_RDLCK) == 0 &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      at_step(TemporaryStep::Taken, copy.path);
      // Another start may have removed it first and a new writer taken the
      // name since: only the file locked here goes.
      if (names_open_file(copy.path, fd)) {
        at_step(TemporaryStep::Removing, copy.path);
        ::unlink(copy.path.c_str());
      }
    }
    ::close(fd);
  }
}

HeldLock& HeldLock::operator=(HeldLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void HeldLock::release() {
  // Closing the only descriptor of the open file lets the lock go.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

// flock, tried again when a signal interrupts it.
int flock_retrying(int fd, int how) {
  int r;
  do r = ::flock(fd, how);
  while (r != 0 && errno == EINTR);
  return r;
}

// How often a wait for a held lock tries again.
constexpr int64_t kLockRetryMs = 5;

// Takes the exclusive lock on `fd`, trying without waiting until the steady
// clock reaches `deadline`: a holder that is stopped or never lets go keeps
// no one longer, and signals during the wait do not lengthen it.
// EWOULDBLOCK when the time ran out.
int flock_until(int fd, int64_t deadline) {
  for (;;) {
    if (flock_retrying(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK) return -1;
    const int64_t left = deadline - steady_ms();
    if (left <= 0) return -1;  // errno is the try's EWOULDBLOCK
    sleep_ms(std::min(left, kLockRetryMs));
  }
}

}  // namespace

bool lock_replaced_file(const std::string& target, HeldLock& lock) {
  lock.release();
  const int64_t deadline = steady_ms() + kReplacedFileLockWaitMs;
  for (;;) {
    // Opened without waiting, so that a FIFO is refused, not waited on.
    const int fd = ::open(target.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    const int opened = errno;
    struct stat st {};
    int why = 0;
    if (fd < 0) {
      // A folder cannot be opened to be made; it is said as one.
      struct stat there {};
      why = ::stat(target.c_str(), &there) == 0 && S_ISDIR(there.st_mode) ? EISDIR : opened;
    } else if (::fstat(fd, &st) != 0) {
      why = errno;
    } else if (!S_ISREG(st.st_mode)) {
      why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else if (flock_until(fd, deadline) != 0) {
      why = errno;
    }
    if (why != 0) {
      if (fd >= 0) ::close(fd);
      errno = why;
      return false;
    }
    // The file locked must still be the one at the name: a writer that held
    // the lock before may have renamed its new copy over it meanwhile.
    struct stat now {};
    if (::stat(target.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
      lock.fd_ = fd;
      return true;
    }
    ::close(fd);
  }
}

bool try_lock_folder(const std::string& folder, HeldLock& lock) {
  lock.release();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  if (flock_retrying(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    ::close(fd);
    errno = why;
    return false;
  }
  lock.fd_ = fd;
  return true;
}

bool move_folder_lock(const std::string& folder, HeldLock& lock) {
  if (!lock.held()) return try_lock_folder(folder, lock);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // The folder held, reached again by its name: a second lock of it would
  // wait on this process's own.
  struct stat held {}, at {};
  int why = 0;
  if (::fstat(lock.fd_, &held) != 0 || ::fstat(fd, &at) != 0) why = errno;
  else if (held.st_dev == at.st_dev && held.st_ino == at.st_ino) why = -1;
  else if (flock_retrying(fd, LOCK_EX | LOCK_NB) != 0) why = errno;
  // The number taken over closes the old folder's only descriptor, which
  // lets its lock go; the new lock stays with the number.
  else if (::dup3(fd, lock.fd_, O_CLOEXEC) < 0) why = errno;
  ::close(fd);
  if (why > 0) errno = why;
  return why <= 0;
}

std::string locked_folder_path(const HeldLock& lock) {
  if (!lock.held()) return {};
  const std::string path = "/proc/self/fd/" + std::to_string(lock.fd_);
  struct stat through {}, held {};
  if (::stat(path.c_str(), &through) != 0 || ::fstat(lock.fd_, &held) != 0 || through.st_dev != held.st_dev ||
      through.st_ino != held.st_ino)
    return {};
  return path;
}

bool write_file_replacing(const std::string& link, const std::vector<uint8_t>& data) {
  if (link.empty()) return false;
  std::string path;
  if (!write_target(link, path)) return false;
  if (!replaceable_file(path)) return false;
  std::string tmp;
  int fd = create_temporary(path, tmp);
  if (fd < 0) return false;
  bool ok = write_all(fd, data.data(), data.size());
  if (ok) ok = ::fsync(fd) == 0;
  if (ok) ok = temporary_flushed(fd);
  if (ok) ok = replaceable_file(path);
  if (!ok) {
    drop_temporary(tmp, fd);
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) == 0) {
    ::close(fd);
    return true;
  }
  // Where the folder refuses the rename, the file itself is still writable:
  // write it in place rather than lose the save. Opened without waiting and
  // looked at before it is cut, so that a FIFO or a device put there since
  // is neither waited on nor written.
  drop_temporary(tmp, fd);
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st {};
  const int why = ::fstat(fd, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? EINVAL : 0;
  if (why != 0) {
    ::close(fd);
    errno = why;
    return false;
  }
  ok = ::ftruncate(fd, 0) == 0 && write_all(fd, data.data(), data.size());
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  return ok;
}

std::string make_private_temp_dir(const std::string& prefix) {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string tmpl = (base / (prefix + "XXXXXX")).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) return {};
  return std::string(buf.data());
}

void remove_tree(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) fs::remove_all(path, ec);
}

std::string env_var(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool secure_random(void* buf, size_t n) {
  char* p = static_cast<char*>(buf);
  while (n > 0) {
    ssize_t r = ::getrandom(p, n, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

}  // namespace tovra::platform
