// The first game's statics as globals of this build (generated from
// statics.def), their snapshot slots, and capture and restore.
#pragma once
#include <cstdint>

#include "games/common/statics_snapshot.h"
#include "games/qeb/build.h"

namespace qeb::QEB_NS {

#define QEB_TYPE_I int32_t
#define QEB_TYPE_R int32_t
#define QEB_TYPE_J int64_t
// EN-only statics exist only in the EN build.
#define QEB_IF_BUILD_0(...) __VA_ARGS__
#if QEB_BUILD_EN
#define QEB_IF_BUILD_1(...) __VA_ARGS__
#else
#define QEB_IF_BUILD_1(...)
#endif

#define QEB_STATIC(cls, name, kind, place, en, doc) QEB_IF_BUILD_##en(extern QEB_TYPE_##kind sf_app_##cls##_##name;)
#include "games/qeb/statics.def"
#undef QEB_STATIC

// Snapshot slot of every static of this build.
enum StaticSlot : int {
#define QEB_STATIC(cls, name, kind, place, en, doc) QEB_IF_BUILD_##en(slot_##cls##_##name, )
#include "games/qeb/statics.def"
#undef QEB_STATIC
  kStaticSlotCount
};

inline constexpr int kHvCanvasStaticCount = slot_HvCanvas_zenny + 1;  // zenny is the last HvCanvas static
inline constexpr int kDelvStaticCount = kStaticSlotCount - kHvCanvasStaticCount;

// Kind of each slot: 'I' int, 'R' reference, 'J' long.
inline constexpr char kStaticSlotKind[kStaticSlotCount] = {
#define QEB_STATIC(cls, name, kind, place, en, doc) QEB_IF_BUILD_##en(#kind[0], )
#include "games/qeb/statics.def"
#undef QEB_STATIC
};

// Resizes the snapshot to kStaticSlotCount (reusing its storage) and stores
// every static in slot order.
void capture_game_statics(tovra::StaticsSnapshot& snapshot);
// Writes every static back; a snapshot shorter than kStaticSlotCount changes
// nothing, a longer one is used up to the count.
void restore_game_statics(const tovra::StaticsSnapshot& snapshot);

}  // namespace qeb::QEB_NS
