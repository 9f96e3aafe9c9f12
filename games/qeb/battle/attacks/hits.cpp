// The hit pass of the attack objects and the damage it deals: to the navi,
// to the enemies and to the field objects, with the side effects of a hit.
#include "games/common/battle_limits.h"
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "games/qeb/battle/battle_util.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace {
// Tests an attack record against the board and applies what follows from a hit. AtaHit asks
// AtaHitTime whether the attack is live at its present count, AtaHitArea walks the panels of its
// shape, and AtaDamage settles one panel, passing damage on to Delv_Hit, EneHitChk or ObjProc by
// the occupant number: 1 is the navi, 2 to 4 an enemy, 10 and up a field object. AtaHitEff then
// applies the side effect named by entry 7 of the attack's w table. The steps share the attack's
// hit_now, hit_bits, chr_hit and oki_hit, which limit how often one attack lands.
int32_t w_of(DojaRuntime& rt, int32_t ata, int32_t i) { return at(rt, Ata_w(rt, ata), i); }
using battle::on_grid;
using battle::panel_at;
// Elements 1 to 4 form a ring: 1 is weak to 2, 3 to 4, and 4 wraps round to 1, as 4 % 4 + 1 is 1.
// Element 0 has no weakness.
bool weak_to(int32_t own, int32_t elem) { return own != 0 && own % 4 + 1 == elem; }

// The blocked-hit effect: effect 45, shown facing back, for one call.
void blocked_effect(DojaRuntime& rt, int32_t ata, int32_t x, int32_t y) {
  const int32_t eff = Ata_eff(rt, ata);
  Ata_eff(rt, ata) = 45;
  AtaEffSet(rt, ata, x, y, 1 - Ata_muki(rt, ata));
  Ata_eff(rt, ata) = eff;
}

int32_t effect_on(DojaRuntime& rt, int32_t kind, int32_t x, int32_t y) {
  return AtaSet(rt, at(rt, sf_app_HvCanvas_ata, AtaGet(rt, 0)), kind, x, y, 0, 3);
}

// A field object standing on (x, y) that this side may hurt takes the hit;
// an attack hurts one field object over its life.
int32_t hit_field_object(DojaRuntime& rt, int32_t ata, int32_t obj, int32_t x, int32_t y, int32_t may_hit, int32_t damage) {
  if (Okimono_x(rt, obj) != x || Okimono_y(rt, obj) != y || Ata_oki_hit(rt, ata) != 0 || may_hit != 1) return 0;
  ObjProc(rt, obj, damage, Ata_brk_flg(rt, ata));
  if (at(rt, Ata_w(rt, ata), 8) != 1) AtaEffSet(rt, ata, x, y, Ata_muki(rt, ata));
  Ata_oki_hit(rt, ata) = 1;
  Ata_hit_now(rt, ata) = 1;
  return 1;
}
}  // namespace

int32_t Code99(DojaRuntime&, int32_t n) { return n == 0 || n >= 4 ? 99 : n; }

// The window opens at count w[5] and stays open for w[6] counts: with 4 and 2, counts 4 and 5 can
// hit. A length of 0 never closes it, and 99 lets only odd counts through.
int32_t AtaHitTime(DojaRuntime& rt, int32_t ata) {
  // While stop_len is nonzero, only attacks with stop_flg set can hit.
  if (Ata_stop_flg(rt, ata) == 0 && sf_app_HvCanvas_stop_len != 0) return 0;
  const int32_t cnt = Ata_cnt(rt, ata);
  const int32_t hit_s = w_of(rt, ata, 5);
  const int32_t hit_n = w_of(rt, ata, 6);
  if (cnt < hit_s) return 0;
  if (hit_n == 99 && cnt % 2 == 0) return 0;
  if (hit_n == 0) return 1;
  return cnt <= hit_s + hit_n - 1 ? 1 : 0;
}

// Pass 0 has to come first, because it alone clears hit_now; an attack that lands in one pass is
// then skipped by the passes after it.
void AtaHit(DojaRuntime& rt, int32_t ata, int32_t pass) {
  if (pass == 0) Ata_hit_now(rt, ata) = 0;
  if (AtaHitTime(rt, ata) == 0) return;
  if (Ata_hit_now(rt, ata) == 1) return;
  AtaHitArea(rt, ata, w_of(rt, ata, 2));
}

