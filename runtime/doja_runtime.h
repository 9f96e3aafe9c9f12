// The runtime context of one running game build: the Java object heap, the
// DoJa library state, the ScratchPad image, the frame buffers and input state.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/host_interface.h"
#include "runtime/io/scratchpad.h"
#include "runtime/java_exception.h"
#include "runtime/peers.h"


namespace tovra {

struct AppDescriptor;

enum class ObjectKind : uint8_t {
  Null = 0,
  Object = 1,
  IntArray = 2,
  ByteArray = 3,
  RefArray = 4,
  String = 5,
  StringBuffer = 6,
  Random = 7,
  InputStream = 8,
  OutputStream = 9,
  Graphics = 10,
  Image = 11,
  PalettedImage = 12,
  Palette = 13,
  Font = 14,
  MediaSound = 16,
  MediaImage = 17,
  JarInflater = 18,
  HttpConnection = 19,
  Calendar = 21,
  ReservedException = 25,
};

struct HeapObject {
  ObjectKind kind = ObjectKind::Null;
  int16_t class_id = 0;
  // The heap watch under which get() last handed the record out (see
  // HeapWatch); it fills the padding before `ints`.
  uint32_t watch_epoch = 0;
  std::vector<int32_t> ints;   // int fields; int[] elements; reference-array elements
  std::vector<int64_t> longs;  // long fields
  std::vector<int8_t> bytes;   // byte[] elements
  std::string text;            // UTF-8 text of a String/StringBuffer; URL of an HttpConnection
  int64_t seed = 0;            // Random
  int32_t value = 0;           // Graphics colour; Boolean; MediaImage image ref; MediaSound sound id
  int32_t origin_x = 0, origin_y = 0;
  int32_t flip_mode = 0;
  int32_t target_image = 0;  // Graphics: 0 = the screen
  std::shared_ptr<ImageData> image;
  std::shared_ptr<PaletteData> palette;
  std::shared_ptr<StreamData> stream;
  std::shared_ptr<JarInflaterData> inflater;
};

struct PresenterSlot {
  int32_t channel = 0;
  int32_t sound = 0;  // MediaSound reference, 0 = none
  int32_t volume = 100;
};

struct ScriptedKey {
  int32_t press_frame = 0;
  int32_t release_frame = 0;
  int32_t key = 0;
};

inline constexpr int kScreenW = 240;
inline constexpr int kScreenH = 240;
inline constexpr int kPresenterTag = 0x20000000;
inline constexpr uint64_t kDefaultHeapBudget = 512ull << 20;

// Sees every record the first time get() hands it out while the watch is on
// (before the caller can change it): a read-only bracket copies only what a
// render reaches, a rollback slot what the ticks after it reach. Records
// appended while it watches are not shown: the restores drop them.
class HeapWatch {
 public:
  virtual void first_touch(int32_t ref, const HeapObject& o) = 0;
  // The runtime ended the watch itself: it is going away, or its heap was
  // replaced whole. The watch's copies no longer describe that heap.
  virtual void watch_ended() {}
  // The records from `count` on are about to be dropped (a restore
  // shrinks the heap).
  virtual void records_dropped(uint64_t count) { (void)count; }

 protected:
  ~HeapWatch() = default;
};

// The runtime's places for a watch: a bracket's around a render, the
// rollback history's across the ticks and an engine's own, which learns what
// changed between two of its steps. One of each can watch at once, each
// seeing every record the first time since it began (or was renewed).
enum class HeapWatchSeat : uint8_t { Bracket = 0, History = 1, Engine = 2 };
inline constexpr int kHeapWatchSeats = 3;

class DojaRuntime {
 public:
  DojaRuntime();
  ~DojaRuntime();
  DojaRuntime(const DojaRuntime&) = delete;
  DojaRuntime& operator=(const DojaRuntime&) = delete;

  // The one runtime of the process (null when none exists).
  static DojaRuntime* current();

