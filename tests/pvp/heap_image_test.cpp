// Heap images, watched heap images and the runtime checkpoint: what comes
// back after a restore, what is left alone, and that a refill of a holder
// allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <vector>

#include "pvp/common/heap_image.h"
#include "runtime/gfx/images.h"

using namespace tovra;
using namespace tovra::pvp;

// Counts the allocations made while counting is on.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_allocations{0};
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
// The nothrow forms too, so that every allocation of the program (the
// library's temporary buffers among them) is freed by the matching side.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (g_counting) ++g_allocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

struct AllocationCount {
  AllocationCount() {
    g_allocations = 0;
    g_counting = true;
  }
  ~AllocationCount() { g_counting = false; }
  uint64_t count() const { return g_allocations; }
};

int32_t new_random(DojaRuntime& rt, int64_t seed) {
  HeapObject r;
  r.kind = ObjectKind::Random;
  r.seed = seed;
  return rt.append(std::move(r));
}

int32_t new_paletted_image(DojaRuntime& rt, int32_t palette) {
  HeapObject o;
  o.kind = ObjectKind::PalettedImage;
  o.image = make_image_data();
  o.image->palette_ref = palette;
  return rt.append(std::move(o));
}

int32_t new_palette(DojaRuntime& rt, int32_t first) {
  HeapObject o;
  o.kind = ObjectKind::Palette;
  o.palette = make_palette_data();
  o.palette->entries[0] = first;
  return rt.append(std::move(o));
}

int32_t new_image(DojaRuntime& rt, uint32_t fill) {
  HeapObject o;
  o.kind = ObjectKind::Image;
  o.image = make_image_data();
  o.image->width = o.image->height = 4;
  o.image->pixels.assign(16, fill);
  return rt.append(std::move(o));
}

// A heap with one of every kind the images care about.
struct Heap {
  DojaRuntime rt;
  int32_t below, object, ints, refs, random, bytes, text, palette_a, palette_b, paletted, image;
  Heap() {
    below = new_int_array(rt, 4);
    object = new_object(rt, 2, 6, 2);
    ints = new_int_array(rt, 8);
    refs = new_ref_array(rt, 3);
    random = new_random(rt, 0x123456789ALL);
    bytes = new_byte_array(rt, 4);
    text = new_string(rt, "navi");
    palette_a = new_palette(rt, 0x111111);
    palette_b = new_palette(rt, 0x222222);
    paletted = new_paletted_image(rt, palette_a);
    image = new_image(rt, 0xFF0000FFu);
  }
  // Battle code at work on every kind of object.
  void change() {
    *iaload(rt, below, 0) = 99;
    *field_i32(rt, object, 3) = 77;
    *field_i64(rt, object, 1) = -5;
    *iaload(rt, ints, 7) = -1;
    *iaload(rt, refs, 2) = ints;
    rt.get(random).seed = 42;
    bastore(rt, bytes, 1, 9);
    rt.get(text).text = "changed";
    rt.get(paletted).image->palette_ref = palette_b;
    rt.get(palette_a).palette->entries[0] = 0x999999;
    rt.get(image).image->pixels[5] = 0xFFFFFFFFu;
    rt.get(image).image->text.assign(16, 0x80FFFFFFu);
    rt.text_layer[10] = 0xFFFFFFFFu;
  }
};

}  // namespace

TEST(HeapImage, RestoreBringsBackWhatBattleCodeChangesFromTheStartIndexOn) {
  Heap h;
  HeapImage image;
  capture_heap_image(h.rt, image, static_cast<uint64_t>(h.object));
  EXPECT_EQ(image.object_count, h.rt.object_count());
  const uint64_t count = h.rt.object_count();
  h.change();
  const int32_t born = new_int_array(h.rt, 2);
  EXPECT_EQ(born, static_cast<int32_t>(count));
  restore_heap_image(h.rt, image);

  EXPECT_EQ(h.rt.object_count(), count) << "objects made after the capture are gone";
  EXPECT_EQ(*field_i32(h.rt, h.object, 3), 0);
  EXPECT_EQ(*field_i64(h.rt, h.object, 1), 0);
  EXPECT_EQ(*iaload(h.rt, h.ints, 7), 0);
  EXPECT_EQ(*iaload(h.rt, h.refs, 2), 0);
  EXPECT_EQ(h.rt.get(h.random).seed, 0x123456789ALL);
  EXPECT_EQ(h.rt.get(h.paletted).image->palette_ref, h.palette_a);
  // Not covered by an image: objects below the start, bytes, strings, pixels.
  EXPECT_EQ(*iaload(h.rt, h.below, 0), 99);
  EXPECT_EQ(baload(h.rt, h.bytes, 1), 9);
  EXPECT_EQ(h.rt.get(h.text).text, "changed");
  EXPECT_EQ(h.rt.get(h.image).image->pixels[5], 0xFFFFFFFFu);
}

