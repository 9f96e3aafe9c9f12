#include <SDL.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "host/config/host_settings.h"
#include "host/links/wiring.h"
#include "host/present/display.h"
#include "host/present/present.h"
#include "host/present/window_fit.h"
#include "host/shell/game_host.h"
#include "host/shell/game_run.h"
#include "host/shell/runtime_init.h"
#include "host/shell/variants.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/font_manager.h"
#include "runtime/io/jar.h"
#include "runtime/io/save_slots.h"
#include "runtime/io/scratchpad.h"
#include "runtime/sound/audio_mixer.h"

namespace fs = std::filesystem;

namespace tovra {

namespace {

std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return (fs::path(dir) / name).string();
}

std::string base_directory() {
  if (char* p = SDL_GetBasePath()) {
    std::string s = p;
    SDL_free(p);
    return s;
  }
  return "";
}

// Where a file that may live in the working directory or beside the program goes.
std::string place_beside(const std::string& name, const std::string& data_dir, const std::string& base) {
  if (!data_dir.empty()) return join_path(data_dir, name);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(name, ec)) && !base.empty())
    return join_path(base, name);
  return name;
}

std::string reason_of(int error) { return std::strerror(error != 0 ? error : EIO); }

// The data folder holds the saves, controls.cfg and the service state: it is
// made when missing, and a folder that cannot be written ends the start-up
// before a run whose saves would all be lost.
bool prepare_data_dir(const std::string& dir) {
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    std::cerr << "Cannot use the data folder " << dir << ": " << reason_of(ENOTDIR) << "\n";
    return false;
  }
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    std::cerr << "Cannot create the data folder " << dir << ": " << (ec ? ec.message() : reason_of(ENOTDIR)) << "\n";
    return false;
  }
  std::string probe = join_path(dir, ".tovra_write_test_XXXXXX");
  errno = 0;
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) {
    std::cerr << "Cannot write into the data folder " << dir << ": " << reason_of(errno) << "\n";
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// A JAR that cannot be read would run the game without its pictures, texts
// and sounds: a black screen rather than a reason. The archive opened here
// stays open for the game's reads.
bool check_jar_file(const std::string& path) {
  if (!file_within_limit(path, kMaxJarFileBytes, "JAR file")) return false;
  errno = 0;
  const std::shared_ptr<JarArchive> jar = jar_archive_for(path);
  if (!jar) {
    std::cerr << "Failed to open JAR file: " << path << ": " << reason_of(errno) << "\n";
    return false;
  }
  if (!jar->problem().empty()) {
    std::cerr << "The JAR file " << path << " is damaged: " << jar->problem() << "\n";
    return false;
  }
  return true;
}

// A FIFO, a device or a socket in a game file's place is never opened: the
// start would wait for a writer, or read for ever. `failed` begins the line.
bool refuse_special_file(const std::string& path, const char* failed) {
  if (!platform::path_is_special_file(path)) return true;
  std::cerr << failed << path << ": " << platform::kNotRegularFile << "\n";
  return false;
}

// The game the image's application argument names ("10000" the first,
// "10001" the second), or none when it names neither.
std::optional<bool> image_game(const std::vector<uint8_t>& image, uint64_t data_offset) {
  const uint64_t at = data_offset + kAppArgOffset;
  if (image.size() < at + 5) return std::nullopt;
  const std::string arg(reinterpret_cast<const char*>(image.data() + at), 5);
  if (arg == "10000") return false;
  if (arg == "10001") return true;
  return std::nullopt;
}

// Each game's first install copies the table of block sizes at the head of
// its data file into the head of its system block, and sets the installed
// flag (entry 49) with it: the first game 37 sizes from 3,396, the second 42
// from 3,496. A save cut short before its application argument still shows
// its game while it reaches the end of that table.
struct SizeTable {
  uint64_t at, count;
};
constexpr SizeTable kFirstGameSizes{3396, 37}, kSecondGameSizes{3496, 42};

bool holds_size_table(const std::vector<uint8_t>& bytes, const SizeTable& t) {
  constexpr uint64_t kInstalledFlagAt = 49 * 4;
  if (bytes.size() < t.at + 4 * t.count) return false;
  auto be32 = [&](uint64_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
           uint32_t{bytes[at + 3]};
  };
  if (be32(kInstalledFlagAt) != 1) return false;
  bool any = false;
  for (uint64_t i = 0; i < t.count; ++i) {
    if (be32(4 * i) != be32(t.at + 4 * i)) return false;
    any = any || be32(4 * i) != 0;
  }
  return any;
}

// The game a save without its application argument shows by its size
// table, or none when it shows neither (or, oddly, both).
std::optional<bool> size_table_game(const std::vector<uint8_t>& bytes) {
  const bool first = holds_size_table(bytes, kFirstGameSizes), second = holds_size_table(bytes, kSecondGameSizes);
  if (first == second) return std::nullopt;
  return second;
}

const char* game_name(bool second) { return second ? "the second game's (Valdrenne's)" : "the first game's (Ombrasil's)"; }

// A .sav that cannot be laid over the image is not run with: the first save
// would replace it, and what it held would be lost.
bool check_sav_file(const std::string& sav, uint64_t area, const CompiledBuild& game) {
  std::error_code ec;
  const fs::file_status st = fs::status(sav, ec);
  std::vector<uint8_t> bytes;
  if (!fs::exists(st)) {
    remember_sav_at_start(sav, false, {});
    return true;
  }
  // Judged by its size before it is read: a huge file would not fit in memory.
  const uintmax_t size = fs::is_regular_file(st) ? fs::file_size(sav, ec) : 0;
  if (!ec && size > area) {
    std::cerr << "The save file " << sav << " is damaged: it holds " << size << " bytes, more than the ScratchPad's "
              << area << "\n";
    return false;
  }
  errno = 0;
  if (!fs::is_regular_file(st) || !platform::read_file(sav, bytes, area)) {
    std::cerr << "Cannot read the save file " << sav << ": "
              << (fs::is_directory(st)         ? reason_of(EISDIR)
                  : !fs::is_regular_file(st) ? platform::kNotRegularFile
                                             : reason_of(errno))
              << "\n";
    return false;
  }
  // The other game's save would be run as this game's data (and its heap
  // grows without end): it names itself by its application argument.
  const std::optional<bool> named = image_game(bytes, 0);
  if (game.known && named && *named != game.second_game) {
    std::cerr << "The save file " << sav << " is " << game_name(*named) << " save, not " << game_name(game.second_game)
              << ": its application argument is " << (*named ? "10001" : "10000") << "\n";
    return false;
  }
  // Cut short before the argument, it may still show its game.
  const std::optional<bool> shown = named ? std::nullopt : size_table_game(bytes);
  if (game.known && shown && *shown != game.second_game) {
    const SizeTable& t = *shown ? kSecondGameSizes : kFirstGameSizes;
    std::cerr << "The save file " << sav << " is " << game_name(*shown) << " save, not " << game_name(game.second_game)
              << ": cut short at " << bytes.size() << " bytes, it holds no application argument, but its system block "
              << "begins with the " << t.count << " data block sizes " << (*shown ? "the second" : "the first")
              << " game keeps at " << t.at << "\n";
    return false;
  }
  // One shorter than the data area is laid over as far as it reaches, and
  // kept aside before the first save replaces it whole.
  if (bytes.size() < area) {
    if (bytes.empty())
      std::cerr << "The save file " << sav << " is empty, where the ScratchPad's data area holds " << area
                << " bytes: nothing of it is laid over the ScratchPad";
    else
      std::cerr << "The save file " << sav << " holds " << bytes.size() << " bytes, fewer than the " << area
                << " of the ScratchPad's data area: only those are laid over the ScratchPad";
    std::cerr << ", and the file is kept as " << sav << ".short before the first save replaces it\n";
    note_short_sav_at_start(sav);
  }
  remember_sav_at_start(sav, true, std::move(bytes));
  return true;
}

// What the second game's image must hold: its flag array and both text
// slots after it, the last ending at 410,639.
constexpr uint64_t kSecondGameImageEnd = 410624 + 15;

// What the first game's image must hold: its application argument at 410,624
// (five bytes) and, once installed, the melody archive whose place and length
// entries 0 and 1 of the flag array at 409,600 give. A cut image would start
// a new game over the missing data and save that beside it.
constexpr uint64_t kAppArgEnd = 410624 + 5;

// The end of the melody archive the flags name, read as if the data began at
// `data_offset`; 0 when they name none the game could have written.
uint64_t first_game_melody_end(const std::vector<uint8_t>& image, uint64_t data_offset) {
  constexpr uint64_t kFlagPos = 409600;
  if (image.size() < data_offset + kAppArgEnd) return 0;
  auto be32 = [&](uint64_t at) {
    const uint8_t* p = image.data() + data_offset + at;
    return static_cast<int64_t>(static_cast<int32_t>(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 |
                                                     uint32_t{p[2]} << 8 | uint32_t{p[3]}));
  };
  const int64_t pos = be32(kFlagPos), length = be32(kFlagPos + 4);
  // Only a place the game itself could have written: past the argument and
  // within the largest image the program reads.
  if (pos >= static_cast<int64_t>(kAppArgEnd) && length > 0 &&
      pos + length <= static_cast<int64_t>(kMaxScratchpadFileBytes))
    return data_offset + static_cast<uint64_t>(pos + length);
  return 0;
}

uint64_t first_game_image_need(const std::vector<uint8_t>& image, uint64_t data_offset) {
  const uint64_t need = std::max(data_offset + kAppArgEnd, first_game_melody_end(image, data_offset));
  // A headerless image cut to a size that reads as headered (440,464 bytes
  // of 440,465): its flags are found where a headerless image keeps them, and
  // not where a header would put them.
  if (data_offset != 0 && first_game_melody_end(image, data_offset) == 0) {
    const uint64_t headerless = first_game_melody_end(image, 0);
    if (headerless > image.size()) return headerless;
  }
  return need;
}

// The folders searched for the build's files before the working folder, as
// the program's entry gives them.
std::vector<std::string> g_search_dirs;

// Where a relative game file is looked for, in the order of the search: the
// program's folders, the working folder (""), and the assets' base.
std::vector<std::string> search_places(const std::string& asset_base) {
  std::vector<std::string> places;
  for (const std::string& dir : g_search_dirs)
    if (!dir.empty()) places.push_back(dir);
  places.push_back("");
  if (!asset_base.empty() && std::find(places.begin(), places.end(), asset_base) == places.end())
    places.push_back(asset_base);
  return places;
}

std::string places_text(const std::string& asset_base) {
  std::string text = asset_search_places(g_search_dirs);
  if (!asset_base.empty() && std::find(g_search_dirs.begin(), g_search_dirs.end(), asset_base) == g_search_dirs.end())
    text += ", " + asset_base;
  return text;
}

// The first place where `path` could not even be looked at (a folder on the
// way that may not be searched, a loop of links): what stopped the search
// there, rather than the file's absence elsewhere, is the reason.
bool first_search_fault(const std::string& path, const std::string& asset_base, std::string& where, int& error) {
  if (fs::path(path).is_absolute()) return false;
  for (const std::string& place : search_places(asset_base)) {
    const std::string candidate = place.empty() ? path : join_path(place, path);
    struct stat st {};
    errno = 0;
    if (::stat(candidate.c_str(), &st) == 0 || errno == ENOENT || errno == ENOTDIR) continue;
    where = candidate;
    error = errno;
    return true;
  }
  return false;
}

bool is_regular(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::status(path, ec));
}

