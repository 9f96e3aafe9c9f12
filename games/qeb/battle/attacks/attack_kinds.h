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

using tovra::games::AttackFrame;
using tovra::games::KindStep;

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