TEST(HeapImage, EveryObjectGetsItsOwnValuesBack) {
  // Objects of many shapes side by side, empty ones among them, each value
  // telling its owner: a restore that reads another object's share shows.
  DojaRuntime rt;
  std::vector<int32_t> made;
  for (int32_t n : {3, 0, 1, 7, 0, 2}) {
    made.push_back(new_int_array(rt, n));
    made.push_back(new_object(rt, 1, n, n % 3));
    made.push_back(new_ref_array(rt, n + 1));
  }
  made.push_back(new_random(rt, 0x5555));
  auto fill = [&](int32_t salt) {
    for (int32_t r : made) {
      HeapObject& o = rt.get(r);
      for (size_t k = 0; k < o.ints.size(); ++k) o.ints[k] = salt * (r * 100 + static_cast<int32_t>(k));
      for (size_t k = 0; k < o.longs.size(); ++k) o.longs[k] = -int64_t{salt} * (r * 100 + static_cast<int32_t>(k));
      if (o.kind == ObjectKind::Random) o.seed = salt;
    }
  };
  fill(1);
  const std::vector<HeapObject> before = rt.heap;
  HeapImage image;
  capture_heap_image(rt, image, 1);
  fill(-3);
  restore_heap_image(rt, image);
  for (int32_t r : made) {
    EXPECT_EQ(rt.get(r).ints, before[static_cast<size_t>(r)].ints) << r;
    EXPECT_EQ(rt.get(r).longs, before[static_cast<size_t>(r)].longs) << r;
    EXPECT_EQ(rt.get(r).seed, before[static_cast<size_t>(r)].seed) << r;
  }
}

TEST(HeapImage, RestoreEqualsAPlainCopyWhateverHappensToTheHeapBetween) {
  // Lengths around the point where short runs stop being copied in line, and
  // between capture and restore the changes a rollback meets: records
  // appended, records dropped and their indices reused by objects of other
  // lengths, and a holder last filled from a larger heap.
  struct Case {
    const char* name;
    bool larger_fill_first;  // the holder was filled from a larger heap before
    int32_t reuse_from;      // > 0: the heap is cut to this many of its records and regrown
    int32_t append;          // records appended after the capture
  };
  const Case cases[] = {
      {"values only", false, 0, 0},
      {"records appended", false, 0, 3},
      {"indices reused by other lengths", false, 5, 0},
      {"reused and appended", false, 9, 4},
      {"refill after a larger heap", true, 0, 0},
      {"refill after a larger heap, reused", true, 4, 2},
  };
  const int32_t lengths[] = {0, 1, 15, 16, 17, 40};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DojaRuntime rt;
    const size_t base = rt.heap.size();
    auto build = [&](int32_t shift) {
      for (int32_t n : lengths) {
        new_int_array(rt, n + shift);
        new_object(rt, 1, n + shift, (n + shift) % 19);
      }
      new_random(rt, 0x77);
    };
    auto scramble = [&](int32_t salt) {
      for (size_t r = 1; r < rt.heap.size(); ++r) {
        HeapObject& o = rt.heap[r];
        for (size_t k = 0; k < o.ints.size(); ++k) o.ints[k] = salt * static_cast<int32_t>(r * 1000 + k);
        for (size_t k = 0; k < o.longs.size(); ++k) o.longs[k] = -int64_t{salt} * static_cast<int64_t>(r * 1000 + k);
        if (o.kind == ObjectKind::Random) o.seed = salt;
      }
    };
    HeapImage image;
    if (c.larger_fill_first) {
      build(0);
      build(5);
      scramble(2);
      capture_heap_image(rt, image, 1);
      rt.heap.resize(base);
      image.object_count = 0;
    }
    build(0);
    scramble(1);
    const std::vector<HeapObject> before = rt.heap;
    capture_heap_image(rt, image, 1);
    size_t ints = 0, longs = 0;
    for (const HeapImagePart& p : image.parts) {
      ints += p.int_count;
      longs += p.long_count;
    }
    EXPECT_EQ(image.ints.size(), ints) << "an image holds its parts' values and no more";
    EXPECT_EQ(image.longs.size(), longs);

    if (c.reuse_from > 0) {
      rt.heap.resize(base + static_cast<size_t>(c.reuse_from));
      build(3);
    }
    for (int32_t k = 0; k < c.append; ++k) new_int_array(rt, 20 + k);
    scramble(-7);
    restore_heap_image(rt, image);

    ASSERT_EQ(rt.heap.size(), before.size());
    for (size_t r = 1; r < before.size(); ++r) {
      EXPECT_EQ(rt.heap[r].ints, before[r].ints) << r;
      EXPECT_EQ(rt.heap[r].longs, before[r].longs) << r;
      if (rt.heap[r].kind == ObjectKind::Random && before[r].kind == ObjectKind::Random) {
        EXPECT_EQ(rt.heap[r].seed, before[r].seed) << r;
      }
    }
  }
}

