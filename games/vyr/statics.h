// The second game's statics as globals of this build (generated from
// statics.def), their snapshot slots, and capture and restore.
#pragma once
#include <cstdint>

#include "games/common/statics_snapshot.h"
#include "games/vyr/build.h"

namespace vyr::VYR_NS {

#define VYR_TYPE_I int32_t
#define VYR_TYPE_R int32_t
#define VYR_TYPE_J int64_t
// EN-only statics exist only in the EN build.
#define VYR_IF_BUILD_0(...) __VA_ARGS__
#if VYR_BUILD_EN
#define VYR_IF_BUILD_1(...) __VA_ARGS__
#else
#define VYR_IF_BUILD_1(...)
#endif

#define VYR_STATIC(cls, name, kind, en, doc) VYR_IF_BUILD_##en(extern VYR_TYPE_##kind sf_app_##cls##_##name;)
#include "games/vyr/statics.def"
#undef VYR_STATIC

// Snapshot slot of every static of this build.
enum StaticSlot : int {
#define VYR_STATIC(cls, name, kind, en, doc) VYR_IF_BUILD_##en(slot_##cls##_##name, )
#include "games/vyr/statics.def"
#undef VYR_STATIC
  kStaticSlotCount
};

// Kind of each slot: 'I' int, 'R' reference, 'J' long.
inline constexpr char kStaticSlotKind[kStaticSlotCount] = {
#define VYR_STATIC(cls, name, kind, en, doc) VYR_IF_BUILD_##en(#kind[0], )
#include "games/vyr/statics.def"
#undef VYR_STATIC
};

// Resizes the snapshot to kStaticSlotCount (reusing its storage) and stores
// every static in slot order.
void capture_game_statics(tovra::StaticsSnapshot& snapshot);
// Writes every static back; a snapshot shorter than kStaticSlotCount changes
// nothing, a longer one is used up to the count.
void restore_game_statics(const tovra::StaticsSnapshot& snapshot);

}  // namespace vyr::VYR_NS
