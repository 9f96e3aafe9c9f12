// Images of the runtime's object heap for the online battle engines of both
// games. A HeapImage copies only what battle code changes (object fields,
// int and reference arrays, Random seeds, paletted images' palette choice)
// from a start index on; it is taken for every simulated turn. A
// RuntimeCheckpoint copies the whole heap plus the contents of the native
// peers that heap copies share with the live records; it is taken once per
// match and brings the single-player game back afterwards.
//
// Captures reuse the storage of the image or checkpoint they refill: once a
// holder has been filled from a heap of the same shape, capturing again
// allocates nothing. A heap image keeps every object's fields in two flat
// buffers, one for ints and one for longs, in part order: a turn's capture is
// then one sequential write instead of two small vectors per object.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/doja_runtime.h"

namespace tovra::pvp {

// One object's share of the image: its values are the next `int_count`
// entries of the image's `ints` and the next `long_count` of its `longs`.
struct HeapImagePart {
  int32_t index = 0;
  uint32_t int_count = 0;
  uint32_t long_count = 0;
  int64_t seed = 0;
};

struct PaletteRef {
  uint32_t index = 0;
  int32_t palette = 0;
};

struct HeapImage {
  // Objects the image covers; 0 = not fixed yet (the next capture fixes it).
  uint64_t object_count = 0;
  std::vector<HeapImagePart> parts;
  std::vector<int32_t> ints;
  std::vector<int64_t> longs;
  std::vector<PaletteRef> palette_refs;
  std::vector<HeapObject> whole_objects;

  HeapImage() = default;
  HeapImage(const HeapImage&) = default;
  HeapImage& operator=(const HeapImage&) = default;
  // Moves take the vectors over and leave the source's empty.
  HeapImage(HeapImage&& o) noexcept { *this = std::move(o); }
  HeapImage& operator=(HeapImage&& o) noexcept;

  bool empty() const { return parts.empty() && palette_refs.empty() && whole_objects.empty(); }
};

// How far a capture has filled each list of a HeapImage; the lists' sizes
// run ahead of it until the capture trims them.
struct HeapImageFill {
  size_t parts = 0, palette_refs = 0, ints = 0, longs = 0;
};

// A HeapImage taken record by record while it watches the runtime's heap:
// each record from the start index on goes into the image the first time
// get() hands it out, before its caller can change it. A render reaches a
// small part of the heap, so this copies far less than a whole capture.
// Records appended while it watches are dropped by restore(). The image's
// lists keep their storage: a watch that copies what the one before it
// copied allocates nothing.
class WatchedHeapImage final : public HeapWatch {
 public:
  WatchedHeapImage() = default;
  WatchedHeapImage(const WatchedHeapImage&) = delete;
  WatchedHeapImage& operator=(const WatchedHeapImage&) = delete;
  ~WatchedHeapImage() { stop(); }

  // Empties the image and starts watching `rt`. False, watching nothing,
  // while another watch is on (watches do not nest).
  bool begin(DojaRuntime& rt, uint64_t start_index);
  // Stops watching and writes the copied records back, as restore_heap_image.
  void restore();
  // What the last watch copied, once it is restored.
  const HeapImage& image() const { return image_; }

  void first_touch(int32_t ref, const HeapObject& o) override;
  void watch_ended() override;

 private:
  void stop();

  DojaRuntime* rt_ = nullptr;
  uint64_t start_ = 1;
  HeapImage image_;
  HeapImageFill fill_;
};

// The heap images of a ring of rollback slots, kept as undo records. A slot
// holds, of the records from its start index on, what each held at the
// slot's save before the first change after it (the runtime's history
// watch shows each record the first time it is reached): each tick reaches
// a small part of the heap, so a save copies nothing and the ticks after it
// copy only what they reach. The slots saved since the history began form a
// chain in the order of their saves; loading a slot puts back the records
// of it, of every slot after it and of the present (of each record its
// first copy), which leaves the heap as restore_heap_image leaves it with a
// whole image taken at the save. The slots after a loaded one leave the
// chain. Every write of the
// heap's records from the start index on must go through get() (or a
// restore_heap_image, which shows what it changes), or a load misses it.
class HeapHistory final : public HeapWatch {
 public:
  explicit HeapHistory(size_t slots);
  ~HeapHistory() { reset(); }
  HeapHistory(const HeapHistory&) = delete;
  HeapHistory& operator=(const HeapHistory&) = delete;
  // The runtime watches a history where it is: a moved history, and the one
  // it leaves, start empty.
  HeapHistory(HeapHistory&& o) noexcept : HeapHistory(o.entries_.size()) { o.reset(); }
  HeapHistory& operator=(HeapHistory&& o) noexcept;

