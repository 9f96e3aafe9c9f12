// The 30 attack-object slots: construction, set-up from a chip or an attack
// row, the parameter set-up and the end of an object.
#include "games/vyr/battle/battle_util.h"
#include "games/common/jlib.h"

namespace vyr::VYR_NS {

using namespace battle;

// The twelve-entry parameter array is allocated once per slot and refilled in place by AtaPrmSet.
// Layer 0 marks the slot as free for AtaGet, and the stored slot number is what AtaEnd compares
// with the references held elsewhere.
void Ata::init(DojaRuntime& rt, int32_t a, int32_t slot) {
  tovra::games::init_object(rt, a);
  Ata_prm(rt, a) = tovra::new_int_array(rt, 12);
  Ata_no(rt, a) = slot;
  Ata_frame(rt, a) = 0;
  Ata_layer(rt, a) = 0;
}

namespace HvCanvas {

// Counts on every call, used or not; slot 29 is handed out again when no
// lower slot is free, whatever it holds (the online engine replays this).
int32_t AtaGet(DojaRuntime& rt, int32_t start) {
  // Counted before the search. AtaSet takes the count back when it refuses a panel, and AtaEnd
  // when it frees a taken slot, so each AtaGet should be followed by an AtaSet.
  sf_app_HvCanvas_ata_cnt += 1;
  for (int32_t i = start; i <= 28; ++i) {
    if (Ata_layer(rt, ata_at(rt, i)) == 0) return i;
  }
  return 29;
}

namespace {
// The Buster's power factor: level, battle gain and the form-1 bonus.
int32_t buster_power(DojaRuntime& rt, int32_t kind, int32_t pow, int32_t s) {
#if VYR_BUILD_EN
  return BusterMaxMul(rt, kind, pow, s);
#else
  (void)rt;
  (void)kind;
  // With power 10, level 2, gain 1 and the bonus 1 the result is 10 * 4 = 40.
  return pow * (sf_app_HvCanvas_ata_lv + sf_app_HvCanvas_ata_add + s);
#endif
}
}  // namespace

// The mode decides how kind is read: an attack row for -2 and 1, a chip for 0, an animation number
// for 2 to 4. Returns 1, or -1 for a panel off the grid, where the slot is left untouched. Values
// a caller wants to add, such as power, mode or element, must be written after this call because
// it resets or replaces them.
int32_t AtaSet(DojaRuntime& rt, int32_t a, int32_t kind, int32_t x, int32_t y, int32_t side, int32_t mode) {
  if (!on_grid(x, y)) {
    sf_app_HvCanvas_ata_cnt -= 1;
    return -1;
  }
  Ata_spec_flg(rt, a) = 0;
  Ata_loop_flg(rt, a) = 0;
  Ata_x(rt, a) = x;
  Ata_y(rt, a) = y;
  Ata_dx(rt, a) = 0;
  Ata_dy(rt, a) = 0;
  Ata_mode(rt, a) = mode;
  Ata_side(rt, a) = side;
  Ata_kind(rt, a) = kind;
  Ata_tf_flg(rt, a) = 0;
  // Takes the slot. It has to precede the mode switch, because AtaPrmSet adds to this 1.
  Ata_layer(rt, a) = 1;
  Ata_elem(rt, a) = 0;
  // No enemy held: a stale index here would make AtaEnd send that enemy back to its start.
  Ata_ene_no(rt, a) = -1;
  Ata_wk40(rt, a) = 0;
  Ata_kprm42(rt, a) = 0;
  switch (mode) {
    case -2:
    case 1:
      Ata_tbl_no(rt, a) = kind;
      assist_scale_buster_power(rt, a, kind, mode);
      AtaTblSet(rt, a);
      break;
    case 0: {
      const int32_t t = tovra::games::at(rt, sf_app_HvCanvas_tip, kind);
      // A one-time bonus held by reference: it goes into the next chip's power and is cleared once
      // both power formulas below have had their chance to read it.
      int32_t& add = tovra::games::at(rt, sf_app_HvCanvas_tip_st, 3);
      Ata_pow(rt, a) = Tip_power(rt, t) + add;
      Ata_elem(rt, a) = Tip_elem(rt, t);
      Ata_tbl_no(rt, a) = Tip_act(rt, t);
      if (kind == 0 || kind == 1) {
        Ata_pow(rt, a) = buster_power(rt, kind, Ata_pow(rt, a), sf_app_HvCanvas_soul_form == 1 ? 1 : 0);
      }
      if (kind >= 263 && kind <= 268) {
        static constexpr int32_t kMul[7] = {0, 20, 10, 20, 20, 20, 2};
        const int32_t m = tovra::new_int_array(rt, 7);
        for (int32_t i = 0; i < 7; ++i) tovra::games::at(rt, m, i) = kMul[i];
        // Replaces the power set above, which is why the bonus is added again. With chip power 50,
        // level 3, gain 1 and element 2 the result is 50 + 4 * 10 = 90 plus the bonus. The element
        // must lie in 0 to 6.
        Ata_pow(rt, a) = Tip_power(rt, t) + (sf_app_HvCanvas_ata_lv + sf_app_HvCanvas_ata_add) *
                                                tovra::games::at(rt, m, Ata_elem(rt, a)) +
                         add;
      }
      add = 0;
      assist_scale_buster_power(rt, a, kind, mode);
      AtaTblSet(rt, a);
      // Must follow AtaTblSet, which writes both the flag tested here and the tbl6 value replaced
      // here. A chip that passes this test uses up the one-time mark even when its own flag keeps
      // it from gaining anything, while a chip with an element leaves the mark alone.
      if (sf_app_HvCanvas_soul_form == 3 && kind > 1 && Ata_elem(rt, a) == 0) {
        int32_t& once = Delv_soul_once(rt, sf_app_HvCanvas_delv);
        if (once != 0 && Ata_tf_flg(rt, a) == 0) {
          Ata_tbl6(rt, a) = 3;
          Ata_spec_flg(rt, a) = 1;
        }
        once = 0;
      }
      break;
    }
    case 2: {
      // The draws are separate statements so that the column offset takes the first number and the
      // row offset the second. Mode 3 keeps the same order.
      const int32_t r1 = draw(rt, 6);
      const int32_t r2 = draw(rt, 8);
      Ata_dx(rt, a) = r1 - 3;
      Ata_dy(rt, a) = r2;
      Ata_ani(rt, a) = kind;
      break;
    }
    case 3: {
      Ata_ani(rt, a) = kind;
      const int32_t r1 = draw(rt, 10);
      const int32_t r2 = draw(rt, 25);
      Ata_dx(rt, a) = r1 - 5;
      Ata_dy(rt, a) = r2 - 25;
      break;
    }
    case 4:
      Ata_ani(rt, a) = kind;
      break;
    default:
      break;
  }
  Ata_wk33(rt, a) = 0;
  Ata_frame(rt, a) = 0;
  // The age that AtaHitTime measures the hit window against. The flags wk22 and wk21 below record
  // a hit on a character and on a placed object, and have to start clear for each new use.
  Ata_wk34(rt, a) = 0;
  Ata_wk9(rt, a) = 0;
  Ata_wk35(rt, a) = 0;
  Ata_wk36(rt, a) = 0;
  Ata_wk22(rt, a) = 0;
  Ata_wk21(rt, a) = 0;
  Ata_frame_old(rt, a) = Ata_frame(rt, a);
  return 1;
}

// Needs Ata_tbl_no to be set. AtaPrmSet comes last because it starts from the prm_no copied here.
void AtaTblSet(DojaRuntime& rt, int32_t a) {
  const int32_t r = tovra::games::at(rt, sf_app_HvCanvas_waza, Ata_tbl_no(rt, a));
  Ata_ani(rt, a) = TblRec_w1_b9(rt, r);
  Ata_tbl5(rt, a) = TblRec_w2_b5(rt, r);
  Ata_hit_ani(rt, a) = TblRec_w1_b18(rt, r);
  Ata_tbl6(rt, a) = TblRec_w2_b7(rt, r);
  Ata_tbl7(rt, a) = TblRec_w2_b9(rt, r);
  Ata_tbl8(rt, a) = TblRec_w2_b10(rt, r);
  Ata_tbl9(rt, a) = TblRec_w2_b11(rt, r);
  Ata_prm_no(rt, a) = TblRec_w2_b12(rt, r);
  Ata_tf_flg(rt, a) = TblRec_w2_b21(rt, r);
  AtaPrmSet(rt, a);
}

void AtaPrmSet(DojaRuntime& rt, int32_t a) {
  const int32_t e = Ata_prm_no(rt, a);
  const int32_t work = sf_app_HvCanvas_tip_dat_a;
  const int32_t w0 = tovra::games::at(rt, work, 3 * e), w1 = tovra::games::at(rt, work, 3 * e + 1), w2 = tovra::games::at(rt, work, 3 * e + 2);
  static constexpr struct {
    int8_t word, shift, bits;
  } kLayout[12] = {{0, 0, 5},  {0, 5, 5},  {0, 10, 5}, {0, 15, 4},  {0, 19, 2},  {1, 0, 8},
                   {1, 8, 8},  {1, 16, 6}, {2, 0, 9},  {2, 9, 6},   {2, 15, 7},  {2, 22, 9}};
  const int32_t words[3] = {w0, w1, w2};
  for (int32_t i = 0; i < 12; ++i) {
    // Cuts one bit field out of a packed word. For entry 2 (word 0, shift 10, 5 bits) a word of
    // 0xC00 gives 3. The mask also removes the sign bits that shifting a negative word brings in.
    prm(rt, a, i) = (words[kLayout[i].word] >> kLayout[i].shift) & ((1 << kLayout[i].bits) - 1);
  }
  // The position goes first, since AtaAimSet works from the object's x and y.
  AtaPosSet(rt, a, prm(rt, a, 9));
  AtaAimSet(rt, a, prm(rt, a, 0));
  int32_t& layer = Ata_layer(rt, a);
  layer += prm(rt, a, 4);
  // The layer was 1 and gains 0 to 3, so only 1 and 2 can come out, and never the 0 that means
  // free.
  if (layer > 2) layer = 2;
  const int32_t k = prm(rt, a, 8);
  const int32_t p0 = tovra::games::at(rt, sf_app_HvCanvas_tip_dat_b, 2 * k), p1 = tovra::games::at(rt, sf_app_HvCanvas_tip_dat_b, 2 * k + 1);
  // The second table holds two words per entry, unpacked into the kprm fields that the kind steps
  // use. Bit 2 of the second word is not read.
  Ata_kprm24(rt, a) = p0 & 0x3F;
  Ata_kprm25(rt, a) = (p0 >> 6) & 0x3F;
  Ata_kprm26(rt, a) = (p0 >> 12) & 0x1FF;
  Ata_kprm27(rt, a) = (p0 >> 21) & 0x1FF;
  Ata_kprm42(rt, a) = p1 & 3;
  Ata_kprm28(rt, a) = (p1 >> 3) & 0x1FF;
  Ata_kprm29(rt, a) = (p1 >> 12) & 0x1FF;
}

// The factor 2 * s - 1 turns side 0 into -1 and side 1 into +1. Rule 3 from column 1 on side 1
// aims at column 4. The aim may leave the grid, so its users must check it. A rule without a case
// aims at the object's own panel.
void AtaAimSet(DojaRuntime& rt, int32_t a, int32_t rule) {
  const int32_t x = Ata_x(rt, a), y = Ata_y(rt, a), s = Ata_side(rt, a);
  int32_t& ax = Ata_aim_x(rt, a);
  int32_t& ay = Ata_aim_y(rt, a);
  ax = x;
  ay = y;
  const int32_t px = sf_app_Delv_delv_x;
  switch (rule) {
    case 1: ax = x + 2 * s - 1; break;
    case 2: ax = x + 4 * s - 2; break;
    case 3: ax = x + 6 * s - 3; break;
    case 4: ax = x + 2 * s - 1; ay = y - 1; break;
    case 5:
      // A player level with the object or to its right cannot be aimed at: the aim becomes column
      // 0 in the object's own row.
      if (px >= x) {
        ax = 0;
      } else {
        ax = px;
        ay = sf_app_Delv_delv_y;
      }
      break;
    case 17: ax = sf_app_HvCanvas_save_x; ay = sf_app_HvCanvas_save_y; break;
    case 20: ax = sf_app_HvCanvas_lure_x; ay = sf_app_HvCanvas_lure_y; break;
    case 21: {
      const int32_t p = PanelChoose(rt, a, s, 2, 0);
      // A panel index runs along the rows, six to a row: 14 is column 2, row 2.
      ax = tovra::java::rem_i32(p, 6);
      ay = tovra::java::div_i32(p, 6);
      break;
    }
    case 22: ay = y - 1; break;
    case 23: ax = x + 2 * s + 1; ay = y - 1; break;
    default: break;
  }
}

void AtaEnd(DojaRuntime& rt, int32_t a) {
  int32_t& layer = Ata_layer(rt, a);
  // Only a taken slot lowers the count, so ending an object twice does not count it twice.
  if (layer != 0) sf_app_HvCanvas_ata_cnt -= 1;
  layer = 0;
  const int32_t no = Ata_no(rt, a);
  int32_t& held = Ata_ene_no(rt, a);
  // Lets go of a carried enemy: it returns to its initial panel with its base pose, and the marks
  // it left on the panels are cleared. Marks hold the enemy index plus 2, so enemy 1 clears the
  // 3s.
  if (held >= 0) {
    const int32_t e = ene_at(rt, held);
    if (Ene_on(rt, e) != 0) {
      Ene_x(rt, e) = Ene_init_x(rt, e);
      Ene_y(rt, e) = Ene_init_y(rt, e);
      Ene_dx(rt, e) = 0;
      Ene_dy(rt, e) = 0;
      Ene_wait_cnt(rt, e) = 0;
      Ene_pose(rt, e) = 0;
      AtaPoseSet(rt, e, Ene_pose_base(rt, e));
      Ene_my_ata(rt, e) = -1;
      for (int32_t i = 0; i < 18; ++i) {
        int32_t& mark = BtPanel_ene_mark(rt, panel_at(rt, i % 6, i / 6));
        if (mark == held + 2) mark = 0;
      }
      held = -1;
    }
  }
  // Slots are reused, so each reference to this number is dropped. Otherwise the next object in
  // the slot would be taken for this one.
  if (sf_app_HvCanvas_use_ata == no) sf_app_HvCanvas_use_ata = -1;
  if (sf_app_HvCanvas_hit_ata == no) sf_app_HvCanvas_hit_ata = -1;
  for (int32_t i = 0; i < 3; ++i) {
    int32_t& m = Ene_mahi_ata(rt, ene_at(rt, i));
    if (m == no) m = -1;
  }
  // The lock is found through the object's current panel, so the object must still stand where it
  // set the lock.
  if (prm(rt, a, 8) == 5) BtPanel_ata_lock(rt, panel_at(rt, Ata_x(rt, a), Ata_y(rt, a))) = 0;
  for (int32_t i = 0; i < 3; ++i) {
    int32_t& m = Ene_link_ata(rt, ene_at(rt, i));
    if (m == no) m = -1;
  }
  if (sf_app_HvCanvas_mark_ata == no) sf_app_HvCanvas_mark_ata = -1;
  Ata_spec_flg(rt, a) = 0;
}

}  // namespace HvCanvas
}  // namespace vyr::VYR_NS
