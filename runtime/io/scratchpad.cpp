#include "runtime/io/scratchpad.h"

#include "platform/file_replace.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/io/save_slots.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace tovra {

bool is_second_game_image(const std::vector<uint8_t>& image, uint64_t data_offset, const std::string& sp_path) {
  const uint64_t at = data_offset + kAppArgOffset;
  if (image.size() >= at + 5 && std::string(reinterpret_cast<const char*>(image.data() + at), 5) == "10001")
    return true;
  return sp_path.find("VyR") != std::string::npos;
}

void configure_scratchpad(DojaRuntime& rt, std::optional<bool> second_game) {
  rt.data_offset = scratchpad_data_offset(rt.scratchpad.size());
  const bool second = second_game ? *second_game : is_second_game_image(rt.scratchpad, rt.data_offset, rt.sp_path);
  rt.second_game = second ? 1 : 0;
  const SaveRecordPlace place = save_record_place(second);
  rt.save_offset = place.offset;
  rt.save_length = place.length;
}

namespace {
ShortScratchpadRead g_short_read;
uint64_t g_save_record_writes = 0;
// The .sav found shorter than the data area at the start, until it is kept aside.
std::string g_short_sav;
}  // namespace

void note_short_sav_at_start(const std::string& sav_path) { g_short_sav = sav_path; }

bool keep_short_sav_aside(const std::string& sav_path) {
  if (g_short_sav.empty() || g_short_sav != sav_path) return true;
  std::error_code ec;
  // Gone (or replaced by another kind) since the start: nothing of it to keep.
  if (!std::filesystem::is_regular_file(sav_path, ec)) {
    g_short_sav.clear();
    return true;
  }
  if (!platform::keep_file_aside(sav_path, ".short", "short save file")) return false;
  g_short_sav.clear();
  return true;
}

uint64_t save_record_write_count() { return g_save_record_writes; }
void note_save_record_write() { ++g_save_record_writes; }

const ShortScratchpadRead& first_short_scratchpad_read() { return g_short_read; }

void note_short_scratchpad_read(uint64_t pos, uint64_t length, uint64_t area) {
  if (g_short_read.seen) return;
  g_short_read = {true, pos, length, area};
}

void report_unwritable_save(const std::string& path, int error, const char* what) {
  static std::mutex m;
  static std::set<std::string> said;
  std::lock_guard<std::mutex> lock(m);
  if (!said.insert(path).second) return;
  std::fprintf(stderr, "Cannot write the %s %s: %s\n", what, path.c_str(),
               platform::write_failure_reason(path, error).c_str());
  std::fflush(stderr);
}

void remove_stale_sav_copies(const std::string& sav_path) {
  if (!sav_path.empty()) platform::remove_killed_temporaries(sav_path);
}

void DojaRuntime::load_sav_overlay() {
  // A write killed before its rename leaves its temporary copy; at start,
  // before this program writes its own, the copies of gone processes go.
  remove_stale_sav_copies(sav_path);
  // A file larger than the data area is ignored whole, so it is never read
  // further than that.
  if (data_offset > scratchpad.size()) return;
  std::vector<uint8_t> sav;
  if (!platform::read_file(sav_path, sav, scratchpad.size() - data_offset)) return;
  apply_sav_overlay(*this, sav.data(), sav.size());
}

void apply_sav_overlay(DojaRuntime& rt, const uint8_t* sav, size_t size) {
  if (rt.data_offset > rt.scratchpad.size() || size > rt.scratchpad.size() - rt.data_offset) return;
  std::copy(sav, sav + size, rt.scratchpad.begin() + static_cast<std::ptrdiff_t>(rt.data_offset));
}

void DojaRuntime::flush_scratchpad() {
  if (data_offset >= scratchpad.size()) return;
  // Through a temporary file and a rename: a crash mid-write must never leave
  // a torn overlay, which would load and silently revert the rest of the data.
  // A failure keeps `dirty` set, which tells the caller.
  errno = 0;
  if (keep_short_sav_aside(sav_path) &&
      platform::write_file_atomic(sav_path, scratchpad.data() + data_offset, scratchpad.size() - data_offset)) {
    dirty = 0;
  } else if (!sav_path.empty()) {
    const int error = errno != 0 ? errno : EIO;
    report_unwritable_save(sav_path, error);
    // Said in the window too, at every failure: the line on standard error
    // is said once and seldom seen by the one playing.
    host().show_notice(*this, "存档写入失败: " + platform::write_failure_reason(sav_path, error), kSaveFailedNoticeFrames);
  }
}

}  // namespace tovra