// The ScratchPad could not be read: the line names the file and why. A file
// found nowhere gets the launcher's lines too: which of the build's files
// are missing and where they were looked for.
void say_unreadable_scratchpad(const DojaRuntime& rt, const std::string& jar, const std::string& sp,
                               const std::string& asset_base, int error) {
  std::string where;
  int fault = 0;
  if (error == ENOENT && first_search_fault(sp, asset_base, where, fault)) {
    std::cerr << "Failed to open ScratchPad file: " << where << ": " << reason_of(fault) << "\n";
    return;
  }
  if (error != ENOENT) {
    std::cerr << "Failed to open ScratchPad file: " << rt.sp_path << ": "
              << (error == EISDIR ? "it is a folder" : reason_of(error)) << "\n";
    return;
  }
  std::cerr << "Failed to open ScratchPad file: " << rt.sp_path << "\n";
  if (!is_regular(rt.jar_path)) std::cerr << "not found: " << jar << "\n";
  std::cerr << "not found: " << sp << "\n";
  std::cerr << "looked in: " << places_text(asset_base) << "\n";
}

// A folder --asset-dir names that does not hold the build's files: they are
// taken from wherever the search found them, which is said once.
void say_files_found_elsewhere(const DojaRuntime& rt, const std::string& jar, const std::string& sp) {
  if (rt.asset_dir.empty()) return;
  const std::string inside = (fs::path(rt.asset_dir) / "").string();
  std::string missing, found_in;
  int used_elsewhere = 0;
  for (const auto& [given, used] : {std::pair{&jar, &rt.jar_path}, std::pair{&sp, &rt.sp_path}}) {
    if (fs::path(*given).is_absolute() || used->rfind(inside, 0) == 0) continue;
    missing += (missing.empty() ? "" : " and ") + *given;
    ++used_elsewhere;
    // Not absent there but out of reach: that is said with it.
    const std::string there = join_path(rt.asset_dir, *given);
    struct stat st {};
    errno = 0;
    if (::stat(there.c_str(), &st) != 0 && errno != ENOENT && errno != ENOTDIR)
      missing += " (" + there + ": " + reason_of(errno) + ")";
    std::string place = fs::path(*used).is_absolute() ? fs::path(*used).string() : "";
    if (place.empty()) {
      std::error_code ec;
      place = "the working folder " + fs::current_path(ec).string();
    } else {
      const std::string rel = *given;
      if (place.size() > rel.size() && place.compare(place.size() - rel.size(), rel.size(), rel) == 0)
        place = place.substr(0, place.size() - rel.size());
    }
    if (found_in.empty()) found_in = place;
    else if (found_in != place) found_in += " and " + place;
  }
  if (missing.empty()) return;
  const bool both = used_elsewhere > 1;
  std::cerr << "--asset-dir " << rt.asset_dir << " does not hold " << missing << ": " << (both ? "they are" : "it is")
            << " taken from " << found_in << "\n";
}

