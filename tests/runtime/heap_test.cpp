/*
 * Checks the runtime's object heap: how references are handed out, how arrays and fields are read
 * and written, and what a failed check throws. A reference is a position in the heap, with 0 for
 * null and 1 for the reserved exception, so equal allocations in equal order give equal
 * references. iaload and field_i32 return a pointer to the element, which the tests use for
 * reading and writing alike. Failed checks surface as a JavaException carrying the place, index
 * and length.
 */
#include <gtest/gtest.h>

#include "runtime/doja_runtime.h"

using namespace tovra;

namespace {

// One failing operation with the where, index and length its JavaException must carry.
struct ThrowCase {
  const char* name;
  std::function<void(DojaRuntime&, int32_t)> op;
  const char* where;
  int32_t index;
  int32_t length;
};

}  // namespace

TEST(Heap, ConstructionHasNullAndReservedException) {
  DojaRuntime rt;
  // References 0 and 1 are taken from the start, so the first object made afterwards gets
  // reference 2.
  EXPECT_EQ(rt.object_count(), 2u);
  EXPECT_EQ(rt.get(1).kind, ObjectKind::ReservedException);
  EXPECT_EQ(DojaRuntime::current(), &rt);
  EXPECT_EQ(rt.save_offset, 300u);
  EXPECT_EQ(rt.save_length, 1748u);
  EXPECT_EQ(rt.virtual_clock_ms, 1000);
  EXPECT_EQ(rt.tap_x, -1);
  EXPECT_EQ(rt.tap_y, -1);
  EXPECT_EQ(rt.fps, 60u);
}

