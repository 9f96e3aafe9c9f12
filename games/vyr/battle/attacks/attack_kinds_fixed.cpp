// Fixed-pattern spawner kinds: children on fixed panels relative to the
// object at fixed frames; column offsets without a side count toward column 5.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

// Spawns children in columns measured from the object when frame() reaches a fixed number or P28.
// No step here writes the object's own fields directly: which panels come next is worked out from
// the frame count, so nothing needs preparing on frame 0, but a frame that is passed over loses
// its children. kRows ties the steps to kind numbers, and kKindsFixed hands them out.
KindStep drop_at_17(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) == 17) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

KindStep widening_cone(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (joutai_free_or_hit()) return end_now(rt, a);
  const int32_t f = frame(rt, a), x = Ata_x(rt, a), y = Ata_y(rt, a), rec = Ata_kprm26(rt, a);
  if (f == 0) spawn(rt, a, x + 1, y, rec);
  // From x 1 the cone strikes panel 2 on frame 0, then columns 3 and 4 on frames 1 and 2.
  if (f == 1 || f == 2) spawn_column(rt, a, x + 1 + f, y, rec);
  return KindStep::kContinue;
}

KindStep double_two_right(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 1) return KindStep::kContinue;
  spawn(rt, a, Ata_x(rt, a) + 2, Ata_y(rt, a), Ata_kprm26(rt, a));
  // Both children land on the same panel, so the record after P26 has to be the partner of P26.
  spawn(rt, a, Ata_x(rt, a) + 2, Ata_y(rt, a), Ata_kprm26(rt, a) + 1);
  return KindStep::kContinue;
}

KindStep left_pair_and_end(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  const int32_t x = Ata_x(rt, a), y = Ata_y(rt, a);
  spawn(rt, a, x - 1, y, Ata_kprm26(rt, a));
  // From row 0 the second child goes down to row 1, since there is no row -1; from row 2 it goes
  // up to row 1.
  spawn(rt, a, x - 1, y - 1 < 0 ? 1 : y - 1, Ata_kprm27(rt, a));
  return end_now(rt, a);
}

// Three columns leftward on frames P28 to P28 + 2, then the end; the wide
// form strikes whole columns after the first panel.
template <bool Wide>
KindStep leftward_wave(DojaRuntime& rt, int32_t a, AttackFrame&) {
  // With x 5 and P28 10, frames 10, 11 and 12 give columns 4, 3 and 2.
  const int32_t d = frame(rt, a) - Ata_kprm28(rt, a);
  if (d < 0 || d > 2) return KindStep::kContinue;
  const int32_t x = Ata_x(rt, a) - 1 - d, y = Ata_y(rt, a), rec = Ata_kprm26(rt, a);
  if (Wide && d > 0) {
    spawn_column(rt, a, x, y, rec);
  } else {
    spawn(rt, a, x, y, rec);
  }
  if (d == 2) return end_now(rt, a);
  return KindStep::kContinue;
}

KindStep top_and_bottom(DojaRuntime& rt, int32_t a, AttackFrame&) {
  // The row passed is a fixed 1, so the object's own row plays no part.
  if (frame(rt, a) == 0) spawn_above_below(rt, a, Ata_x(rt, a), 1, Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

KindStep three_forward(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  const int32_t x = Ata_x(rt, a), y = Ata_y(rt, a), s = fwd(rt, a);
  spawn(rt, a, x + s, y, Ata_kprm26(rt, a));
  spawn(rt, a, x + 2 * s, y, Ata_kprm26(rt, a));
  spawn(rt, a, x + 3 * s, y, Ata_kprm27(rt, a));
  return KindStep::kContinue;
}

KindStep two_columns_left(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  for (int32_t c = 1; c <= 2; ++c) spawn_column(rt, a, Ata_x(rt, a) - c, Ata_y(rt, a), Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

template <bool BottomUp>
KindStep column_trio_at_start(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) == 0) spawn_column_trio(rt, a, Ata_x(rt, a), BottomUp);
  return KindStep::kContinue;
}

// Kinds 139 and 156 share one instantiation, so a change to the narrow wave reaches both.
constexpr AttackKindRow kRows[] = {
    {128, drop_at_17},          {129, widening_cone},     {131, double_two_right},
    {135, left_pair_and_end},   {139, leftward_wave<false>}, {141, top_and_bottom},
    {144, three_forward},       {148, kind_child_at_p28}, {149, two_columns_left},
    {152, column_trio_at_start<false>}, {153, column_trio_at_start<true>}, {156, leftward_wave<false>},
    {157, leftward_wave<true>}, {159, kind_above_below},
};

}  // namespace

const std::span<const AttackKindRow> kKindsFixed{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