// An image that is not this game's, or whose data begin elsewhere than its
// size says, would be run as this game's data: the start stops with the
// file and why. Empty when it may be run.
std::string foreign_image_fault(const std::vector<uint8_t>& image, uint64_t data_offset, bool second) {
  const std::optional<bool> named = image_game(image, data_offset);
  if (named && *named != second)
    return std::string("is ") + game_name(*named) + " ScratchPad, not " + game_name(second) +
           ": its application argument is " + (*named ? "10001" : "10000");
  // The data of an image with a header begin 64 bytes in; only its size
  // says that it has one.
  if (!named && data_offset == 0 && image_game(image, kScratchpadHeaderBytes))
    return "carries a " + std::to_string(kScratchpadHeaderBytes) +
           "-byte header before its data, but its size of " + std::to_string(image.size()) +
           " bytes is not a whole hundred and " + std::to_string(kScratchpadHeaderBytes) +
           ", as such an image's is: its data would be read from its first byte";
  return {};
}

// A file the run writes, and what named it: the option and its value as
// given (none for a file the run places by itself) and what the file is.
struct WrittenFile {
  const char* option;  // nullptr: no option named it
  std::string value;
  const char* what;
  std::string path;
};

// A game data file the program can find, and how a line names it: the
// build's own ("the game's own file") or another build's ("the qeb_en
// build's file").
struct GameFile {
  std::string path;
  std::string named;
};

