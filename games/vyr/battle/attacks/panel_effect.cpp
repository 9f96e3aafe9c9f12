// The panel effect of an attack: the code in its work array applied at one
// panel (splashes, panel states, barriers, healing, follow-ups).
#include "games/common/battle_limits.h"
#include "games/vyr/battle/battle_util.h"

namespace vyr::VYR_NS::HvCanvas {

using tovra::games::kFullCustomGauge;
using namespace battle;

namespace {
// Applies the effect code in entry 7 of an attack's work array to one panel and, for some codes,
// to its neighbours. AtaPanelEff sends codes 1 to 6 to splash and 7 to 15 to PanelSet, while the
// rest go to a switch that changes panels, barriers, hp and counters or starts follow-ups through
// AtaChildSet. The entry is also a once-only switch: a branch that writes 0 there makes later
// calls for the same attack return early. Column steps are mirrored by d, +1 for side 1 and -1 for
// side 0.
constexpr int32_t kColStep[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Read with kColStep, the directions run clockwise from straight up: index 0 is (0, -1) and index
// 2 is (1, 0), the panel ahead once d has mirrored the column.
constexpr int32_t kRowStep[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Direction masks by code, bit i for direction i: 4 is the panel ahead, 10 the two forward
// diagonals, 17 above and below, 85 the four straight neighbours, 255 all eight. Code 6 reaches no
// neighbour.
constexpr int32_t kSplash[7] = {0, 4, 10, 17, 85, 255, 0};

void splash(DojaRuntime& rt, int32_t a, int32_t x, int32_t y, int32_t mask) {
  const int32_t d = 2 * Ata_side(rt, a) - 1;
  for (int32_t i = 0; i < 8; ++i) {
    if ((mask >> i & 1) == 0) continue;
    const int32_t nx = x + d * kColStep[i], ny = y + kRowStep[i];
    if (AtaHitObj(rt, a, nx, ny, 1) == 0 && Ata_prm_no(rt, a) != 19) AtaHitEff(rt, a, nx, ny, Ata_side(rt, a));
    PanelElemSet(rt, a, nx, ny, 0);
  }
}

void far_column(DojaRuntime& rt, int32_t a, int32_t y, bool crack) {
  const int32_t col = 5 * Ata_side(rt, a);
  for (int32_t row = y - 1; row <= y + 1; ++row) {
    if (AtaHitObj(rt, a, col, row, 1) == 0) AtaHitEff(rt, a, col, row, Ata_side(rt, a));
    if (!crack) continue;
    // y may be an edge row, so row can be -1 or 3; the test keeps panel_at from indexing outside
    // the grid.
    if (on_grid(col, row)) PanelSet(rt, panel_at(rt, col, row), 2, Ata_side(rt, a));
    PanelElemSet(rt, a, col, row, 0);
  }
}

// A barrier's object is ended when the next one of the same side is set.
void end_slot(DojaRuntime& rt, int32_t slot) {
  if (slot >= 0) AtaEnd(rt, ata_at(rt, slot));
}
}  // namespace

void AtaPanelEff(DojaRuntime& rt, int32_t a, int32_t x, int32_t y) {
  if (!on_grid(x, y)) return;
  int32_t& c = prm(rt, a, 7);
  if (c == 0) return;
  if (c > 6) Ata_hit_flg(rt, a) = 1;
  const int32_t side = Ata_side(rt, a), d = 2 * side - 1;
  const int32_t p = panel_at(rt, x, y);
  // c refers into the work array and several branches clear it, so the dispatch works on this
  // copy.
  const int32_t code = c;
  if (code >= 1 && code <= 6) {
    splash(rt, a, x, y, kSplash[code]);
    return;
  }
  if (code >= 7 && code <= 15) {
    // Codes 7 to 15 become PanelSet codes 0 to 8: 9 cracks the panel (2) and 15 asks for a change
    // of owner (8).
    PanelSet(rt, p, code - 7, side);
    if (prm(rt, a, 8) != 65 && prm(rt, a, 2) == 0) c = 0;
    return;
  }
  switch (code) {
    case 16:
      if (side != 0) sf_app_Delv_tmp_muteki_cnt = 90;
      break;
    case 17:
      if (side == 0) {
        const int32_t e = ene_at(rt, 0);
        Ene_bari_hp(rt, e) = prm(rt, a, 11);
        // The old barrier's attack has to be ended before its number is overwritten. Clearing c
        // below matters too: a second pass would find this attack's own number here and end it.
        end_slot(rt, Ene_bari_ata(rt, e));
        Ene_bari_ata(rt, e) = Ata_no(rt, a);
      } else {
        sf_app_Delv_barrier_hp = prm(rt, a, 11);
        end_slot(rt, sf_app_Delv_barrier_ata);
        sf_app_Delv_barrier_ata = Ata_no(rt, a);
      }
      c = 0;
      break;
    case 18:
      if (side != 0) {
        for (int32_t i = 0; i < 3; ++i) {
          const int32_t e = ene_at(rt, i);
          if (Ene_bari_ata(rt, e) < 0 || Ene_hp(rt, e) <= 0) continue;
          Ene_bari_hp(rt, e) = 0;
          AtaEnd(rt, ata_at(rt, Ene_bari_ata(rt, e)));
          Ene_bari_ata(rt, e) = -1;
        }
      } else {
        sf_app_Delv_barrier_hp = 0;
        if (sf_app_Delv_barrier_ata >= 0) {
          AtaEnd(rt, ata_at(rt, sf_app_Delv_barrier_ata));
          sf_app_Delv_barrier_ata = -1;
        }
      }
      break;
    case 20: sf_app_HvCanvas_cus_gage = kFullCustomGauge; break;
    case 26:
      if (Ata_mode(rt, a) == 0) {
        sf_app_HvCanvas_effect_cnt += 1;
        sf_app_Delv_hp += Ata_pow(rt, a);
        if (sf_app_Delv_hp > sf_app_HvCanvas_max_hp) sf_app_Delv_hp = sf_app_HvCanvas_max_hp;
      }
      c = 0;
      break;
    case 27:
      for (int32_t i = 0; i < 3; ++i) {
        const int32_t e = ene_at(rt, i);
        if (Ene_on(rt, e) == 0) continue;
        if (Ene_kind(rt, e) == 1 && Ene_y(rt, e) == Ata_y(rt, a)) {
          sf_app_HvCanvas_lure_x = Ata_x(rt, a);
          sf_app_HvCanvas_lure_y = Ata_y(rt, a);
          Ene_act_cnt(rt, e) = 1;
          Ene_busy_cnt(rt, e) = 1;
        }
        if (Ene_kind(rt, e) == 24) {
          sf_app_HvCanvas_lure_x = Ata_x(rt, a);
          sf_app_HvCanvas_lure_y = Ata_y(rt, a);
          Ene_act_cnt(rt, e) = 20;
          Ene_busy_cnt(rt, e) = 1;
          Ene_ata_sel(rt, e) = 3;
        }
      }
      c = 0;
      break;
    case 28:
      sf_app_Delv_tip_no -= sf_app_Delv_tip_num;
      TipNext(rt, sf_app_HvCanvas_delv);
      c = 0;
      break;
    case 29:
      // The child starts one column back toward the attacker: side 1 aiming at column 4 puts it in
      // column 3.
      AtaChildSet(rt, a, Ata_aim_x(rt, a) + 1 - 2 * side, Ata_aim_y(rt, a), 2, 169);
      c = 0;
      break;
    case 31:
      sf_app_Delv_bind_cnt = 0;
      Delv_Action2(rt, sf_app_HvCanvas_delv, Ata_kprm26(rt, a), Ata_pow(rt, a));
      sf_app_HvCanvas_save_x = Ata_x(rt, a);
      sf_app_HvCanvas_save_y = Ata_y(rt, a);
      break;
    case 32:
      far_column(rt, a, y, true);
      c = 0;
      break;
    case 33:
      PanelSet(rt, p, 4, side);
      for (int32_t i = 1; i <= 3; ++i) {
        const int32_t nx = x + d * kColStep[i], ny = y + kRowStep[i];
        if (AtaHitObj(rt, a, nx, ny, 1) != 1) continue;
        PanelSet(rt, panel_at(rt, nx, ny), 4, side);
        PanelElemSet(rt, a, nx, ny, 0);
        // c is still 33, so a struck panel spreads the effect in turn. Directions 1 to 3 each go
        // one column forward and a call off the grid returns at once, which bounds the recursion
        // to the six columns.
        AtaPanelEff(rt, a, nx, ny);
      }
      break;
    case 34:
      PanelSet(rt, p, 2, side);
      for (int32_t ny = y - 1; ny <= y + 1; ny += 2) {
        if (!on_grid(x, ny)) continue;
        AtaHitObj(rt, a, x, ny, 1);
        PanelSet(rt, panel_at(rt, x, ny), 2, side);
      }
      break;
    case 35:
    case 36:
    case 37: {
      if (BtPanel_jou(rt, p) <= 0) break;
      // i = -1 stands for the centre, followed by the eight neighbours. Codes 35, 36 and 37 ask
      // PanelSet for state 4, 5 and 6.
      for (int32_t i = -1; i < 8; ++i) {
        const int32_t nx = i < 0 ? x : x + d * kColStep[i], ny = i < 0 ? y : y + kRowStep[i];
        if (!on_grid(nx, ny)) continue;
        AtaSet(rt, ata_at(rt, AtaGet(rt, 0)), prm(rt, a, 11), nx, ny, side, 4);
        PanelSet(rt, panel_at(rt, nx, ny), code - 31, side);
      }
      break;
    }
    case 39: AtaObjPut(rt, a, prm(rt, a, 11)); break;
    case 40: sf_app_HvCanvas_effect40_cnt += 1; break;
    case 43:
      AtaChildSet(rt, a, x, y, 2, Ata_kprm26(rt, a));
      prm(rt, a, 8) = 0;
      break;
    case 44:
      far_column(rt, a, y, false);
      c = 0;
      break;
    case 45:
    case 47: {
      // With Ata_tbl8 nonzero, a hole under the attack cancels both hits; with 0 the panel's state
      // is not looked at.
      if (Ata_tbl8(rt, a) != 0 && BtPanel_jou(rt, p) <= 0) break;
      AtaHitEff(rt, a, x, y, side);
      if (code == 45) PanelSet(rt, p, 2, side);
      const int32_t nx = x + d;
      if (on_grid(nx, y)) {
        AtaHitObj(rt, a, nx, y, 1);
        AtaHitEff(rt, a, nx, y, side);
        if (code == 45) PanelSet(rt, panel_at(rt, nx, y), 2, side);
      }
      break;
    }
    case 46:
      AtaHitEff(rt, a, x, y, side);
      splash(rt, a, x, y, 170);
      break;
    default: break;
  }
}

// A follow-up attack: the first free slot at or above the parent's, with the
// parent's id, side, class, element, power and freeze length.
int32_t AtaChildSet(DojaRuntime& rt, int32_t parent, int32_t x, int32_t y, int32_t mode, int32_t arg) {
  const int32_t s = AtaGet(rt, Ata_no(rt, parent));
  const int32_t child = ata_at(rt, s);
  if (AtaSet(rt, child, Ata_kind(rt, parent), x, y, Ata_side(rt, parent), Ata_mode(rt, parent)) <= 0) return -1;
  Ata_elem(rt, child) = Ata_elem(rt, parent);
  // Modes 2 and 3 put the child back on (x, y) before its own set-up.
  if (mode == 2 || mode == 3) {
    Ata_x(rt, child) = x;
    Ata_y(rt, child) = y;
  }
  if (mode == 2) {
    Ata_tbl_no(rt, child) = arg;
    AtaTblSet(rt, child);
  } else if (mode == 1 || mode == 3) {
    Ata_prm_no(rt, child) = arg;
    AtaPrmSet(rt, child);
  }
  // Power and freeze length are copied after AtaTblSet or AtaPrmSet, so the parent's values stand
  // whatever those calls write.
  Ata_pow(rt, child) = Ata_pow(rt, parent);
  Ata_tf_flg(rt, child) = Ata_tf_flg(rt, parent);
  if (Ata_spec_flg(rt, parent) != 0) {
    Ata_tbl6(rt, child) = 3;
    Ata_spec_flg(rt, child) = 1;
  }
  return s;
}

}  // namespace vyr::VYR_NS::HvCanvas
