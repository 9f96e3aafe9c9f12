// The hit path of an attack object: the hit window, the walk over its hit
// area, the hit on a panel's occupant and the panel effect.
#include "games/common/battle_limits.h"
#include "games/vyr/battle/battle_util.h"

namespace vyr::VYR_NS::HvCanvas {

using tovra::games::kAttackSlots;
using namespace battle;

// With first = 5 and len = 3 the object can hit at ages 5, 6 and 7. A len of 0 leaves the window
// open for good, and 99 hits on every second frame, here 5, 7 and so on up to 103. While time is
// stopped only objects with tf_flg set may hit.
int32_t AtaHitTime(DojaRuntime& rt, int32_t a) {
  const int32_t t = Ata_wk34(rt, a);
  const int32_t first = prm(rt, a, 5), len = prm(rt, a, 6);
  if (Ata_tf_flg(rt, a) == 0 && sf_app_HvCanvas_stop_time != 0) return 0;
  if (t < first) return 0;
  if (len == 99 && (t - first) % 2 != 0) return 0;
  if (len == 0) return 1;
  return t <= first + len - 1 ? 1 : 0;
}

// Pass 0 clears the hit flag, and a later pass does nothing once an earlier one has hit. Pass 0
// must therefore come first.
void AtaHit(DojaRuntime& rt, int32_t a, int32_t pass) {
  if (pass == 0) Ata_hit_flg(rt, a) = 0;
  if (AtaHitTime(rt, a) == 0) return;
  if (Ata_hit_flg(rt, a) != 0) return;
  AtaHitArea(rt, a, prm(rt, a, 2));
}

// The effect is an object of its own in mode 2, which AtaHitObj never lets hit. The grid is tested
// before AtaGet so that a refused effect does not touch the slot count. The tf_flg copy follows
// AtaSet because AtaSet clears it.
int32_t AtaHitEff(DojaRuntime& rt, int32_t a, int32_t x, int32_t y, int32_t side) {
  if (!on_grid(x, y)) return 0;
  if (Ata_hit_ani(rt, a) == 0) return 0;
  const int32_t o = ata_at(rt, AtaGet(rt, Ata_no(rt, a)));
  AtaSet(rt, o, Ata_hit_ani(rt, a), x, y, side, 2);
  Ata_tf_flg(rt, o) = Ata_tf_flg(rt, a);
  return 1;
}

namespace {
// Does no grid check, so callers must test the panel first.
void mark(DojaRuntime& rt, int32_t x, int32_t y) { BtPanel_yokoku(rt, panel_at(rt, x, y)) = 1; }

bool no_row_effect(int32_t c) {
  switch (c) {
    case 27: case 28: case 29: case 30: case 31: case 32: case 33: case 34: case 42: case 43: case 44:
      return true;
    default:
      return false;
  }
}
}  // namespace

// Walks from the aim, not from the object's panel, toward higher columns for side 1 and lower ones
// for side 0. A w1 of 1 to 3 limits the number of panels, and other values run to the edge. A
// shape without a case hits nothing.
void AtaHitArea(DojaRuntime& rt, int32_t a, int32_t shape) {
  const int32_t x0 = Ata_aim_x(rt, a), y0 = Ata_aim_y(rt, a);
  const int32_t d = 2 * Ata_side(rt, a) - 1;
  const int32_t w1 = prm(rt, a, 1);
  const int32_t range = w1 >= 1 && w1 <= 3 ? w1 : 99;
  if (Ata_tbl5(rt, a) == 1 && on_grid(x0, y0)) mark(rt, x0, y0);
  // The record of who was hit is cleared on each call, so lasting attacks can hit the same target
  // again. With prm 3 at 4 it is kept, and a target is hit once in the object's life.
  if (prm(rt, a, 3) != 4) Ata_wk40(rt, a) = 0;
  switch (shape) {
    case 0: {
      int32_t hit = 0, count = 0;
      for (int32_t x = x0; x >= 0 && x <= 5; x += d) {
        bool stop = false;
        if (AtaHitObj(rt, a, x, y0, 0) != 0) {
          hit = 1;
          // A reference: the changed code stays with the object for later panels and calls. Codes
          // 35 to 37 become 11 to 13. This must follow AtaHitObj, which still tests for 39.
          int32_t& c = prm(rt, a, 7);
          if (c == 39) c = 0;
          if (c >= 35 && c <= 37) c -= 24;
          if (c != 15 && c != 32 && c != 44) AtaPanelEff(rt, a, x, y0);
          PanelElemSet(rt, a, x, y0, 0);
          // After a hit, 2 ends the object and 0 only stops this walk. Other values go on to the
          // panels behind.
          if (prm(rt, a, 3) == 2) {
            AtaEnd(rt, a);
            stop = true;
          } else if (prm(rt, a, 3) == 0) {
            stop = true;
          }
        } else {
          // Read after AtaHitObj, which may just have set the code to 0 on a panel without floor.
          const int32_t kind = prm(rt, a, 8), c = prm(rt, a, 7);
          const bool floor = on_grid(x, y0) && BtPanel_jou(rt, panel_at(rt, x, y0)) > 0;
          if (kind == 46 || kind == 47) {
            if (floor) AtaPanelEff(rt, a, x, y0);
            AtaEnd(rt, a);
          } else if (kind == 1 && floor) {
            AtaPanelEff(rt, a, x, y0);
          } else if (c > 6 && !no_row_effect(c)) {
            AtaPanelEff(rt, a, x, y0);
          }
        }
        if (stop) break;
        PanelElemSet(rt, a, x, y0, 1);
        if (w1 > 1) PanelElemSet(rt, a, x, y0, 0);
        if (++count >= range) break;
      }
      // Codes 32 and 44 act only when the whole row was missed, and then once, on the first panel.
      if (hit == 0 && (prm(rt, a, 7) == 32 || prm(rt, a, 7) == 44)) AtaPanelEff(rt, a, x0, y0);
      break;
    }
    case 1: {
      int32_t hit = 0, count = 0;
      for (int32_t y = y0; y <= 2; ++y) {
        // Rows above the grid are skipped but still use up the range: from row -1 with range 3
        // only rows 0 and 1 are reached.
        if (y >= 0) {
          if (Ata_tbl5(rt, a) == 1 && x0 >= 0 && x0 <= 5) mark(rt, x0, y);
          if (AtaHitObj(rt, a, x0, y, 0) != 0) hit = 1;
          AtaPanelEff(rt, a, x0, y);
          PanelElemSet(rt, a, x0, y, 0);
        }
        if (++count >= range) break;
      }
      // The end waits until the column is done, so one hit does not spare the panels below.
      if (hit == 1 && prm(rt, a, 3) == 2) AtaEnd(rt, a);
      break;
    }
    case 3:
      for (int32_t x = x0, n = 0; x >= 0 && x <= 5 && n < 2; x += d, ++n) {
        for (int32_t j = 0; j < 3; ++j) {
          AtaHitObj(rt, a, x, y0 + j, 0);
          AtaPanelEff(rt, a, x, y0 + j);
        }
      }
      break;
    case 4:
      if (on_grid(x0, y0)) mark(rt, x0, y0);
      AtaHitObj(rt, a, x0, y0, 0);
      AtaPanelEff(rt, a, x0, y0);
      // The aimed panel plus the three panels of the next column. An aim of (2, 1) on side 1 also
      // covers (3, 0), (3, 1) and (3, 2).
      for (int32_t j = 0; j < 3; ++j) {
        const int32_t x = x0 + d, y = y0 + j - 1;
        if (!on_grid(x, y)) continue;
        mark(rt, x, y);
        AtaHitObj(rt, a, x, y, 0);
        AtaPanelEff(rt, a, x, y);
      }
      // Clears the panel effect code after the first call, while later calls can still hit
      // occupants.
      prm(rt, a, 7) = 0;
      break;
    default:
      break;
  }
}

namespace {
// The hit effect of an occupant hit, which kind 1 shows only for code 39.
void hit_effect(DojaRuntime& rt, int32_t a, int32_t x, int32_t y) {
  if (prm(rt, a, 8) == 1 && prm(rt, a, 7) != 39) return;
  AtaHitEff(rt, a, x, y, Ata_side(rt, a));
}
int32_t character_hit(DojaRuntime& rt, int32_t a) {
  // This flag lasts until the slot is set up again, unlike hit_flg, which AtaHit clears on pass 0.
  // An object with prm 3 at 3 uses it to hit one character only.
  Ata_wk22(rt, a) = 1;
  Ata_hit_flg(rt, a) = 1;
  return 1;
}
int32_t object_hit(DojaRuntime& rt, int32_t a) {
  Ata_wk21(rt, a) = 1;
  Ata_hit_flg(rt, a) = 1;
  return 1;
}
// A reflected or guarded hit shows effect 37 toward the other side.
void guard_effect(DojaRuntime& rt, int32_t a, int32_t x, int32_t y) {
  // AtaHitEff reads the animation from the object, so it is swapped for the call and then put
  // back.
  int32_t& ani = Ata_hit_ani(rt, a);
  const int32_t keep = ani;
  ani = 37;
  AtaHitEff(rt, a, x, y, Ata_side(rt, a) ^ 1);
  ani = keep;
}
// The attack object standing for the player on (x, y), or -1.
int32_t stand_in(DojaRuntime& rt, int32_t x, int32_t y) {
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    const int32_t o = ata_at(rt, i);
    if (Ata_kprm42(rt, o) == 1 && Ata_x(rt, o) == x && Ata_y(rt, o) == y) return i;
  }
  return -1;
}
// The old panel counts too, so an enemy between two panels can be hit on either.
bool enemy_on(DojaRuntime& rt, int32_t e, int32_t x, int32_t y) {
  return (Ene_x(rt, e) == x && Ene_y(rt, e) == y) || (Ene_old_x(rt, e) == x && Ene_old_y(rt, e) == y);
}

// Occupant codes 10 to 99 mean placed object c - 10. An attack hits at most one of them in its
// life, because wk21 is tested first. The flag enemy_side is true when the call comes from
// player_side, that is, for an attack against the player. Kind 2 takes no damage: a hit with power
// only records who set it off and puts its life at 99.
int32_t object_steps(DojaRuntime& rt, int32_t a, int32_t c, int32_t x, int32_t y, int32_t damage, bool enemy_side) {
  const int32_t o = oki_at(rt, c - 10);
  if (Okimono_x(rt, o) != x || Okimono_y(rt, o) != y) return 0;
  if (Ata_wk21(rt, a) != 0) return 0;
  if ((enemy_side ? Okimono_hit_en(rt, o) : Okimono_hit_pl(rt, o)) == 0) return 0;
  if (Okimono_kind(rt, o) == 2) {
    if (Ata_pow(rt, a) > 0) {
      Okimono_trigger(rt, o) = enemy_side ? 2 : 1;
      Okimono_life(rt, o) = 99;
    }
  } else {
    ObjProc(rt, o, damage, Ata_tbl9(rt, a), Ata_elem(rt, a));
  }
  hit_effect(rt, a, x, y);
  return object_hit(rt, a);
}

int32_t player_side(DojaRuntime& rt, int32_t a, int32_t p, int32_t x, int32_t y, int32_t damage) {
  int32_t c = BtPanel_occupant(rt, p);
  if (sf_app_Delv_ani_id == 243) c = -1;
  const int32_t k = stand_in(rt, x, y);
  if (k >= 0) c = 100 + k;
  if (c >= 10 && c <= 99) return object_steps(rt, a, c, x, y, damage, true);
  if (c != 1 && c < 100) return 0;
  if (Ata_wk40(rt, a) != 0) return 0;
  if (c == 1 && sf_app_Delv_guard_pow != 0 && Ata_pow(rt, a) > 0 && sf_app_Delv_guard_ata >= 0) {
    const int32_t g = sf_app_Delv_guard_pow;
    const int32_t guard = ata_at(rt, sf_app_Delv_guard_ata);
    // An attack with tbl9 set breaks the guard and falls through to the normal hit. The muteki
    // count is cleared as well, or the test further down would stop that hit.
    if (Ata_tbl9(rt, a) != 0) {
      AtaEnd(rt, guard);
      sf_app_Delv_guard_pow = 0;
      sf_app_Delv_guard_ata = -1;
      sf_app_Delv_muteki_cnt = 0;
    } else {
      // Copies the guard's power and special flag to the answering object. It must run after
      // AtaSet, which clears the flag, and before the guard ends.
      auto reflect = [&](int32_t s) {
        const int32_t o = ata_at(rt, s);
        Ata_pow(rt, o) = Ata_pow(rt, guard);
        if (Ata_spec_flg(rt, guard) != 0) {
          Ata_tbl6(rt, o) = 3;
          Ata_spec_flg(rt, o) = 1;
        }
      };
      const int32_t s = AtaGet(rt, Ata_no(rt, a));
      if (g == 1) {
        AtaSet(rt, ata_at(rt, s), 84, x, y, 1, 0);
        reflect(s);
      } else if (g == 2) {
        AtaSet(rt, ata_at(rt, s), 240, x, y, 1, -2);
        // AtaSet was given -2 to read kind as an attack row, but an object left in that mode hits
        // nothing. Mode 0 turns it against the enemies.
        Ata_mode(rt, ata_at(rt, s)) = 0;
        reflect(s);
      } else if (g == 3) {
        for (int32_t j = 0; j < 3; ++j) {
          const int32_t s3 = AtaGet(rt, Ata_no(rt, a));
          AtaSet(rt, ata_at(rt, s3), 240, x, y + j - 1, 1, -2);
          Ata_mode(rt, ata_at(rt, s3)) = 0;
          reflect(s3);
        }
      }
      guard_effect(rt, a, x, y);
      // Guard 1 stays up for further hits, the others are spent by one. The guard ends only after
      // the reflection, because AtaEnd clears the special flag that was copied from it.
      if (g != 1) {
        AtaEnd(rt, guard);
        sf_app_Delv_guard_pow = 0;
        sf_app_Delv_guard_ata = -1;
        sf_app_Delv_muteki_cnt = 0;
      }
      AtaEnd(rt, a);
      Ata_hit_flg(rt, a) = 1;
      return 1;
    }
  }
  // Tested after the guard, so a guard still answers while this count is running.
  if (sf_app_Delv_muteki_cnt != 0) return 0;
  // Works once, since the mask is cleared here. The hit does no damage to the player. Instead the
  // first enemy present receives an object from row 245, and the break keeps it to that one enemy.
  if (sf_app_Delv_name_mask == 5 && sf_app_Delv_barrier_hp == 0 && Ata_pow(rt, a) > 0) {
    sf_app_Delv_name_mask = 0;
    sf_app_Delv_muteki_cnt = 10;
    sf_app_Delv_hide_cnt = 10;
    Ata_hit_ani(rt, a) = 225;
    AtaHitEff(rt, a, x, y, Ata_side(rt, a));
    for (int32_t i = 0; i < 3; ++i) {
      const int32_t e = ene_at(rt, i);
      if (Ene_on(rt, e) == 0) continue;
      const int32_t o = ata_at(rt, AtaGet(rt, Ata_no(rt, a)));
      AtaSet(rt, o, 245, Ene_x(rt, e), Ene_y(rt, e), 1, -2);
      Ata_mode(rt, o) = 0;
      Ata_pow(rt, o) = tovra::games::at(rt, sf_app_HvCanvas_btl_side, 0);
      Ata_elem(rt, o) = 0;
      break;
    }
    Ata_hit_flg(rt, a) = 1;
    return 1;
  }
  Delv_Hit(rt, sf_app_HvCanvas_delv, Ata_tbl6(rt, a), damage, Ata_elem(rt, a));
  hit_effect(rt, a, x, y);
  Ata_wk40(rt, a) = 1;
  return character_hit(rt, a);
}

int32_t enemy_side(DojaRuntime& rt, int32_t a, int32_t p, int32_t x, int32_t y, int32_t damage, int32_t m) {
  int32_t c = BtPanel_occupant(rt, p);
  bool found = false;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t e = ene_at(rt, i);
    if (Ene_on(rt, e) != 0 && Ene_my_ata(rt, e) >= 0 && enemy_on(rt, e, x, y)) {
      c = i + 2;
      found = true;
      break;
    }
  }
  const int32_t k = stand_in(rt, x, y);
  if (k >= 0) c = 100 + k;
  // One bit per occupant code: enemy 1 has code 3 and so uses the value 8. This keeps an area
  // attack from hitting the same enemy on two panels.
  if ((Ata_wk40(rt, a) >> (c & 31) & 1) != 0) return 0;
  if (c >= 2 && c <= 4) {
    const int32_t e = ene_at(rt, c - 2);
    const int32_t kind = prm(rt, a, 8), code = prm(rt, a, 7);
    if (Ene_muteki(rt, e) != 0 && kind != 93) return 0;
    if (Ene_hide_flg(rt, e) != 0) return 0;
    if (Ene_hp(rt, e) <= 0) return 0;
    // The panel still names this enemy, but an object has carried it elsewhere.
    if (!found && Ene_my_ata(rt, e) >= 0 && !enemy_on(rt, e, x, y)) return 0;
    // The enemy's guard: the attack counts as a hit and the enemy is recorded, but no damage is
    // done. An attack without power, or with tbl9 set, passes it.
    if (Ene_act_st(rt, e) != 0 && Ata_pow(rt, a) > 0 && Ata_tbl9(rt, a) == 0) {
      guard_effect(rt, a, x, y);
      Ata_wk40(rt, a) |= 1 << c;
      return character_hit(rt, a);
    }
    if (kind == 15) {
      Ene_stun_cnt(rt, e) = 8;
    } else if (code == 39 && Ene_zoku(rt, e) == 1) {
      const int32_t o = ata_at(rt, AtaGet(rt, 0));
      AtaSet(rt, o, 215, Ata_x(rt, a), Ata_y(rt, a), Ata_side(rt, a), -2);
      Ata_pow(rt, o) = Ata_pow(rt, a);
      Ata_mode(rt, o) = 1 - BtPanel_jin(rt, panel_at(rt, Ata_x(rt, a), Ata_y(rt, a)));
      Ata_elem(rt, o) = 1;
    } else if (code == 39) {
      // The damage passed in came from the old power, so it is worked out again from 100: 200
      // where the panel doubles it.
      Ata_pow(rt, a) = 100;
      DelvHitChk(rt, e, Ata_tbl6(rt, a), 100 * m, Ata_elem(rt, a));
    } else {
      DelvHitChk(rt, e, Ata_tbl6(rt, a), damage, Ata_elem(rt, a));
    }
    if (code == 41) {
      // Only one mark exists at a time, so the old one is ended and the links cleared before a
      // slot is taken for the new one.
      for (int32_t i = 0; i < 3; ++i) {
        int32_t& mk = Ene_link_ata(rt, ene_at(rt, i));
        if (mk >= 0) AtaEnd(rt, ata_at(rt, sf_app_HvCanvas_mark_ata));
        mk = -1;
      }
      sf_app_HvCanvas_mark_ata = AtaGet(rt, 0);
      const int32_t o = ata_at(rt, sf_app_HvCanvas_mark_ata);
      AtaSet(rt, o, 106, Ene_x(rt, e), Ene_y(rt, e), 0, 3);
      // Mode 3 gave the mark a drawn offset. Zero puts it straight on the enemy's panel.
      Ata_dx(rt, o) = 0;
      Ata_dy(rt, o) = 0;
      Ene_link_ata(rt, e) = sf_app_HvCanvas_mark_ata;
    }
    // Must follow the damage step. If the enemy hit is left with 60, the living enemies are set to
    // 60, whether they had 200 or 30. If it has none left, the others keep theirs.
    if (code == 42) {
      for (int32_t i = 0; i < 3; ++i) {
        const int32_t o = ene_at(rt, i);
        if (Ene_on(rt, o) != 0 && Ene_hp(rt, o) > 0 && Ene_hp(rt, e) > 0) Ene_hp(rt, o) = Ene_hp(rt, e);
      }
    }
    hit_effect(rt, a, x, y);
    Ata_wk40(rt, a) |= 1 << c;
    return character_hit(rt, a);
  }
  if (c >= 10 && c <= 99) return object_steps(rt, a, c, x, y, damage, false);
  return 0;
}
}  // namespace

