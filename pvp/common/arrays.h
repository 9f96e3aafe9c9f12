// The arrays of a game's battle as the two-sided battle code reads them: an
// array that may be absent or short is skipped, never created.
#pragma once
#include <cstdint>

#include "runtime/doja_runtime.h"

namespace tovra::pvp {

// Length of an array reference, 0 for an absent one.
inline int32_t length_of(DojaRuntime& rt, int32_t ref) {
  return ref > 0 ? static_cast<int32_t>(array_length(rt, ref)) : 0;
}
// Element i of an array that may be absent or short: 0 then.
inline int32_t entry_or_0(DojaRuntime& rt, int32_t array, int32_t i) {
  return i >= 0 && i < length_of(rt, array) ? *iaload(rt, array, i) : 0;
}

}  // namespace tovra::pvp
