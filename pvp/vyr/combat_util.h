// Small helpers of the two-sided battle code: arrays and objects that may be
// absent or short are skipped, never created.
#pragma once
#include <algorithm>
#include <cstdint>

#include "pvp/common/arrays.h"
#include "runtime/doja_runtime.h"

namespace vyr::pvp_util {

using tovra::DojaRuntime;

using tovra::pvp::entry_or_0;
using tovra::pvp::length_of;
inline int32_t& elem(DojaRuntime& rt, int32_t array, int32_t i) { return *tovra::iaload(rt, array, i); }
inline int32_t& fld(DojaRuntime& rt, int32_t obj, int32_t i) { return *tovra::field_i32(rt, obj, i); }

// Copies min(length, N) elements between an array static and a fixed array.
template <class A>
inline void array_in(DojaRuntime& rt, int32_t array, const A& from) {
  const int32_t n = std::min<int32_t>(length_of(rt, array), static_cast<int32_t>(from.size()));
  for (int32_t i = 0; i < n; ++i) elem(rt, array, i) = from[static_cast<size_t>(i)];
}
template <class A>
inline void array_out(DojaRuntime& rt, int32_t array, A& to) {
  const int32_t n = std::min<int32_t>(length_of(rt, array), static_cast<int32_t>(to.size()));
  for (int32_t i = 0; i < n; ++i) to[static_cast<size_t>(i)] = elem(rt, array, i);
}

}  // namespace vyr::pvp_util
