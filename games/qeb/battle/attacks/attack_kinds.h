// The attack kinds' own steps, looked up by action kind (w[8]) from the
// attack frame. Each group of kinds lives in its own file and gives its rows;
// a kind without a row runs only the frame's common part.
#pragma once

#include <cstdint>
#include <span>

#include "games/common/kind_table.h"
#include "games/qeb/build.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::HvCanvas {

// What a step hands back to the common part of the frame: the speeds it set
// for this frame (they are not stored in the object).
struct AttackFrame {
  int32_t spd_x = 0;
  int32_t spd_y = 0;
};

enum class KindStep {
  kContinue,  // the common part runs next
  kEnded,     // the step ended the object: the frame stops here
};

using AttackKindFn = KindStep (*)(tovra::DojaRuntime& rt, int32_t ata, AttackFrame& f);
using AttackKindRow = tovra::games::KindRow<AttackKindFn>;

inline constexpr size_t kAttackKindCount = 119;  // kinds 1..118

// The groups' rows, one declaration per group file; attack_kinds.cpp lists them.
extern const std::span<const AttackKindRow> kTravelKinds;   // travelling and thrown
extern const std::span<const AttackKindRow> kAreaKinds;     // spawning and area
extern const std::span<const AttackKindRow> kBoundKinds;    // navi-, enemy- and panel-bound
extern const std::span<const AttackKindRow> kMoveKinds;     // travelling shots and bombs
extern const std::span<const AttackKindRow> kBurstKinds;    // bursts, repeaters, chains
extern const std::span<const AttackKindRow> kBarrageKinds;  // enemy-bound, barrages
extern const std::span<const AttackKindRow> kSpawnerKinds;  // scripted spawners
extern const std::span<const AttackKindRow> kRushKinds;     // rushing and homing
extern const std::span<const AttackKindRow> kTimedKinds;    // timed strike sequences
extern const std::span<const AttackKindRow> kLobKinds;      // lob, scatter, dash

// The step of kind `act`, or null when it has none.
AttackKindFn attack_kind_step(int32_t act);

}  // namespace qeb::QEB_NS::HvCanvas
