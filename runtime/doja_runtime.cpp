/*
 * Holds one running build's state: a heap of records addressed by index, a byte budget, and
 * watches that are told before an older record is first handed out. Allocators charge the budget
 * first, then build the record and append it, so a refused charge leaves no half-made record.
 * Epoch numbers link records to watches: a record is unseen by a watch whose start is greater than
 * the record's epoch. Appending can move the heap, so references to records must not be kept
 * across an allocation; the integer refs stay valid.
 */
#include "runtime/doja_runtime.h"

#include <cstdlib>

#include "platform/platform.h"
#include "runtime/heap_budget.h"
#include "runtime/io/jar.h"
#include "runtime/translation.h"

namespace tovra {

namespace {
DojaRuntime* g_current = nullptr;
}

// An unset variable means the default and success. Otherwise the text must be digits only; the
// limit of seven keeps stoull and the shift by 20 from overflowing. "1" gives 1048576 bytes, while
// "0", "-5" and "1 " are refused. On refusal the budget still holds the default.
bool heap_budget_setting(uint64_t& budget, std::string& refusal) {
  budget = kDefaultHeapBudget;
  const char* raw = std::getenv("TOVRA_HEAP_BUDGET_MB");
  if (!raw) return true;
  const std::string v = raw;
  uint64_t mb = 0;
  bool ok = !v.empty() && v.size() <= 7 && v.find_first_not_of("0123456789") == std::string::npos;
  if (ok) {
    mb = std::stoull(v);
    ok = mb >= 1 && mb <= kMaxHeapBudgetMb;
  }
  if (!ok) {
    // The message quotes at most 64 bytes of the setting, with control characters replaced, so a
    // long or multi-line value still prints as one short line.
    std::string shown = v.size() > 64 ? v.substr(0, 64) + "..." : v;
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    refusal = "TOVRA_HEAP_BUDGET_MB: refused: '" + shown + "' is not a whole number of MB from 1 to " +
              std::to_string(kMaxHeapBudgetMb);
    return false;
  }
  budget = mb << 20;
  return true;
}

namespace {
// The programs refuse a bad setting before they build a runtime; elsewhere
// (tests, tools) it falls back to the default.
uint64_t configured_heap_budget() {
  uint64_t budget = kDefaultHeapBudget;
  std::string refusal;
  return heap_budget_setting(budget, refusal) ? budget : kDefaultHeapBudget;
}
}  // namespace

DojaRuntime::DojaRuntime() {
  heap_budget = configured_heap_budget();
  heap.reserve(65536);
  presenters.reserve(512);
  canvas.assign(kScreenW * kScreenH, 0xFF000000u);
  text_layer.assign(kScreenW * kScreenH, 0);
  hd_text_layer.assign(static_cast<size_t>(kScreenW * hd_scale) * static_cast<size_t>(kScreenH * hd_scale), 0);
  heap.emplace_back();  // 0: null
  HeapObject reserved;
  reserved.kind = ObjectKind::ReservedException;
  heap.push_back(std::move(reserved));  // 1: the reserved exception object
  // The latest runtime built becomes the current one. With A built before B, destroying A leaves B
  // current, and destroying B leaves null rather than A.
  g_current = this;
  forget_jar_reads_of(*this);
}

DojaRuntime::~DojaRuntime() {
  end_heap_watches();
  forget_jar_reads_of(*this);
  shutdown();
  if (g_current == this) g_current = nullptr;
}

DojaRuntime* DojaRuntime::current() { return g_current; }

// The new record gets the current epoch, so running watches treat it as already seen and are told
// only of records that existed before they started. Nothing is charged here; callers do that
// first.
int32_t DojaRuntime::append(HeapObject&& obj) {
  int32_t ref = static_cast<int32_t>(heap.size());
  obj.watch_epoch = watch_epoch_;
  heap.push_back(std::move(obj));
  return ref;
}

// Epochs only grow until the counter is full, then they are compacted. With watches started at 10
// and 4000000000, record epochs 5, 10 and 4000000000 become 0, 1 and 2, the starts become 1 and 2,
// and the call returns 3. Callers must run update_watch_epoch afterwards, since watch_epoch_ still
// has the old numbering.
uint32_t DojaRuntime::next_watch_epoch() {
  if (last_watch_epoch_ == UINT32_MAX) {
    // Renumbered by rank among the running watches' starts: a record is
    // unseen by a watch exactly when it was before.
    uint32_t starts[kHeapWatchSeats];
    int n = 0;
    for (const WatchInSeat& s : watches_)
      if (s.watch) starts[n++] = s.since;
    const auto rank = [&](uint32_t e) {
      uint32_t r = 0;
      for (int i = 0; i < n; ++i) r += starts[i] <= e ? 1 : 0;
      return r;
    };
    for (HeapObject& o : heap) o.watch_epoch = rank(o.watch_epoch);
    for (WatchInSeat& s : watches_)
      if (s.watch) s.since = rank(s.since);
    last_watch_epoch_ = static_cast<uint32_t>(n);
  }
  return ++last_watch_epoch_;
}

// Takes the newest start among running watches, or 0 with none, which makes the test in
// show_record fail at once.
void DojaRuntime::update_watch_epoch() {
  watch_epoch_ = 0;
  for (const WatchInSeat& s : watches_)
    if (s.watch && s.since > watch_epoch_) watch_epoch_ = s.since;
}

// The fresh start is above every record's epoch, so the whole heap becomes unseen without walking
// it. An occupied seat is left alone and gives false. The watch is kept by pointer, so it must
// outlive its time in the seat.
bool DojaRuntime::start_heap_watch(HeapWatch& w, HeapWatchSeat seat) {
  WatchInSeat& s = watches_[static_cast<int>(seat)];
  if (s.watch) return false;
  s.since = next_watch_epoch();
  s.watch = &w;
  update_watch_epoch();
  return true;
}

// Frees the seat without telling the watch; end_heap_watch is the variant that calls watch_ended.
void DojaRuntime::stop_heap_watch(HeapWatchSeat seat) {
  watches_[static_cast<int>(seat)] = WatchInSeat{};
  update_watch_epoch();
}

// Makes every existing record unseen again for this watch alone; the others keep what they have
// seen.
void DojaRuntime::renew_heap_watch(HeapWatchSeat seat) {
  WatchInSeat& s = watches_[static_cast<int>(seat)];
  if (!s.watch) return;
  s.since = next_watch_epoch();
  update_watch_epoch();
}

void DojaRuntime::end_heap_watch(HeapWatchSeat seat) {
  WatchInSeat& s = watches_[static_cast<int>(seat)];
  HeapWatch* w = s.watch;
  // The seat is emptied before watch_ended runs, so the callback already finds it free.
  s = WatchInSeat{};
  update_watch_epoch();
  if (w) w->watch_ended();
}

void DojaRuntime::end_heap_watches() {
  for (int i = 0; i < kHeapWatchSeats; ++i) end_heap_watch(static_cast<HeapWatchSeat>(i));
}

// Drops the records from index count upward, telling watches first, while those records can still
// be read. Refs at or above count are invalid afterwards, and heap_charged is not lowered.
void DojaRuntime::shrink_heap(uint64_t count) {
  if (count >= heap.size()) return;
  for (const WatchInSeat& s : watches_)
    if (s.watch) s.watch->records_dropped(count);
  heap.erase(heap.begin() + static_cast<std::ptrdiff_t>(count), heap.end());
}

HeapObject& DojaRuntime::show_to_watch(int32_t ref) { return show_record(ref); }

HeapObject& DojaRuntime::show_record(int32_t ref) {
  HeapObject& o = heap[static_cast<size_t>(ref)];
  const uint32_t seen = o.watch_epoch;
  // With watches started at 3 and 7, a record at epoch 3 goes only to the second and is then
  // marked 7. A first_touch must not append to the heap, as that could leave the reference o
  // dangling.
  if (seen < watch_epoch_) {
    for (const WatchInSeat& s : watches_)
      if (s.watch && seen < s.since) s.watch->first_touch(ref, o);
    // Marked once every watch has it: should one throw, the next get()
    // shows the record again.
    o.watch_epoch = watch_epoch_;
  }
  return o;
}

void DojaRuntime::charge_heap(uint64_t bytes) {
  // Comparing against the remainder avoids overflow in the sum. With a budget of 100 and 90
  // charged, 10 more passes and 11 throws, leaving the total unchanged.
  if (bytes > heap_budget || heap_charged > heap_budget - bytes)
    throw JavaOutOfMemoryError(bytes, heap_charged, heap_budget);
  heap_charged += bytes;
}

int32_t DojaRuntime::presenter_sound(int32_t handle) const {
  // Bits 28 to 30 must hold 2 and the low 28 bits are the index, so 0x20000003 names presenter 3.
  // Other handles and indexes past the end give 0.
  if (((handle >> 28) & 7) != 2) return 0;
  uint32_t index = static_cast<uint32_t>(handle) & 0x0FFFFFFFu;
  if (index >= presenters.size()) return 0;
  return presenters[index].sound;
}

// ---- default host: no window, the steady or virtual clock ----

int64_t HostInterface::current_time_millis(DojaRuntime& rt) {
  if (rt.fast_forward) {
    // Time moves by 20 ms per reading, so a loop waiting for 100 ms ends after five further
    // readings however fast it runs.
    rt.virtual_clock_ms += 20;
    return rt.virtual_clock_ms;
  }
  return platform::steady_ms();
}

void HostInterface::sleep_ms(DojaRuntime&, int64_t ms) { platform::sleep_ms(ms); }

void HostInterface::end_frame(DojaRuntime& rt) { ++rt.frame_count; }

int32_t HostInterface::keypad_state(DojaRuntime& rt) { return rt.key_override ? rt.key_override_bits : rt.key_bits; }

HostInterface& default_host() {
  static HostInterface host;
  return host;
}

// ---- allocation ----

static void check_length(int32_t len) {
  // Zero is a valid length. A negative one must be stopped before the casts to unsigned, which
  // would turn it into a huge size.
  if (len < 0) throw JavaException(1, "java", 0, 0);
}

int32_t new_byte_array(DojaRuntime& rt, int32_t len) {
  check_length(len);
  rt.charge_heap(static_cast<uint64_t>(len));
  HeapObject o;
  o.kind = ObjectKind::ByteArray;
  o.bytes.assign(static_cast<size_t>(len), 0);
  return rt.append(std::move(o));
}

int32_t new_int_array(DojaRuntime& rt, int32_t len) {
  check_length(len);
  rt.charge_heap(static_cast<uint64_t>(len) * sizeof(int32_t));
  HeapObject o;
  o.kind = ObjectKind::IntArray;
  o.ints.assign(static_cast<size_t>(len), 0);
  return rt.append(std::move(o));
}

// Elements are refs held in ints, so the zero fill makes each one null.
int32_t new_ref_array(DojaRuntime& rt, int32_t len) {
  check_length(len);
  rt.charge_heap(static_cast<uint64_t>(len) * sizeof(int32_t));
  HeapObject o;
  o.kind = ObjectKind::RefArray;
  o.ints.assign(static_cast<size_t>(len), 0);
  return rt.append(std::move(o));
}

// The outer array comes first and so has a lower ref than its inner ones. Two int arrays of length
// 3 charge 8 + 2 * 12 = 32 bytes. If an inner allocation throws, the records made so far stay on
// the heap and stay charged.
template <typename MakeInner>
static int32_t new_nested(DojaRuntime& rt, int32_t count, MakeInner make_inner) {
  int32_t outer = new_ref_array(rt, count);
  for (int32_t i = 0; i < count; ++i) {
    int32_t inner = make_inner();
    // Look the outer array up again: the inner allocation may have moved the heap.
    rt.get(outer).ints[static_cast<size_t>(i)] = inner;
  }
  return outer;
}

int32_t new_byte_array_2d(DojaRuntime& rt, int32_t count, int32_t len) {
  return new_nested(rt, count, [&] { return new_byte_array(rt, len); });
}

int32_t new_int_array_2d(DojaRuntime& rt, int32_t count, int32_t len) {
  return new_nested(rt, count, [&] { return new_int_array(rt, len); });
}

int32_t new_int_array_3d(DojaRuntime& rt, int32_t count, int32_t n, int32_t len) {
  return new_nested(rt, count, [&] { return new_int_array_2d(rt, n, len); });
}

// Negative field counts are taken as 0. Three ints and one long charge 12 + 8 = 20 bytes.
int32_t new_object(DojaRuntime& rt, int32_t class_id, int32_t ints, int32_t longs) {
  const size_t n_ints = static_cast<size_t>(ints > 0 ? ints : 0);
  const size_t n_longs = static_cast<size_t>(longs > 0 ? longs : 0);
  rt.charge_heap(n_ints * sizeof(int32_t) + n_longs * sizeof(int64_t));
  HeapObject o;
  o.kind = ObjectKind::Object;
  o.class_id = static_cast<int16_t>(class_id);
  o.ints.assign(n_ints, 0);
  o.longs.assign(n_longs, 0);
  return rt.append(std::move(o));
}

int32_t new_string(DojaRuntime& rt, std::string text) {
  HeapObject o;
  o.kind = ObjectKind::String;
  o.text = std::move(text);
  return rt.append(std::move(o));
}

// Each call appends a new record, so the same literal used twice gives two different refs. Text
// without a table entry is used unchanged.
int32_t new_string_literal(DojaRuntime& rt, const std::string& text) {
  const TranslationTable& table = translation_table();
  if (table.active()) {
    if (const std::string* hit = table.find_literal(text)) return new_string(rt, *hit);
  }
  return new_string(rt, text);
}

int32_t new_byte_array_from(DojaRuntime& rt, const uint8_t* data, size_t n) {
  rt.charge_heap(n);
  HeapObject o;
  o.kind = ObjectKind::ByteArray;
  o.bytes.assign(reinterpret_cast<const int8_t*>(data), reinterpret_cast<const int8_t*>(data) + n);
  return rt.append(std::move(o));
}

// Appended without a charge; on a freshly built runtime the two refs are 2 and 3.
void create_standard_objects(DojaRuntime& rt) {
  HeapObject g;
  g.kind = ObjectKind::Graphics;
  g.value = -1;
  rt.screen_graphics = rt.append(std::move(g));
  HeapObject font;
  font.kind = ObjectKind::Font;
  rt.default_font = rt.append(std::move(font));
}

// ---- copies ----

void string_array_to_vector(DojaRuntime& rt, int32_t ref, std::vector<std::string>& out, bool& any_text) {
  // any_text is only ever set, not cleared, so the caller must initialise it and may gather one
  // answer over several arrays.
  out.clear();
  HeapObject& arr = rt.get(ref);
  std::vector<int32_t> elems = arr.ints;
  out.reserve(elems.size());
  for (int32_t e : elems) {
    // Elements are read straight from the heap, so watches are not shown them. A null,
    // out-of-range or non-string element becomes an empty string, keeping positions aligned with
    // the array.
    if (e > 0 && static_cast<size_t>(e) < rt.heap.size() && rt.heap[static_cast<size_t>(e)].kind == ObjectKind::String) {
      out.push_back(rt.heap[static_cast<size_t>(e)].text);
      if (!out.back().empty()) any_text = true;
    } else {
      out.emplace_back();
    }
  }
}

// Returns a copy, which later heap growth cannot disturb; a null or negative ref gives an empty
// vector.
std::vector<int32_t> int_array_to_vector(DojaRuntime& rt, int32_t ref) {
  if (ref <= 0) return {};
  return rt.get(ref).ints;
}

}  // namespace tovra
