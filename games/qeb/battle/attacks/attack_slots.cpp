// The 30 attack objects of a battle: the record, finding a slot, setting an
// object up from its technique, work pattern and graphic, freeing it, and the
// child and hit-effect objects that attacks make.
#include "games/common/jlib.h"
#include "games/qeb/battle/battle_util.h"
#include "games/qeb/classes.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "runtime/online_battle.h"

namespace qeb::QEB_NS {

using namespace tovra::games;
using tovra::DojaRuntime;
namespace java = tovra::java;

namespace Ata {
// Layer 0 marks the slot as free, which is what AtaGet looks for. The slot number outlives the
// uses of the object: AtaSet leaves it alone, and AtaEnd needs it to find references to the slot.
void init(DojaRuntime& rt, int32_t self, int32_t slot) {
  const int32_t w = tovra::new_int_array(rt, 12);
  Ata_w(rt, self) = w;
  Ata_no(rt, self) = slot;
  Ata_frm(rt, self) = 0;
  Ata_layer(rt, self) = 0;
}
}  // namespace Ata

namespace HvCanvas {

namespace {
using battle::ata_at;
int32_t work(DojaRuntime& rt, int32_t ata, int32_t i) { return at(rt, Ata_w(rt, ata), i); }
}  // namespace

// Looks upwards from start and does not try lower slots. Slot 29 is the fallback, handed out
// without a test when start to 28 are in use.
int32_t AtaGet(DojaRuntime& rt, int32_t start) {
  int32_t i = start;
  while (i < 29 && Ata_layer(rt, ata_at(rt, i)) != 0) ++i;
  // Counted before the object is set up, so a call must be followed by AtaSet, which takes the
  // count back if it refuses the position.
  sf_app_HvCanvas_ata_cnt += 1;
  return i;
}

// The mode decides what id means: a technique for -2 and 1, a chip index for 0, a graphic for 2
// and 3. Returns 1, or -1 for a position off the board. Modes -2 and 1 do not set the power;
// AtaChild, for one, fills it in afterwards.
int32_t AtaSet(DojaRuntime& rt, int32_t ata, int32_t id, int32_t x, int32_t y, int32_t muki, int32_t mode) {
  // Tested before any field is written, so a refused slot keeps its layer and stays free if it was
  // free.
  if (x < 0 || x > 5 || y < 0 || y > 2) {
    sf_app_HvCanvas_ata_cnt -= 1;
    return -1;
  }
  Ata_se_flg(rt, ata) = 0;
  Ata_x(rt, ata) = x;
  Ata_y(rt, ata) = y;
  Ata_ofs_x(rt, ata) = 0;
  Ata_ofs_y(rt, ata) = 0;
  Ata_mode(rt, ata) = mode;
  Ata_muki(rt, ata) = muki;
  Ata_id(rt, ata) = id;
  Ata_stop_flg(rt, ata) = 0;
  // Has to be set before WazaSet, because AtaPatSet adds the pattern's layer to it.
  Ata_layer(rt, ata) = 1;
  Ata_elem(rt, ata) = 0;
  // Cuts the link left by the slot's previous user; otherwise AtaEnd would reset that enemy.
  Ata_ene_no(rt, ata) = -1;
  Ata_hit_bits(rt, ata) = 0;
  bool technique = false;
  if (mode == -2 || mode == 1) {
    Ata_waza_no(rt, ata) = id;
    technique = true;
  } else if (mode == 0) {
    const int32_t chip = at(rt, sf_app_HvCanvas_tip, id);
    // A reference, so that clearing it below uses the bonus up: with chip power 100 and bonus 30
    // this attack gets 130 and the next one 100.
    int32_t& bonus = at(rt, sf_app_Delv_atk_bonus, 3);
    Ata_power(rt, ata) = Tip_power(rt, chip) + bonus;
    Ata_elem(rt, ata) = Tip_elem(rt, chip);
    Ata_waza_no(rt, ata) = Tip_waza_no(rt, chip);
    // The bonus is already included and is multiplied too: power 10, bonus 5 and level 3 give 45.
    if (id < 2) {
#if QEB_BUILD_EN
      Ata_power(rt, ata) = BusterMaxMul(rt, id, Ata_power(rt, ata));
#else
      Ata_power(rt, ata) = Ata_power(rt, ata) * sf_app_HvCanvas_ata_lv;
#endif
    }
    bonus = 0;
    technique = true;
  } else if (mode == 2) {
    // Scatters the effect by -3 to 2 across and 0 to 7 down; mode 3 uses -5 to 4 and -25 to -1.
    Ata_ofs_x(rt, ata) = draw_random(rt, sf_app_HvCanvas_rnd, 6) - 3;
    Ata_ofs_y(rt, ata) = draw_random(rt, sf_app_HvCanvas_rnd, 8);
    Ata_gra(rt, ata) = id;
  } else if (mode == 3) {
    Ata_gra(rt, ata) = id;
    Ata_ofs_x(rt, ata) = draw_random(rt, sf_app_HvCanvas_rnd, 10) - 5;
    Ata_ofs_y(rt, ata) = draw_random(rt, sf_app_HvCanvas_rnd, 25) - 25;
  }
  if (technique) {
    assist_scale_buster_power(rt, ata, id, mode);
    WazaSet(rt, ata);
  }
  // Needs the graphic number, which WazaSet or the branches for modes 2 and 3 have just stored.
  AtaGraSet(rt, ata);
  Ata_unnamed_29(rt, ata) = 0;
  Ata_frm(rt, ata) = 0;
  Ata_ani_flg(rt, ata) = 1;
  Ata_cnt(rt, ata) = 0;
  Ata_mv(rt, ata) = 0;
  Ata_dir_x(rt, ata) = 0;
  Ata_dir_y(rt, ata) = 0;
  Ata_chr_hit(rt, ata) = 0;
  Ata_oki_hit(rt, ata) = 0;
  // The copies follow AtaGraSet so that they hold the values of the new graphic.
  Ata_delay_old(rt, ata) = Ata_delay(rt, ata);
  Ata_loop_old(rt, ata) = Ata_loop(rt, ata);
  Ata_hold_old(rt, ata) = Ata_hold(rt, ata);
  Ata_frm_old(rt, ata) = Ata_frm(rt, ata);
  return 1;
}

void AtaEnd(DojaRuntime& rt, int32_t ata) {
  // A second call on a freed object does not lower the count again.
  if (Ata_layer(rt, ata) != 0) sf_app_HvCanvas_ata_cnt -= 1;
  Ata_layer(rt, ata) = 0;
  const int32_t linked = Ata_ene_no(rt, ata);
  // An enemy tied to this object goes back to its home panel, if it is still live, and loses the
  // tie, so that EneSearch reports its panel again and not the object's position.
  if (linked >= 0) {
    const int32_t e = at(rt, sf_app_HvCanvas_ene, linked);
    if (Ene_live(rt, e) != 0) {
      Ene_x(rt, e) = Ene_x0(rt, e);
      Ene_y(rt, e) = Ene_y0(rt, e);
      Ene_ofs_x(rt, e) = 0;
      Ene_ofs_y(rt, e) = 0;
      Ene_cnt(rt, e) = 0;
      if (Ene_kind(rt, e) == 12) {
        Ene_wait(rt, e) = 8;
        Ene_cnt(rt, e) = 1;
        Ene_act_cnt(rt, e) = 0;
      }
      Ene_pose_lock(rt, e) = 0;
      EnePoseSet(rt, e, Ene_pose(rt, e));
      Ene_ata_no(rt, e) = -1;
    }
  }
  const int32_t slot = Ata_no(rt, ata);
  // Slot numbers are reused, so what still refers to this one is cleared; otherwise it would mean
  // whatever takes the slot next.
  if (slot == sf_app_Delv_ata_no) sf_app_Delv_ata_no = -1;
  if (slot == sf_app_Delv_ata_no2) sf_app_Delv_ata_no2 = -1;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t e = at(rt, sf_app_HvCanvas_ene, i);
    if (Ene_eff_no(rt, e) == slot) Ene_eff_no(rt, e) = -1;
  }
  // A bouncing ball frees the panel it stands on; one set up off the board
  // (its start rule can move it there) stands on none.
  const int32_t bx = Ata_x(rt, ata);
  const int32_t by = Ata_y(rt, ata);
  if (work(rt, ata, 8) == 5 && bx >= 0 && bx <= 5 && by >= 0 && by <= 2) BtPanel_lock_flg(rt, at(rt, sf_app_HvCanvas_panel, by, bx)) = 0;
}

// Expects the technique number to be set. It leaves power and element alone, but replaces the stop
// flag and may move the object through the pattern's start rule. The caller loads the graphic
// itself with AtaGraSet.
void WazaSet(DojaRuntime& rt, int32_t ata) {
  const int32_t w = at(rt, sf_app_HvCanvas_tbl_d, Ata_waza_no(rt, ata));
  Ata_gra(rt, ata) = TblRec_gra(rt, w);
  Ata_eff(rt, ata) = TblRec_eff(rt, w);
  Ata_mark_flg(rt, ata) = TblRec_mark(rt, w);
  Ata_hit_type(rt, ata) = TblRec_hit_type(rt, w);
  Ata_w17(rt, ata) = TblRec_w7(rt, w);
  Ata_gnd_flg(rt, ata) = TblRec_gnd_flg(rt, w);
  Ata_brk_flg(rt, ata) = TblRec_brk_flg(rt, w);
  Ata_pat(rt, ata) = TblRec_prm(rt, w);
  Ata_stop_flg(rt, ata) = TblRec_dim(rt, w);
  AtaPatSet(rt, ata);
}

void AtaPatSet(DojaRuntime& rt, int32_t ata) {
  const int32_t w = Ata_w(rt, ata);
  const int32_t pat = Ata_pat(rt, ata);
  // A pattern is three ints holding twelve bytes, lowest byte first. For pattern 84, value 9 is in
  // entry 254, shifted by 8. The mask keeps each value within 0 to 255.
  for (int32_t i = 0; i < 12; ++i) at(rt, w, i) = (at(rt, sf_app_HvCanvas_tbl_c, 3 * pat + i / 4) >> (8 * (i % 4))) & 255;
  // The start rule goes first because the target is worked out from the position it leaves.
  AtaStartPos(rt, ata, at(rt, w, 9));
  AtaTarget(rt, ata, at(rt, w, 0));
  // Adds and does not set: a child given a second pattern on top of its technique's carries the
  // layers of both.
  Ata_layer(rt, ata) += at(rt, w, 4);
}

void AtaTarget(DojaRuntime& rt, int32_t ata, int32_t rule) {
  const int32_t x = Ata_x(rt, ata);
  const int32_t y = Ata_y(rt, ata);
  // Turns facing 0 or 1 into a step of -1 or 1. Targets are not clipped: rule 1 from column 0 with
  // facing 0 gives -1, so users must test the range.
  const int32_t f = 2 * Ata_muki(rt, ata) - 1;
  int32_t tx = x;
  int32_t ty = y;
  switch (rule) {
    case 1: tx = x + f; break;
    case 2: tx = x + 2 * f; break;
    case 3: tx = x + 3 * f; break;
    case 4:
      tx = x + f;
      ty = y - 1;
      break;
    case 5:
      // Aims at the stored position if it lies to the left, else at column 0 of the object's own
      // row.
      if (sf_app_Delv_pos_x < x) {
        tx = sf_app_Delv_pos_x;
        ty = sf_app_Delv_pos_y;
      } else {
        tx = 0;
      }
      break;
    default: break;
  }
  Ata_tx(rt, ata) = tx;
  Ata_ty(rt, ata) = ty;
}

void AtaGraSet(DojaRuntime& rt, int32_t ata) {
  const int32_t g = Ata_gra(rt, ata);
  // Each graphic has three entries, the last being its row in a pose table of five values a row.
  // Graphic 4 reads entries 12 to 14.
  const int32_t r = at(rt, sf_app_HvCanvas_ata_anm, 3 * g + 2);
  Ata_spr(rt, ata) = at(rt, sf_app_HvCanvas_ata_anm, 3 * g);
  Ata_ani(rt, ata) = at(rt, sf_app_HvCanvas_ata_anm, 3 * g + 1);
  Ata_delay(rt, ata) = at(rt, sf_app_HvCanvas_pose_tbl, 5 * r);
  Ata_hold(rt, ata) = at(rt, sf_app_HvCanvas_pose_tbl, 5 * r + 1);
  Ata_loop(rt, ata) = at(rt, sf_app_HvCanvas_pose_tbl, 5 * r + 2);
  Ata_loop_s(rt, ata) = at(rt, sf_app_HvCanvas_pose_tbl, 5 * r + 3);
  Ata_loop_e(rt, ata) = at(rt, sf_app_HvCanvas_pose_tbl, 5 * r + 4);
  Ata_se(rt, ata) = at(rt, sf_app_HvCanvas_ata_anm2, g);
  // From 255 on for the hold, and 100 on for the loop, the table value becomes -1.
  if (Ata_hold(rt, ata) >= 255) Ata_hold(rt, ata) = -1;
  if (Ata_loop(rt, ata) >= 100) Ata_loop(rt, ata) = -1;
}

// Start-position rules; positions off the board are the action's to handle.
void AtaStartPos(DojaRuntime& rt, int32_t ata, int32_t rule) {
  const int32_t side = Ata_muki(rt, ata);
  const int32_t d = 2 * side - 1;
  // References into the object: each rule moves it directly, starting from where it stands.
  int32_t& x = Ata_x(rt, ata);
  int32_t& y = Ata_y(rt, ata);
  // Unpacks column + 256 * row: 259 is column 3, row 1. The "none" answer 25700 becomes 100, 100,
  // which is off the board.
  auto place = [&](int32_t packed) {
    x = packed & 255;
    y = packed >> 8;
  };
  auto jin = [&](int32_t px, int32_t py) { return BtPanel_jin(rt, at(rt, sf_app_HvCanvas_panel, py, px)); };
  switch (rule) {
    case 1: x += d; break;
    case 2: x += 2 * d; break;
    case 3: x += 3 * d; break;
    case 4:
      x += d;
      y -= 1;
      break;
    case 5:
      x += 2 * d;
      y -= 1;
      break;
    case 6:
      if (side == 1) {
        x = sf_app_Delv_pos_x;
        y = sf_app_Delv_pos_y;
      } else {
        place(EneSearch(rt, ata, -1));
      }
      break;
    case 7:
      x = 5 * side;
      y = 0;
      break;
    case 8:
      // Nearest column in its own row of the side it faces. With sides 0 0 0 1 1 1, facing 1 gives
      // column 3 and facing 0 gives column 2; if there is no match, x stays.
      if (side == 1) {
        for (int32_t c = 0; c <= 5; ++c)
          if (jin(c, y) != 0) {
            x = c;
            break;
          }
      } else {
        for (int32_t c = 5; c >= 0; --c)
          if (jin(c, y) == 0) {
            x = c;
            break;
          }
      }
      break;
    case 9:
      if (side == 1) {
        // As rule 8 but over all three rows, keeping the column that reaches furthest towards the
        // object's rear: first columns 3, 2 and 3 give 2.
        x = 5;
        for (int32_t r = 0; r < 3; ++r)
          for (int32_t c = 0; c <= 5; ++c)
            if (jin(c, r) != 0) {
              if (c < x) x = c;
              break;
            }
      } else {
        x = 0;
        for (int32_t r = 0; r < 3; ++r)
          for (int32_t c = 5; c >= 0; --c)
            if (jin(c, r) == 0) {
              if (c > x) x = c;
              break;
            }
      }
      y = 0;
      break;
    case 10:
    case 16: {
      // With no free panel the answer 100 unpacks to column 4, row 16, which is off the board
      // through its row.
      const int32_t r = SidePanelGet(rt, ata, rule == 10 ? side : 1 - side, 1, 0);
      x = r % 6;
      y = r / 6;
      break;
    }
    case 12:
      x = 5 - 5 * side;
      y = 0;
      break;
    case 13:
      x = 5 - 5 * side;
      y = 2 * side;
      break;
    case 14:
      x = 5;
      // Picks one of the two other rows: from row 2 the sums 3 and 4 give rows 0 and 1.
      y = (y + 1 + draw_random(rt, sf_app_HvCanvas_rnd, 2)) % 3;
      break;
    case 15:
      x = sf_app_Delv_pos_x + 1;
      y = sf_app_Delv_pos_y;
      break;
    case 17: {
      x = 5;
      const int32_t t = EneSearch(rt, ata, -1);
      // One column left of the first enemy found; with none, the result is 99, 100.
      x = (t & 255) - 1;
      y = t >> 8;
      break;
    }
    case 18:
    case 19:
    case 20: {
      x = 5;
      const int32_t t = EneSearch(rt, ata, rule - 18);
      // If enemy 0, 1 or 2 is not found, the object stays in its row at column 5.
      if ((t & 255) < 100) {
        x = (t & 255) - 1;
        y = t >> 8;
      }
      break;
    }
    case 21:
      if (side == 1) {
        place(EneSearch(rt, ata, -1));
      } else {
        x = sf_app_Delv_pos_x;
        y = sf_app_Delv_pos_y;
      }
      break;
    default: break;
  }
}

// With pick set, draws a random panel of the side that has a floor and no occupant, as row * 6 +
// column, or 100 if there is none. Without it, returns the k-th panel of the side, holes and
// occupied ones included, in a different numbering.
int32_t SidePanelGet(DojaRuntime& rt, int32_t, int32_t side, int32_t pick, int32_t k) {
  int32_t list[18];
  int32_t n = 0;
  if (pick != 0) {
    for (int32_t i = 0; i < 18; ++i) {
      const int32_t p = at(rt, sf_app_HvCanvas_panel, i / 6, i % 6);
      if (BtPanel_jin(rt, p) == side && BtPanel_occ_no(rt, p) == 0 && BtPanel_jou(rt, p) > 0) list[n++] = i;
    }
    // Leaves before the draw, so an empty list does not advance the generator.
    if (n == 0) return 100;
    return list[draw_random(rt, sf_app_HvCanvas_rnd, n)];
  }
  for (int32_t i = 0; i < 18; ++i) {
    // Here an index runs down the columns from the right: 4 is row 1, column 4.
    if (BtPanel_jin(rt, at(rt, sf_app_HvCanvas_panel, i % 3, 5 - i / 3)) == side) list[n++] = i;
  }
  // A Java remainder takes the sign of k, so k = -1 gives a negative index; it raises the Java
  // array error instead of reading outside the list.
  const int32_t j = java::rem_i32(k, n);
  if (j < 0) throw tovra::JavaException(1, "iaload", j, n);
  return list[j];
}

// Scans columns from the left, rows from the top, and returns column + 256 * row of the first
// enemy with hp left. Occupants 2 to 4 are enemies 0 to 2; a negative which accepts any of them.
int32_t EneSearch(DojaRuntime& rt, int32_t, int32_t which) {
  for (int32_t c = 0; c < 6; ++c) {
    for (int32_t r = 0; r < 3; ++r) {
      const int32_t occ = BtPanel_occ_no(rt, at(rt, sf_app_HvCanvas_panel, r, c));
      if (occ < 2 || occ > 4) continue;
      const int32_t e_no = occ - 2;
      const int32_t e = at(rt, sf_app_HvCanvas_ene, e_no);
      if ((which >= 0 && e_no != which) || Ene_hp(rt, e) <= 0) continue;
      if (Ene_ata_no(rt, e) < 0) return c + 256 * r;
      const int32_t carrier = at(rt, sf_app_HvCanvas_ata, Ene_ata_no(rt, e));
      const int32_t cx = Ata_x(rt, carrier);
      const int32_t cy = Ata_y(rt, carrier);
      // More than a lookup: an enemy tied to an attack object is moved to that object's place and
      // offsets while it is on the board.
      if (cx >= 0 && cx <= 5) {
        Ene_x(rt, e) = cx;
        Ene_y(rt, e) = cy;
        Ene_ofs_x(rt, e) = Ata_ofs_x(rt, carrier);
        Ene_ofs_y(rt, e) = Ata_ofs_y(rt, carrier);
      }
      return cx + 256 * cy;
    }
  }
  return 25700;
}

// Sets the child up as a copy of the parent's attack, then replaces its pattern (m 1 or 3) or its
// technique (m 2) by c. Returns the slot, or -1 off the board. The search starts at the parent's
// slot, so a caller that ends the parent should do so afterwards, or the child may take that slot.
int32_t AtaChild(DojaRuntime& rt, int32_t parent, int32_t x, int32_t y, int32_t m, int32_t c) {
  const int32_t s = AtaGet(rt, Ata_no(rt, parent));
  const int32_t child = ata_at(rt, s);
  if (AtaSet(rt, child, Ata_id(rt, parent), x, y, Ata_muki(rt, parent), Ata_mode(rt, parent)) <= 0) return -1;
  Ata_elem(rt, child) = Ata_elem(rt, parent);
  if (m == 1) {
    Ata_pat(rt, child) = c;
    AtaPatSet(rt, child);
  } else if (m == 2) {
    // AtaSet may have moved the child by its own start rule, so the position is put back before
    // the new rule runs. With m 1 the second rule works on top of the first.
    Ata_x(rt, child) = x;
    Ata_y(rt, child) = y;
    Ata_waza_no(rt, child) = c;
    WazaSet(rt, child);
    AtaGraSet(rt, child);
  } else if (m == 3) {
    Ata_x(rt, child) = x;
    Ata_y(rt, child) = y;
    Ata_pat(rt, child) = c;
    AtaPatSet(rt, child);
  }
  // Power and stop flag go last because the setup above overwrites them.
  Ata_power(rt, child) = Ata_power(rt, parent);
  Ata_stop_flg(rt, child) = Ata_stop_flg(rt, parent);
  return s;
}

int32_t AtaEffSet(DojaRuntime& rt, int32_t ata, int32_t x, int32_t y, int32_t muki) {
  if (x < 0 || x > 5 || y < 0 || y > 2) return 0;
  // Effect 0 means none. Both tests come before AtaGet, so a refused effect takes no slot and does
  // not touch the count.
  if (Ata_eff(rt, ata) == 0) return 0;
  const int32_t s = AtaGet(rt, Ata_no(rt, ata));
  AtaSet(rt, ata_at(rt, s), Ata_eff(rt, ata), x, y, muki, 2);
  Ata_stop_flg(rt, ata_at(rt, s)) = Ata_stop_flg(rt, ata);
  return 1;
}

// The element of a hit on a special panel: fire on state 4, water on state 3
// turns the panel plain.
void PanelElem(DojaRuntime& rt, int32_t ata, int32_t x, int32_t y, int32_t again) {
  if (x < 0 || x > 5 || y < 0 || y > 2) return;
  const int32_t p = at(rt, sf_app_HvCanvas_panel, y, x);
  const int32_t elem = Ata_elem(rt, ata);
  const int32_t jou = BtPanel_jou(rt, p);
  if (!((elem == 1 && jou == 4) || (elem == 2 && jou == 3))) return;
  // With again set, the change also needs pattern value 0 to differ from 1 and value 1 to be
  // non-zero.
  if (again != 0 && (work(rt, ata, 0) == 1 || work(rt, ata, 1) == 0)) return;
  PanelSet(rt, p, 1, Ata_muki(rt, ata));
}

namespace {
// The side's first active exclusive field object, or -1.
int32_t exclusive_of_pair(DojaRuntime& rt, int32_t base) {
  for (int32_t j = base; j <= base + 1; ++j) {
    const int32_t o = at(rt, sf_app_HvCanvas_okimono, j);
    if (Okimono_on(rt, o) != 0 && Okimono_excl(rt, o) != 0) return j;
  }
  return -1;
}
}  // namespace

void AtaObjPut(DojaRuntime& rt, int32_t ata, int32_t n) {
  const int32_t x = Ata_x(rt, ata);
  const int32_t y = Ata_y(rt, ata);
  if (sf_app_HvCanvas_boss_flg == 8 && x > 3) return;
  const int32_t p = at(rt, sf_app_HvCanvas_panel, y, x);
  if (BtPanel_jou(rt, p) <= 0 || BtPanel_occ_no(rt, p) != 0) return;
  // Each side has two neighbouring places: 0 and 1 for mode 0, 2 and 3 for mode 1.
  const int32_t base = Ata_mode(rt, ata) * 2;
  auto oki = [&](int32_t k) { return at(rt, sf_app_HvCanvas_okimono, k); };
  int32_t k;
  if (Okimono_on(rt, oki(base)) == 0) {
    k = base;
  } else if (Okimono_on(rt, oki(base + 1)) == 0) {
    k = base + 1;
  } else {
    // Both places are in use. If bit 30 is set for the new object, it replaces the side's
    // exclusive object first; otherwise, or without one, the place named by old_no gives way.
    k = -1;
    if (((at(rt, sf_app_HvCanvas_hit_flags, n) >> 30) & 1) != 0) k = exclusive_of_pair(rt, base);
    if (k == -1) k = Okimono_old_no(rt, oki(base));
    ObjBreak(rt, oki(k));
  }
  ObjSet(rt, oki(k), n, x, y, Ata_muki(rt, ata), Ata_power(rt, ata));
  // The new object may have taken a free place beside an exclusive one, so the other is broken to
  // leave one per side.
  if (Okimono_excl(rt, oki(k)) == 0) return;
  for (int32_t j = base; j <= base + 1; ++j) {
    if (j == k) continue;
    const int32_t o = oki(j);
    if (Okimono_on(rt, o) != 0 && Okimono_excl(rt, o) != 0) ObjBreak(rt, o);
  }
}

#if QEB_BUILD_EN
// The options menu's Buster MAX factor applies only where the assist's own
// buster multiplier will not, so the two never compound.
int32_t BusterMaxMul(DojaRuntime& rt, int32_t kind, int32_t power) {
  // The level factor applies in every case; the MAX factor needs kind 0. Power 2 at level 3 gives
  // 6, or 600 with MAX.
  const int32_t p = power * sf_app_HvCanvas_ata_lv;
  if (kind != 0) return p;
  if (!tovra::online_battle_owns_game() && assist_buster_mult_active(rt)) return p;
  if (sf_app_HvCanvas_bas_max_flg != 0 && sf_app_HvCanvas_rank_run == 0) return p * 100;
  return p;
}
#endif

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