TEST(Heap, FailedChecksThrowWithWhereIndexAndLength) {
  DojaRuntime rt;
  int32_t ia = new_int_array(rt, 3);
  int32_t ba = new_byte_array(rt, 2);
  int32_t obj = new_object(rt, 7, 4, 1);
  // Taken after the three allocations: 2 + 3 = 5, which is the first reference past the end.
  int32_t size = static_cast<int32_t>(rt.object_count());
  // Indices sit just outside the valid range, such as -1 and 3 for three elements. A bad reference
  // reports the heap's size as length, a bad element the array's own; a negative array size
  // reports "java" with 0 and 0.
  std::vector<ThrowCase> cases = {
      {"get null", [](DojaRuntime& r, int32_t) { r.get(0); }, "get", 0, size},
      {"get past end", [size](DojaRuntime& r, int32_t) { r.get(size); }, "get", size, size},
      {"get negative", [](DojaRuntime& r, int32_t) { r.get(-5); }, "get", -5, size},
      {"field past end", [obj](DojaRuntime& r, int32_t) { field_i32(r, obj, 4); }, "field_i32", 4, 4},
      {"iaload -1", [ia](DojaRuntime& r, int32_t) { iaload(r, ia, -1); }, "iaload", -1, 3},
      {"iaload 3", [ia](DojaRuntime& r, int32_t) { iaload(r, ia, 3); }, "iaload", 3, 3},
      {"baload 2", [ba](DojaRuntime& r, int32_t) { baload(r, ba, 2); }, "baload", 2, 2},
      {"bastore -1", [ba](DojaRuntime& r, int32_t) { bastore(r, ba, -1, 0); }, "bastore", -1, 2},
      {"negative int array", [](DojaRuntime& r, int32_t) { new_int_array(r, -1); }, "java", 0, 0},
      {"negative byte array", [](DojaRuntime& r, int32_t) { new_byte_array(r, -1); }, "java", 0, 0},
      {"negative ref array", [](DojaRuntime& r, int32_t) { new_ref_array(r, -1); }, "java", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t before = rt.object_count();
    try {
      c.op(rt, 0);
      ADD_FAILURE() << "no throw";
    } catch (const JavaException& e) {
      // The exception points at the object reserved at construction, so throwing needs no new heap
      // entry.
      EXPECT_EQ(e.ref, 1);
      EXPECT_STREQ(e.where, c.where);
      EXPECT_EQ(e.index, c.index);
      EXPECT_EQ(e.length, c.length);
      EXPECT_STREQ(e.what(), "JavaException");
    }
    EXPECT_EQ(rt.object_count(), before);  // nothing appended by a failed check
  }
}

TEST(Heap, ElementAccessAndLengths) {
  DojaRuntime rt;
  int32_t ba = new_byte_array(rt, 4);
  // Only the low byte 0xFF is stored, and it reads back sign-extended as -1, like a Java byte.
  bastore(rt, ba, 1, 0x1FF);
  EXPECT_EQ(baload(rt, ba, 1), -1);
  EXPECT_EQ(array_length(rt, ba), 4);
  int32_t empty = new_int_array(rt, 0);
  // An empty array is still an object of its own, distinct from null and from the reserved
  // exception.
  EXPECT_GT(empty, 1);
  EXPECT_EQ(array_length(rt, empty), 0);
  int32_t refs = new_ref_array(rt, 5);
  EXPECT_EQ(array_length(rt, refs), 5);
  *iaload(rt, refs, 4) = ba;
  EXPECT_EQ(*iaload(rt, refs, 4), ba);
  int32_t obj = new_object(rt, 12, 3, 2);
  EXPECT_EQ(rt.get(obj).class_id, 12);
  // For a plain object the length is its number of int fields.
  EXPECT_EQ(array_length(rt, obj), 3);
  *field_i32(rt, obj, 2) = 77;
  EXPECT_EQ(rt.get(obj).ints[2], 77);
}

TEST(Heap, NestedArraysAreAllocatedOuterFirst) {
  DojaRuntime rt;
  int32_t r = new_int_array_2d(rt, 2, 3);
  // The outer array comes first and its rows follow directly, so r[0] is r + 1 and r[1] is r + 2.
  EXPECT_EQ(*iaload(rt, r, 0), r + 1);
  EXPECT_EQ(*iaload(rt, r, 1), r + 2);
  EXPECT_EQ(array_length(rt, r + 1), 3);
  int32_t b = new_byte_array_2d(rt, 3, 2);
  EXPECT_EQ(rt.get(*iaload(rt, b, 2)).kind, ObjectKind::ByteArray);
  int32_t t = new_int_array_3d(rt, 2, 2, 5);
  int32_t mid = *iaload(rt, t, 1);
  EXPECT_EQ(rt.get(mid).kind, ObjectKind::RefArray);
  EXPECT_EQ(array_length(rt, *iaload(rt, mid, 1)), 5);
  // The last array of the last row is the newest object, so its reference is the heap's count
  // minus one.
  EXPECT_EQ(static_cast<int32_t>(rt.object_count()) - 1, *iaload(rt, mid, 1));
  // Growing past the reserved capacity keeps every reference valid.
  int32_t big = new_int_array_2d(rt, 70000, 1);
  // Row 69999 is the 70,000th object after the outer array.
  EXPECT_EQ(*iaload(rt, big, 69999), big + 70000);
}

TEST(Heap, ReferencesAreStableAcrossTwoRuntimes) {
  std::vector<int32_t> a, b;
  // Each pass builds a fresh runtime and repeats the same allocations; references would differ if
  // they depended on addresses or on an earlier runtime.
  for (auto* out : {&a, &b}) {
    DojaRuntime rt;
    out->push_back(new_object(rt, 1, 0, 0));
    out->push_back(new_int_array_2d(rt, 3, 3));
    out->push_back(new_string(rt, "x"));
  }
  EXPECT_EQ(a, b);
}

TEST(Heap, CopiesForNativeCode) {
  DojaRuntime rt;
  int32_t arr = new_ref_array(rt, 3);
  bool flag = false;
  // The old entry must vanish: the call replaces the vector's contents rather than adding to them.
  std::vector<std::string> v{"stale"};
  string_array_to_vector(rt, arr, v, flag);
  EXPECT_EQ(v, (std::vector<std::string>{"", "", ""}));
  // An array of nulls leaves the flag false; the second call, with two elements set, turns it
  // true.
  EXPECT_FALSE(flag);
  *iaload(rt, arr, 1) = new_string(rt, "abc");
  *iaload(rt, arr, 2) = new_int_array(rt, 1);  // not a String: empty
  string_array_to_vector(rt, arr, v, flag);
  EXPECT_EQ(v, (std::vector<std::string>{"", "abc", ""}));
  EXPECT_TRUE(flag);

  const int32_t empty = new_int_array(rt, 0);
  const int32_t ints = new_int_array(rt, 3);
  *iaload(rt, ints, 0) = 5;
  *iaload(rt, ints, 2) = -9;
  // Null and negative references give an empty vector instead of throwing, and the element never
  // written, ints[1], reads as 0.
  const struct {
    int32_t ref;
    std::vector<int32_t> elements;
  } int_cases[] = {{0, {}}, {-4, {}}, {empty, {}}, {ints, {5, 0, -9}}};
  for (const auto& c : int_cases) EXPECT_EQ(int_array_to_vector(rt, c.ref), c.elements) << "ref " << c.ref;
  try {
    // The count is the first unused reference; unlike a negative one it reaches the heap's own
    // check and throws from "get".
    int_array_to_vector(rt, static_cast<int32_t>(rt.object_count()));
    ADD_FAILURE() << "a reference past the heap";
  } catch (const JavaException& e) {
    EXPECT_STREQ(e.where, "get");
  }
}

TEST(Heap, PresenterSoundChecksTagAndIndex) {
  DojaRuntime rt;
  rt.presenters.push_back(PresenterSlot{0, 42, 100});
  // A presenter reference is the tag combined with a slot index. Index 1 lies past the only slot,
  // and the last two values lack the tag, so these give 0 rather than slot 0's sound 42.
  EXPECT_EQ(rt.presenter_sound(kPresenterTag | 0), 42);
  EXPECT_EQ(rt.presenter_sound(kPresenterTag | 1), 0);
  EXPECT_EQ(rt.presenter_sound(0), 0);
  EXPECT_EQ(rt.presenter_sound(0x30000000), 0);
}
