// Random-placement spawner kinds: everything is placed on the first call,
// on panels chosen with the battle's generator.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

// A column at or beside the player's (raised to 0) and a top row 0 or 1.
void pick_near_player(DojaRuntime& rt, int32_t& c, int32_t& r) {
  c = sf_app_Delv_delv_x - draw(rt, 2);
  r = draw(rt, 2);
  if (c < 0) c = 0;
}

KindStep random_block(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  int32_t c = 0, r = 0;
  pick_near_player(rt, c, r);
  for (int32_t dr = 0; dr <= 1; ++dr) {
    spawn(rt, a, c, r + dr, Ata_kprm26(rt, a));
    spawn(rt, a, c + 1, r + dr, Ata_kprm26(rt, a));
  }
  return KindStep::kContinue;
}

KindStep random_double_strike(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  int32_t c = 0, r = 0;
  pick_near_player(rt, c, r);
  spawn(rt, a, c, r, Ata_kprm26(rt, a));
  spawn(rt, a, c, r, Ata_kprm27(rt, a));
  return KindStep::kContinue;
}

KindStep shuffled_column_zero(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  std::array<int32_t, 3> rows = {0, 1, 2};
  draw_swaps(rt, rows, 20, 3);
  for (int32_t k = 0; k < 3; ++k) spawn(rt, a, 0, rows[static_cast<size_t>(k)], Ata_kprm26(rt, a) + k);
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {168, random_block},
    {169, random_double_strike},
    {172, shuffled_column_zero},
};

}  // namespace

const std::span<const AttackKindRow> kKindsRandom{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
