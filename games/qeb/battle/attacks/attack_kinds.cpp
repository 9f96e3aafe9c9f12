// Gathers the groups' rows into one table indexed by action kind.
#include "games/qeb/battle/attacks/attack_kinds.h"

namespace qeb::QEB_NS::HvCanvas {

AttackKindFn attack_kind_step(int32_t act) {
  static const tovra::games::KindTable<AttackKindFn, kAttackKindCount> table{
      kTravelKinds, kAreaKinds, kBoundKinds,
      kMoveKinds, kBurstKinds, kBarrageKinds, kSpawnerKinds, kRushKinds, kTimedKinds, kLobKinds,
  };
  return act == 0 ? nullptr : table[act];
}

}  // namespace qeb::QEB_NS::HvCanvas
