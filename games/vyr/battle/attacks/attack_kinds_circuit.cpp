// Circuit, carrier and retreat kinds: they steer their own object and leave
// the movement to the common tail.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

// Once around one half from frame 8: down, forward, up the far edge, back
// along row 0, ending on column 3.
KindStep circuit(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (round_path(rt, a, false)) return KindStep::kEnded;
  aim_at_self(rt, a);
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {161, circuit},
    {163, kind_carrier},
    {176, kind_steer<3>},
};

}  // namespace

const std::span<const AttackKindRow> kKindsCircuit{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