// Shape 0 walks along the row, shape 1 down the column, and shape 3 over two columns of three
// rows. Any other shape gets no further than the mark and the hit_bits reset.
void AtaHitArea(DojaRuntime& rt, int32_t ata, int32_t shape) {
  const int32_t tx = Ata_tx(rt, ata);
  const int32_t ty = Ata_ty(rt, ata);
  if (Ata_mark_flg(rt, ata) == 1 && on_grid(tx, ty)) BtPanel_mark_flg(rt, panel_at(rt, tx, ty)) = 1;
  const int32_t on_hit = w_of(rt, ata, 3);
  // Clearing the bits on each call lets a lasting attack hurt the same target again at its next
  // live count. With w[3] at 4 the bits stay, so a character already hit stays exempt.
  if (on_hit != 4) Ata_hit_bits(rt, ata) = 0;
  const int32_t forward = 2 * Ata_muki(rt, ata) - 1;
  const int32_t reach = Code99(rt, w_of(rt, ata, 1));
  int32_t i = 0;
  if (shape == 0) {
    for (int32_t c = tx; c >= 0 && c <= 5; c += forward) {
      const int32_t r = AtaDamage(rt, ata, c, ty, 0);
      if (r == 1) {
        if (w_of(rt, ata, 7) != 15) AtaHitEff(rt, ata, c, ty);
        PanelElem(rt, ata, c, ty, 0);
        // w[3] decides what a hit does to the walk: 2 ends the attack, 0 stops here but leaves it
        // alive, and other values carry on past the target while the reach lasts.
        if (on_hit == 2) {
          AtaEnd(rt, ata);
          return;
        }
        if (on_hit == 0) return;
      } else {
        const int32_t act = w_of(rt, ata, 8);
        const bool floor = on_grid(c, ty) && BtPanel_jou(rt, panel_at(rt, c, ty)) > 0;
        if (act == 46) {
          if (floor) AtaHitEff(rt, ata, c, ty);
          AtaEnd(rt, ata);
        } else if (act == 1 && floor) {
          AtaHitEff(rt, ata, c, ty);
        } else if (w_of(rt, ata, 7) >= 7 && w_of(rt, ata, 7) <= 26) {
          // Effects 7 to 26 act on a panel even with nobody hit. Entry 7 is read afresh, because
          // AtaDamage sets it to 0 when an attack with act 1 or 46 meets a hole.
          AtaHitEff(rt, ata, c, ty);
        }
      }
      PanelElem(rt, ata, c, ty, 1);
      if (w_of(rt, ata, 1) > 1) PanelElem(rt, ata, c, ty, 0);
      i += 1;
      if (i >= reach) return;
    }
  } else if (shape == 1) {
    for (int32_t r = ty; r <= 2; ++r) {
      AtaDamage(rt, ata, tx, r, 0);
      AtaHitEff(rt, ata, tx, r);
      PanelElem(rt, ata, tx, r, 0);
      i += 1;
      if (i >= reach) return;
    }
  } else if (shape == 3) {
    for (int32_t c = tx; c >= 0 && c <= 5; c += forward) {
      for (int32_t h = 0; h < 3; ++h) {
        AtaDamage(rt, ata, c, ty + h, 0);
        AtaHitEff(rt, ata, c, ty + h);
      }
      i += 1;
      if (i >= 2) return;
    }
  }
}