  HeapObject& get(int32_t ref) {
    // The bound in bytes: the record's offset is needed anyway, and no
    // division of the vector's length by the record size is.
    const size_t at = static_cast<uint32_t>(ref);
    if (ref <= 0 || at * sizeof(HeapObject) >= static_cast<size_t>(reinterpret_cast<const char*>(heap.data() + heap.size()) -
                                                                   reinterpret_cast<const char*>(heap.data())))
      throw JavaException(1, "get", ref, static_cast<int32_t>(heap.size()));
    HeapObject* o = &heap[at];
    // watch_epoch_ is 0 unless a watch is on, so this never holds then.
    if (o->watch_epoch < watch_epoch_) [[unlikely]]
      o = &show_to_watch(ref);
    return *o;
  }
  // Starts `w` watching in `seat` (false, and nothing changes, while the
  // seat holds another watch). stop_heap_watch(seat) ends it.
  bool start_heap_watch(HeapWatch& w, HeapWatchSeat seat = HeapWatchSeat::Bracket);
  void stop_heap_watch(HeapWatchSeat seat = HeapWatchSeat::Bracket);
  // The seat's watch sees every record afresh from now on.
  void renew_heap_watch(HeapWatchSeat seat);
  // Ends the seat's watch, telling it; end_heap_watches() ends every one
  // (the heap is about to be replaced whole).
  void end_heap_watch(HeapWatchSeat seat);
  void end_heap_watches();
  // Shows record `ref` (a live one) to the running watches that have not
  // seen it, as get() does, for a writer that reaches the heap another way.
  void show_to_watches(int32_t ref) {
    if (heap[static_cast<size_t>(ref)].watch_epoch < watch_epoch_) show_record(ref);
  }
  // Drops the records from `count` on, telling the running watches first.
  void shrink_heap(uint64_t count);
  bool heap_watched() const { return watch_epoch_ != 0; }
  bool heap_watched(HeapWatchSeat seat) const { return watches_[static_cast<int>(seat)].watch != nullptr; }
  uint64_t object_count() const { return heap.size(); }
  // Appends a record and returns its reference.
  int32_t append(HeapObject&& obj);
  // Charges an array's elements or an object's fields to the heap budget;
  // throws JavaOutOfMemoryError, charging nothing, when they would not fit.
  void charge_heap(uint64_t bytes);

  int32_t presenter_sound(int32_t handle) const;

  // The program around the runtime (default_host() unless the entry set one).
  HostInterface& host() { return host_ ? *host_ : default_host(); }
  void set_host(HostInterface* h) { host_ = h; }

  void pump_events() { host().pump_events(*this); }
  int64_t current_time_millis() { return host().current_time_millis(*this); }
  void end_frame() { host().end_frame(*this); }
  void idle_frame() { host().idle_frame(*this); }
  [[noreturn]] void exit_program(int code = 0) { host().exit_program(*this, code); }
  void shutdown() { host().shutdown(*this); }
  int32_t get_keypad_state() { return host().keypad_state(*this); }

  // ScratchPad overlay (scratchpad.cpp).
  void load_sav_overlay();
  void flush_scratchpad();
  // Save slots (save_slots.cpp).
  void begin_save_capture();
  void end_save_capture();
  bool arm_auto_slot_load();
  void disarm_auto_slot_load();
  int32_t take_load_request();
  void set_location_names(std::vector<std::string>& cyberworld, std::vector<std::string>& realworld);

  // heap
  std::vector<HeapObject> heap;

 private:
  // The newest epoch at which a running watch began (0: none), beside
  // `heap` so that get() reads both from one cache line. A record marked
  // with an epoch at or after a watch's start has been shown to it.
  uint32_t watch_epoch_ = 0;

