// Enemy-carrying and state kinds 49 to 72: rides that draw their enemy on
// the object's panel, and the restore of the element availability flags.
// Kinds 70 and 72 have no step: they never end themselves, and what uses
// them relies on the slot staying taken.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

// The enemy drawn where the object will be after this call's forward step.
void sync_ahead(DojaRuntime& rt, int32_t a, int32_t e, const AttackFrame& sp) {
  draw_enemy_at(rt, e, Ata_x(rt, a), Ata_y(rt, a), Ata_dx(rt, a) - sp.spd_x, Ata_dy(rt, a));
}

KindStep ride_with_child(DojaRuntime& rt, int32_t a, AttackFrame& sp) {
  if (ride_blocked(rt, a)) return KindStep::kEnded;
  reserve_for_enemy(rt, a);
  const int32_t e = linked_enemy(rt, a);
  if (e != 0) sync_ahead(rt, a, e, sp);
  if (frame(rt, a) == Ata_kprm28(rt, a)) spawn(rt, a, Ata_x(rt, a) - 1, Ata_y(rt, a), Ata_kprm26(rt, a));
  if (e != 0 && frame(rt, a) == 5) ene_busy(rt, e) = 0;
  return KindStep::kContinue;
}

KindStep ride(DojaRuntime& rt, int32_t a, AttackFrame& sp) {
  const int32_t e = linked_enemy(rt, a);
  if (e == 0) return KindStep::kContinue;
  sync_ahead(rt, a, e, sp);
  ene_action(rt, e) = 0;
  return KindStep::kContinue;
}

// Never ends itself: the flags stay restored for as long as the slot lives.
KindStep flag_restore(DojaRuntime& rt, int32_t, AttackFrame&) {
  for (int32_t i = 0; i < 6; ++i) {
    tovra::games::at(rt, sf_app_HvCanvas_soul_tbl, i) = tovra::games::at(rt, sf_app_HvCanvas_soul_get, i);
  }
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {49, ride_with_child},
    {50, ride},
    {52, flag_restore},
    {67, kind_carrier},
};

}  // namespace

const std::span<const AttackKindRow> kKindsRide{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