TEST(HeapImage, StartIndexZeroActsLikeOneAndTheCountSticks) {
  Heap h;
  HeapImage image;
  capture_heap_image(h.rt, image, 0);
  ASSERT_FALSE(image.parts.empty());
  EXPECT_EQ(image.parts.front().index, h.below);
  const uint64_t fixed = image.object_count;
  new_int_array(h.rt, 1);
  capture_heap_image(h.rt, image, 0);
  EXPECT_EQ(image.object_count, fixed);
  ASSERT_EQ(image.whole_objects.size(), 1u) << "records past a fixed count are kept whole";
  h.rt.heap.resize(fixed);
  restore_heap_image(h.rt, image);
  EXPECT_EQ(h.rt.object_count(), fixed + 1);
}

TEST(HeapImage, MoveLeavesTheSourceEmpty) {
  Heap h;
  HeapImage a;
  capture_heap_image(h.rt, a, 1);
  HeapImage b = std::move(a);
  EXPECT_TRUE(a.empty());
  EXPECT_FALSE(b.empty());
}

TEST(HeapImage, AMovedImageRestoresWhatItsSourceWould) {
  // An image with every list filled (a record appended past its fixed count
  // is kept whole), moved over a holder last filled from another heap.
  Heap h;
  HeapImage a;
  capture_heap_image(h.rt, a, 1);
  const int32_t late = new_int_array(h.rt, 3);
  *iaload(h.rt, late, 2) = 31;
  capture_heap_image(h.rt, a, 1);
  ASSERT_FALSE(a.longs.empty());
  ASSERT_EQ(a.whole_objects.size(), 1u);
  Heap other;
  other.change();
  new_int_array(other.rt, 5);  // a heap of another length
  HeapImage b;
  capture_heap_image(other.rt, b, 1);
  b = std::move(a);
  EXPECT_TRUE(a.ints.empty() && a.longs.empty() && a.parts.empty() && a.whole_objects.empty());

  h.change();
  *iaload(h.rt, late, 2) = 7;
  new_int_array(h.rt, 1);  // made after the capture
  restore_heap_image(h.rt, b);
  EXPECT_EQ(*field_i32(h.rt, h.object, 3), 0);
  EXPECT_EQ(*field_i64(h.rt, h.object, 1), 0);
  EXPECT_EQ(h.rt.get(h.random).seed, 0x123456789ALL);
  EXPECT_EQ(h.rt.get(h.paletted).image->palette_ref, h.palette_a);
  ASSERT_EQ(h.rt.object_count(), static_cast<uint64_t>(late) + 1);
  EXPECT_EQ(*iaload(h.rt, late, 2), 31);
}

