// Spawner and board-fill kinds: fixed patterns around the object's panel,
// whole-area fills, the panel breaker, the self-renewing chain and the sweep
// over the opposing half.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

KindStep row_homing_chain(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a), x = Ata_x(rt, a);
  if (f == 1) Ata_kprm29(rt, a) = row_toward_player(Ata_y(rt, a));
  if (f == Ata_kprm28(rt, a) && Ata_wk22(rt, a) == 0 && x > 0 && x < 5) {
    AtaChildSet(rt, a, x, Ata_kprm29(rt, a), 0, 0);
  }
  return KindStep::kContinue;
}

// Frame 0: children one and two rows below, in the given set-up mode.
KindStep two_below(DojaRuntime& rt, int32_t a, int32_t mode) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  const int32_t x = Ata_x(rt, a), y = Ata_y(rt, a);
  AtaChildSet(rt, a, x, y + 1, mode, Ata_kprm26(rt, a));
  AtaChildSet(rt, a, x, y + 2, mode, Ata_kprm26(rt, a));
  return KindStep::kContinue;
}
KindStep two_below_by_record(DojaRuntime& rt, int32_t a, AttackFrame&) { return two_below(rt, a, 2); }
KindStep two_below_by_work(DojaRuntime& rt, int32_t a, AttackFrame&) { return two_below(rt, a, 3); }

KindStep panel_breaker(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  const int32_t x = Ata_x(rt, a), y = Ata_y(rt, a);
  const int32_t p = panel_at(rt, x, y);
  if (BtPanel_jou(rt, p) == 0) return KindStep::kContinue;
  // Only a panel that became a hole gets the child; cracked or refused, none.
  if (PanelSet(rt, p, 0, Ata_side(rt, a)) == 0) spawn(rt, a, x, y, Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

KindStep single_child(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) == 0) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

KindStep pair_behind(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) == 0) spawn_above_below(rt, a, Ata_x(rt, a) - fwd(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

// Frame 0: a child from work entry work[11] on every panel that `wanted`
// accepts, column by column.
template <bool (*Wanted)(DojaRuntime&, int32_t, int32_t)>
KindStep fill(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  for (int32_t c = 0; c < 6; ++c) {
    for (int32_t r = 0; r < 3; ++r) {
      if (Wanted(rt, a, panel_at(rt, c, r))) AtaChildSet(rt, a, c, r, 3, work(rt, a, 11));
    }
  }
  return KindStep::kContinue;
}
bool own_half(DojaRuntime& rt, int32_t a, int32_t p) { return BtPanel_jin(rt, p) == (Ata_side(rt, a) ^ 1); }
bool any_panel(DojaRuntime&, int32_t, int32_t) { return true; }

KindStep triple_while_posing(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (joutai_free_or_hit()) return end_now(rt, a);
  const int32_t f = frame(rt, a), x = Ata_x(rt, a), y = Ata_y(rt, a);
  if (f == 0) spawn(rt, a, x, y, Ata_kprm26(rt, a));
  if (f == 7) spawn(rt, a, x, y, Ata_kprm27(rt, a));
  if (f == 14) spawn(rt, a, x, y, Ata_kprm28(rt, a));
  return KindStep::kContinue;
}

KindStep opposing_sweep(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a), s = Ata_side(rt, a);
  if (f >= 15 && f <= 104 && f % 3 == 0) {
    int32_t owned = 0;
    for (int32_t i = 0; i < 18; ++i) owned += BtPanel_jin(rt, panel_at(rt, i % 6, i / 6)) == s ? 1 : 0;
    // With no panel of that owner left the search has nothing to give: no drop.
    if (owned != 0) {
      const int32_t i = PanelChoose(rt, a, s, 0, (f - 15) / 3);
      const int32_t drop = ata_at(rt, AtaGet(rt, 0));
      AtaSet(rt, drop, Ata_kprm26(rt, a), 5 - i / 3, i % 3, s, -2);
      Ata_pow(rt, drop) = Ata_pow(rt, a);
      Ata_mode(rt, drop) = 1 - s;
      Ata_tf_flg(rt, drop) = Ata_tf_flg(rt, a);
      Ata_elem(rt, drop) = 1;
    }
  }
  if (f == Ata_kprm28(rt, a)) AtaEnd(rt, a);
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {14, row_homing_chain},   {16, kind_above_below},       {18, two_below_by_record}, {24, panel_breaker},
    {26, single_child},       {27, pair_behind},            {28, two_below_by_work},   {29, fill<own_half>},
    {30, fill<any_panel>},    {34, kind_bare_forward_pair}, {36, triple_while_posing}, {37, opposing_sweep},
};

}  // namespace

const std::span<const AttackKindRow> kKindsSpawn{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