int32_t AtaHitObj(DojaRuntime& rt, int32_t a, int32_t x, int32_t y, int32_t keep) {
  if (!on_grid(x, y)) return 0;
  if (Ata_mode(rt, a) > 1) return 0;
  if (prm(rt, a, 7) == 26) return 0;
  const int32_t p = panel_at(rt, x, y);
  const int32_t jou = BtPanel_jou(rt, p), elem = Ata_elem(rt, a);
  // Element 1 on a panel of state 4, or element 3 on state 5, doubles the damage: power 40 does
  // 80.
  const int32_t m = (elem == 1 && jou == 4) || (elem == 3 && jou == 5) ? 2 : 1;
  const int32_t damage = Ata_pow(rt, a) * m;
  // An object with tbl8 set needs floor under it and ends where there is none. A nonzero keep lets
  // the caller test the panel without ending the object.
  if (Ata_tbl8(rt, a) != 0 && jou <= 0) {
    if (keep == 0) AtaEnd(rt, a);
    return 0;
  }
  const int32_t kind = prm(rt, a, 8);
  if (kind == 1 || kind == 46 || kind == 47) {
    // On a panel without floor these kinds lose their code for good, since prm refers to the
    // object's own entry. AtaHitArea relies on this when it reads the code again.
    if (jou <= 0) prm(rt, a, 7) = 0;
    const int32_t c = prm(rt, a, 7);
    if (Ata_tbl8(rt, a) != 0 && !(c >= 35 && c <= 37) && c != 39) AtaHitEff(rt, a, x, y, Ata_side(rt, a));
  }
  if (prm(rt, a, 3) == 3 && Ata_wk22(rt, a) != 0) return 0;
  if (kind == 19 || kind == 20) AtaHitEff(rt, a, x, y, Ata_side(rt, a));
  // Mode 0 attacks the enemies' side and mode 1 the player's. A negative mode hits nobody, which
  // is why objects set up with -2 get their mode written afterwards.
  switch (Ata_mode(rt, a)) {
    case 0: return enemy_side(rt, a, p, x, y, damage, m);
    case 1: return player_side(rt, a, p, x, y, damage);
    default: return 0;
  }
}

}  // namespace vyr::VYR_NS::HvCanvas