// Returns 1 when the attack landed, a blocked hit included, and 0 when the walk should treat the
// panel as missed. Mode 0 hurts enemies and mode 1 the navi; both can hurt field objects. A
// nonzero quiet keeps a splash over a hole from ending the attack that caused it.
int32_t AtaDamage(DojaRuntime& rt, int32_t ata, int32_t x, int32_t y, int32_t quiet) {
  if (!on_grid(x, y)) return 0;
  const int32_t mode = Ata_mode(rt, ata);
  if (mode > 1) return 0;
  if (w_of(rt, ata, 7) == 26) return 0;
  const int32_t p = panel_at(rt, x, y);
  const int32_t jou = BtPanel_jou(rt, p);
  const int32_t elem = Ata_elem(rt, ata);
  // The panel bonus multiplies with the weakness doubling made later: power 40 with element 1 on a
  // state 4 panel is passed on as 80, and becomes 160 if an enemy there is also weak to element 1.
  const int32_t m = (elem == 1 && jou == 4) || (elem == 3 && jou == 5) ? 2 : 1;
  if (Ata_gnd_flg(rt, ata) != 0 && jou < 1) {
    if (quiet == 0) AtaEnd(rt, ata);
    return 0;
  }
  const int32_t act = w_of(rt, ata, 8);
  if (act == 1 || act == 46) {
    if (jou < 1) at(rt, Ata_w(rt, ata), 7) = 0;
    if (Ata_gnd_flg(rt, ata) != 0) AtaEffSet(rt, ata, x, y, Ata_muki(rt, ata));
  }
  if (w_of(rt, ata, 3) == 3 && Ata_chr_hit(rt, ata) == 1) return 0;
  if (act == 20) AtaEffSet(rt, ata, x, y, Ata_muki(rt, ata));
  const int32_t power = Ata_power(rt, ata);
  const int32_t slot = Ata_no(rt, ata);
  int32_t o = BtPanel_occ_no(rt, p);
  if (mode == 1) {
    if (o == 1) {
      if (Ata_hit_bits(rt, ata) != 0) return 0;
      bool guarded = sf_app_Delv_guard != 0 && power >= 1 && sf_app_Delv_guard_no >= 0;
      if (guarded && Ata_brk_flg(rt, ata) == 0) {
        const int32_t kind = sf_app_Delv_guard;
        const int32_t guard_power = Ata_power(rt, at(rt, sf_app_HvCanvas_ata, sf_app_Delv_guard_no));
        // Guard kind 1 answers with attack 52 and stays up. Kinds 2 and 3 answer with one or three
        // copies of attack 89 and are used up; for kind 3 the rows are y - 1 to y + 1.
        if (kind == 1) {
          const int32_t s = AtaGet(rt, slot);
          AtaSet(rt, at(rt, sf_app_HvCanvas_ata, s), 52, x, y, 1, 0);
          Ata_power(rt, at(rt, sf_app_HvCanvas_ata, s)) = guard_power;
        } else if (kind == 2 || kind == 3) {
          const int32_t n = kind == 2 ? 1 : 3;
          for (int32_t j = 0; j < n; ++j) {
            const int32_t s = AtaGet(rt, slot);
            const int32_t answer = at(rt, sf_app_HvCanvas_ata, s);
            AtaSet(rt, answer, 89, x, kind == 2 ? y : y + j - 1, 1, -2);
            Ata_mode(rt, answer) = 0;
            Ata_power(rt, answer) = guard_power;
          }
        }
        blocked_effect(rt, ata, x, y);
        if (kind != 1) {
          AtaEnd(rt, at(rt, sf_app_HvCanvas_ata, sf_app_Delv_guard_no));
          sf_app_Delv_guard = 0;
          sf_app_Delv_guard_no = -1;
          sf_app_Delv_muteki = 0;
        }
        AtaEnd(rt, ata);
        Ata_hit_now(rt, ata) = 1;
        return 1;
      }
      // A guard-breaking hit removes the guard and clears muteki with it; left set, it could make
      // Delv_Hit refuse the very hit that broke the guard.
      if (guarded) {
        AtaEnd(rt, at(rt, sf_app_HvCanvas_ata, sf_app_Delv_guard_no));
        sf_app_Delv_guard = 0;
        sf_app_Delv_guard_no = -1;
        sf_app_Delv_muteki = 0;
      } else if (sf_app_Delv_muteki != 0) {
        return 0;
      }
      // The trap takes the place of the damage: Delv_Hit is not reached, and one attack 99 with
      // the power in wana_pow[0] goes to the first live enemy. A barrier or a hit without power
      // leaves the trap set.
      if (sf_app_Delv_wana == 5 && sf_app_Delv_bari == 0 && power >= 1) {
        sf_app_Delv_wana = 0;
        sf_app_Delv_muteki = 10;
        sf_app_Delv_hide = 10;
        Ata_eff(rt, ata) = 59;
        AtaEffSet(rt, ata, x, y, Ata_muki(rt, ata));
        for (int32_t i = 0; i < 3; ++i) {
          const int32_t e = at(rt, sf_app_HvCanvas_ene, i);
          if (Ene_live(rt, e) == 0) continue;
          const int32_t s = AtaGet(rt, slot);
          const int32_t shot = at(rt, sf_app_HvCanvas_ata, s);
          AtaSet(rt, shot, 99, Ene_x(rt, e), Ene_y(rt, e), 1, -2);
          Ata_mode(rt, shot) = 0;
          Ata_power(rt, shot) = at(rt, sf_app_HvCanvas_wana_pow, 0);
          Ata_elem(rt, shot) = 0;
          break;
        }
        Ata_hit_now(rt, ata) = 1;
        return 1;
      }
      Delv_Hit(rt, sf_app_HvCanvas_delv, Ata_hit_type(rt, ata), power * m, elem);
      if (act != 1) AtaEffSet(rt, ata, x, y, Ata_muki(rt, ata));
      Ata_hit_bits(rt, ata) = 1;
      Ata_chr_hit(rt, ata) = 1;
      Ata_hit_now(rt, ata) = 1;
      return 1;
    }
    if (o >= 10) {
      if (act == 49) {
        AtaEnd(rt, ata);
        Ata_hit_now(rt, ata) = 1;
        return 1;
      }
      const int32_t obj = at(rt, sf_app_HvCanvas_okimono, o - 10);
      return hit_field_object(rt, ata, obj, x, y, Okimono_hit_e(rt, obj), power * m);
    }
    return 0;
  }
  if (mode != 0) return 0;
  bool carried = false;
  // An enemy with an attack running is looked up by position, not by panel occupant, and it can be
  // hit on both its present and its old panel. If slot 1 moved from (4, 1) to (3, 1), a test of
  // either panel gives o = 3.
  for (int32_t j = 0; j < 3; ++j) {
    const int32_t e = at(rt, sf_app_HvCanvas_ene, j);
    if (Ene_live(rt, e) == 0 || Ene_ata_no(rt, e) < 0) continue;
    if ((Ene_x(rt, e) == x && Ene_y(rt, e) == y) || (Ene_old_x(rt, e) == x && Ene_old_y(rt, e) == y)) {
      o = j + 2;
      carried = true;
      break;
    }
  }
  // hit_bits holds one bit per occupant number, and the range test keeps the shift clear of the
  // sign bit. Enemy slot 1 is number 3 and sets 8, so a second panel of the same walk cannot hurt
  // it again.
  if (o >= 0 && o < 31 && ((Ata_hit_bits(rt, ata) >> o) & 1) != 0) return 0;
  if (o >= 2 && o <= 4) {
    const int32_t e = at(rt, sf_app_HvCanvas_ene, o - 2);
    if (Ene_muteki(rt, e) != 0 || Ene_nohit(rt, e) != 0 || Ene_hp(rt, e) < 1) return 0;
    if (!carried && Ene_ata_no(rt, e) >= 0) {
      const bool here = (Ene_x(rt, e) == x && Ene_y(rt, e) == y) || (Ene_old_x(rt, e) == x && Ene_old_y(rt, e) == y);
      if (!here) return 0;
    }
    if (Ene_guard(rt, e) == 0 || power < 1 || Ata_brk_flg(rt, ata) != 0) {
      EneHitChk(rt, e, Ata_hit_type(rt, ata), power * m, elem);
      if (act != 1) AtaEffSet(rt, ata, x, y, Ata_muki(rt, ata));
    } else {
      blocked_effect(rt, ata, x, y);
    }
    Ata_hit_bits(rt, ata) |= 1 << o;
    Ata_chr_hit(rt, ata) = 1;
    Ata_hit_now(rt, ata) = 1;
    return 1;
  }
  if (o >= 10) {
    const int32_t obj = at(rt, sf_app_HvCanvas_okimono, o - 10);
    return hit_field_object(rt, ata, obj, x, y, Okimono_hit_p(rt, obj), power * m);
  }
  return 0;
}

