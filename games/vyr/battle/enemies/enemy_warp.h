// The warp-and-strike cycle of enemy kinds 20 to 31: decision gate, attack
// step, jump step with the departure effect, and the choice of the next
// slot, with each kind's numbers and rules.
#pragma once
#include <cstdint>

#include "games/vyr/battle/enemies/enemy_kinds.h"

namespace vyr::VYR_NS::enemy {

struct WarpKind {
  int32_t (*wait)(int32_t lv);         // W: the gate passes when wait_cnt > W
  bool standing;                       // the gate also waits for the standing pose
  int32_t mark;                        // M: act_cnt above it makes the decision an attack
  int32_t (*busy)(int32_t lv);         // B: the pause after an attack step
  void (*extra)(DojaRuntime& rt, int32_t e);    // the kind's extra attack steps, or null
  void (*jump)(DojaRuntime& rt, int32_t e);     // the jump step, or null for the warp
  bool (*choose)(DojaRuntime& rt, int32_t e);   // after a jump: true when the next decision attacks
};

// The common cycle: per-frame stores are made by the caller first.
void warp_cycle(DojaRuntime& rt, int32_t e, const WarpKind& k);
// The warp to panel p (y * 6 + x): the departure effect, the new panel, the
// step-on check and the release of the panel left; p 100 stays.
void warp_to(DojaRuntime& rt, int32_t e, int32_t p);
// The panel to the enemy's left belongs to the player's half (the front
// column). Off the grid there is no panel, so column 0 is never the front.
bool at_front(DojaRuntime& rt, int32_t e);

}  // namespace vyr::VYR_NS::enemy
