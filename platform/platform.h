// Thin layer over the operating system: clocks, sleeping, files and folders.
// Everything above this layer calls these instead of the OS directly, so the
// rest of the tree builds unchanged where the OS differs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace tovra::platform {

// Steady (monotonic) clock in milliseconds; never goes backwards.
int64_t steady_ms();
// The same clock with sub-millisecond resolution.
double steady_ms_precise();
// Sleeps for ms milliseconds; 0 or less returns at once.
void sleep_ms(int64_t ms);
// Wall-clock time in Unix seconds.
int64_t unix_time_seconds();
// Local broken-down time of the given Unix time; false when it does not convert.
bool local_time(int64_t unix_seconds, std::tm& out);

// Last-write time of a path in Unix seconds; 0 for an empty path or when it
// cannot be read.
int64_t file_mtime_seconds(const std::string& path);
// Whether the path exists; errors other than "not found" are thrown as
// std::filesystem::filesystem_error for the operation "exists".
bool path_exists(const std::string& path);
// Whether the path names a directory; any error gives false.
bool path_is_directory(const std::string& path);
// Whether the path names something that is there but is neither a regular
// file nor a folder (a FIFO, a device, a socket), links followed. Opening a
// FIFO waits for a writer, and reading a device need never end: such a path
// is said and passed over, never opened.
bool path_is_special_file(const std::string& path);
// How a line says what path_is_special_file finds.
inline constexpr const char* kNotRegularFile = "it is not a regular file";
// Why the folder's entries cannot be listed or looked up (the reason of the
// failed call), or empty when they can. Tried, not judged by its mode bits,
// so that what the process itself may do decides.
std::string folder_read_problem(const std::string& path);

// Reads a whole file; false when it cannot be opened or read, or is no
// regular file (errno EISDIR for a folder, EINVAL for any other kind, which
// is never waited on).
bool read_file(const std::string& path, std::vector<uint8_t>& out);
bool read_file(const std::string& path, std::string& out);
// The same for a file of at most max_size bytes; a larger one reads as a
// failure and is never held in memory whole.
bool read_file(const std::string& path, std::vector<uint8_t>& out, uint64_t max_size);

// Writes all `size` bytes to `fd`, going on after interrupted writes: false
// (errno set by the write) when one fails. `written`, when given, receives
// the bytes that went in, a failed write's included.
bool write_all(int fd, const void* data, size_t size, size_t* written = nullptr);

// The file a write to `path` lands in: a symbolic link is followed to what it
// names (a relative one from the link's folder), so that the replace below
// renames over the target and the link stays. `path` itself when it is no
// link. False, with errno set (ELOOP for a loop or a chain deeper than 40),
// when the chain cannot be followed.
bool write_target(const std::string& path, std::string& target);

// Replaces a file's contents safely: the bytes go to a temporary file in the
// same folder, this process's own ("<file>.tmp<pid>"), are flushed to disk
// when `sync` is set, and the temporary file is renamed over the target. On
// any failure the target is left as it was and the temporary file is
// removed. A symbolic link is written through to its target (write_target),
// in the target's folder. Only a file that may be replaced is
// (replaceable_file): a read-only one is left as it is.
bool write_file_atomic(const std::string& path, const void* data, size_t size, bool sync = true);
inline bool write_file_atomic(const std::string& path, const std::vector<uint8_t>& data, bool sync = true) {
  return write_file_atomic(path, data.data(), data.size(), sync);
}
inline bool write_file_atomic(const std::string& path, const std::string& data, bool sync = true) {
  return write_file_atomic(path, data.data(), data.size(), sync);
}

// Writes a new file and never replaces one: at `path` when nothing at all is
// there (no file, folder, FIFO or link), else at the first free name of
// "<stem>_1<extension>", "<stem>_2<extension>" … beside it. The bytes go to
// a temporary first, which then takes the name in one step, so a name that
// another process takes meanwhile is passed over too. `written` is the path
// used. False, with errno set (EEXIST once 1,000 names are taken), when it
// cannot be written; nothing is left then.
bool write_new_file(const std::string& path, const void* data, size_t size, std::string& written);

// Moves a file that is about to be replaced aside as `<file><suffix>`
// (`.1`, `.2` … added while that name is taken), through links to the file
// they name, and says so: "The <what> <file> is kept as <aside>". False
// (errno says why) when it cannot be moved, and when it may not be replaced
// (replaceable_file: made read-only, EACCES), which leaves it where it is.
bool keep_file_aside(const std::string& file, const char* suffix, const char* what);