// Runs one side effect by its code: 1 to 6 splash onto neighbours, 7 to 15 change the panel, and
// the higher ones act on fighters, gauges or child attacks. Writing 0 back to entry 7 of w makes
// an effect happen once; the codes that leave it can act again on the next panel or count.
void AtaHitEff(DojaRuntime& rt, int32_t ata, int32_t x, int32_t y) {
  if (!on_grid(x, y)) return;
  const int32_t w = Ata_w(rt, ata);
  const int32_t c = at(rt, w, 7);
  if (c == 0) return;
  if (c > 6) Ata_hit_now(rt, ata) = 1;
  const int32_t muki = Ata_muki(rt, ata);
  const int32_t forward = 2 * muki - 1;
  if (c <= 6) {
    static const int32_t kMask[7] = {0, 4, 10, 17, 85, 255, 0};
    static const int32_t kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int32_t kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    // Each set bit of the mask picks one neighbour, with the column offset mirrored by the facing.
    // Code 3 has mask 17, bits 0 and 4, which are the panels straight above and below (dy -1 and
    // +1).
    for (int32_t n = 0; n < 8; ++n) {
      if (((kMask[c] >> n) & 1) == 0) continue;
      const int32_t nx = x + forward * kDx[n];
      const int32_t ny = y + kDy[n];
      // AtaDamage handles the effect of a hit itself, so one is added here only where it reports
      // none. quiet is 1 because a splash over a hole must leave the attack running.
      if (AtaDamage(rt, ata, nx, ny, 1) == 0) AtaEffSet(rt, ata, nx, ny, muki);
      PanelElem(rt, ata, nx, ny, 0);
    }
    return;
  }
  if (c <= 15) {
    PanelSet(rt, panel_at(rt, x, y), c - 7, muki);
    if (!(w_of(rt, ata, 8) == 65 || w_of(rt, ata, 2) != 0)) at(rt, w, 7) = 0;
    return;
  }
  switch (c) {
    case 16:
      if (muki == 1) sf_app_Delv_tmp_muteki_cnt = 90;
      break;
    case 17:
      if (muki == 1) {
        sf_app_Delv_bari = at(rt, w, 11);
        if (sf_app_Delv_bari_no >= 0) AtaEnd(rt, at(rt, sf_app_HvCanvas_ata, sf_app_Delv_bari_no));
        sf_app_Delv_bari_no = Ata_no(rt, ata);
      } else if (muki == 0) {
        const int32_t e = at(rt, sf_app_HvCanvas_ene, 0);
        Ene_bari(rt, e) = at(rt, w, 11);
        if (Ene_bari_no(rt, e) >= 0) AtaEnd(rt, at(rt, sf_app_HvCanvas_ata, Ene_bari_no(rt, e)));
        Ene_bari_no(rt, e) = Ata_no(rt, ata);
      }
      at(rt, w, 7) = 0;
      break;
    case 18:
      if (muki == 0) {
        sf_app_Delv_bari = 0;
        if (sf_app_Delv_bari_no >= 0) {
          AtaEnd(rt, at(rt, sf_app_HvCanvas_ata, sf_app_Delv_bari_no));
          sf_app_Delv_bari_no = -1;
        }
      } else if (muki == 1) {
        for (int32_t i = 0; i < 3; ++i) {
          const int32_t e = at(rt, sf_app_HvCanvas_ene, i);
          if (Ene_kind(rt, e) == 12 || Ene_bari_no(rt, e) < 0 || Ene_hp(rt, e) <= 0) continue;
          Ene_bari(rt, e) = 0;
          AtaEnd(rt, at(rt, sf_app_HvCanvas_ata, Ene_bari_no(rt, e)));
          Ene_bari_no(rt, e) = -1;
        }
      }
      break;
    case 19: sf_app_HvCanvas_cus_step = 2; break;
    case 20: sf_app_HvCanvas_cus_gage = kFullCustomGauge; break;
    case 26:
      if (Ata_mode(rt, ata) == 0) {
        sf_app_HvCanvas_recov_cnt += 1;
        sf_app_Delv_hp += Ata_power(rt, ata);
        if (sf_app_Delv_hp > sf_app_HvCanvas_max_hp) sf_app_Delv_hp = sf_app_HvCanvas_max_hp;
      }
      at(rt, w, 7) = 0;
      break;
    case 27:
      for (int32_t i = 0; i < 3; ++i) {
        const int32_t e = at(rt, sf_app_HvCanvas_ene, i);
        if (Ene_live(rt, e) != 0 && Ene_spr(rt, e) == 2 && Ene_y(rt, e) == Ata_y(rt, ata)) {
          Ene_act_cnt(rt, e) = 1;
          Ene_wait(rt, e) = 1;
        }
      }
      at(rt, w, 7) = 0;
      break;
    case 28:
      sf_app_Delv_tip_no -= sf_app_Delv_next_tip;
      TipNext(rt, sf_app_HvCanvas_delv);
      at(rt, w, 7) = 0;
      break;
    case 29:
      AtaChild(rt, ata, Ata_tx(rt, ata) - forward, Ata_ty(rt, ata), 2, 169);
      at(rt, w, 7) = 0;
      break;
    default: break;
  }
}