// A watched image copies a record when get() first hands it out: whatever
// way its caller then writes the record (a pointer or reference kept while
// other records are reached and made, a vector grown or emptied), the
// restore brings back what the record held when the watch first reached it.
TEST(WatchedHeapImage, RestoreBringsBackEveryRecordReachedWhileItWatched) {
  struct Case {
    const char* name;
    std::function<void(Heap&)> write;
  };
  const Case cases[] = {
      {"every kind changed through its accessors", [](Heap& h) { h.change(); }},
      {"a pointer kept while other records are reached and made",
       [](Heap& h) {
         int32_t* kept = iaload(h.rt, h.ints, 2);
         int64_t* field = field_i64(h.rt, h.object, 0);
         for (int k = 0; k < 50; ++k) new_int_array(h.rt, 3);
         *iaload(h.rt, h.refs, 0) = h.object;
         *kept = 123;
         *field = 456;
       }},
      {"a reference kept, its vectors regrown and emptied",
       [](Heap& h) {
         HeapObject& o = h.rt.get(h.object);
         HeapObject& a = h.rt.get(h.ints);
         h.rt.get(h.refs).ints.clear();
         o.ints.assign(40, 5);
         o.longs.clear();
         a.ints.push_back(8);
       }},
      {"read first, written on a later reach",
       [](Heap& h) {
         const int32_t seen = *iaload(h.rt, h.ints, 1) + static_cast<int32_t>(h.rt.get(h.random).seed);
         *iaload(h.rt, h.ints, 1) = seen + 1;
         h.rt.get(h.random).seed = 7;
         *iaload(h.rt, h.ints, 1) = seen + 2;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Heap h;
    *iaload(h.rt, h.ints, 1) = 31;
    *iaload(h.rt, h.ints, 2) = 32;
    *field_i64(h.rt, h.object, 0) = 64;
    *field_i32(h.rt, h.object, 5) = 65;
    *iaload(h.rt, h.below, 0) = 4;
    const std::vector<HeapObject> before = h.rt.heap;
    WatchedHeapImage w;
    ASSERT_TRUE(w.begin(h.rt, static_cast<uint64_t>(h.object)));
    EXPECT_TRUE(h.rt.heap_watched());
    c.write(h);
    w.restore();
    EXPECT_FALSE(h.rt.heap_watched());

    ASSERT_EQ(h.rt.object_count(), before.size()) << "records made while it watched are gone";
    for (int32_t r : {h.object, h.ints, h.refs, h.random}) {
      EXPECT_EQ(h.rt.get(r).ints, before[static_cast<size_t>(r)].ints) << r;
      EXPECT_EQ(h.rt.get(r).longs, before[static_cast<size_t>(r)].longs) << r;
      EXPECT_EQ(h.rt.get(r).seed, before[static_cast<size_t>(r)].seed) << r;
    }
    EXPECT_EQ(h.rt.get(h.paletted).image->palette_ref, h.palette_a);
    for (const HeapImagePart& p : w.image().parts)
      EXPECT_LT(static_cast<uint64_t>(p.index), before.size()) << "a record made while it watched is not copied";
  }
  // As a whole capture: records below the start and what no image covers
  // keep the change.
  Heap h;
  WatchedHeapImage w;
  ASSERT_TRUE(w.begin(h.rt, static_cast<uint64_t>(h.object)));
  h.change();
  w.restore();
  EXPECT_EQ(*iaload(h.rt, h.below, 0), 99);
  EXPECT_EQ(baload(h.rt, h.bytes, 1), 9);
  EXPECT_EQ(h.rt.get(h.text).text, "changed");
}

TEST(WatchedHeapImage, EachWatchCopiesWhatItFirstReachesItself) {
  Heap h;
  WatchedHeapImage w;
  ASSERT_TRUE(w.begin(h.rt, 1));
  *iaload(h.rt, h.ints, 0) = 1;
  *iaload(h.rt, h.ints, 0) = 2;
  w.restore();
  EXPECT_EQ(*iaload(h.rt, h.ints, 0), 0);
  ASSERT_EQ(w.image().parts.size(), 1u) << "a record is copied once per watch";
  EXPECT_EQ(w.image().parts[0].index, h.ints);

  // Between two watches the record changes with no watch on; the next watch
  // reaches it again and gives back that value, not the first watch's.
  *iaload(h.rt, h.ints, 0) = 5;
  *field_i32(h.rt, h.object, 0) = 3;
  ASSERT_TRUE(w.begin(h.rt, 1));
  *iaload(h.rt, h.ints, 0) = 6;
  *field_i32(h.rt, h.object, 0) = 9;
  w.restore();
  EXPECT_EQ(*iaload(h.rt, h.ints, 0), 5);
  EXPECT_EQ(*field_i32(h.rt, h.object, 0), 3) << "a record the first watch never reached";

  // A third watch that reaches nothing puts nothing back.
  *iaload(h.rt, h.ints, 0) = 8;
  ASSERT_TRUE(w.begin(h.rt, 1));
  w.restore();
  EXPECT_TRUE(w.image().parts.empty());
  EXPECT_EQ(*iaload(h.rt, h.ints, 0), 8);
}

TEST(WatchedHeapImage, WatchesDoNotNestAndARewatchAllocatesNothing) {
  Heap h;
  WatchedHeapImage outer, inner;
  ASSERT_TRUE(outer.begin(h.rt, 1));
  EXPECT_FALSE(inner.begin(h.rt, 1)) << "a second watch while one is on";
  h.change();
  inner.restore();
  EXPECT_TRUE(h.rt.heap_watched()) << "the refused watch leaves the running one on";
  outer.restore();
  EXPECT_EQ(*iaload(h.rt, h.ints, 7), 0);
  ASSERT_TRUE(inner.begin(h.rt, 1));
  inner.restore();
  {
    AllocationCount allocations;
    ASSERT_TRUE(outer.begin(h.rt, 1));
    h.change();
    outer.restore();
    EXPECT_EQ(allocations.count(), 0u);
  }
  EXPECT_EQ(*iaload(h.rt, h.ints, 7), 0);
}

// A watch restored once is over: restoring it again neither writes its old
// copies over what changed since nor ends the watch another bracket runs.
TEST(WatchedHeapImage, ARestoredWatchIsOver) {
  Heap h;
  WatchedHeapImage first, second;
  ASSERT_TRUE(first.begin(h.rt, 1));
  *iaload(h.rt, h.ints, 7) = 5;
  first.restore();
  EXPECT_EQ(*iaload(h.rt, h.ints, 7), 0);
  *iaload(h.rt, h.ints, 7) = 6;
  ASSERT_TRUE(second.begin(h.rt, 1));
  first.restore();
  EXPECT_EQ(*iaload(h.rt, h.ints, 7), 6);
  EXPECT_TRUE(h.rt.heap_watched()) << "the second bracket still watches";
  *iaload(h.rt, h.ints, 7) = 7;
  second.restore();
  EXPECT_EQ(*iaload(h.rt, h.ints, 7), 6);
}

namespace {

// Two heaps that get the same writes, saves and loads: `a` keeps its slots
// in a HeapHistory (with a watched bracket around its renders), `b` as whole
// images taken at each save (a whole image around its renders). The model
// says which slots the history's chain holds.
struct HistoryTwins {
  static constexpr size_t kSlots = 16;
  Heap a, b;
  HeapHistory history{kSlots};
  HeapImage whole[kSlots];
  std::vector<size_t> chain;  // oldest first
  uint64_t counts[kSlots] = {};
  std::vector<int32_t> covered;  // records whose ints the writes change
  HeapImage custom_a, custom_b;
  bool custom_taken = false;
  uint64_t start;
  std::mt19937 rng;

  explicit HistoryTwins(uint32_t seed) : start(static_cast<uint64_t>(a.object)), rng(seed) {
    covered = {a.object, a.ints, a.refs, a.random};
  }
  uint32_t pick(uint32_t n) { return static_cast<uint32_t>(rng() % n); }

  // One write of battle code, the same on both heaps.
  void write() {
    covered.erase(std::remove_if(covered.begin(), covered.end(),
                                 [&](int32_t r) { return static_cast<uint64_t>(r) >= a.rt.object_count(); }),
                  covered.end());
    const int32_t r = covered[pick(static_cast<uint32_t>(covered.size()))];
    const int32_t v = static_cast<int32_t>(rng());
    const uint32_t kind = pick(8);
    for (DojaRuntime* rt : {&a.rt, &b.rt}) {
      HeapObject& o = rt->get(r);
      switch (kind) {
        case 0:
          o.ints.push_back(v);
          break;
        case 1:
          if (!o.ints.empty()) o.ints.pop_back();
          break;
        case 2:
          *field_i64(*rt, a.object, 1) = v;
          break;
        case 3:
          rt->get(a.random).seed = v;
          break;
        case 4:
          rt->get(a.paletted).image->palette_ref = v % 2 ? a.palette_a : a.palette_b;
          break;
        case 5:
          *iaload(*rt, a.below, 1) = v;
          break;
        default:
          if (!o.ints.empty()) o.ints[static_cast<size_t>(v & 0x7fff) % o.ints.size()] = v;
          break;
      }
    }
  }
  void append() {
    const int32_t n = static_cast<int32_t>(pick(5));
    const bool array = pick(2) == 0;
    int32_t made = 0;
    for (DojaRuntime* rt : {&a.rt, &b.rt}) made = array ? new_int_array(*rt, n) : new_object(*rt, 3, n, 1);
    covered.push_back(made);
  }
  void save(size_t slot) {
    history.save(a.rt, slot, start);
    whole[slot].object_count = 0;
    capture_heap_image(b.rt, whole[slot], start);
    counts[slot] = b.rt.object_count();
    chain.erase(std::remove(chain.begin(), chain.end(), slot), chain.end());
    chain.push_back(slot);
  }
  void load(size_t slot) {
    ASSERT_TRUE(history.load(a.rt, slot));
    restore_heap_image(b.rt, whole[slot]);
    chain.erase(std::find(chain.begin(), chain.end(), slot) + 1, chain.end());
  }
  void render() {
    WatchedHeapImage bracket;
    HeapImage image;
    ASSERT_TRUE(bracket.begin(a.rt, start));
    capture_heap_image(b.rt, image, start);
    for (int k = static_cast<int>(pick(4)); k >= 0; --k) pick(3) == 0 ? append() : write();
    bracket.restore();
    restore_heap_image(b.rt, image);
  }
  // A whole image taken at a save and put back later, as the custom
  // screen's.
  void take_custom() {
    custom_a.object_count = custom_b.object_count = 0;
    capture_heap_image(a.rt, custom_a, start);
    capture_heap_image(b.rt, custom_b, start);
    custom_taken = true;
  }
  void custom() {
    if (!custom_taken) return;
    // A restore that drops records a slot holds begins the history afresh.
    if (!chain.empty() && custom_a.object_count < counts[chain.back()]) chain.clear();
    restore_heap_image(a.rt, custom_a);
    restore_heap_image(b.rt, custom_b);
    custom_taken = false;
  }

  void expect_same() {
    ASSERT_EQ(a.rt.object_count(), b.rt.object_count());
    for (size_t i = 1; i < a.rt.heap.size(); ++i) {
      const HeapObject& x = a.rt.heap[i];
      const HeapObject& y = b.rt.heap[i];
      ASSERT_EQ(x.ints, y.ints) << "record " << i;
      ASSERT_EQ(x.longs, y.longs) << "record " << i;
      ASSERT_EQ(x.seed, y.seed) << "record " << i;
      if (x.image) {
        ASSERT_EQ(x.image->palette_ref, y.image->palette_ref) << "record " << i;
      }
    }
    for (size_t s = 0; s < kSlots; ++s)
      ASSERT_EQ(history.holds(a.rt, s), std::find(chain.begin(), chain.end(), s) != chain.end()) << "slot " << s;
  }
};

}  // namespace

// Random battle writes (elements, fields, seeds, palette choices, arrays
// grown and shrunk, records made), saves in turn with now and then one out
// of turn, loads of held slots, renders in a bracket and a whole image put
// back: every load gives the heap a whole image gives.
TEST(HeapHistory, LoadsGiveWhatWholeImagesTakenAtTheSaveGive) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    HistoryTwins t(seed);
    uint32_t turn = 0;
    for (int step = 0; step < 4000 && !::testing::Test::HasFatalFailure(); ++step) {
      const uint32_t op = t.pick(100);
      if (op < 55) {
        t.write();
      } else if (op < 59) {
        t.append();
      } else if (op < 80) {
        t.save(t.pick(10) == 0 ? t.pick(HistoryTwins::kSlots) : turn++ % HistoryTwins::kSlots);
        if (!t.custom_taken && t.pick(4) == 0) t.take_custom();
      } else if (op < 88) {
        if (t.chain.empty()) continue;
        t.load(t.chain[t.pick(static_cast<uint32_t>(t.chain.size()))]);
        t.expect_same();
      } else if (op < 96) {
        t.render();
      } else {
        t.custom();
      }
    }
    t.expect_same();
  }
}

