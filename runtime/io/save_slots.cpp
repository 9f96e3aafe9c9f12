#include "runtime/io/save_slots.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>

#include "platform/file_replace.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/io/scratchpad.h"
#include "runtime/online_battle.h"
#include "runtime/self_test_fault.h"

namespace tovra {

namespace {

int32_t be32(const uint8_t* p) {
  return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                              (static_cast<uint32_t>(p[2]) << 8) | p[3]);
}

template <typename T>
void put_le(std::vector<uint8_t>& out, T v) {
  auto u = static_cast<std::make_unsigned_t<T>>(v);
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

template <typename T>
T get_le(const uint8_t* p) {
  std::make_unsigned_t<T> u = 0;
  for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<std::make_unsigned_t<T>>(p[i]) << (8 * i);
  return static_cast<T>(u);
}

// The record's HP word must be positive for it to be a save at all.
bool plausible_record(const std::vector<uint8_t>& r, uint64_t length) {
  return r.size() == length && length >= 16 && be32(r.data() + 12) > 0;
}

bool image_holds_record(const DojaRuntime& rt) {
  return rt.data_offset + rt.save_offset + rt.save_length <= rt.scratchpad.size();
}

const uint8_t* manual_record(const DojaRuntime& rt) {
  return rt.scratchpad.data() + rt.data_offset + rt.save_offset;
}

SaveSlotSummary invalid_summary(bool is_auto) {
  SaveSlotSummary s;
  s.is_auto = is_auto ? 1 : 0;
  s.scene = 5;
  return s;
}

}  // namespace

uint32_t fnv1a32(const uint8_t* data, size_t n) {
  uint32_t h = 0x811C9DC5u;
  for (size_t i = 0; i < n; ++i) {
    h ^= data[i];
    h *= 0x01000193u;
  }
  return h;
}

bool parse_save_summary(const uint8_t* record, size_t length, bool second_game, SaveSlotSummary& out) {
  const size_t need = save_record_place(second_game).length;
  if (!record || length < need) return false;
  // Word 3 is the maximum HP, word 4 the HP: a record without a maximum is
  // no save.
  const int32_t max_hp = be32(record + 12);
  if (max_hp <= 0) return false;
  out.valid = 1;
  out.map_no = be32(record + 0);
  out.max_hp = max_hp;
  out.now_hp = be32(record + 16);
  out.zenny = be32(record + 20);
  out.scene = be32(record + 64);
  out.machi_no = be32(record + (second_game ? 1772 : 1416));
  out.chapter_no = be32(record + (second_game ? 1776 : 1420));
  return true;
}

bool auto_slot_valid(const DojaRuntime& rt) {
  SaveSlotSummary s;
  return rt.auto_loaded && rt.auto_record.size() == rt.save_length &&
         parse_save_summary(rt.auto_record.data(), rt.auto_record.size(), rt.second_game, s);
}

bool manual_slot_valid(const DojaRuntime& rt) {
  SaveSlotSummary s;
  return image_holds_record(rt) && parse_save_summary(manual_record(rt), rt.save_length, rt.second_game, s);
}

std::string area_label(const DojaRuntime& rt, int32_t scene, int32_t map_no, int32_t machi_no) {
  const bool cyber = scene == 3;
  const std::vector<std::string>& names = cyber ? rt.cyberworld_names : rt.realworld_names;
  const int32_t index = cyber ? map_no : machi_no;
  if (index >= 0 && static_cast<size_t>(index) < names.size() && !names[static_cast<size_t>(index)].empty())
    return names[static_cast<size_t>(index)];
  return std::string(cyber ? "电脑世界 #" : "现实区域 #") + std::to_string(index);
}

std::string format_slot_time(int64_t t) {
  std::tm tm{};
  if (t <= 0 || !platform::local_time(t, tm)) return "--:--";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d %02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
  return buf;
}

SaveSlotSummary read_manual_slot_summary(const DojaRuntime& rt) {
  SaveSlotSummary s = invalid_summary(false);
  if (!image_holds_record(rt)) return s;
  const uint8_t* rec = manual_record(rt);
  if (!parse_save_summary(rec, rt.save_length, rt.second_game, s)) return invalid_summary(false);
  const uint32_t h = fnv1a32(rec, rt.save_length);
  if (rt.auto_loaded && h == rt.auto_manual_hash && rt.auto_manual_time > 0)
    s.save_time = rt.auto_manual_time;
  else if (rt.last_save_time > 0)
    s.save_time = rt.last_save_time;
  else
    s.save_time = platform::file_mtime_seconds(rt.sav_path);
  s.location_name = area_label(rt, s.scene, s.map_no, s.machi_no);
  return s;
}

SaveSlotSummary read_auto_slot_summary(const DojaRuntime& rt) {
  SaveSlotSummary s = invalid_summary(true);
  if (!auto_slot_valid(rt)) return s;
  parse_save_summary(rt.auto_record.data(), rt.auto_record.size(), rt.second_game, s);
  s.save_time = rt.auto_time;
  s.location_name = area_label(rt, s.scene, s.map_no, s.machi_no);
  return s;
}

namespace {

void empty_auto_slot(DojaRuntime& rt) {
  rt.auto_loaded = 0;
  rt.auto_time = 0;
  rt.auto_manual_hash = 0;
  rt.auto_manual_time = 0;
  rt.auto_record.clear();
}

// The auto slot from bytes already known to be an autosave of the running game.
void fill_auto_slot(DojaRuntime& rt, const uint8_t* p) {
  rt.auto_loaded = 1;
  rt.auto_time = get_le<int64_t>(p + 16);
  rt.auto_manual_hash = get_le<uint32_t>(p + 24);
  rt.auto_manual_time = get_le<int64_t>(p + 28);
  rt.auto_record.assign(p + kAutosaveHeaderSize, p + kAutosaveHeaderSize + rt.save_length);
}

// Why the bytes are no autosave of the running game; empty when they are one.
std::string autosave_fault(const DojaRuntime& rt, const uint8_t* p, size_t size) {
  const uint64_t len = rt.save_length;
  if (size != kAutosaveHeaderSize + len)
    return "it holds " + std::to_string(size) + " bytes, not the " + std::to_string(kAutosaveHeaderSize + len) +
           " of this game's autosave";
  if (std::memcmp(p, kAutosaveMagic, 8) != 0) return std::string("it does not begin with ") + kAutosaveMagic;
  if (get_le<uint32_t>(p + 8) != 1) return "it is of version " + std::to_string(get_le<uint32_t>(p + 8)) + ", not 1";
  if (get_le<uint32_t>(p + 12) != (rt.second_game ? 1u : 0u)) return "it is the other game's autosave";
  if (get_le<uint32_t>(p + 64) != len)
    return "its record length " + std::to_string(get_le<uint32_t>(p + 64)) + " is not this game's " +
           std::to_string(len);
  const uint8_t* payload = p + kAutosaveHeaderSize;
  if (fnv1a32(payload, len) != get_le<uint32_t>(p + 68) && !self_test_fault(kFaultNoChecksum))
    return "its record does not match its checksum";
  if (!plausible_record(std::vector<uint8_t>(payload, payload + len), len)) return "the record it holds is no save";
  return "";
}

// What stands at the autosave path: nothing (false), or a file whose bytes
// are read into `bytes` with `fault` saying why they are no autosave (empty
// when they are one). `regular` is false for a folder, a FIFO or a device,
// which is never opened.
bool look_at_autosave(const DojaRuntime& rt, std::vector<uint8_t>& bytes, std::string& fault, bool& regular) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(rt.autosave_path, ec);
  regular = fs::is_regular_file(st);
  if (!fs::exists(st)) return false;
  if (!regular) {
    fault = fs::is_directory(st) ? "it is a folder" : platform::kNotRegularFile;
    return true;
  }
  // Only a file of exactly header + record can be one: reading further is waste.
  const uint64_t most = kAutosaveHeaderSize + rt.save_length;
  errno = 0;
  if (!platform::read_file(rt.autosave_path, bytes, most)) {
    const uintmax_t size = fs::file_size(rt.autosave_path, ec);
    fault = !ec && size > most ? autosave_fault(rt, nullptr, static_cast<size_t>(size))
                               : std::strerror(errno != 0 ? errno : EIO);
    return true;
  }
  fault = autosave_fault(rt, bytes.data(), bytes.size());
  return true;
}

// Each file refused is said once a run, however often it is read.
void say_refused_autosave(const std::string& path, const std::string& fault, bool regular) {
  static std::set<std::string> said;
  if (!said.insert(path + "\n" + fault).second) return;
  std::fprintf(stderr, "The autosave file %s was not read: %s; the auto slot stays empty%s\n", path.c_str(),
               fault.c_str(),
               regular ? (", and the file is kept as " + path + ".unreadable before the next autosave").c_str() : "");
  std::fflush(stderr);
}

// A file there that is no autosave is another program's, or a damaged one
// worth a look: it is moved aside rather than replaced. False, errno saying
// why, when it cannot be moved, or is made read-only (then it is not
// replaced either).
bool keep_refused_autosave_aside(const DojaRuntime& rt) {
  std::vector<uint8_t> bytes;
  std::string fault;
  bool regular = false;
  if (!look_at_autosave(rt, bytes, fault, regular) || fault.empty() || !regular) return true;
  errno = 0;
  return platform::keep_file_aside(rt.autosave_path, ".unreadable", "unreadable autosave file");
}

// Said once on standard error and, at every failure, in the window, as a
// .sav that cannot be written is.
void report_unwritable_autosave(DojaRuntime& rt, int error) {
  report_unwritable_save(rt.autosave_path, error);
  rt.host().show_notice(rt, "存档写入失败: " + platform::write_failure_reason(rt.autosave_path, error),
                        kSaveFailedNoticeFrames);
}

}  // namespace

