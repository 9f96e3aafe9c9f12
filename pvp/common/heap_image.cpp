#include "pvp/common/heap_image.h"

#include <algorithm>
#include <cstring>

#include "runtime/gfx/compositor.h"
#include "runtime/gfx/images.h"

namespace tovra::pvp {

namespace {

// The next entry of a list being refilled: an entry left from the previous
// fill is reused (its vectors keep their capacity), a new one is appended.
template <typename T>
T& next_entry(std::vector<T>& v, size_t& n) {
  if (n == v.size()) v.emplace_back();
  return v[n++];
}

bool inside(const DojaRuntime& rt, int64_t index) {
  return index > 0 && static_cast<uint64_t>(index) < rt.heap.size();
}

// Copies `n` values. Most objects hold a handful of fields: copied in line,
// they cost no call.
template <typename T>
void copy_values(T* dst, const T* src, size_t n) {
  if (n <= 16) {
    for (size_t j = 0; j < n; ++j) dst[j] = src[j];
  } else {
    std::memcpy(dst, src, n * sizeof(T));
  }
}

// Appends `from` at position `at` of `to`, whose size runs ahead of what is
// written while a capture is filled; the capture trims it at the end, so a
// refill of the same shape neither allocates nor clears anything.
template <typename T>
size_t append_at(std::vector<T>& to, size_t at, const T* from, size_t n) {
  if (n == 0) return at;
  if (to.size() - at < n) to.resize(std::max(at + n, to.size() * 2));
  copy_values(to.data() + at, from, n);
  return at + n;
}
template <typename T>
size_t append_at(std::vector<T>& to, size_t at, const std::vector<T>& from) {
  return append_at(to, at, from.data(), from.size());
}

template <typename T>
bool same_values(const std::vector<T>& v, const T* from, size_t n) {
  if (v.size() != n) return false;
  for (size_t j = 0; j < n; ++j)
    if (v[j] != from[j]) return false;
  return true;
}

// Makes `to` hold the `n` values at `from`. An object keeps its length
// between capture and restore unless its index now names another object:
// then the vector is reassigned.
template <typename T>
void put_back(std::vector<T>& to, const T* from, size_t n) {
  if (to.size() != n) {
    to.assign(from, from + n);
    return;
  }
  if (n != 0) copy_values(to.data(), from, n);
}

}  // namespace

HeapImage& HeapImage::operator=(HeapImage&& o) noexcept {
  object_count = o.object_count;
  parts = std::move(o.parts);
  ints = std::move(o.ints);
  longs = std::move(o.longs);
  palette_refs = std::move(o.palette_refs);
  whole_objects = std::move(o.whole_objects);
  o.parts.clear();
  o.ints.clear();
  o.longs.clear();
  o.palette_refs.clear();
  o.whole_objects.clear();
  return *this;
}

RuntimeCheckpoint& RuntimeCheckpoint::operator=(RuntimeCheckpoint&& o) noexcept {
  heap = std::move(o.heap);
  palettes = std::move(o.palettes);
  image_pixels = std::move(o.image_pixels);
  image_text_layer1 = std::move(o.image_text_layer1);
  image_text_layer2 = std::move(o.image_text_layer2);
  palette_refs = std::move(o.palette_refs);
  o.release();
  return *this;
}

void RuntimeCheckpoint::release() {
  std::vector<HeapObject>().swap(heap);
  std::vector<PaletteBlock>().swap(palettes);
  std::vector<PixelCopy>().swap(image_pixels);
  std::vector<TextLayerCopy>().swap(image_text_layer1);
  std::vector<TextLayerCopy>().swap(image_text_layer2);
  std::vector<PaletteRef>().swap(palette_refs);
}

namespace {

// Adds record `i` to the image being filled: the values battle code changes.
void add_record(HeapImage& image, HeapImageFill& f, uint64_t i, const HeapObject& o) {
  switch (o.kind) {
    case ObjectKind::Object:
    case ObjectKind::IntArray:
    case ObjectKind::RefArray:
    case ObjectKind::Random: {
      // The fill counts move on only once everything is in, so that a copy
      // that throws leaves the image as it was.
      const size_t ints = append_at(image.ints, f.ints, o.ints);
      const size_t longs = append_at(image.longs, f.longs, o.longs);
      HeapImagePart& p = next_entry(image.parts, f.parts);
      p.index = static_cast<int32_t>(i);
      p.int_count = static_cast<uint32_t>(o.ints.size());
      p.long_count = static_cast<uint32_t>(o.longs.size());
      // Only a Random keeps a seed; reading it elsewhere costs a cache line.
      p.seed = o.kind == ObjectKind::Random ? o.seed : 0;
      f.ints = ints;
      f.longs = longs;
      break;
    }
    case ObjectKind::PalettedImage:
      if (o.image) next_entry(image.palette_refs, f.palette_refs) = {static_cast<uint32_t>(i), o.image->palette_ref};
      break;
    default:
      break;
  }
}

void trim(HeapImage& image, const HeapImageFill& f) {
  image.parts.resize(f.parts);
  image.ints.resize(f.ints);
  image.longs.resize(f.longs);
  image.palette_refs.resize(f.palette_refs);
}

}  // namespace

void capture_heap_image(DojaRuntime& rt, HeapImage& image, uint64_t start_index) {
  if (image.object_count == 0) image.object_count = rt.heap.size();
  const uint64_t end = std::min<uint64_t>(image.object_count, rt.heap.size());
  HeapImageFill fill;
  const HeapObject* heap = rt.heap.data();
  for (uint64_t i = std::max<uint64_t>(start_index, 1); i < end; ++i) add_record(image, fill, i, heap[i]);
  trim(image, fill);
  size_t whole = 0;
  for (uint64_t i = end; i < rt.heap.size(); ++i) next_entry(image.whole_objects, whole) = rt.heap[i];
  image.whole_objects.resize(whole);
}

bool WatchedHeapImage::begin(DojaRuntime& rt, uint64_t start_index) {
  stop();
  if (!rt.start_heap_watch(*this)) return false;
  rt_ = &rt;
  start_ = std::max<uint64_t>(start_index, 1);
  image_.object_count = rt.heap.size();
  image_.whole_objects.clear();
  fill_ = HeapImageFill{};
  return true;
}

void WatchedHeapImage::first_touch(int32_t ref, const HeapObject& o) {
  if (static_cast<uint64_t>(ref) >= start_) add_record(image_, fill_, static_cast<uint64_t>(ref), o);
}

void WatchedHeapImage::watch_ended() {
  rt_ = nullptr;
  trim(image_, fill_);
}

void WatchedHeapImage::stop() {
  if (!rt_) return;
  rt_->stop_heap_watch();
  rt_ = nullptr;
  trim(image_, fill_);
}

void WatchedHeapImage::restore() {
  DojaRuntime* rt = rt_;
  stop();
  if (rt) restore_heap_image(*rt, image_);
}

namespace {

// Puts one record's copied values back, first showing the record to the
// running watches when they differ from its own.
void put_back_record(DojaRuntime& rt, const HeapImagePart& p, const int32_t* ints, const int64_t* longs) {
  if (!inside(rt, p.index)) return;
  HeapObject* o = &rt.heap[static_cast<size_t>(p.index)];
  const bool random = o->kind == ObjectKind::Random;
  if (same_values(o->ints, ints, p.int_count) && same_values(o->longs, longs, p.long_count) &&
      (!random || o->seed == p.seed))
    return;
  rt.show_to_watches(p.index);
  o = &rt.heap[static_cast<size_t>(p.index)];
  put_back(o->ints, ints, p.int_count);
  put_back(o->longs, longs, p.long_count);
  if (random) o->seed = p.seed;
}

void put_back_palette(DojaRuntime& rt, const PaletteRef& r) {
  if (!inside(rt, r.index)) return;
  HeapObject& o = rt.heap[r.index];
  if (!o.image || o.image->palette_ref == r.palette) return;
  rt.show_to_watches(static_cast<int32_t>(r.index));
  o.image->palette_ref = r.palette;
}

}  // namespace

void restore_heap_image(DojaRuntime& rt, const HeapImage& image) {
  if (image.object_count != 0) rt.shrink_heap(image.object_count);
  const int32_t* ints = image.ints.data();
  const int64_t* longs = image.longs.data();
  for (const HeapImagePart& p : image.parts) {
    put_back_record(rt, p, ints, longs);
    ints += p.int_count;
    longs += p.long_count;
  }
  for (const HeapObject& o : image.whole_objects) rt.heap.push_back(o);
  for (const PaletteRef& r : image.palette_refs) put_back_palette(rt, r);
}

// ---- the rollback slots' history ----

HeapHistory::HeapHistory(size_t slots) : entries_(slots) {}

HeapHistory& HeapHistory::operator=(HeapHistory&& o) noexcept {
  if (this != &o) {
    reset();
    o.reset();
  }
  return *this;
}

void HeapHistory::clear_log(Entry& e) {
  e.fill = HeapImageFill{};
  e.prev = e.next = -1;
  e.held = false;
}

void HeapHistory::watch_ended() {
  rt_ = nullptr;
  for (Entry& e : entries_)
    if (e.held) clear_log(e);
  oldest_ = newest_ = -1;
}

void HeapHistory::reset() {
  if (rt_) rt_->stop_heap_watch(HeapWatchSeat::History);
  watch_ended();
}

void HeapHistory::records_dropped(uint64_t count) {
  // A restore that drops records a slot holds leaves no way back to the
  // slots: the history begins afresh at the next save.
  if (newest_ >= 0 && count < entries_[static_cast<size_t>(newest_)].count) reset();
}

void HeapHistory::first_touch(int32_t ref, const HeapObject& o) {
  if (newest_ < 0 || static_cast<uint64_t>(ref) < start_) return;
  Entry& e = entries_[static_cast<size_t>(newest_)];
  add_record(e.log, e.fill, static_cast<uint64_t>(ref), o);
}

void HeapHistory::leave_chain(int32_t slot) {
  Entry& e = entries_[static_cast<size_t>(slot)];
  if (e.prev >= 0) {
    // The slot before it takes over the records it alone holds: a record
    // the earlier slot does not hold was unchanged between the two saves.
    Entry& into = entries_[static_cast<size_t>(e.prev)];
    const uint32_t epoch = next_mark();
    const auto mark = [&](uint32_t index) {
      if (index >= merge_marks_.size()) merge_marks_.resize(index + 1, 0u);
      const bool seen = merge_marks_[index] == epoch;
      merge_marks_[index] = epoch;
      return seen;
    };
    for (size_t k = 0; k < into.fill.parts; ++k) mark(static_cast<uint32_t>(into.log.parts[k].index));
    for (size_t k = 0; k < into.fill.palette_refs; ++k) mark(into.log.palette_refs[k].index);
    const int32_t* ints = e.log.ints.data();
    const int64_t* longs = e.log.longs.data();
    for (size_t k = 0; k < e.fill.parts; ++k) {
      const HeapImagePart& p = e.log.parts[k];
      if (!mark(static_cast<uint32_t>(p.index))) {
        const size_t ni = append_at(into.log.ints, into.fill.ints, ints, p.int_count);
        const size_t nl = append_at(into.log.longs, into.fill.longs, longs, p.long_count);
        next_entry(into.log.parts, into.fill.parts) = p;
        into.fill.ints = ni;
        into.fill.longs = nl;
      }
      ints += p.int_count;
      longs += p.long_count;
    }
    for (size_t k = 0; k < e.fill.palette_refs; ++k) {
      const PaletteRef& r = e.log.palette_refs[k];
      if (!mark(r.index)) next_entry(into.log.palette_refs, into.fill.palette_refs) = r;
    }
    into.next = e.next;
  } else {
    oldest_ = e.next;
  }
  if (e.next >= 0) entries_[static_cast<size_t>(e.next)].prev = e.prev;
  else newest_ = e.prev;
  clear_log(e);
}

void HeapHistory::save(DojaRuntime& rt, size_t slot, uint64_t start_index) {
  if (slot >= entries_.size()) return;
  start_index = std::max<uint64_t>(start_index, 1);
  if (rt_ != &rt || start_index != start_) {
    reset();
    // A history of another match record may hold the seat: this record's
    // saves are the live ones now.
    if (!rt.start_heap_watch(*this, HeapWatchSeat::History)) {
      rt.end_heap_watch(HeapWatchSeat::History);
      if (!rt.start_heap_watch(*this, HeapWatchSeat::History)) return;
    }
    rt_ = &rt;
    start_ = start_index;
  }
  const int32_t s = static_cast<int32_t>(slot);
  Entry& e = entries_[slot];
  if (e.held) leave_chain(s);
  e.count = rt.heap.size();
  e.fill = HeapImageFill{};
  e.held = true;
  e.prev = newest_;
  e.next = -1;
  if (newest_ >= 0) entries_[static_cast<size_t>(newest_)].next = s;
  else oldest_ = s;
  newest_ = s;
  rt.renew_heap_watch(HeapWatchSeat::History);
}

bool HeapHistory::load(DojaRuntime& rt, size_t slot) {
  if (!holds(rt, slot)) return false;
  // The history's own writes are not its changes; another watch still sees
  // them.
  rt.stop_heap_watch(HeapWatchSeat::History);
  rt.shrink_heap(entries_[slot].count);
  // Oldest first from the slot on, each record put back once: its first
  // copy after the slot's save is what the save saw.
  if (merge_marks_.size() < rt.heap.size()) merge_marks_.resize(rt.heap.size(), 0u);
  const uint32_t parts = next_mark();
  const uint32_t refs = next_mark();
  for (int32_t k = static_cast<int32_t>(slot); k >= 0; k = entries_[static_cast<size_t>(k)].next) {
    const Entry& e = entries_[static_cast<size_t>(k)];
    const int32_t* ints = e.log.ints.data();
    const int64_t* longs = e.log.longs.data();
    for (size_t j = 0; j < e.fill.parts; ++j) {
      const HeapImagePart& p = e.log.parts[j];
      if (inside(rt, p.index) && merge_marks_[static_cast<size_t>(p.index)] != parts) {
        merge_marks_[static_cast<size_t>(p.index)] = parts;
        rt.show_to_watches(p.index);
        HeapObject& o = rt.heap[static_cast<size_t>(p.index)];
        put_back(o.ints, ints, p.int_count);
        put_back(o.longs, longs, p.long_count);
        if (o.kind == ObjectKind::Random) o.seed = p.seed;
      }
      ints += p.int_count;
      longs += p.long_count;
    }
    for (size_t j = 0; j < e.fill.palette_refs; ++j) {
      const PaletteRef& r = e.log.palette_refs[j];
      if (!inside(rt, r.index) || merge_marks_[r.index] == refs) continue;
      merge_marks_[r.index] = refs;
      if (!rt.heap[r.index].image) continue;
      rt.show_to_watches(static_cast<int32_t>(r.index));
      rt.heap[r.index].image->palette_ref = r.palette;
    }
  }
  // The slots after it leave the chain; its own records start again.
  for (int32_t k = entries_[slot].next; k >= 0;) {
    Entry& e = entries_[static_cast<size_t>(k)];
    k = e.next;
    clear_log(e);
  }
  Entry& s = entries_[slot];
  s.fill = HeapImageFill{};
  s.next = -1;
  newest_ = static_cast<int32_t>(slot);
  rt.start_heap_watch(*this, HeapWatchSeat::History);
  return true;
}

uint32_t HeapHistory::next_mark() {
  if (++merge_epoch_ == 0) {
    std::fill(merge_marks_.begin(), merge_marks_.end(), 0u);
    merge_epoch_ = 1;
  }
  return merge_epoch_;
}

size_t HeapHistory::undo_bytes(size_t slot) const {
  const Entry& e = entries_[slot];
  if (!e.held) return 0;
  return e.fill.ints * sizeof(int32_t) + e.fill.longs * sizeof(int64_t) + e.fill.parts * sizeof(HeapImagePart) +
         e.fill.palette_refs * sizeof(PaletteRef);
}

void capture_runtime_checkpoint(DojaRuntime& rt, RuntimeCheckpoint& cp) {
  cp.heap = rt.heap;
  size_t palettes = 0, pixels = 0, layer1 = 0, layer2 = 0, refs = 0;
  for (size_t i = 1; i < rt.heap.size(); ++i) {
    const HeapObject& o = rt.heap[i];
    const int32_t index = static_cast<int32_t>(i);
    if (o.kind == ObjectKind::Palette && o.palette) {
      PaletteBlock& b = next_entry(cp.palettes, palettes);
      b.index = index;
      b.block = *o.palette;
    } else if (o.kind == ObjectKind::Image && o.image && !o.image->pixels.empty()) {
      PixelCopy& p = next_entry(cp.image_pixels, pixels);
      p.index = index;
      p.pixels = o.image->pixels;
      if (!o.image->text.empty()) {
        TextLayerCopy& t = next_entry(cp.image_text_layer1, layer1);
        t.index = index;
        t.layer = o.image->text;
      }
      if (!o.image->hd_text.empty()) {
        TextLayerCopy& t = next_entry(cp.image_text_layer2, layer2);
        t.index = index;
        t.layer = o.image->hd_text;
      }
    } else if (o.kind == ObjectKind::PalettedImage && o.image) {
      next_entry(cp.palette_refs, refs) = {static_cast<uint32_t>(i), o.image->palette_ref};
    }
  }
  cp.palettes.resize(palettes);
  cp.image_pixels.resize(pixels);
  cp.image_text_layer1.resize(layer1);
  cp.image_text_layer2.resize(layer2);
  cp.palette_refs.resize(refs);
}

void restore_runtime_checkpoint(DojaRuntime& rt, const RuntimeCheckpoint& cp) {
  rt.end_heap_watches();
  rt.heap = cp.heap;
  for (const PaletteBlock& b : cp.palettes)
    if (inside(rt, b.index) && rt.heap[static_cast<size_t>(b.index)].palette)
      *rt.heap[static_cast<size_t>(b.index)].palette = b.block;
  for (const PixelCopy& p : cp.image_pixels) {
    if (!inside(rt, p.index) || !rt.heap[static_cast<size_t>(p.index)].image) continue;
    ImageData& img = *rt.heap[static_cast<size_t>(p.index)].image;
    img.pixels = p.pixels;
    img.text.clear();
    img.hd_text.clear();
  }
  for (const auto* list : {&cp.image_text_layer1, &cp.image_text_layer2}) {
    for (const TextLayerCopy& t : *list) {
      if (!inside(rt, t.index) || !rt.heap[static_cast<size_t>(t.index)].image) continue;
      ImageData& img = *rt.heap[static_cast<size_t>(t.index)].image;
      (list == &cp.image_text_layer1 ? img.text : img.hd_text) = t.layer;
    }
  }
  for (const PaletteRef& r : cp.palette_refs)
    if (inside(rt, r.index) && rt.heap[r.index].image) rt.heap[r.index].image->palette_ref = r.palette;
  std::fill(rt.text_layer.begin(), rt.text_layer.end(), 0u);
  std::fill(rt.hd_text_layer.begin(), rt.hd_text_layer.end(), 0u);
  reset_draw_commands();
}

}  // namespace tovra::pvp
