// Array statics made from their shape in a game's statics list, so that a
// static's dimensions are written once: `sf_app_HvCanvas_tip_tbl =
// TOVRA_STATIC_ARRAY(rt, HvCanvas, tip_tbl)` makes the "int[512]" of its
// entry. The shape is read at compile time; a shape with an open dimension
// ("int[4][]") or a list of start values of another length does not compile.
#pragma once
#include <cstddef>
#include <cstdint>

#include "games/common/jio.h"
#include "runtime/doja_runtime.h"

namespace tovra::games {

// An array type of the list: element 'I' (int), 'B' (byte) or 'R' (any
// reference), its dimensions' lengths (outermost first; -1 for an open one)
// and whether every one is given.
struct ArrayShape {
  char elem = 0;  // 0: not an array type
  int32_t dims = 0;
  int32_t len[4] = {};
  bool sized = true;
};

constexpr bool shape_same(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

constexpr ArrayShape parse_shape(const char* s) {
  ArrayShape a;
  size_t n = 0;
  while (s[n] != 0 && s[n] != '[') ++n;
  if (s[n] != '[') return a;
  a.elem = n == 3 && shape_same(s, "int", 3) ? 'I' : n == 4 && shape_same(s, "byte", 4) ? 'B' : 'R';
  while (s[n] == '[') {
    ++n;
    int32_t v = 0;
    bool digits = false;
    while (s[n] >= '0' && s[n] <= '9') {
      v = v * 10 + (s[n++] - '0');
      digits = true;
    }
    if (s[n] != ']' || a.dims == 4) return ArrayShape{};
    ++n;
    a.sized = a.sized && digits;
    a.len[a.dims++] = digits ? v : -1;
  }
  if (s[n] != 0) return ArrayShape{};
  return a;
}

// The array a static of shape `Shape` starts with: every dimension made, the
// outer array before its rows (as Java's multianewarray does).
template <ArrayShape a>
int32_t new_static_array(DojaRuntime& rt) {
  static_assert(a.elem != 0 && a.sized, "the static's shape is not an array of given dimensions");
  if constexpr (a.elem == 'I') {
    static_assert(a.dims <= 3, "int arrays of up to three dimensions");
    if constexpr (a.dims == 1) return new_int_array(rt, a.len[0]);
    else if constexpr (a.dims == 2) return new_int_array_2d(rt, a.len[0], a.len[1]);
    else return new_int_array_3d(rt, a.len[0], a.len[1], a.len[2]);
  } else if constexpr (a.elem == 'B') {
    static_assert(a.dims <= 2, "byte arrays of up to two dimensions");
    if constexpr (a.dims == 1) return new_byte_array(rt, a.len[0]);
    else return new_byte_array_2d(rt, a.len[0], a.len[1]);
  } else {
    static_assert(a.dims <= 2, "reference arrays of up to two dimensions");
    if constexpr (a.dims == 1) return new_ref_array(rt, a.len[0]);
    else return new_ref_array_2d(rt, a.len[0], a.len[1]);
  }
}

// An int[n] static with its n start values.
template <ArrayShape a, size_t N>
int32_t new_static_array_of(DojaRuntime& rt, const int32_t (&values)[N]) {
  static_assert(a.elem == 'I' && a.dims == 1 && a.sized, "start values are given for int[n] statics");
  static_assert(a.len[0] == static_cast<int32_t>(N), "as many start values as the static's shape holds");
  const int32_t array = new_int_array(rt, a.len[0]);
  for (size_t i = 0; i < N; ++i) *iaload(rt, array, static_cast<int32_t>(i)) = values[i];
  return array;
}

}  // namespace tovra::games

// The array (or int array with its start values) that a static of the list
// starts with; kShape_<cls>_<name> is generated from the list.
#define TOVRA_STATIC_ARRAY(rt, cls, name) \
  ::tovra::games::new_static_array<::tovra::games::parse_shape(kShape_##cls##_##name)>(rt)
#define TOVRA_STATIC_ARRAY_OF(rt, cls, name, ...) \
  ::tovra::games::new_static_array_of<::tovra::games::parse_shape(kShape_##cls##_##name)>(rt, {__VA_ARGS__})