bool write_autosave_file(DojaRuntime& rt, const SaveSlotSummary& summary) {
  rt.capturing = 0;
  if (!plausible_record(rt.capture_buffer, rt.save_length) || rt.autosave_path.empty()) {
    rt.capture_buffer.clear();
    return false;
  }
  const SaveSlotSummary m = read_manual_slot_summary(rt);
  const uint32_t h = image_holds_record(rt) ? fnv1a32(manual_record(rt), rt.save_length) : 0;
  const int64_t now = platform::unix_time_seconds();
  const int64_t manual_time = m.valid ? m.save_time : 0;

  std::vector<uint8_t> file(kAutosaveMagic, kAutosaveMagic + 8);
  file.reserve(kAutosaveHeaderSize + rt.capture_buffer.size());
  put_le<uint32_t>(file, 1);
  put_le<uint32_t>(file, rt.second_game ? 1 : 0);
  put_le<int64_t>(file, now);
  put_le<uint32_t>(file, h);
  put_le<int64_t>(file, manual_time);
  // Informational only, never read back. The autosave's own definition of the
  // record orders these chapter, scene, map, town, HP, max HP, money.
  for (int32_t v : {summary.chapter_no, summary.scene, summary.map_no, summary.machi_no, summary.now_hp,
                    summary.max_hp, summary.zenny})
    put_le<int32_t>(file, v);
  put_le<uint32_t>(file, static_cast<uint32_t>(rt.save_length));
  put_le<uint32_t>(file, fnv1a32(rt.capture_buffer.data(), rt.capture_buffer.size()));
  file.insert(file.end(), rt.capture_buffer.begin(), rt.capture_buffer.end());

  // Temporary file, flushed, renamed over the old one: the previous autosave
  // survives any failure or crash before the rename. The folder is not
  // flushed after it: a power loss then leaves the previous autosave, which
  // is whole, and the frame does not wait for a second flush.
  errno = 0;
  if (!keep_refused_autosave_aside(rt) || !platform::write_file_replacing(rt.autosave_path, file)) {
    report_unwritable_autosave(rt, errno != 0 ? errno : EIO);
    rt.capture_buffer.clear();
    return false;
  }
  rt.auto_loaded = 1;
  rt.auto_time = now;
  rt.auto_manual_hash = h;
  rt.auto_manual_time = manual_time;
  rt.auto_record = std::move(rt.capture_buffer);
  rt.capture_buffer.clear();
  if (!rt.headless && !online_battle_owns_game())
    rt.autosave_indicator_until_ms = platform::steady_ms() + 1800;
  return true;
}

