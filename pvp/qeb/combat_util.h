// Small helpers of the two-sided battle code: lengths of arrays that may be
// null, clamps, and the attack objects of the loaded side.
#pragma once
#include <algorithm>
#include <cstdint>

#include "games/common/jio.h"
#include "games/qeb/classes.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::pvp {

inline constexpr uint32_t kFolderMask = 0x3FFFFFFF;

// Length of an array reference, 0 for null.
inline int32_t length_of(tovra::DojaRuntime& rt, int32_t ref) {
  return ref > 0 ? static_cast<int32_t>(tovra::array_length(rt, ref)) : 0;
}
inline int32_t clamp_i(int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, hi); }
inline int32_t non_negative(int32_t v) { return v < 0 ? 0 : v; }

// Entry i of an array that may be null or short: 0 then.
inline int32_t entry_or_0(tovra::DojaRuntime& rt, int32_t array, int32_t i) {
  return i >= 0 && i < length_of(rt, array) ? tovra::games::at(rt, array, i) : 0;
}

// The loaded side's attack object i (0 when the array or the entry is missing).
inline int32_t attack_at(tovra::DojaRuntime& rt, int32_t i) { return entry_or_0(rt, sf_app_HvCanvas_ata, i); }

// Calls f(a) for each live attack object of the loaded side, in slot order.
template <class F>
inline void for_each_live_attack(tovra::DojaRuntime& rt, F&& f) {
  for (int32_t i = 0; i < 30; ++i) {
    const int32_t a = attack_at(rt, i);
    if (a > 0 && Ata_layer(rt, a) != 0) f(a);
  }
}

// The number of entries of the chip table.
inline int32_t tip_count(tovra::DojaRuntime& rt) { return length_of(rt, sf_app_HvCanvas_tip); }

}  // namespace qeb::QEB_NS::pvp
