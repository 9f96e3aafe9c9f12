// Pieces of runtime initialisation that tests and the program entries share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tovra {

class DojaRuntime;

// Settles the run's paths, loads the ScratchPad and the settings, and brings
// up the window and audio unless headless. False when a file is missing,
// oversized or unreadable, or the data folder cannot be written.
bool init_runtime(DojaRuntime& rt, const std::string& jar, const std::string& sp, int32_t scale,
                  const std::string& title);

// The folders a program searched for the build's files before the working
// folder (--asset-dir, the program's own folder), named in the lines of a
// start whose files are missing.
void set_asset_search_dirs(const std::vector<std::string>& dirs);

// The real ScratchPad images are under half a megabyte.
inline constexpr uint64_t kMaxScratchpadFileBytes = 16u << 20;
// An .autosave holds a 72-byte header and one save record (a few kilobytes).
inline constexpr uint64_t kMaxAutosaveFileBytes = 1u << 20;

// Whether the file at `path` may be read whole: true when it is missing or
// holds at most `limit` bytes; otherwise false after a line on standard error
// that names the file (`what` and path), its size and the limit.
bool file_within_limit(const std::string& path, uint64_t limit, const char* what);

// The .sav overlay's place in a data directory for a build.
std::string overlay_path_in_data_dir(const std::string& data_dir, const std::string& sp_path, bool en_build);
// Whether the JAR entry "data/new/sys_mes2.dat" marks the EN build.
bool is_en_build_text(const std::vector<uint8_t>& entry);

}  // namespace tovra