// Makes this process's own temporary for a write of `path`, beside it:
// "<path>.tmp<pid>", or "<path>.tmp<pid>.<n>" (n = 1, 2 …) where that name
// is taken. Each name is created exclusively and no link is followed, so
// whatever is found at a name (a file, a link, a FIFO, a folder) is passed
// over, never written through or waited on. Every writer in the tree makes
// its temporaries here, so that a killed write's copy always has a name
// temporary_copies_of knows. Returns the descriptor, open for writing and
// closed on exec, with `name` set; -1 with errno set when none can be made
// (EEXIST once 100 names are taken).
//
// The temporary is locked through that descriptor (a lock of its own open
// file, which no flock of the same file meets), and the system lets the
// lock go when the writer ends however it ends: that lock, not the pid in
// the name, tells remove_killed_temporaries that the writer is alive. A
// writer keeps the descriptor open until the temporary has been renamed
// into place or removed; closed earlier, its copy may be taken away.
int create_temporary(const std::string& path, std::string& name, unsigned mode = 0644);
// Whether the writes through a temporary's descriptor are done as closing
// it would say (a network file system reports a failed write only there),
// asked without closing it, so that the temporary stays locked.
bool temporary_flushed(int fd);

// The temporary copies that writes of `path` leave beside it when their
// process dies mid-write: regular files named "<file name>.tmp<pid>" or
// "<file name>.tmp<pid>.<n>" in the same folder, with the pid taken from the
// name (for a link, beside its target).
struct TemporaryCopy {
  std::string path;
  int64_t pid = 0;
};
std::vector<TemporaryCopy> temporary_copies_of(const std::string& path);
// Removes the copies of `path` that no live writer holds: called before
// this process writes `path` at all. A copy is removed only when its lock
// can be taken, whatever pid its name shows, so that a writer this process
// cannot see (another PID namespace, a /proc that hides it) keeps its copy,
// and so does a live one of this process. A copy left unlocked (a killed
// write's, or one an older version made) goes. A name that is no regular
// file (a link, a FIFO, a folder, a device) is left untouched and is never
// opened in a way that waits.
void remove_killed_temporaries(const std::string& path);

// The steps at which another process may act between two of a temporary's
// system calls, for tests to act there: `Made`, once create_temporary has
// made `name` and before it locks it; `Taken`, once
// remove_killed_temporaries holds the locks of the copy at `name` and
// before it looks at the name again; `Removing`, once it found that the
// name still leads to that copy and before it unlinks the name.
enum class TemporaryStep { Made, Taken, Removing };
using TemporaryStepHook = void (*)(TemporaryStep step, const std::string& name);
void set_temporary_step_hook(TemporaryStepHook hook);

// An exclusive lock that the system lets go of when the process ends,
// however it ends (never a file whose presence is the lock): held while the
// object lives, or until release().
class HeldLock {
 public:
  HeldLock() = default;
  ~HeldLock() { release(); }
  HeldLock(HeldLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  HeldLock& operator=(HeldLock&& other) noexcept;
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool held() const { return fd_ >= 0; }
  void release();

 private:
  friend bool lock_replaced_file(const std::string& target, HeldLock& lock);
  friend bool try_lock_folder(const std::string& folder, HeldLock& lock);
  friend bool move_folder_lock(const std::string& folder, HeldLock& lock);
  friend std::string locked_folder_path(const HeldLock& lock);
  int fd_ = -1;
};
// The longest lock_replaced_file waits for another holder.
inline constexpr int64_t kReplacedFileLockWaitMs = 3000;
// Waits for the lock of a file that several programs change by reading it
// and renaming a new copy over it (`target`, a path write_target gave).
// The lock is on the file that stands at `target` once it is taken: a
// writer that waited on a copy since renamed away takes it again on the new
// one, so that a read, merge and rename under the lock never loses another
// program's change. An empty file is made where none stands. The wait is
// kReplacedFileLockWaitMs at most, signals or not, so that a holder that is
// stopped, or the user's own lock, holds no program's end. False, with errno
// set, when it cannot be taken (EWOULDBLOCK when another still holds it
// once the wait is over; EISDIR for a folder, EINVAL for any other kind
// that is no regular file, which is never waited on; the system's reason
// where the file cannot be opened or made).
bool lock_replaced_file(const std::string& target, HeldLock& lock);
// Takes the lock of a folder without waiting: false, errno EWOULDBLOCK,
// while another process (or another lock of this one) holds it; the
// system's reason when the folder cannot be opened.
bool try_lock_folder(const std::string& folder, HeldLock& lock);
// Takes, without waiting, the lock of the folder now at `folder` in place of
// the folder `lock` holds, under the same descriptor number, so that
// locked_folder_path names the new folder from then on; the old one is let
// go only once the new one is held. True at once when `folder` is the one
// held. False as try_lock_folder, with `lock` holding what it held.
bool move_folder_lock(const std::string& folder, HeldLock& lock);
// A path that names the locked folder itself, wherever it is moved and
// whatever is put at its name since ("/proc/self/fd/<n>"); empty when no
// folder is held or the system gives no such path.
std::string locked_folder_path(const HeldLock& lock);

// Creates a new folder only this process uses, under the system's temporary
// folder, named with the prefix and random characters. Empty on failure.
std::string make_private_temp_dir(const std::string& prefix);
// Removes a folder and everything in it; errors are ignored.
void remove_tree(const std::string& path);

// Value of an environment variable, or empty when unset.
std::string env_var(const char* name);
// Fills buf with bytes from the operating system's secure random source.
bool secure_random(void* buf, size_t n);

}  // namespace tovra::platform
