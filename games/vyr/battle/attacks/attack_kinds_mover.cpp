// Mover, timer and enemy-carrier kinds from kind 136 on.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

// Drives objects that travel by themselves or carry a linked enemy along, with the heading in wk9
// and, for mover_aiming_ahead, the speed in the AttackFrame passed in. alternate_hits moves
// nothing and only switches work[5]. kRows ties these steps, and others from the kinds namespace,
// to their kind numbers, and kKindsMover exposes it.
KindStep enemy_charge(DojaRuntime& rt, int32_t a, AttackFrame&) {
  // Checked before the reservation, so a blocked charge reserves nothing and strikes nothing on
  // that call.
  if (ride_blocked(rt, a)) return KindStep::kEnded;
  reserve_for_enemy(rt, a);
  const int32_t x = Ata_x(rt, a), y = Ata_y(rt, a), e = linked_enemy(rt, a), who = Ata_ene_no(rt, a);
  // Children of the strike are linked to the enemy through their work[10];
  // without an enemy they keep their own.
  auto linked_child = [&](int32_t cx, int32_t cy, int32_t rec) {
    const int32_t k = spawn(rt, a, cx, cy, rec);
    if (k >= 0 && e != 0) work(rt, ata_at(rt, k), 10) = who;
  };
  if (frame(rt, a) == Ata_kprm28(rt, a)) {
    if (e != 0) ene_busy(rt, e) = 0;
    linked_child(x, y, Ata_kprm26(rt, a));
    for (int32_t i = 0; i < 3; ++i) {
      // The rows y - 1 to y + 1 are filtered: from row 0 only rows 0 and 1 can be struck.
      if (on_grid(x - 2, y - 1 + i)) linked_child(x - 2, y - 1 + i, Ata_kprm27(rt, a));
    }
  }
  aim_at_self(rt, a);
  if (e != 0) draw_enemy_at(rt, e, x, y, Ata_dx(rt, a), Ata_dy(rt, a));
  return KindStep::kContinue;
}

KindStep mover_aiming_ahead(DojaRuntime& rt, int32_t a, AttackFrame& sp) {
  if (frame(rt, a) > 0) sp.spd_x = Ata_kprm29(rt, a);
  Ata_wk9(rt, a) = 1;
  Ata_aim_x(rt, a) = Ata_x(rt, a) + fwd(rt, a);
  return KindStep::kContinue;
}

KindStep row_seeking_mover(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a);
  if (f == 0) Ata_wk9(rt, a) = 1;
  // Heading 1 is set just above, so the first search already runs on frame 0; once wk9 is no
  // longer 1 the search stops.
  if (f % 4 == 0 && Ata_wk9(rt, a) == 1) {
    turn_toward_quarry(rt, a);
  } else if (f % 4 == 2) {
    Ata_wk21(rt, a) = 0;
  }
  aim_at_self(rt, a);
  return KindStep::kContinue;
}

KindStep alternate_hits(DojaRuntime& rt, int32_t a, AttackFrame&) {
  // With P28 3 the value runs 99, 3, 99, 3 from frame 0.
  work(rt, a, 5) = frame(rt, a) % 2 == 1 ? Ata_kprm28(rt, a) : 99;
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {136, kind_speed_change_shot}, {137, kind_speed_change_shot}, {138, enemy_charge},   {140, mover_aiming_ahead},
    {142, kind_timer},                  {145, row_seeking_mover},      {146, alternate_hits}, {150, kind_carrier},
    {155, kind_steer<1>},
};

}  // namespace

const std::span<const AttackKindRow> kKindsMover{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