int32_t DelvAtaSet(DojaRuntime& rt, int32_t, int32_t kind) { return effect_on(rt, kind, sf_app_Delv_pos_x, sf_app_Delv_pos_y); }

int32_t EneAtaSet(DojaRuntime& rt, int32_t ene, int32_t kind) { return effect_on(rt, kind, Ene_x(rt, ene), Ene_y(rt, ene)); }

// Order matters here: assist scaling, refusal, weakness, panel, barrier, then hp. A return of 0
// means the hit was refused; a hit swallowed by the barrier returns 1.
int32_t Delv_Hit(DojaRuntime& rt, int32_t delv, int32_t kind, int32_t damage, int32_t elem) {
  int32_t d = assist_scale_damage_taken(rt, damage);
  if (d == 0 || sf_app_HvCanvas_win_cnt > 0 || (sf_app_Delv_muteki > 0 && sf_app_HvCanvas_stop_cnt == 0)) return 0;
  if (weak_to(sf_app_Delv_elem, elem)) {
    d *= 2;
    DelvAtaSet(rt, delv, 39);
  }
  // Halving rounds up, so 25 becomes 13 and 1 stays 1; a hit is never reduced to nothing.
  if (sf_app_Delv_panel_jou == 7) d = (d + 1) / 2;
  if (sf_app_Delv_bari > 0) {
    sf_app_Delv_bari -= d;
    // A barrier takes the whole hit, even one larger than itself: 10 left against 50 ends the
    // barrier and costs no hp and no stun.
    if (sf_app_Delv_bari > 0) return 1;
    sf_app_Delv_bari = 0;
    AtaEnd(rt, at(rt, sf_app_HvCanvas_ata, sf_app_Delv_bari_no));
    sf_app_Delv_bari_no = -1;
    return 1;
  }
  const int32_t before = sf_app_Delv_hp;
  int32_t h = before;
  if (!(sf_app_HvCanvas_debug_flg != 0 && sf_app_HvCanvas_muteki != 0)) {
    h -= d;
    sf_app_Delv_hp = h;
  }
  if (h <= 0) {
    // A nonzero part_cnt[8] turns a fatal hit into 1 hp left, but only from 2 hp or more; at 1 hp
    // the navi falls.
    if (at(rt, sf_app_HvCanvas_part_cnt, 8) == 0 || before < 2) {
      DelvDown(rt, delv);
      // EneHitChk tests for an hp of exactly 0, so a negative remainder must not stay.
      sf_app_Delv_hp = 0;
      return 1;
    }
    sf_app_Delv_hp = 1;
  }
  const int32_t s = sf_app_Delv_stun_cnt;
  if (kind == 1) sf_app_Delv_muteki = 30;
  if (kind > 0) {
    sf_app_Delv_stun_cnt = 15;
    sf_app_Delv_hit_cnt += 1;
  }
  if (kind == 3) {
    sf_app_Delv_stun_cnt = 25;
    if (sf_app_Delv_ata_no2 < 0) sf_app_Delv_ata_no2 = AtaGet(rt, 0);
    const int32_t eff = at(rt, sf_app_HvCanvas_ata, sf_app_Delv_ata_no2);
    AtaSet(rt, eff, 88, sf_app_Delv_pos_x, sf_app_Delv_pos_y, 0, 3);
    Ata_ofs_x(rt, eff) = 0;
    Ata_ofs_y(rt, eff) = 0;
  }
  if (sf_app_HvCanvas_stop_cnt != 0) {
    // AtaDamage refuses an unguarded hit on any nonzero muteki even during a stop, so the value is
    // set aside here to let further hits of the same stop land.
    sf_app_Delv_tmp_muteki_cnt = sf_app_Delv_muteki;
    sf_app_Delv_muteki = 0;
  }
  if (d > 0) sf_app_Delv_hide = 1;
  // part_cnt[5] spares the navi the flinch, except from kind 3: the old stun count returns and the
  // move and attack go on, while the hp stays lost.
  if (at(rt, sf_app_HvCanvas_part_cnt, 5) != 0 && kind != 3) {
    sf_app_Delv_stun_cnt = s;
    kind = 0;
  }
  if (kind <= 0) return 1;
  sf_app_Delv_move_flg = 0;
  sf_app_Delv_tip_id = -1;
  sf_app_Delv_pose = 0;
  DelvPoseSet(rt, delv, 1);
  battle::end_navi_attack(rt);
  sf_app_Delv_stun_old = sf_app_Delv_stun_cnt;
  return 1;
}

