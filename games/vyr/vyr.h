// What code outside the second game's builds calls: the two entry
// descriptors and each build's statics snapshot.
#pragma once
#include <cstdint>

#include "games/common/statics_snapshot.h"
#include "runtime/app_descriptor.h"

namespace tovra {

// The second game's JP build and its EN twin; static tables, never freed.
const AppDescriptor* get_vyr_app_descriptor();
const AppDescriptor* get_vyr_en_app_descriptor();

}  // namespace tovra

namespace vyr::jp {
inline constexpr int kSnapshotSlots = 429;
void capture_game_statics(tovra::StaticsSnapshot& snapshot);
void restore_game_statics(const tovra::StaticsSnapshot& snapshot);
}  // namespace vyr::jp

namespace vyr::en {
inline constexpr int kSnapshotSlots = 442;
void capture_game_statics(tovra::StaticsSnapshot& snapshot);
void restore_game_statics(const tovra::StaticsSnapshot& snapshot);
}  // namespace vyr::en
