// Timed spawner kinds from kind 74 on: children on the object's own panel at
// fixed frames, some together with a change of the player's pose.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

int32_t delv() { return sf_app_HvCanvas_delv; }

// The pose changes twelve frames before the child appears. The child's entry comes from work[11]
// rather than from kprm26.
KindStep pose_then_child(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a);
  if (f == 11) DelvAniSet(rt, delv(), 6);
  if (f == 23) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), work(rt, a, 11));
  return KindStep::kContinue;
}

KindStep three_hits_heavy_finish(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a), x = Ata_x(rt, a), y = Ata_y(rt, a);
  if (f == 4 || f == 8 || f == 12) spawn(rt, a, x, y, Ata_kprm26(rt, a));
  if (f == 13) {
    Ata_ani(rt, a) = Ata_kprm28(rt, a);
    Ata_frame(rt, a) = 0;
  }
  if (f == 22) {
    // The object's own power is changed in place, 20 becoming 60, and before the finishing spawn.
    // It must run only once, since a second pass would triple it again.
    Ata_pow(rt, a) *= 3;
    spawn(rt, a, x, y, Ata_kprm27(rt, a));
  }
  return KindStep::kContinue;
}

// The effect count drops on the same frame as the child. Keep the decrement inside that branch:
// outside it, the count would fall on every call.
KindStep pose_release_child(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a);
  if (f == Ata_kprm28(rt, a)) DelvAniSet(rt, delv(), 0);
  if (f == Ata_kprm29(rt, a)) {
    spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
    sf_app_HvCanvas_effect_cnt -= 1;
  }
  return KindStep::kContinue;
}

// The pose is tested first, so a broken pose also cancels children that are still due. The two
// frame tests are independent, and equal values of kprm28 and kprm29 release both children
// together.
KindStep pair_bound_to_pose(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (joutai_free_or_hit()) return end_now(rt, a);
  const int32_t f = frame(rt, a);
  if (f == Ata_kprm28(rt, a)) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
  if (f == Ata_kprm29(rt, a)) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm27(rt, a));
  return KindStep::kContinue;
}

// Spawns nothing and only holds its slot until frame kprm28.
KindStep timed_end(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) == Ata_kprm28(rt, a)) return end_now(rt, a);
  return KindStep::kContinue;
}

// The kind numbers have gaps, so each row carries its own number and the position in the table
// means nothing.
constexpr AttackKindRow kRows[] = {
    {75, kind_child_at_p28},  {90, pose_then_child},     {91, three_hits_heavy_finish}, {92, pose_release_child},
    {98, kind_child_at_p28},  {101, kind_child_at_p28},  {104, kind_child_at_p28},      {121, pair_bound_to_pose},
    {123, timed_end},
};

}  // namespace

const std::span<const AttackKindRow> kKindsTimed{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