void DelvDown(DojaRuntime& rt, int32_t delv) {
  sf_app_HvCanvas_lose_cnt = -1;
  sf_app_Delv_down_cnt = 16;
  sf_app_Delv_muteki = 16;
  sf_app_Delv_stun_cnt = 16;
  sf_app_Delv_stun_old = 16;
  sf_app_Delv_pose = 0;
  DelvPoseSet(rt, delv, 1);
  battle::end_navi_attack(rt);
}

// Follows the steps of Delv_Hit for an enemy, after the hook has been asked: a result of 0 or more
// from it is final, a negative one lets the hit go on here.
int32_t EneHitChk(DojaRuntime& rt, int32_t ene, int32_t kind, int32_t damage, int32_t elem) {
  const int32_t r = pvp_enemy_hit_hook(rt, ene, kind, damage, elem);
  if (r >= 0) return r;
  if (sf_app_HvCanvas_stop_cnt == 0 && (Ene_muteki(rt, ene) >= 1 || Ene_nohit(rt, ene) != 0)) return 0;
  if (sf_app_Delv_hp == 0) return 0;
  int32_t d = damage;
  if (weak_to(Ene_elem(rt, ene), elem)) {
    d *= 2;
    EneAtaSet(rt, ene, 39);
  }
  if (Ene_panel_jou(rt, ene) == 7) d = (d + 1) / 2;
  const int32_t ene_kind = Ene_kind(rt, ene);
  if (Ene_bari(rt, ene) > 0) {
    Ene_bari(rt, ene) -= d;
    if (Ene_bari(rt, ene) > 0) return 1;
    Ene_bari(rt, ene) = 0;
    if (ene_kind == 12) {
      Ene_pose(rt, ene) = 5;
      Ene_pose_lock(rt, ene) = 0;
      EnePoseSet(rt, ene, 7);
    } else {
      AtaEnd(rt, at(rt, sf_app_HvCanvas_ata, Ene_bari_no(rt, ene)));
      Ene_bari_no(rt, ene) = -1;
    }
    return 1;
  }
  Ene_hp(rt, ene) -= d;
  if (Ene_hp(rt, ene) < 1) EneDown(rt, ene);
  const int32_t s = Ene_stun_cnt(rt, ene);
  if (kind == 1) Ene_muteki(rt, ene) = 30;
  if (ene_kind != 12 && ene_kind != 13 && ene_kind != 15 && ene_kind != 32) {
    if (kind > 0) Ene_stun_cnt(rt, ene) = 15;
    if (kind == 3) {
      Ene_stun_cnt(rt, ene) = 25;
      if (Ene_eff_no(rt, ene) < 0) Ene_eff_no(rt, ene) = AtaGet(rt, 0);
      const int32_t eff = at(rt, sf_app_HvCanvas_ata, Ene_eff_no(rt, ene));
      AtaSet(rt, eff, 88, Ene_x(rt, ene), Ene_y(rt, ene), 0, 3);
      Ata_ofs_x(rt, eff) = 0;
      Ata_ofs_y(rt, eff) = 0;
    }
  }
  if (ene_kind == 12) Ene_muteki(rt, ene) = 0;
  if (sf_app_HvCanvas_stop_cnt == 0) {
    if (d > 0) Ene_hit_flg(rt, ene) = 1;
  } else {
    Ene_tmp_muteki(rt, ene) = Ene_muteki(rt, ene);
    Ene_muteki(rt, ene) = 0;
  }
  if (ene_kind == 32) {
    Ene_stun_cnt(rt, ene) = s;
    kind = 0;
  }
  if (Ene_grp(rt, ene) == 0 || kind < 1) return 1;
  if (Ene_ata_no(rt, ene) >= 0) {
    // During a stop an enemy keeps the attack it has begun and does not flinch.
    if (sf_app_HvCanvas_stop_cnt != 0) return 1;
    AtaEnd(rt, at(rt, sf_app_HvCanvas_ata, Ene_ata_no(rt, ene)));
  }
  Ene_move_flg(rt, ene) = 0;
  Ene_ata_waza(rt, ene) = -1;
  Ene_pose_lock(rt, ene) = 0;
  EnePoseSet(rt, ene, 2);
  Ene_stun_old(rt, ene) = Ene_stun_cnt(rt, ene);
  return 1;
}

