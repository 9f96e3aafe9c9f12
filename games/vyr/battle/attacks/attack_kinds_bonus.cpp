// Custom gauge and panel bonus kinds: the gauge speed switches and the chip
// bonus counted over the free panels of the player's half.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

template <int32_t Slow, int32_t Step>
KindStep gauge_speed(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  sf_app_HvCanvas_cus_slow = Slow;
  sf_app_HvCanvas_cus_step = Step;
  return KindStep::kContinue;
}

// The row's panel: scanning columns 5 to 1, the first of owner 0 without a
// kind-5 mark; -1 when the player is met first or none is found.
int32_t row_panel_column(DojaRuntime& rt, int32_t r) {
  for (int32_t c = 5; c >= 1; --c) {
    const int32_t p = panel_at(rt, c, r);
    if (BtPanel_occupant(rt, p) == 1) return -1;
    if (BtPanel_jin(rt, p) == 0 && BtPanel_ata_lock(rt, p) == 0) return c;
  }
  return -1;
}

KindStep power_from_free_panels(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  sf_app_HvCanvas_plus_add = 0;
  const int32_t pow = Ata_pow(rt, a);
  Ata_pow(rt, a) = 0;
  for (int32_t r = 0; r < 3; ++r) {
    const int32_t c = row_panel_column(rt, r);
    if (c < 0) continue;
    const int32_t p = panel_at(rt, c, r);
    const int32_t occ = BtPanel_occupant(rt, p);
    if (BtPanel_jou(rt, p) >= 0 && (sf_app_HvCanvas_boss_flg != 8 || c <= 3) && (occ == 0 || occ == 12 || occ == 13)) {
      sf_app_HvCanvas_plus_add += pow;
    }
    const int32_t j = spawn(rt, a, c, r, Ata_kprm26(rt, a));
    if (j >= 0) Ata_side(rt, ata_at(rt, j)) = 0;
  }
  tovra::games::at(rt, sf_app_HvCanvas_tip_st, 0) += sf_app_HvCanvas_plus_add;
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {108, gauge_speed<1, 1>},
    {109, gauge_speed<0, 2>},
    {127, power_from_free_panels},
};

}  // namespace

const std::span<const AttackKindRow> kKindsBonus{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