 public:
  // Bytes of array elements and object fields the heap may hold (records are
  // never freed, so this counts everything allocated). A phone game uses a
  // few megabytes; a hostile size read from data must not take the machine's
  // memory. TOVRA_HEAP_BUDGET_MB sets it at construction.
  uint64_t heap_budget = kDefaultHeapBudget;
  uint64_t heap_charged = 0;
  // current objects
  int32_t current_app = 0;
  int32_t current_frame = 0;
  int32_t screen_graphics = 0;
  int32_t default_font = 0;
  // presenters
  std::vector<PresenterSlot> presenters;
  uint64_t presenter_counter = 0;
  // paths
  std::string jar_path, sp_path, sav_path, autosave_path, data_dir, asset_dir;
  const AppDescriptor* app_descriptor = nullptr;
  // ScratchPad
  std::vector<uint8_t> scratchpad;
  uint64_t data_offset = 0;
  uint8_t second_game = 0;
  uint64_t save_offset = kFirstGameSaveRecord.offset;
  uint64_t save_length = kFirstGameSaveRecord.length;
  uint8_t dirty = 0;
  int64_t last_save_time = 0;
  // save slots
  uint8_t auto_loaded = 0;
  int64_t auto_time = 0;
  uint32_t auto_manual_hash = 0;
  int64_t auto_manual_time = 0;
  std::vector<uint8_t> auto_record;
  uint8_t capturing = 0;
  std::vector<uint8_t> capture_buffer;
  uint8_t auto_armed = 0;
  int32_t load_request = 0;
  std::vector<std::string> cyberworld_names, realworld_names;
  int64_t autosave_indicator_until_ms = 0;  // steady clock; the host overlay shows the autosave mark until then
  // canvas
  std::vector<uint32_t> canvas;         // 240x240 opaque ARGB
  std::vector<uint32_t> text_layer;     // 240x240 premultiplied ARGB
  std::vector<uint32_t> hd_text_layer;  // (240*hd_scale)^2 premultiplied ARGB
  // frame and input
  uint8_t locked = 0;
  int32_t key_bits = 0;
  uint32_t fps = 60;
  int32_t window_scale = 3;
  int32_t hd_scale = 3;
  uint8_t headless = 0;
  int32_t frame_count = 0;
  int32_t max_frames = 0;
  int32_t frame_limit_exit_code = 0;  // a run ended by max_frames exits with it (1 on a failure screen)
  uint8_t fast_forward = 0;
  int64_t virtual_clock_ms = 1000;
  std::string dump_ppm_path;
  std::vector<ScriptedKey> scripted_keys;
  // muted side effects, and keys and taps given in place of the keypad's
  uint8_t suppress_side_effects = 0;
  uint8_t key_override = 0;
  int32_t key_override_bits = 0;
  int32_t tap_x = -1, tap_y = -1;
  int32_t tap_frames = 0;

 private:
  // Shows record `ref` to the running watch unless it has seen it, marks it
  // and returns it. Declared pure, though it writes the watch's copies and
  // the mark, so that get()'s callers keep what they have read of the heap
  // in registers across it: nothing but the watch reads the copies, and a
  // caller that still holds the old mark only calls again, which the mark,
  // read anew here, turns into a plain return.
  [[gnu::pure, gnu::noinline, gnu::cold]] HeapObject& show_to_watch(int32_t ref);
  [[gnu::noinline]] HeapObject& show_record(int32_t ref);

  HostInterface* host_ = nullptr;
  struct WatchInSeat {
    HeapWatch* watch = nullptr;
    uint32_t since = 0;
  };
  // A new epoch for a watch that begins; when they run out, the marks and
  // the running watches' starts are renumbered keeping their order.
  uint32_t next_watch_epoch();
  void update_watch_epoch();