TEST(HeapHistory, RefusesASlotItDoesNotHoldAndEndsWithTheHeapReplaced) {
  Heap h;
  HeapHistory history(4);
  const uint64_t start = static_cast<uint64_t>(h.object);
  EXPECT_FALSE(history.load(h.rt, 0)) << "nothing saved";
  history.save(h.rt, 0, start);
  *iaload(h.rt, h.ints, 0) = 1;
  history.save(h.rt, 1, start);
  *iaload(h.rt, h.ints, 0) = 2;
  history.save(h.rt, 2, start);
  *iaload(h.rt, h.ints, 0) = 3;
  ASSERT_TRUE(history.load(h.rt, 1));
  EXPECT_EQ(*iaload(h.rt, h.ints, 0), 1);
  EXPECT_FALSE(history.holds(h.rt, 2)) << "a slot after the loaded one";
  const std::vector<HeapObject> now = h.rt.heap;
  EXPECT_FALSE(history.load(h.rt, 2));
  EXPECT_EQ(h.rt.get(h.ints).ints, now[static_cast<size_t>(h.ints)].ints) << "a refused load changes nothing";
  ASSERT_TRUE(history.load(h.rt, 0));
  EXPECT_EQ(*iaload(h.rt, h.ints, 0), 0);

  // Another runtime's saves begin the history afresh; the first runtime's
  // slots are gone.
  {
    Heap other;
    history.save(other.rt, 3, static_cast<uint64_t>(other.object));
    EXPECT_FALSE(history.holds(h.rt, 0));
    EXPECT_TRUE(history.holds(other.rt, 3));
  }
  EXPECT_FALSE(history.holds(h.rt, 3)) << "the runtime went away";

  history.save(h.rt, 0, start);
  RuntimeCheckpoint cp;
  capture_runtime_checkpoint(h.rt, cp);
  restore_runtime_checkpoint(h.rt, cp);
  EXPECT_FALSE(h.rt.heap_watched(HeapWatchSeat::History));
  EXPECT_FALSE(history.holds(h.rt, 0)) << "a heap replaced whole";

  // A fresh history moved over one that holds slots leaves it holding none;
  // so does a move out of it, into a history or a new one.
  history.save(h.rt, 1, start);
  HeapHistory fresh(4);
  history = std::move(fresh);
  EXPECT_TRUE(history.empty());
  EXPECT_FALSE(history.holds(h.rt, 1));
  history.save(h.rt, 2, start);
  HeapHistory target(4);
  target = std::move(history);
  EXPECT_TRUE(history.empty() && target.empty());
  EXPECT_FALSE(history.holds(h.rt, 2) || target.holds(h.rt, 2));
  history.save(h.rt, 3, start);
  HeapHistory moved(std::move(history));
  EXPECT_TRUE(history.empty() && moved.empty());
  EXPECT_FALSE(history.holds(h.rt, 3) || moved.holds(h.rt, 3));
}

