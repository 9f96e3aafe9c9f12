// A heap compared record by record with a heap image taken earlier: the
// rollback tests' check that a slot loaded from its undo records gives the
// heap a whole image gives.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pvp/common/heap_image.h"
#include "runtime/gfx/images.h"

namespace tovra::pvp::testing {

// The values `image` holds, record by record; the arrays `present_refs`
// (what passes through a restore unchanged) hold `present` instead.
inline void expect_heap_as_imaged(DojaRuntime& rt, const HeapImage& image, const std::vector<int32_t>& present_refs,
                                  const std::vector<std::vector<int32_t>>& present) {
  ASSERT_EQ(rt.object_count(), image.object_count);
  const int32_t* ints = image.ints.data();
  const int64_t* longs = image.longs.data();
  for (const HeapImagePart& p : image.parts) {
    const HeapObject& o = rt.heap[static_cast<size_t>(p.index)];
    const auto kept = std::find(present_refs.begin(), present_refs.end(), p.index);
    if (kept != present_refs.end()) {
      EXPECT_EQ(o.ints, present[static_cast<size_t>(kept - present_refs.begin())]) << "array " << p.index;
    } else {
      ASSERT_EQ(o.ints, std::vector<int32_t>(ints, ints + p.int_count)) << "record " << p.index;
      ASSERT_EQ(o.longs, std::vector<int64_t>(longs, longs + p.long_count)) << "record " << p.index;
      if (o.kind == ObjectKind::Random) {
        ASSERT_EQ(o.seed, p.seed) << "record " << p.index;
      }
    }
    ints += p.int_count;
    longs += p.long_count;
  }
  for (const PaletteRef& r : image.palette_refs)
    EXPECT_EQ(rt.heap[r.index].image->palette_ref, r.palette) << "record " << r.index;
}

// The arrays' present contents.
inline std::vector<std::vector<int32_t>> array_contents(DojaRuntime& rt, const std::vector<int32_t>& refs) {
  std::vector<std::vector<int32_t>> out;
  for (int32_t r : refs) out.push_back(rt.get(r).ints);
  return out;
}

}  // namespace tovra::pvp::testing