  // The last watch epoch given out: every watch has a new one, so that no
  // record still carries it.
  uint32_t last_watch_epoch_ = 0;
  WatchInSeat watches_[kHeapWatchSeats];
};

// ---- checked element access (translated code's hot path) ----

inline int32_t* field_i32(DojaRuntime& rt, int32_t ref, int32_t i) {
  HeapObject& o = rt.get(ref);
  if (i < 0 || static_cast<size_t>(i) >= o.ints.size())
    throw JavaException(1, "field_i32", i, static_cast<int32_t>(o.ints.size()));
  return &o.ints[static_cast<size_t>(i)];
}
inline int32_t* iaload(DojaRuntime& rt, int32_t ref, int32_t i) {
  HeapObject& o = rt.get(ref);
  if (i < 0 || static_cast<size_t>(i) >= o.ints.size())
    throw JavaException(1, "iaload", i, static_cast<int32_t>(o.ints.size()));
  return &o.ints[static_cast<size_t>(i)];
}
inline int32_t baload(DojaRuntime& rt, int32_t ref, int32_t i) {
  HeapObject& o = rt.get(ref);
  if (i < 0 || static_cast<size_t>(i) >= o.bytes.size())
    throw JavaException(1, "baload", i, static_cast<int32_t>(o.bytes.size()));
  return o.bytes[static_cast<size_t>(i)];
}
inline void bastore(DojaRuntime& rt, int32_t ref, int32_t i, int32_t v) {
  HeapObject& o = rt.get(ref);
  if (i < 0 || static_cast<size_t>(i) >= o.bytes.size())
    throw JavaException(1, "bastore", i, static_cast<int32_t>(o.bytes.size()));
  o.bytes[static_cast<size_t>(i)] = static_cast<int8_t>(static_cast<uint8_t>(v));
}
inline int64_t array_length(DojaRuntime& rt, int32_t ref) {
  HeapObject& o = rt.get(ref);
  if (o.kind == ObjectKind::ByteArray) return static_cast<int64_t>(o.bytes.size());
  return static_cast<int64_t>(o.ints.size());
}
// A long field of an object (translated code's long fields).
inline int64_t* field_i64(DojaRuntime& rt, int32_t ref, int32_t i) {
  HeapObject& o = rt.get(ref);
  if (i < 0 || static_cast<size_t>(i) >= o.longs.size())
    throw JavaException(1, "field_i64", i, static_cast<int32_t>(o.longs.size()));
  return &o.longs[static_cast<size_t>(i)];
}

// ---- allocation ----

int32_t new_byte_array(DojaRuntime& rt, int32_t len);
int32_t new_int_array(DojaRuntime& rt, int32_t len);
int32_t new_ref_array(DojaRuntime& rt, int32_t len);
int32_t new_byte_array_2d(DojaRuntime& rt, int32_t count, int32_t len);
int32_t new_int_array_2d(DojaRuntime& rt, int32_t count, int32_t len);
int32_t new_int_array_3d(DojaRuntime& rt, int32_t count, int32_t n, int32_t len);
int32_t new_object(DojaRuntime& rt, int32_t class_id, int32_t ints, int32_t longs);
int32_t new_string(DojaRuntime& rt, std::string text);
int32_t new_string_literal(DojaRuntime& rt, const std::string& text);
// The screen Graphics (value -1) and the default Font, in that order: every
// run makes them before the game's first object, so a fresh runtime gives
// them references 2 and 3.
void create_standard_objects(DojaRuntime& rt);
// A new byte[] holding a copy of the bytes.
int32_t new_byte_array_from(DojaRuntime& rt, const uint8_t* data, size_t n);

// ---- copies for native code that consumes Java arrays ----

void string_array_to_vector(DojaRuntime& rt, int32_t ref, std::vector<std::string>& out, bool& any_text);
// The elements of an int[]; empty for a null (<= 0) reference.
std::vector<int32_t> int_array_to_vector(DojaRuntime& rt, int32_t ref);

// ---- invoke_native results ----

inline uint64_t slot_from_int(int32_t v) { return static_cast<uint32_t>(v); }
inline int32_t slot_int(uint64_t s) { return static_cast<int32_t>(static_cast<uint32_t>(s)); }
inline int64_t slot_long(uint64_t s) { return static_cast<int64_t>(s); }

}  // namespace tovra
