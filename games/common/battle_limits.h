// What both games' battles hold at most.
#pragma once
#include <cstdint>

namespace tovra::games {

// The attack-object slots of a battle: the static ata holds this many.
inline constexpr int32_t kAttackSlots = 30;
// The custom gauge when full: the custom screen may open.
inline constexpr int32_t kFullCustomGauge = 128;

}  // namespace tovra::games
