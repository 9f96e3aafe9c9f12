// Attack kinds that belong to an enemy: a dash and a carrier that keep
// their enemy where the object is, barrages on shuffled floor panels of the
// target side, and a double strike where the navi stood.
#include "games/qeb/battle/attacks/attack_kind_ops.h"

namespace qeb::QEB_NS::HvCanvas {

namespace {

using namespace kind_ops;
using tovra::DojaRuntime;

// An object started without a linked enemy has nobody to carry; it then
// acts as the same object with the carrying left out.
KindStep k49(DojaRuntime& rt, int32_t ata, AttackFrame& f) {
  if (Ata_gra(rt, ata) == 81 && Ata_frm(rt, ata) == 5) regraph(rt, ata, 18);
  f.spd_x = 8;
  Ata_mv(rt, ata) = 1;
  const int32_t x = Ata_x(rt, ata);
  const int32_t y = Ata_y(rt, ata);
  const int32_t e = linked_enemy(rt, ata);
  if (e >= 0) {
    Ene_x(rt, e) = x;
    Ene_y(rt, e) = y;
    Ene_ofs_x(rt, e) = Ata_ofs_x(rt, ata) - 8;
    Ene_ofs_y(rt, e) = Ata_ofs_y(rt, ata);
  }
  if (e >= 0 && x == 0 && Ata_ofs_x(rt, ata) < -10) EneWarp(rt, ata);
  // EneWarp may move the object; the column test reads it afresh.
  if (e >= 0 && Ene_old_x(rt, e) != Ata_x(rt, ata)) {
    const int32_t left = panel_at(rt, Ene_old_x(rt, e), Ene_old_y(rt, e));
    if (BtPanel_jou(rt, left) == 2) PanelSet(rt, left, 0, 0);
    const int32_t o = BtPanel_occ_no(rt, panel_at(rt, Ata_x(rt, ata), Ata_y(rt, ata))) - 10;
    if (o >= 0) {
      const int32_t obj = at(rt, sf_app_HvCanvas_okimono, o);
      if (Okimono_on(rt, obj) != 0 && Okimono_kind(rt, obj) == 0) PanelFreeChk(rt, at(rt, sf_app_HvCanvas_ene, 0), Ata_x(rt, ata), Ata_y(rt, ata));
    }
    Ata_oki_hit(rt, ata) = 0;
    Ata_chr_hit(rt, ata) = 0;
  }
  own_target(rt, ata);
  return KindStep::kContinue;
}

KindStep k50(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t e = linked_enemy(rt, ata);
  if (e >= 0) {
    Ene_x(rt, e) = Ata_x(rt, ata);
    Ene_y(rt, e) = Ata_y(rt, ata);
    Ene_ofs_x(rt, e) = Ata_ofs_x(rt, ata);
    Ene_ofs_y(rt, e) = Ata_ofs_y(rt, ata);
    Ene_guard(rt, e) = 0;
  }
  return KindStep::kContinue;
}

KindStep k57(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  if (Ata_cnt(rt, ata) == 0) {
    Ene_nohit(rt, at(rt, sf_app_HvCanvas_ene, 0)) = 0;
    barrage(rt, ata, 3, 117, 33);
    AtaEnd(rt, ata);
  }
  return KindStep::kContinue;
}

KindStep k58(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  if (Ata_cnt(rt, ata) == 15) barrage(rt, ata, 4, 118, 33);
  return KindStep::kContinue;
}

KindStep k59(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  if (Ata_cnt(rt, ata) == 15) barrage(rt, ata, 5, 33, 33);
  return KindStep::kContinue;
}

KindStep k60(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t cnt = Ata_cnt(rt, ata);
  const int32_t e = at(rt, sf_app_HvCanvas_ene, 0);
  if (cnt == 0) {
    const int32_t p = PanelRandom(rt, e, 0);
    if (p < 100) {
      const int32_t c = p % 6;
      const int32_t r = p / 6;
      Ata_x(rt, ata) = c;
      Ata_y(rt, ata) = r;
      Ene_x(rt, e) = c;
      Ene_y(rt, e) = r;
      PanelFreeChk(rt, e, c, r);
      PanelLeave(rt, panel_at(rt, Ene_old_x(rt, e), Ene_old_y(rt, e)), 0);
      BtPanel_occ_no(rt, panel_at(rt, c, r)) = 2;
    }
  }
  if (cnt == 19) {
    Ene_nohit(rt, e) = 0;
    barrage(rt, ata, 5, 33, 33);
  }
  if (cnt == 34) {
    Ene_pose_lock(rt, e) = 0;
    EnePoseSet(rt, e, 0);
    AtaEnd(rt, ata);
  }
  return KindStep::kContinue;
}

KindStep k61(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt == 2 || cnt == 6) {
    work(rt, ata, 10) = sf_app_Delv_pos_x;
    work(rt, ata, 11) = sf_app_Delv_pos_y;
  }
  if (cnt == 4 || cnt == 8) spawn(rt, ata, work(rt, ata, 10), work(rt, ata, 11), 2, 99);
  if (cnt == 13) Ene_nohit(rt, at(rt, sf_app_HvCanvas_ene, 0)) = 0;
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {49, k49}, {50, k50}, {57, k57}, {58, k58}, {59, k59}, {60, k60}, {61, k61},
};

}  // namespace

const std::span<const AttackKindRow> kBarrageKinds{kRows};

}  // namespace qeb::QEB_NS::HvCanvas
