// What code outside the first game's builds calls: the two entry
// descriptors and each build's statics snapshot.
#pragma once
#include <cstdint>

#include "runtime/app_descriptor.h"
#include "games/common/statics_snapshot.h"

namespace tovra {

// The first game's JP build and its EN twin; static tables, never freed.
const AppDescriptor* get_qeb_app_descriptor();
const AppDescriptor* get_qeb_en_app_descriptor();

}  // namespace tovra

namespace qeb::jp {
inline constexpr int kSnapshotSlots = 453;
void capture_game_statics(tovra::StaticsSnapshot& snapshot);
void restore_game_statics(const tovra::StaticsSnapshot& snapshot);
}  // namespace qeb::jp

namespace qeb::en {
inline constexpr int kSnapshotSlots = 457;
void capture_game_statics(tovra::StaticsSnapshot& snapshot);
void restore_game_statics(const tovra::StaticsSnapshot& snapshot);
}  // namespace qeb::en
