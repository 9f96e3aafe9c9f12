// Compares the arrays that a game's statics hold with the shapes of their
// entries in the game's statics list ("int[42][1][1]", "String[69]",
// "int[4][]": an open dimension is not checked).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/common/registry.h"
#include "runtime/doja_runtime.h"

namespace tovra::test {

// The first mismatch of the array at `ref` against dimensions dims[d..] of
// `shape`, or "" when it matches.
inline std::string shape_mismatch(DojaRuntime& rt, int32_t ref, const games::ArrayShape& shape, int32_t d) {
  if (d == shape.dims) return "";
  if (ref == 0) return "null at dimension " + std::to_string(d);
  const HeapObject& o = rt.get(ref);
  const bool last = d + 1 == shape.dims;
  const ObjectKind want = !last ? ObjectKind::RefArray
                          : shape.elem == 'I' ? ObjectKind::IntArray
                          : shape.elem == 'B' ? ObjectKind::ByteArray
                                              : ObjectKind::RefArray;
  if (o.kind != want) return "wrong element kind at dimension " + std::to_string(d);
  const int64_t n = array_length(rt, ref);
  if (shape.len[d] >= 0 && n != shape.len[d]) {
    return "length " + std::to_string(n) + " at dimension " + std::to_string(d);
  }
  if (last) return "";
  for (int32_t i = 0; i < n; ++i) {
    const int32_t row = *iaload(rt, ref, i);
    if (row == 0) continue;  // an open row not made yet
    std::string m = shape_mismatch(rt, row, shape, d + 1);
    if (!m.empty()) return "row " + std::to_string(i) + ": " + m;
  }
  return "";
}

struct ShapeCensus {
  std::vector<std::string> checked;  // the array statics that hold an array
  std::vector<std::string> unmade;   // statics of a fully given shape that hold null
};

// Checks every array static of `info` that holds an array.
template <size_t N>
ShapeCensus expect_listed_shapes(DojaRuntime& rt, const games::StaticInfo (&info)[N]) {
  ShapeCensus census;
  for (const games::StaticInfo& s : info) {
    const games::ArrayShape shape = games::parse_shape(s.shape);
    if (shape.elem == 0 || !s.i32) continue;
    if (*s.i32 == 0) {
      if (shape.sized) census.unmade.push_back(s.name);
      continue;
    }
    EXPECT_EQ(shape_mismatch(rt, *s.i32, shape, 0), "") << s.cls << "." << s.name << " " << s.shape;
    census.checked.push_back(s.name);
  }
  return census;
}

}  // namespace tovra::test
