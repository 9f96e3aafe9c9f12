// Held-release and player-state kinds: the marching column and the circling
// cursor released with SELECT during a time freeze, the guard stance, and
// the kinds that publish an element and power for the dodge rule.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

bool select_or(int32_t f, int32_t last) { return sf_app_HvCanvas_key_press == kSelect || f == last; }

// A companion that was not made (its row off the grid) is simply left out.
template <class F>
void each_companion(DojaRuntime& rt, int32_t a, F f) {
  for (int32_t slot : {Ata_kprm28(rt, a), Ata_kprm29(rt, a)}) {
    if (slot >= 0) f(ata_at(rt, slot));
  }
}

KindStep marching_column(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a), x = Ata_x(rt, a), y = Ata_y(rt, a);
  if (f == 0) {
    Ata_kprm28(rt, a) = spawn(rt, a, x, y + 1, Ata_kprm26(rt, a));
    Ata_kprm29(rt, a) = spawn(rt, a, x, y + 2, Ata_kprm26(rt, a));
    sf_app_HvCanvas_key_press = 0;
  }
  if (f <= 14) return KindStep::kContinue;
  if (select_or(f, 45)) {
    if (Ata_kprm28(rt, a) >= 0) {
      work(rt, a, 5) = f + 1;
      each_companion(rt, a, [&](int32_t c) { work(rt, c, 5) = f + 1; });
      sf_app_HvCanvas_stop_cnt = sf_app_HvCanvas_stop_time;
      Ata_kprm28(rt, a) = -1;
    }
    sf_app_HvCanvas_key_press = 0;
  }
  if (Ata_kprm28(rt, a) >= 0 && f % 3 == 0) {
    if (Ata_x(rt, a) == 5) {
      AtaPosSet(rt, a, 9);
    } else {
      Ata_x(rt, a) += 1;
    }
    const int32_t nx = Ata_x(rt, a);
    Ata_aim_x(rt, a) = nx;
    each_companion(rt, a, [&](int32_t c) {
      Ata_x(rt, c) = nx;
      Ata_aim_x(rt, c) = nx;
    });
  }
  return KindStep::kContinue;
}

KindStep circling_cursor(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a);
  if (f == 0) {
    sf_app_HvCanvas_key_press = 0;
    Ata_wk35(rt, a) = 0;
    Ata_wk36(rt, a) = 1;
  }
  if (f <= 14) return KindStep::kContinue;
  if (select_or(f, 65)) {
    if (Ata_kprm28(rt, a) >= 0) {
      const int32_t j = spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
      work(rt, a, 5) = f + 7;
      work(rt, a, 8) = 20;  // from the next call a kind without a branch
      // The shot goes on around the circuit with the cursor's steps.
      if (j >= 0) {
        Ata_wk35(rt, ata_at(rt, j)) = Ata_wk35(rt, a);
        Ata_wk36(rt, ata_at(rt, j)) = Ata_wk36(rt, a);
      }
      sf_app_HvCanvas_stop_cnt = sf_app_HvCanvas_stop_time - 10;
      Ata_kprm28(rt, a) = -1;
    }
    sf_app_HvCanvas_key_press = 0;
  }
  if (Ata_kprm28(rt, a) >= 0) {
    circling_step(rt, Ata_x(rt, a), Ata_y(rt, a), Ata_wk35(rt, a), Ata_wk36(rt, a), Ata_mode(rt, a));
    aim_at_self(rt, a);
  }
  return KindStep::kContinue;
}

KindStep guard_stance(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) == 0) {
    sf_app_Delv_bind_cnt = work(rt, a, 11);
    sf_app_Delv_muteki_cnt = work(rt, a, 11);
    sf_app_Delv_guard_pow = work(rt, a, 10);
    sf_app_Delv_guard_ata = Ata_no(rt, a);
  }
  if (sf_app_Delv_bind_cnt == 0) {
    sf_app_Delv_guard_pow = 0;
    sf_app_Delv_guard_ata = -1;
    return end_now(rt, a);
  }
  return KindStep::kContinue;
}

// Once the animation has left its first frame: the element shown and the
// power the dodge rule's counter-attack gets.
template <bool FromWork>
KindStep publish(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (Ata_frame(rt, a) == 0) return KindStep::kContinue;
  sf_app_Delv_name_mask = FromWork ? work(rt, a, 11) : Ata_elem(rt, a);
  tovra::games::at(rt, sf_app_HvCanvas_btl_side, Ata_mode(rt, a)) = Ata_pow(rt, a);
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {19, marching_column}, {23, guard_stance}, {32, publish<false>}, {33, publish<true>}, {42, circling_cursor},
};

}  // namespace

const std::span<const AttackKindRow> kKindsHeld{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