  // The live heap becomes slot `slot`'s (the records from `start_index` on,
  // the heap's length). A slot saved before leaves the chain; a new start
  // index or another runtime begins the chain afresh.
  void save(DojaRuntime& rt, size_t slot, uint64_t start_index);
  // The heap of the slot's save back. False, changing nothing, when the
  // chain no longer holds the slot (never saved, left by a load of an
  // earlier slot, or the history began afresh since).
  bool load(DojaRuntime& rt, size_t slot);
  bool holds(const DojaRuntime& rt, size_t slot) const {
    return rt_ == &rt && slot < entries_.size() && entries_[slot].held;
  }
  bool empty() const { return newest_ < 0; }
  // Forgets every slot and stops watching.
  void reset();
  // The bytes of a slot's undo records: what the ticks after its save
  // reached (the present's, for the newest slot), as the save found it.
  size_t undo_bytes(size_t slot) const;

  void first_touch(int32_t ref, const HeapObject& o) override;
  void watch_ended() override;
  void records_dropped(uint64_t count) override;

 private:
  struct Entry {
    HeapImage log;
    HeapImageFill fill;
    uint64_t count = 0;
    int32_t prev = -1, next = -1;
    bool held = false;
  };
  void leave_chain(int32_t slot);
  // A fresh value for merge_marks_.
  uint32_t next_mark();
  static void clear_log(Entry& e);

  std::vector<Entry> entries_;
  int32_t oldest_ = -1, newest_ = -1;
  DojaRuntime* rt_ = nullptr;
  uint64_t start_ = 1;
  // Which records a load or the merge of two slots' records has seen (by
  // record).
  std::vector<uint32_t> merge_marks_;
  uint32_t merge_epoch_ = 0;
};

struct PaletteBlock {
  int32_t index = 0;
  PaletteData block;
};

struct PixelCopy {
  int32_t index = 0;
  std::vector<uint32_t> pixels;
};

struct TextLayerCopy {
  int32_t index = 0;
  std::vector<uint32_t> layer;
};

struct RuntimeCheckpoint {
  std::vector<HeapObject> heap;
  std::vector<PaletteBlock> palettes;
  std::vector<PixelCopy> image_pixels;
  std::vector<TextLayerCopy> image_text_layer1;
  std::vector<TextLayerCopy> image_text_layer2;
  std::vector<PaletteRef> palette_refs;

  RuntimeCheckpoint() = default;
  RuntimeCheckpoint(const RuntimeCheckpoint&) = default;
  RuntimeCheckpoint& operator=(const RuntimeCheckpoint&) = default;
  RuntimeCheckpoint(RuntimeCheckpoint&& o) noexcept { *this = std::move(o); }
  RuntimeCheckpoint& operator=(RuntimeCheckpoint&& o) noexcept;

  bool empty() const { return heap.empty(); }
  // Drops the storage (a match's end releases its checkpoint).
  void release();
};

// Refills `image` from the live heap, objects max(start, 1) .. object_count - 1.
void capture_heap_image(DojaRuntime& rt, HeapImage& image, uint64_t start_index);
// Writes `image` back: the heap shrinks to the image's object count, the
// captured parts and palette choices are put back, whole objects appended.
// The records it changes or drops are first shown to the running watches,
// as get() shows them.
void restore_heap_image(DojaRuntime& rt, const HeapImage& image);

void capture_runtime_checkpoint(DojaRuntime& rt, RuntimeCheckpoint& checkpoint);
// The live heap becomes the checkpoint's again, peers' contents included, and
// the screen's text layers and recorded draw commands are emptied. The
// runtime's watches end: their copies describe the heap replaced.
void restore_runtime_checkpoint(DojaRuntime& rt, const RuntimeCheckpoint& checkpoint);

// Drops every object allocated while the scope is open, also when it is left
// by an exception; no object's data is copied.
class HeapRestoreScope {
 public:
  explicit HeapRestoreScope(DojaRuntime& rt) : rt_(rt) {
    const uint64_t n = rt.object_count();
    capture_heap_image(rt, image_, n < 2 ? 1 : n);
  }
  ~HeapRestoreScope() { restore_heap_image(rt_, image_); }
  HeapRestoreScope(const HeapRestoreScope&) = delete;
  HeapRestoreScope& operator=(const HeapRestoreScope&) = delete;

 private:
  DojaRuntime& rt_;
  HeapImage image_;
};

// A reference that a checkpoint or heap image restore may have dropped: kept
// while it still names a record of the live heap below `live_count`, else 0,
// so that its holder makes the object anew instead of using a stale one.
inline int32_t keep_if_live(int32_t ref, uint64_t live_count) {
  return ref > 0 && static_cast<uint64_t>(ref) < live_count ? ref : 0;
}

}  // namespace tovra::pvp
