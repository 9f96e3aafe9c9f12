// A bomb lobbed onto its target panel for either facing, strikes on four
// random panels of the facing side, and a dash that waits three frames.
#include "games/qeb/battle/attacks/attack_kind_ops.h"

namespace qeb::QEB_NS::HvCanvas {

namespace {

using namespace kind_ops;
using tovra::DojaRuntime;

// Lands on its target panel for either facing.
KindStep k99(DojaRuntime& rt, int32_t ata, AttackFrame& f) {
  if (!lob_fly(rt, ata, f, (Ata_tx(rt, ata) - Ata_x(rt, ata)) * forward(rt, ata))) return KindStep::kEnded;
  burst_on_landing(rt, ata);
  return KindStep::kContinue;
}

KindStep k101(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  if (Ata_cnt(rt, ata) != 0) return KindStep::kContinue;
  barrage(rt, ata, 4, 118, 33);
  AtaEnd(rt, ata);
  return KindStep::kContinue;
}

KindStep k110(DojaRuntime& rt, int32_t ata, AttackFrame& f) {
  if (Ata_cnt(rt, ata) <= 2) return KindStep::kContinue;
  f.spd_x = 40;
  Ata_mv(rt, ata) = 1;
  Ata_tx(rt, ata) = Ata_x(rt, ata) + forward(rt, ata);
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {{99, k99}, {101, k101}, {110, k110}};

}  // namespace

const std::span<const AttackKindRow> kLobKinds{kRows};

}  // namespace qeb::QEB_NS::HvCanvas