bool read_autosave_file(DojaRuntime& rt) {
  empty_auto_slot(rt);
  if (rt.autosave_path.empty()) return false;
  // The copy an autosave killed before its rename left beside it, unless
  // its writer still runs (another program on the same folder).
  remove_stale_sav_copies(rt.autosave_path);
  std::vector<uint8_t> f;
  std::string fault;
  bool regular = false;
  if (!look_at_autosave(rt, f, fault, regular)) return false;
  if (!fault.empty()) {
    say_refused_autosave(rt.autosave_path, fault, regular);
    return false;
  }
  fill_auto_slot(rt, f.data());
  return true;
}

bool read_autosave_bytes(DojaRuntime& rt, const uint8_t* p, size_t size) {
  empty_auto_slot(rt);
  if (!autosave_fault(rt, p, size).empty()) return false;
  fill_auto_slot(rt, p);
  return true;
}

void DojaRuntime::begin_save_capture() {
  capturing = 1;
  capture_buffer.clear();
}

void DojaRuntime::end_save_capture() {
  capturing = 0;
  capture_buffer.clear();
}

bool DojaRuntime::arm_auto_slot_load() {
  auto_armed = auto_slot_valid(*this) ? 1 : 0;
  return auto_armed != 0;
}

void DojaRuntime::disarm_auto_slot_load() { auto_armed = 0; }

int32_t DojaRuntime::take_load_request() {
  int32_t r = load_request;
  load_request = 0;
  return r;
}

void DojaRuntime::set_location_names(std::vector<std::string>& cyberworld, std::vector<std::string>& realworld) {
  cyberworld_names = std::move(cyberworld);
  realworld_names = std::move(realworld);
  cyberworld.clear();
  realworld.clear();
}

}  // namespace tovra