// Whether `path` is the file `game_file` is, links followed: the same device
// and inode. A path that does not exist yet is no file of the build.
bool same_file(const std::string& path, const std::string& game_file) {
  struct stat a {}, b {};
  if (path.empty() || game_file.empty()) return false;
  if (::stat(path.c_str(), &a) != 0 || ::stat(game_file.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The build's two files, then every build's .sp and .jar wherever the
// search for them looks (the collection's folder holds all four builds side
// by side). A file found twice is named as it is found first: the build's
// own as such.
std::vector<GameFile> game_files_found(const DojaRuntime& rt, const std::string& asset_base) {
  std::vector<GameFile> found = {{rt.sp_path, "the game's own file"}, {rt.jar_path, "the game's own file"}};
  const std::vector<GameVariant> table = make_variant_table(BuildDescriptors{});
  for (const std::string& place : search_places(asset_base))
    for (const GameVariant& row : table)
      for (const int32_t language : {kLangJp, kLangEn}) {
        const VariantBuild& build = variant_build(row, language);
        for (const std::string* file : {&build.sp_path, &build.jar_path}) {
          const std::string path = place.empty() ? *file : join_path(place, *file);
          if (is_regular(path)) found.push_back({path, "the " + variant_build_name(row, language) + " build's file"});
        }
      }
  return found;
}

// A file the run would write that is a game data file would replace it (a
// save, the settings, a picture over the build's .sp, or another build's
// that then no longer starts), or be moved aside as a settings file that
// cannot be read: each such file ends the start with its line, before
// anything is written. Those refused are marked in `refused`.
void refuse_writes_over_game_files(const std::vector<GameFile>& game_files, const std::vector<WrittenFile>& files,
                                   std::vector<bool>& refused) {
  for (size_t i = 0; i < files.size(); ++i) {
    const WrittenFile& f = files[i];
    for (const GameFile& game_file : game_files) {
      if (!same_file(f.path, game_file.path)) continue;
      if (!f.option)
        std::cerr << "The " << f.what << " " << f.path << " is " << game_file.named << " " << game_file.path;
      else if (f.value == f.path)
        std::cerr << f.option << " " << f.value << " names " << game_file.named << " " << game_file.path;
      else
        std::cerr << f.option << " " << f.value << " names " << game_file.named << " " << game_file.path
                  << " as the " << f.what << " " << f.path;
      std::cerr << ": it is refused, so that the game data are not written over\n";
      refused[i] = true;
      break;
    }
  }
}

// The path a write of `path` goes to: a symbolic link in its place is
// written through, to the file it names (which may not exist yet). A chain
// that cannot be followed ends where it broke, which the write then meets.
std::string written_through(const std::string& path) {
  std::string target;
  platform::write_target(path, target);
  return target;
}

// What a file the run writes is, whether or not it is there yet: its device
// and inode, or, for one still to be made, its folder's and its name. Empty
// when its folder cannot be looked at either (the write fails and says so).
struct WrittenKey {
  dev_t dev = 0;
  ino_t ino = 0;
  std::string name;  // empty: the file itself
  bool operator==(const WrittenKey&) const = default;
};
std::optional<WrittenKey> written_key(const std::string& path) {
  struct stat st {};
  if (path.empty()) return std::nullopt;
  if (::stat(path.c_str(), &st) == 0) return WrittenKey{st.st_dev, st.st_ino, {}};
  const fs::path to(written_through(path));
  const std::string name = to.filename().string();
  const std::string folder = to.parent_path().empty() ? "." : to.parent_path().string();
  if (name.empty() || name == "." || name == ".." || ::stat(folder.c_str(), &st) != 0) return std::nullopt;
  return WrittenKey{st.st_dev, st.st_ino, name};
}

// How a line names a file the run writes: by the option that named it, and
// where the option does not give the path itself, by what the file is.
std::string written_by(const WrittenFile& f) {
  if (!f.option) return std::string("the ") + f.what + " " + f.path;
  if (f.value == f.path) return std::string(f.option) + " " + f.value;
  return std::string(f.option) + " " + f.value + " as the " + f.what + " " + f.path;
}

// Two files the run writes that are one file would be written over each
// other (a picture over the save, the settings in the save's place): both
// are said in one line, and the start ends before anything is written. (One
// that is a game data file is said as such, and so is every file it is.)
void refuse_writes_over_each_other(const std::vector<WrittenFile>& files, std::vector<bool>& refused) {
  std::vector<std::optional<WrittenKey>> keys;
  for (const WrittenFile& f : files) keys.push_back(written_key(f.path));
  for (size_t j = 0; j < files.size(); ++j) {
    if (refused[j] || !keys[j]) continue;
    for (size_t i = 0; i < j; ++i) {
      if (keys[i] != keys[j]) continue;
      std::cerr << written_by(files[i]) << " and " << written_by(files[j]) << " name one file, "
                << written_through(files[i].path) << ": they are refused, so that the " << files[i].what
                << " and the " << files[j].what << " are not written over each other\n";
      refused[j] = true;
      break;
    }
  }
}

void start_sdl_parts() {
  const Uint32 parts[] = {SDL_INIT_TIMER, SDL_INIT_AUDIO, SDL_INIT_VIDEO, SDL_INIT_GAMECONTROLLER};
  for (Uint32 part : parts) {
    if (SDL_WasInit(part)) continue;
    if (SDL_InitSubSystem(part) != 0) {
      SDL_Log("SDL_InitSubSystem warning: %s", SDL_GetError());
      std::cerr << "SDL_Init warning: " << SDL_GetError() << "\n";
    }
  }
}

}  // namespace

void set_asset_search_dirs(const std::vector<std::string>& dirs) { g_search_dirs = dirs; }

bool file_within_limit(const std::string& path, uint64_t limit, const char* what) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::is_regular_file(st)) return true;  // its reader says what is wrong
  const uintmax_t size = fs::file_size(path, ec);
  if (ec || size <= limit) return true;
  std::cerr << "The " << what << " " << path << " is too large: " << size << " bytes, more than the limit of " << limit
            << " bytes\n";
  return false;
}