TEST(RuntimeCheckpoint, RestoreGivesTheCapturedHeapAndPeerContentsBack) {
  Heap h;
  const std::vector<HeapObject> before = h.rt.heap;
  RuntimeCheckpoint cp;
  capture_runtime_checkpoint(h.rt, cp);
  h.change();
  new_string(h.rt, "made in battle");
  h.rt.hd_text_layer.assign(64, 0u);
  h.rt.hd_text_layer[7] = 0x80FFFFFFu;  // battle text in the HD font
  restore_runtime_checkpoint(h.rt, cp);

  ASSERT_EQ(h.rt.object_count(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(h.rt.heap[i].ints, before[i].ints) << i;
    EXPECT_EQ(h.rt.heap[i].longs, before[i].longs) << i;
    EXPECT_EQ(h.rt.heap[i].bytes, before[i].bytes) << i;
    EXPECT_EQ(h.rt.heap[i].text, before[i].text) << i;
    EXPECT_EQ(h.rt.heap[i].seed, before[i].seed) << i;
  }
  EXPECT_EQ(h.rt.get(h.paletted).image->palette_ref, h.palette_a);
  EXPECT_EQ(h.rt.get(h.palette_a).palette->entries[0], 0x111111);
  EXPECT_EQ(h.rt.get(h.image).image->pixels, std::vector<uint32_t>(16, 0xFF0000FFu));
  EXPECT_TRUE(h.rt.get(h.image).image->text.empty()) << "no battle text on a restored image";
  EXPECT_EQ(h.rt.text_layer[10], 0u);
  EXPECT_EQ(h.rt.hd_text_layer, std::vector<uint32_t>(64, 0u)) << "nor on the screen's HD text layer";
}

TEST(RuntimeCheckpoint, RefillAndRestoreOfTheSameHeapAllocateNothing) {
  Heap h;
  RuntimeCheckpoint cp;
  HeapImage image;
  capture_runtime_checkpoint(h.rt, cp);
  capture_heap_image(h.rt, image, 1);
  h.change();
  restore_runtime_checkpoint(h.rt, cp);
  {
    AllocationCount allocations;
    capture_runtime_checkpoint(h.rt, cp);
    image.object_count = 0;
    capture_heap_image(h.rt, image, 1);
    restore_heap_image(h.rt, image);
    restore_runtime_checkpoint(h.rt, cp);
    EXPECT_EQ(allocations.count(), 0u);
  }
}

// A checkpoint is refilled at each match's start: nothing of the last one's
// lists is written back by the next restore.
TEST(RuntimeCheckpoint, ARefillKeepsNothingOfTheLastCapture) {
  Heap h;
  h.rt.get(h.image).image->text.assign(16, 0x80112233u);
  h.rt.get(h.image).image->hd_text.assign(64, 0x80445566u);
  const uint64_t objects = h.rt.object_count();
  new_palette(h.rt, 0x333333);
  new_paletted_image(h.rt, h.palette_b);
  new_image(h.rt, 0xFF00FF00u);
  RuntimeCheckpoint cp;
  capture_runtime_checkpoint(h.rt, cp);
  // The next match starts over a picture with no text on it, and without
  // the last match's palette and two pictures.
  h.rt.get(h.image).image->text.clear();
  h.rt.get(h.image).image->hd_text.clear();
  h.rt.shrink_heap(objects);
  capture_runtime_checkpoint(h.rt, cp);
  EXPECT_TRUE(cp.image_text_layer1.empty());
  EXPECT_TRUE(cp.image_text_layer2.empty());
  EXPECT_EQ(cp.palettes.size(), 2u);
  EXPECT_EQ(cp.image_pixels.size(), 1u);
  EXPECT_EQ(cp.palette_refs.size(), 1u);
  h.change();
  restore_runtime_checkpoint(h.rt, cp);
  EXPECT_EQ(h.rt.object_count(), objects);
  EXPECT_TRUE(h.rt.get(h.image).image->text.empty());
  EXPECT_TRUE(h.rt.get(h.image).image->hd_text.empty());
}

TEST(RuntimeCheckpoint, MoveTakesTheListsOver) {
  Heap h;
  // An image with text drawn on both of its layers before the match.
  const std::vector<uint32_t> text(16, 0x80112233u), hd_text(64, 0x80445566u);
  h.rt.get(h.image).image->text = text;
  h.rt.get(h.image).image->hd_text = hd_text;
  RuntimeCheckpoint a;
  capture_runtime_checkpoint(h.rt, a);
  RuntimeCheckpoint b;
  b = std::move(a);
  EXPECT_TRUE(a.empty());
  EXPECT_TRUE(a.palettes.empty());
  EXPECT_TRUE(a.image_pixels.empty());
  EXPECT_TRUE(a.image_text_layer1.empty());
  EXPECT_TRUE(a.image_text_layer2.empty());
  EXPECT_TRUE(a.palette_refs.empty());
  EXPECT_EQ(b.heap.size(), h.rt.heap.size());
  EXPECT_EQ(b.palettes.size(), 2u);
  EXPECT_EQ(b.image_pixels.size(), 1u);
  EXPECT_EQ(b.image_text_layer1.size(), 1u);
  EXPECT_EQ(b.image_text_layer2.size(), 1u);
  EXPECT_EQ(b.palette_refs.size(), 1u);
  // The moved checkpoint gives both layers back over the battle's text.
  h.change();
  h.rt.get(h.image).image->hd_text.assign(64, 0x80FFFFFFu);
  restore_runtime_checkpoint(h.rt, b);
  EXPECT_EQ(h.rt.get(h.image).image->text, text);
  EXPECT_EQ(h.rt.get(h.image).image->hd_text, hd_text);
  // A match's end gives the storage of every list back.
  b.release();
  EXPECT_EQ(b.heap.capacity() + b.palettes.capacity() + b.image_pixels.capacity() + b.image_text_layer1.capacity() +
                b.image_text_layer2.capacity() + b.palette_refs.capacity(),
            0u);
}
