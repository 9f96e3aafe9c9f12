// Small helpers of the two-sided battle code: lengths of arrays that may be
// null, clamps, and the attack objects of the loaded side.
#pragma once
#include <algorithm>
#include <cstdint>

#include "games/common/battle_limits.h"
#include "games/common/jio.h"
#include "games/qeb/classes.h"
#include "games/qeb/statics.h"
#include "pvp/common/arrays.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::pvp {

using tovra::games::kAttackSlots;

inline constexpr uint32_t kFolderMask = 0x3FFFFFFF;

using tovra::pvp::entry_or_0;
using tovra::pvp::length_of;

inline int32_t clamp_i(int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, hi); }
inline int32_t non_negative(int32_t v) { return v < 0 ? 0 : v; }

// The loaded side's attack object i (0 when the array or the entry is missing).
inline int32_t attack_at(tovra::DojaRuntime& rt, int32_t i) { return entry_or_0(rt, sf_app_HvCanvas_ata, i); }

// Calls f(a) for each live attack object of the loaded side, in slot order.
template <class F>
inline void for_each_live_attack(tovra::DojaRuntime& rt, F&& f) {
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    const int32_t a = attack_at(rt, i);
    if (a > 0 && Ata_layer(rt, a) != 0) f(a);
  }
}

// The number of entries of the chip table.
inline int32_t tip_count(tovra::DojaRuntime& rt) { return length_of(rt, sf_app_HvCanvas_tip); }

}  // namespace qeb::QEB_NS::pvp