void EneDown(DojaRuntime& rt, int32_t ene) {
  // An enemy falls once: one already dying (or out of play) is not counted
  // again, so the enemy count and the last-enemy test stay right.
  if (Ene_live(rt, ene) == 0 || Ene_del_cnt(rt, ene) >= 0) return;
  Ene_pose_lock(rt, ene) = 0;
  const int32_t kind = Ene_kind(rt, ene);
  if (kind == 12) EnePoseSet(rt, ene, 6);
  if (kind == 13 || kind == 15) EnePoseSet(rt, ene, 0);
  if (Ene_grp(rt, ene) != 0) {
    Ene_pose_lock(rt, ene) = 0;
    EnePoseSet(rt, ene, 2);
  }
  Ene_hp(rt, ene) = 0;
  if (Ene_ata_no(rt, ene) >= 0) {
    const int32_t a = at(rt, sf_app_HvCanvas_ata, Ene_ata_no(rt, ene));
    // Cutting the link first means AtaEnd sees an attack with no enemy behind it.
    Ata_ene_no(rt, a) = -1;
    AtaEnd(rt, a);
  }
  if (sf_app_HvCanvas_del_cnt != 0) sf_app_HvCanvas_del_num += 1;
  sf_app_HvCanvas_del_cnt = 3;
  sf_app_HvCanvas_ene_cnt -= 1;
  if (sf_app_HvCanvas_ene_cnt == 0) {
    sf_app_HvCanvas_win_cnt = 20;
    for (int32_t i = 0; i < kAttackSlots; ++i) {
      const int32_t a = at(rt, sf_app_HvCanvas_ata, i);
      if (Ata_mode(rt, a) == 1) Ata_layer(rt, a) = 0;
    }
    sf_app_HvCanvas_ata_cnt = 0;
  }
  Ene_del_cnt(rt, ene) = 15;
  Ene_muteki(rt, ene) = 15;
  Ene_stun_cnt(rt, ene) = 15;
  // Occupant numbers for enemies start at 2. The whole board is searched, so an enemy holding
  // several panels frees them all.
  const int32_t code = Ene_no(rt, ene) + 2;
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 6; ++x) {
      const int32_t p = panel_at(rt, x, y);
      if (BtPanel_occ_no(rt, p) == code) PanelLeave(rt, p, Ene_air_flg(rt, ene));
    }
  if (Ene_wait(rt, ene) >= 0) EneTurnPass(rt, ene, kind);
  // Kinds above 30 take slots 1 and 2 down with them. del_cnt is already 15 by now, so a call that
  // comes back to this enemy returns at the top and the recursion ends.
  if (kind > 30) {
    sf_app_HvCanvas_del_num = 0;
    if (Ene_live(rt, at(rt, sf_app_HvCanvas_ene, 1)) != 0) EneDown(rt, at(rt, sf_app_HvCanvas_ene, 1));
    sf_app_HvCanvas_del_num = 0;
    if (Ene_live(rt, at(rt, sf_app_HvCanvas_ene, 2)) != 0) EneDown(rt, at(rt, sf_app_HvCanvas_ene, 2));
  }
}