// The JP and EN builds of a game have .sp files of the same name; in a shared
// data directory the EN build's overlay therefore carries its build folder's
// name in front, while the JP build keeps the plain name its saves already use.
std::string overlay_path_in_data_dir(const std::string& data_dir, const std::string& sp_path, bool en_build) {
  const fs::path sp(sp_path);
  std::string name = sp.filename().string() + ".sav";
  if (en_build) {
    std::string folder = sp.parent_path().parent_path().filename().string();
    if (folder.empty()) folder = "en";
    name = folder + "_" + name;
  }
  return join_path(data_dir, name);
}

bool is_en_build_text(const std::vector<uint8_t>& entry) {
  if (entry.empty()) return false;
  bool letter = false;
  const size_t n = std::min<size_t>(entry.size(), 90);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = entry[i];
    if (c >= 0x80) return false;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letter = true;
  }
  return letter;
}

bool init_runtime(DojaRuntime& rt, const std::string& jar, const std::string& sp, int32_t scale,
                  const std::string& title) {
  HostDisplay& d = host_display();
  HostSettings& s = host_settings();
  // Where the program and its assets are.
  const std::string base = base_directory();
  const std::string asset_base = !rt.asset_dir.empty() ? rt.asset_dir : base;
  s.config.base_path = base;
  s.config.asset_dir = rt.asset_dir;
  s.config.data_dir = rt.data_dir;
  // The game's two files: in the program's folders first, then in the
  // working folder or under the assets' base. Both programs hand the build's
  // own names, so that a line can say where each file was taken from.
  rt.jar_path = resolve_asset_path(find_asset_in_search_dirs(jar, g_search_dirs), asset_base);
  rt.sp_path = resolve_asset_path(find_asset_in_search_dirs(sp, g_search_dirs), asset_base);
  // Every file that is read whole is judged by its size first, before
  // anything is written: an oversized one ends the start with its line.
  {
    const FontManager& fm = font_manager();
    for (const std::string& font : {fm.forced_pixel_font_path, fm.forced_hd_font_path})
      if (!font.empty() && !file_within_limit(resolve_asset_path(font, base), kMaxFontFileBytes, "font file"))
        return false;
  }
  if (!refuse_special_file(rt.sp_path, "Failed to open ScratchPad file: ")) return false;
  if (!refuse_special_file(rt.jar_path, "Failed to open JAR file: ")) return false;
  if (!file_within_limit(rt.sp_path, kMaxScratchpadFileBytes, "ScratchPad file")) return false;
  if (!file_within_limit(rt.jar_path, kMaxJarFileBytes, "JAR file")) return false;
  if (!rt.data_dir.empty() && !prepare_data_dir(rt.data_dir)) return false;
  // controls.cfg in the data folder, or beside the program.
  const bool config_given = s.config.config_path != "controls.cfg";
  if (!config_given) s.config.config_path = place_beside("controls.cfg", rt.data_dir, base);
  // The window scale, the HD text scale and the text layers.
  rt.window_scale = std::max(1, scale);
  rt.hd_scale = scale < 2 ? 3 : std::min(scale, 4);
  s.frames.overlay_scale = rt.hd_scale;
  rt.hd_text_layer.assign(static_cast<size_t>(240 * rt.hd_scale) * static_cast<size_t>(240 * rt.hd_scale), 0);
  rt.text_layer.assign(240 * 240, 0);
  // The fonts.
  font_manager().load_fonts(base, rt.asset_dir);
  // The whole ScratchPad image.
  errno = 0;
  if (!platform::read_file(rt.sp_path, rt.scratchpad, kMaxScratchpadFileBytes)) {
    say_unreadable_scratchpad(rt, jar, sp, asset_base, errno != 0 ? errno : EIO);
    return false;
  }
  // An empty image holds none of the game's data: the game would fail later,
  // blaming its download or the save beside it instead of this file.
  if (rt.scratchpad.empty()) {
    std::cerr << "The ScratchPad file " << rt.sp_path << " is empty: it holds none of the game's data\n";
    return false;
  }
  if (!check_jar_file(rt.jar_path)) return false;
  // The game and the text build: the build the program was compiled for
  // decides; the files only when it is not known (a runtime started without
  // a program's build). The save record's place follows the game.
  const CompiledBuild& built = compiled_build();
  const std::vector<uint8_t> messages = read_jar_entry(rt, "data/new/sys_mes2.dat");
  const bool en_text = is_en_build_text(messages);
  configure_scratchpad(rt, built.known ? std::optional<bool>(built.second_game) : std::nullopt);
  const bool second = rt.second_game != 0;
  s.config.is_en_build = en_text;
  if (built.known) {
    s.config.is_en_build = built.en;
    if (!messages.empty() && en_text != built.en)
      std::cerr << "warning: " << rt.jar_path << " reads like the " << (en_text ? "EN" : "JP") << " build's JAR; this is the "
                << (built.en ? "EN" : "JP") << " build, which goes on with its own save, texts and translation\n";
  }
  s.config.is_second_game = second;
  // Only the first game's own code keeps this layout (a stand-in build of a
  // test program, which names no build, does not).
  const CompiledBuild game = compiled_build_of(rt.app_descriptor);
  if (game.known) {
    const std::string foreign = foreign_image_fault(rt.scratchpad, rt.data_offset, game.second_game);
    if (!foreign.empty()) {
      std::cerr << "The ScratchPad file " << rt.sp_path << " " << foreign << "\n";
      return false;
    }
    const uint64_t need = game.second_game ? rt.data_offset + kSecondGameImageEnd
                                           : first_game_image_need(rt.scratchpad, rt.data_offset);
    if (rt.scratchpad.size() < need) {
      std::cerr << "The ScratchPad file " << rt.sp_path << " is cut short: it holds " << rt.scratchpad.size()
                << " bytes, fewer than the " << need << " the " << (game.second_game ? "second" : "first")
                << " game's data need\n";
      return false;
    }
  }
  say_files_found_elsewhere(rt, jar, sp);
  // The .sav overlay's path, after the build is known: the data directory
  // holds both builds' overlays.
  if (!s.overrides.sav_path_override.empty()) rt.sav_path = s.overrides.sav_path_override;
  else if (!rt.data_dir.empty()) rt.sav_path = overlay_path_in_data_dir(rt.data_dir, rt.sp_path, s.config.is_en_build);
  else rt.sav_path = rt.sp_path + ".sav";
  // Every file the run may write, now that the build's files are found and
  // before anything is written.
  {
    const char* data_option = rt.data_dir.empty() ? nullptr : "--data-dir";
    const bool sav_given = !s.overrides.sav_path_override.empty();
    const char* sav_option = sav_given ? "--sav" : data_option;
    const std::string sav_value = sav_given ? s.overrides.sav_path_override : rt.data_dir;
    std::vector<WrittenFile> written = {
        {sav_option, sav_value, "save file", rt.sav_path},
        {sav_option, sav_value, "autosave file", rt.sav_path + ".autosave"},
        {config_given ? "--config" : data_option, config_given ? s.config.config_path : rt.data_dir, "settings file",
         s.config.config_path},
        {data_option, rt.data_dir, "service state file", place_beside("helvar_local.db", rt.data_dir, base)},
    };
    if (!rt.dump_ppm_path.empty()) written.push_back({"--dump-ppm", rt.dump_ppm_path, "picture", rt.dump_ppm_path});
    std::vector<bool> refused(written.size(), false);
    refuse_writes_over_game_files(game_files_found(rt, asset_base), written, refused);
    refuse_writes_over_each_other(written, refused);
    if (std::find(refused.begin(), refused.end(), true) != refused.end()) return false;
  }
  const uint64_t area = rt.scratchpad.size() > rt.data_offset ? rt.scratchpad.size() - rt.data_offset : 0;
  if (!check_sav_file(rt.sav_path, area, game)) return false;
  if (!file_within_limit(rt.sav_path + ".autosave", kMaxAutosaveFileBytes, "autosave file")) return false;
  if (!file_within_limit(s.config.config_path, kMaxConfigFileBytes, "settings file")) return false;
  if (!file_within_limit(s.translation_pack_path(), kMaxTranslationPackBytes, "translation pack")) return false;
  // Writes killed before their rename leave their temporaries: those of
  // gone processes go before this run writes anything of its own (the
  // save's and the settings' go as they are read).
  platform::remove_killed_temporaries(place_beside("helvar_local.db", rt.data_dir, base));
  if (!rt.dump_ppm_path.empty()) platform::remove_killed_temporaries(rt.dump_ppm_path);
  remove_killed_screenshot_temporaries(s.config.data_dir);
  // The local service state, handed the image.
  service_state_load(place_beside("helvar_local.db", rt.data_dir, base), rt.scratchpad, rt.data_offset, second);
  // The overlay laid over the image, and the autosave beside it.
  rt.load_sav_overlay();
  rt.autosave_path = rt.sav_path + ".autosave";
  rt.dirty = 0;
  rt.last_save_time = platform::file_mtime_seconds(rt.sav_path);
  read_autosave_file(rt);
  // The settings, the translation pack and the signal handlers.
  s.load();
  s.load_translation();
  install_signal_handlers();
  // The game's standard objects.
  create_standard_objects(rt);
  // SDL, the window, the renderer, the textures and the audio device, unless
  // headless.
  if (!rt.headless) {
    SDL_SetHint("SDL_TIMER_RESOLUTION", "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "1");
    start_sdl_parts();
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      install_signal_handlers();
      s.load();
      // Looked at, never opened: a FIFO there would hold the start until a
      // writer came. Whatever is there was judged by load() above.
      std::error_code ec;
      if (!fs::exists(fs::status(s.config.config_path, ec))) s.save();
      s.open_game_controllers();
      const std::string window_title = title.empty() ? "Delvaro QUN Dezari Zoduzo (QeB / VyR)" : title;
      const int32_t U = s.config.show_softkey_bar ? 260 : 240;
      bool made_here = false;
      if (d.window) {
        SDL_SetWindowTitle(d.window, window_title.c_str());
      } else {
        // Shown only once its renderer exists: an OpenGL renderer makes the
        // window anew, and a shown one would flash up, vanish and come back.
        const WindowPlace place = place_new_window(240 * rt.window_scale, U * rt.window_scale);
        d.window = SDL_CreateWindow(window_title.c_str(), place.x, place.y, place.w, place.h,
                                  SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        made_here = d.window != nullptr;
      }
      if (d.window) {
        SDL_StopTextInput();
        if (!d.renderer) {
          d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
          if (!d.renderer) d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (made_here) {
          SDL_ShowWindow(d.window);
          // The frame's size is known once the window is shown.
          fit_window_frame(d.window, 240 * rt.window_scale, U * rt.window_scale);
        }
        if (d.renderer) {
          if (s.touch.enabled) SDL_RenderSetLogicalSize(d.renderer, 0, 0);
          else if (s.config.hd_font_mode) SDL_RenderSetLogicalSize(d.renderer, 240 * rt.hd_scale, U * rt.hd_scale);
          else SDL_RenderSetLogicalSize(d.renderer, 240, U);
          SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
          d.base_texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 240, 260);
          SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
          d.hd_texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         240 * rt.hd_scale, 260 * rt.hd_scale);
        }
      }
      AudioMixer::instance().open_device();
      const std::string rate = s.config.high_fps_mode ? "60FPS" : "15FPS";
      std::string text;
      if (s.touch.enabled)
        text = s.config.online_mode ? "在线 (" + s.config.server_address + ") | " + rate + " | MENU:设置"
                             : "当前: " + rate + " | 点 MENU 打开设置/布局";
      else
        text = s.config.online_mode ? "在线 (" + s.config.server_address + ") | " + rate + " | F1:设置 F3:帧率"
                             : "当前: " + rate + " | F1:设置  F3:切换60/15帧";
      s.overlay.set_notice(text, 120);
    }
  }
  // A black canvas.
  rt.canvas.assign(240 * 240, 0xFF000000u);
  return true;
}

}  // namespace tovra
