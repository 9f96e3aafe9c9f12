// The action frame of an attack object (its preamble, the kind dispatch and
// the common tail of warning marks and movement) and its drawing.
#include "games/vyr/battle/attacks/attack_kinds.h"
#include "games/vyr/battle/battle_util.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace battle;

namespace {
bool run_kind(DojaRuntime& rt, int32_t a, int32_t kind, AttackFrame& sp) {
  const AttackKindFn fn = attack_kind_step(kind);
  return fn != nullptr && fn(rt, a, sp) == KindStep::kEnded;
}

// Kinds 1 to 120 form one chain (120 only on frame 0); then 121 and 122 are
// each tested against the kind as it stands; then the chain of 123 to 180.
// A kind's step may rewrite work[8], so each stage reads it afresh. True when
// a step ended its object and the call stops.
bool kind_dispatch(DojaRuntime& rt, int32_t a, AttackFrame& sp) {
  const int32_t k = prm(rt, a, 8);
  if (k >= 1 && k <= 120 && (k != 120 || Ata_wk34(rt, a) == 0) && run_kind(rt, a, k, sp)) return true;
  for (int32_t k2 : {121, 122}) {
    if (prm(rt, a, 8) == k2 && run_kind(rt, a, k2, sp)) return true;
  }
  const int32_t k3 = prm(rt, a, 8);
  return k3 >= 123 && k3 <= 180 && run_kind(rt, a, k3, sp);
}
}  // namespace

void AtaAction(DojaRuntime& rt, int32_t a, int32_t mode) {
  if (mode == 0 && Ata_tf_flg(rt, a) == 0) return;
  if (Ata_mode(rt, a) > 1) return;
  if (!on_grid(Ata_x(rt, a), Ata_y(rt, a))) {
    AtaEnd(rt, a);
    return;
  }
  AttackFrame sp{Ata_kprm24(rt, a), Ata_kprm25(rt, a)};
  if (Ata_tf_flg(rt, a) != 0 && Ata_wk34(rt, a) == 0 && Ata_side(rt, a) == 1) sf_app_Delv_tip_wait = 2;
  if (prm(rt, a, 11) == 99 && Ene_hp(rt, ene_at(rt, prm(rt, a, 10))) == 0) AtaEnd(rt, a);
  if (kind_dispatch(rt, a, sp)) return;
  const int32_t h = sp.spd_x, v = sp.spd_y;
  // Warning mark on the target panel: steady (2) or blinking (3).
  const int32_t tx = Ata_aim_x(rt, a), ty = Ata_aim_y(rt, a);
  if (on_grid(tx, ty)) {
    const int32_t warn = Ata_tbl5(rt, a);
    if ((warn == 3 && (Ata_wk34(rt, a) / 2) % 2 == 0) || warn == 2) BtPanel_yokoku(rt, panel_at(rt, tx, ty)) = 1;
  }
  const int32_t fwd = 1 - 2 * Ata_side(rt, a);
  int32_t& dx = Ata_dx(rt, a);
  int32_t& dy = Ata_dy(rt, a);
  switch (Ata_wk9(rt, a)) {
    case 1:
      dx -= h;
      if (dx <= -20) {
        dx = 20;
        Ata_x(rt, a) -= fwd;
      }
      break;
    case 3:
      dx += h;
      if (dx >= 20) {
        dx = -20;
        Ata_x(rt, a) += fwd;
      }
      break;
    case 2:
      dy -= v;
      if (dy <= -12) {
        dy = 12;
        Ata_y(rt, a) -= 1;
      }
      break;
    case 4:
      dy += v;
      if (dy >= 12) {
        dy = -12;
        Ata_y(rt, a) += 1;
      }
      break;
    default: break;
  }
  Ata_wk34(rt, a) += 1;
}

void AtaDraw(DojaRuntime& rt, int32_t a, int32_t layer, int32_t step) {
  if (Ata_layer(rt, a) != layer) return;
  if (Ata_no(rt, a) == sf_app_Delv_buster_ata && sf_app_Delv_hide_cnt != 0) return;
  const int32_t tf = Ata_tf_flg(rt, a);
  if (tf != 0 && sf_app_HvCanvas_stop_cnt < 15) return;
  int32_t& frame = Ata_frame(rt, a);
  Ata_frame_old(rt, a) = frame;
  const int32_t mute = Ata_loop_flg(rt, a) == 0 && !(tf == 0 && step == 0) ? 0 : 1;
  const int32_t side = Ata_side(rt, a);
  const int32_t px = Ata_x(rt, a) * 40 + (1 - 2 * side) * Ata_dx(rt, a);
  const int32_t py = Ata_y(rt, a) * 24 + 105 + Ata_dy(rt, a);
  const int32_t r = AniDraw(rt, Ata_ani(rt, a), frame, px, py, side, mute);
  if (r == 1) {
    frame = 0;
    Ata_loop_flg(rt, a) = 1;
    AniDraw(rt, Ata_ani(rt, a), 0, px, py, side, 1);
  } else if (r == 2) {
    AtaEnd(rt, a);
    return;
  }
  if (tf != 0) {
    frame += 1;
  } else if (sf_app_HvCanvas_stop_cnt == 0) {
    frame += step;
  }
}

}  // namespace vyr::VYR_NS::HvCanvas