void ObjProc(DojaRuntime& rt, int32_t obj, int32_t damage, int32_t brk) {
  // Kind 13 passes its damage to object 2, which must not be of kind 13 itself or the calls would
  // never end.
  if (Okimono_kind(rt, obj) == 13) {
    ObjProc(rt, at(rt, sf_app_HvCanvas_okimono, 2), damage, brk);
    return;
  }
  int32_t d = damage;
  if (BtPanel_jou(rt, panel_at(rt, Okimono_x(rt, obj), Okimono_y(rt, obj))) == 7) d = (d + 1) / 2;
  const int32_t kind = Okimono_kind(rt, obj);
  Okimono_hp(rt, obj) -= d;
  if (brk != 0 && kind < 12) Okimono_hp(rt, obj) = 0;
  if (Okimono_hp(rt, obj) <= 0) {
    Okimono_hp(rt, obj) = 0;
    if (kind < 12) {
      ObjBreak(rt, obj);
    } else if (Okimono_ani(rt, obj) != 3) {
      Okimono_ani(rt, obj) = 3;
      for (int32_t row = 0; row < 3; ++row) effect_on(rt, 4, Okimono_x(rt, obj), row);
      const int32_t s = AtaGet(rt, 0);
      const int32_t a = at(rt, sf_app_HvCanvas_ata, s);
      AtaSet(rt, a, 115, Okimono_x(rt, obj), 0, 0, 3);
      Ata_ofs_x(rt, a) = 0;
      Ata_ofs_y(rt, a) = 0;
    }
  }
  if (d > 0 && kind <= 11) Okimono_flash(rt, obj) = 1;
}

void ObjMove(DojaRuntime& rt, int32_t obj) {
  if (Okimono_on(rt, obj) == 0) return;
  Okimono_life(rt, obj) -= 1;
  const int32_t cnt = Okimono_cnt(rt, obj);
  const int32_t aim = Okimono_aim(rt, obj);
  // A life set to 0 drops below 0 at once and does not meet this test, so such an object has no
  // time limit.
  if (Okimono_life(rt, obj) == 1) {
    ObjBreak(rt, obj);
  } else {
    const int32_t kind = Okimono_kind(rt, obj);
    if (kind >= 3 && kind <= 5) {
      if (cnt % 10 == 0) {
        // With no panel to aim at, PanelPick gives 100, which becomes column 4, row 16: off the
        // board, where AtaDamage rejects it.
        const int32_t p = PanelPick(rt, aim);
        const int32_t a = at(rt, sf_app_HvCanvas_ata, AtaGet(rt, 0));
        AtaSet(rt, a, 80, p % 6, p / 6, aim, -2);
        Ata_power(rt, a) = Okimono_power(rt, obj);
        Ata_mode(rt, a) = 1 - aim;
        Ata_elem(rt, a) = 1;
      }
    } else if (kind == 6 || kind == 7) {
      if (cnt % 4 == 0) {
        const int32_t a = at(rt, sf_app_HvCanvas_ata, AtaGet(rt, 0));
        if (kind == 6) {
          AtaSet(rt, a, 85, 2 + aim, (cnt % 12) / 4, aim, -2);
        } else {
          AtaSet(rt, a, 86, 5 * aim, (cnt % 12) / 4, 1 - aim, -2);
        }
      }
      // The first 15 counts of each 45 go to pushing, five per slot: counts 45 to 49 push slot 0,
      // 50 to 54 slot 1.
      if (cnt % 45 < 15) {
        const int32_t e = at(rt, sf_app_HvCanvas_ene, (cnt % 15) / 5);
        const int32_t k = Ene_kind(rt, e);
        if (k != 12 && k != 13 && k != 32 && Ene_move_flg(rt, e) == 0 && Ene_old_x(rt, e) == Ene_x(rt, e) &&
            Ene_old_y(rt, e) == Ene_y(rt, e)) {
          if (kind == 6) {
            Ene_x(rt, e) += EneMoveChk(rt, e, 1, 0);
          } else {
            Ene_x(rt, e) -= EneMoveChk(rt, e, -1, 0);
          }
        }
      }
    } else if (kind >= 8 && kind <= 11) {
      if (cnt > 60) {
        Okimono_ofs_x(rt, obj) = 2;
        const int32_t a = at(rt, sf_app_HvCanvas_ata, AtaGet(rt, 0));
        AtaSet(rt, a, 125, Okimono_x(rt, obj), Okimono_y(rt, obj), aim, -2);
        Ata_power(rt, a) = Okimono_power(rt, obj);
        Ata_mode(rt, a) = 1 - aim;
        if (Okimono_fast(rt, obj) == 1) {
          Okimono_cnt(rt, obj) = 40;
          Okimono_fast(rt, obj) = 0;
        } else {
          const int32_t r = tovra::java::iushr(random_next_int(rt, sf_app_HvCanvas_rnd), 1);
          // The shift makes the random number non-negative, so the count restarts between -29 and
          // 0 and the next shot comes 61 to 90 calls later.
          Okimono_cnt(rt, obj) = tovra::java::rem_i32(tovra::java::ineg(r), 30);
        }
      }
    }
  }
  Okimono_cnt(rt, obj) += 1;
}

}  // namespace qeb::QEB_NS::HvCanvas
