// Timed and periodic spawner kinds from kind 162 on; two of them are bound
// to the first enemy's flinch and busy flag.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

// Spawns children on chosen frames, some once and some at a steady interval, on or near the
// object's panel. Timing comes from frame() against P28, P29 or fixed numbers. Beyond that,
// hiding_burst and bound_burst watch the first enemy's pose and write its busy flag, and
// row_seeking_follow_up keeps a row in P29 from frame 0 on. kKindsPeriodic exposes the table that
// maps kind numbers to these steps.
KindStep double_drop(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  const int32_t x = Ata_x(rt, a), y = Ata_y(rt, a);
  spawn(rt, a, x, y, Ata_kprm26(rt, a));
  // Row 0 has nothing above it, so the second child goes to row 1 instead.
  spawn(rt, a, x, y - 1 < 0 ? 1 : y - 1, Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

KindStep diagonal_pair(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) == 0) spawn_above_below(rt, a, Ata_x(rt, a) - 1, Ata_y(rt, a), Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

KindStep block(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  for (int32_t c = 0; c <= 1; ++c) {
    for (int32_t r = 0; r <= 1; ++r) spawn(rt, a, Ata_x(rt, a) + c, Ata_y(rt, a) + r, Ata_kprm26(rt, a));
  }
  return KindStep::kContinue;
}

KindStep two_stage_strike(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a);
  if (f == Ata_kprm28(rt, a)) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
  if (f == Ata_kprm29(rt, a)) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a) + 1);
  return KindStep::kContinue;
}

template <int32_t Period>
KindStep periodic_strike(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a);
  // Frame 0 counts too, and the spawn comes before the end: period 4 with P28 8 strikes on frames
  // 0, 4 and 8.
  if (f % Period == 0) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
  if (f == Ata_kprm28(rt, a)) AtaEnd(rt, a);
  return KindStep::kContinue;
}

// The first enemy, whichever enemy launched the attack, is in its flinch pose.
bool first_enemy_flinches(DojaRuntime& rt) {
  const int32_t e = ene_at(rt, 0);
  return Ene_pose(rt, e) == tovra::games::at(rt, ene_pose_table(rt, e), 1);
}

KindStep hiding_burst(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t e = ene_at(rt, 0), f = frame(rt, a), p28 = Ata_kprm28(rt, a);
  if (first_enemy_flinches(rt)) {
    ene_busy(rt, e) = 0;
    AtaEnd(rt, a);
  }
  if (f == p28) ene_busy(rt, e) = 1;
  // With P28 12 the children come on frames 17, 22 and so on to 47; frame 12 itself spawns
  // nothing, and 52 is cut off.
  if (f > p28 && (f - p28) % 5 == 0 && f < 52) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
  if (f == 67) {
    ene_busy(rt, e) = 0;
    AtaEnd(rt, a);
  }
  return KindStep::kContinue;
}

KindStep bound_burst(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a), p28 = Ata_kprm28(rt, a);
  if (first_enemy_flinches(rt)) AtaEnd(rt, a);
  // With P28 10 this gives every second frame from 12 to 38.
  if (f > p28 && (f - p28) % 2 == 0 && f < 40) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
  if (f == Ata_kprm29(rt, a)) {
    ene_busy(rt, ene_at(rt, 0)) = 0;
    AtaEnd(rt, a);
  }
  return KindStep::kContinue;
}

KindStep row_seeking_follow_up(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a);
  // The row is fixed here, so a player who moves before frame P28 does not shift the strike.
  if (f == 0) Ata_kprm29(rt, a) = row_toward_player(Ata_y(rt, a));
  if (f == Ata_kprm28(rt, a) && Ata_wk22(rt, a) == 0) {
    spawn(rt, a, Ata_x(rt, a) - 1, Ata_kprm29(rt, a), Ata_kprm26(rt, a));
  }
  return KindStep::kContinue;
}

// Kinds 173 to 175 share one step, so a change to it reaches all three.
constexpr AttackKindRow kRows[] = {
    {162, double_drop},          {164, hiding_burst},        {165, bound_burst},         {166, diagonal_pair},
    {167, row_seeking_follow_up}, {170, block},              {171, kind_timer},      {173, two_stage_strike},
    {174, two_stage_strike},     {175, two_stage_strike},    {177, periodic_strike<4>},  {178, periodic_strike<15>},
    {179, periodic_strike<20>},  {180, kind_ring_burst},
};

}  // namespace

const std::span<const AttackKindRow> kKindsPeriodic{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
