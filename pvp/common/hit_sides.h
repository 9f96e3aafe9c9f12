// The opponent stands in each game as its enemy 0: a hit on enemy 0 during a
// combat tick is a hit on the other side's fighter, which the two-sided
// battle takes over from the game's own enemy damage.
#pragma once
#include <cstdint>
#include <optional>

#include "pvp/common/arrays.h"

namespace tovra::pvp {

// Where a hit lands: inside a tick or not, the side whose step runs and the
// attack object hitting (0 for none).
struct HitScene {
  bool in_combat_tick = false;
  int active_side = 0;
  int32_t current_ata = 0;
};

struct OpponentHit {
  int attacker = 0;
  int defender = 1;
  int32_t attack = 0;
};

// The hit on `target` (`enemies` the game's enemy array) when it is a hit on
// the opponent inside a tick; none when the game's own damage is to take it.
inline std::optional<OpponentHit> opponent_hit(DojaRuntime& rt, int32_t enemies, int32_t target, const HitScene& scene) {
  if (!scene.in_combat_tick || enemies <= 0 || target <= 0 || target != entry_or_0(rt, enemies, 0)) return std::nullopt;
  return OpponentHit{scene.active_side, 1 - scene.active_side, scene.current_ata};
}

}  // namespace tovra::pvp
