// Panel pattern spawner kinds 97 to 126: children of one record on a fixed
// set of panels at one moment; column offsets count toward column 5.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

bool at_p28(DojaRuntime& rt, int32_t a) { return frame(rt, a) == Ata_kprm28(rt, a); }

KindStep column_strike(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (at_p28(rt, a)) spawn_column(rt, a, Ata_x(rt, a), 1, Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

KindStep random_of_three(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (at_p28(rt, a)) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a) + draw(rt, 3));
  return KindStep::kContinue;
}

// (x+1, y), then a column of three in each of the next `columns` columns.
template <int32_t Columns>
KindStep arrow(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (!at_p28(rt, a)) return KindStep::kContinue;
  const int32_t x = Ata_x(rt, a), y = Ata_y(rt, a), rec = Ata_kprm26(rt, a);
  spawn(rt, a, x + 1, y, rec);
  for (int32_t c = 2; c < 2 + Columns; ++c) spawn_column(rt, a, x + c, y, rec);
  return KindStep::kContinue;
}

// Every panel of owner `side` by index 0..17: row 0 left to right, then 1, 2.
void fill_owner(DojaRuntime& rt, int32_t a, int32_t side) {
  for (int32_t i = 0; i < 18; ++i) {
    if (BtPanel_jin(rt, panel_at(rt, i % 6, i / 6)) == side) spawn(rt, a, i % 6, i / 6, Ata_kprm26(rt, a));
  }
}

KindStep whole_right_area(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (at_p28(rt, a)) fill_owner(rt, a, 1);
  return KindStep::kContinue;
}

// Only reached on frame 0 (the dispatch tests the frame with the kind).
KindStep whole_opposing_area(DojaRuntime& rt, int32_t a, AttackFrame&) {
  fill_owner(rt, a, Ata_mode(rt, a) ^ 1);
  return KindStep::kContinue;
}

KindStep column_sweep(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a);
  if (f == 0 || f == 17 || f == 34) spawn(rt, a, Ata_x(rt, a), f / 17, Ata_kprm26(rt, a));
  if (f == 34) AtaEnd(rt, a);
  return KindStep::kContinue;
}

KindStep own_and_next(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
  spawn(rt, a, Ata_x(rt, a) + 1, Ata_y(rt, a), Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

template <int32_t Dx>
KindStep column_triple(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) == 0) spawn_column(rt, a, Ata_x(rt, a) + Dx, Ata_y(rt, a), Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {97, column_strike},     {100, random_of_three},   {102, arrow<1>},          {103, whole_right_area},
    {105, column_sweep},     {106, arrow<2>},          {120, whole_opposing_area}, {124, own_and_next},
    {125, column_triple<0>}, {126, column_triple<1>},
};

}  // namespace

const std::span<const AttackKindRow> kKindsPattern{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
