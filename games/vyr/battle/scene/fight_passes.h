// The order of the passes of one fighting frame. The battle frame runs them
// in this order, a pass that finds a freeze (or opens the custom screen)
// ending the frame; the online battle engine copies the same order for its
// combat ticks, so this list is the one place that fixes it.
#pragma once
#include <cstdint>

namespace vyr::battle_passes {

enum class FightPass : int32_t {
  kInput,                // key input and the buster (skipped once the battle is decided)
  kEnemies,              // EneAction for ene[0], ene[1], ene[2]
  kFreezeAfterEnemies,   // a freeze asked for by an enemy: stop_time += 20
  kTrapStrike,           // a trap set off while ene[0] can be seen
  kPlayer,               // DelvMove
  kFreezeAfterPlayer,    // stop_time += 20
  kFieldObjects,         // ObjMove for okimono[0..5]
  kFreezeAfterObjects,   // stop_time += 5
  kAtaHitBefore,         // AtaHit(-1) for every attack object in use
  kAtaAction,            // AtaAction(1)
  kAtaHitAfter,          // AtaHit(0)
  kPanels,               // PanelProc: columns 0, 1, 2, then 5, 4, 3
  kDraw,                 // the field, BattleDraw and the heads-up display
  kGauge,                // the victory countdown or the custom gauge and the clocks
};

inline constexpr FightPass kFightPasses[] = {
    FightPass::kInput,        FightPass::kEnemies,           FightPass::kFreezeAfterEnemies,
    FightPass::kTrapStrike,   FightPass::kPlayer,            FightPass::kFreezeAfterPlayer,
    FightPass::kFieldObjects, FightPass::kFreezeAfterObjects, FightPass::kAtaHitBefore,
    FightPass::kAtaAction,    FightPass::kAtaHitAfter,       FightPass::kPanels,
    FightPass::kDraw,         FightPass::kGauge,
};

}  // namespace vyr::battle_passes
