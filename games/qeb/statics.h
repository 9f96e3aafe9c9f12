// The first game's statics as globals of this build (generated from
// statics.def by the registry machinery), their snapshot slots, their start
// values, and capture and restore.
#pragma once
#include <cstdint>

#include "games/common/registry.h"
#include "games/common/statics_snapshot.h"
#include "games/qeb/build.h"

namespace qeb::QEB_NS {

#define TOVRA_REGISTRY_STATICS "games/qeb/statics.def"
#define TOVRA_REGISTRY_EN QEB_BUILD_EN
#include "games/common/registry_statics.inc"

// Entry i of the system block (sys_blk).
inline int32_t& sys(::tovra::DojaRuntime& rt, int32_t i) { return *::tovra::iaload(rt, sf_app_HvCanvas_sys_blk, i); }

inline constexpr int kHvCanvasStaticCount = slot_HvCanvas_zenny + 1;  // zenny is the last HvCanvas static
inline constexpr int kDelvStaticCount = kStaticSlotCount - kHvCanvasStaticCount;

}  // namespace qeb::QEB_NS
