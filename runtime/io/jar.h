// Zip-entry lookup over the game's JAR file and over archives in memory.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/peers.h"

namespace tovra {

class DojaRuntime;

// The largest entry the lookup produces: an entry that would inflate (or is
// stored) further is cut there, with a line. The phones' whole JAR files
// were a few hundred kilobytes.
inline constexpr uint64_t kMaxJarEntryBytes = 16u << 20;
// A JAR file larger than this is not read at all (as if it could not be opened).
inline constexpr uint64_t kMaxJarFileBytes = 64u << 20;

// A JAR file opened once: read whole at opening to index its entries (the
// first usable entry of each name along its local headers) and to check its
// directory, then each entry read by its offset when asked for.
class JarArchive {
 public:
  // Null when the file cannot be opened or read (errno says why), is no
  // regular file (EISDIR for a folder, EINVAL for a FIFO or a device, never
  // waited on) or is larger than kMaxJarFileBytes.
  static std::shared_ptr<JarArchive> open(const std::string& path);
  ~JarArchive();
  JarArchive(const JarArchive&) = delete;
  JarArchive& operator=(const JarArchive&) = delete;

  const std::string& path() const { return path_; }
  uint64_t size() const { return size_; }
  // Whether the path still names the file as it was opened (its name looked
  // up in the folder it was opened in).
  bool is_current() const;
  // What makes the archive unfit to run from (its directory or an entry it
  // lists cut short, no zip archive at all); empty when it is whole.
  const std::string& problem() const { return problem_; }
  // The entry's bytes (leading "/" of the name ignored); false when not found.
  bool read(const std::string& name, std::vector<uint8_t>& out) const;

 private:
  JarArchive() = default;
  struct Entry {
    uint64_t data = 0, c = 0, u = 0;
    uint32_t method = 0;
    uint32_t crc = 0;  // as its headers give it, when they do
    bool crc_known = false;
  };
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  int fd_ = -1;
  int dir_fd_ = -1;  // the file's folder
  std::string path_, name_;
  struct stat stat_ {};
  uint64_t size_ = 0;
  std::string problem_;
  std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> entries_;
  // Names with no entry in a form this reader takes, and why.
  std::unordered_map<std::string, std::string, NameHash, std::equal_to<>> refused_;
};

// The archive at the path, opened on the first call for it and kept open:
// opened again only when another path is asked for or the path names
// another file now. Null as JarArchive::open.
std::shared_ptr<JarArchive> jar_archive_for(const std::string& path);

// The entry's bytes from the runtime's JAR file (as jar_archive_for opens
// it); empty when the file cannot be opened or the entry is not found. The
// file is looked at once per frame of the runtime (DojaRuntime::frame_count):
// the reads of one frame come from one archive, and a file replaced on disk
// is read afresh from the next frame on.
std::vector<uint8_t> read_jar_entry(DojaRuntime& rt, const std::string& name);
// Makes the next read_jar_entry for `rt` look at the file again (a runtime
// made or ended, whose place a new one may take).
void forget_jar_reads_of(const DojaRuntime& rt);
// What makes an archive unfit to run from, as JarArchive::problem gives it:
// no end record, a directory outside the file or cut short, an entry it
// lists not where it says or cut short. Empty when whole.
std::string jar_archive_problem(const uint8_t* archive, size_t size);
// Finds an entry in an archive held in memory and stores its bytes in the
// stream; false (stream untouched) when not found.
bool jar_inflate_entry(const uint8_t* archive, size_t size, const std::string& name, StreamData& stream);

}  // namespace tovra
