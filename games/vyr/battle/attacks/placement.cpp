// Where an attack object starts, which panel it picks, what its element does
// to a panel, and the field objects it places.
#include "games/vyr/battle/battle_util.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace battle;

// Turns position codes into grid coordinates and works out what an attack leaves on its panel.
// AtaPosSet writes the attack's x and y in place, taking targets from EneSearch, which packs
// column + 256 * row, and from PanelChoose, which returns a panel number. Both report failure as
// an off-grid value, 100 in both coordinates or panel 100. AtaObjPut keeps field objects in two
// slots per Ata_mode value. For EneSearch a negative which accepts any enemy, 0 to 9 names one,
// and 10 or more takes those in the attack's row.
int32_t EneSearch(DojaRuntime& rt, int32_t a, int32_t which) {
  const int32_t own_row = Ata_y(rt, a);
  for (int32_t c = 0; c < 6; ++c) {
    for (int32_t r = 0; r < 3; ++r) {
      if (which >= 10 && r != own_row) continue;
      const int32_t occ = BtPanel_occupant(rt, panel_at(rt, c, r));
      // Occupants 2 to 4 stand for enemies 0 to 2; field objects start at 10.
      if (occ < 2 || occ > 4) continue;
      const int32_t idx = occ - 2;
      if (which >= 0 && which < 10 && idx != which) continue;
      const int32_t e = ene_at(rt, idx);
      if (Ene_hp(rt, e) <= 0) continue;
      // An enemy tied to an attack object is found where that object is, and its own position and
      // offsets are brought in line. A column outside 0 to 5 is returned without being stored in
      // the enemy.
      const int32_t k = Ene_my_ata(rt, e);
      if (k < 0) return c + 256 * r;
      const int32_t o = ata_at(rt, k);
      const int32_t kx = Ata_x(rt, o), ky = Ata_y(rt, o);
      if (kx < 0 || kx > 5) return kx + 256 * ky;
      Ene_x(rt, e) = kx;
      Ene_y(rt, e) = ky;
      Ene_dx(rt, e) = Ata_dx(rt, o);
      Ene_dy(rt, e) = Ata_dy(rt, o);
      return kx + 256 * ky;
    }
  }
  return 100 + 256 * 100;
}

namespace {
// Column 4, row 2 is packed as 4 + 512 = 516, which splits into 516 & 255 = 4 and 516 >> 8 = 2.
inline int32_t lo(int32_t w) { return w & 255; }
inline int32_t hi(int32_t w) { return w >> 8; }

// Codes 8 and 24: the first panel of row y from the side's own edge that
// belongs to the target side (and, with free_only, stands empty).
bool front_in_row(DojaRuntime& rt, int32_t s, int32_t y, bool free_only, int32_t& x) {
  for (int32_t c = 0; c < 6; ++c) {
    const int32_t col = s != 0 ? c : 5 - c;
    const int32_t p = panel_at(rt, col, y);
    // An attack's side equals the owner number of the panels it goes for: side 1 looks for owner 1
    // from column 0 up, side 0 for owner 0 from column 5 down.
    const bool mine = s != 0 ? BtPanel_jin(rt, p) != 0 : BtPanel_jin(rt, p) == 0;
    if (mine && (!free_only || BtPanel_occupant(rt, p) == 0)) {
      x = col;
      return true;
    }
  }
  // x is left untouched here, so code 8 keeps the attack's column and code 24 its preset 99.
  return false;
}

// Codes 18 to 20 and 32: just in front of the enemy found, when one is.
void before_enemy(DojaRuntime& rt, int32_t a, int32_t which) {
  const int32_t w = EneSearch(rt, a, which);
  // With no enemy found the caller's preset stands: column 5 for codes 18 to 20, the player's row
  // for code 32.
  if (lo(w) >= 100) return;
  Ata_x(rt, a) = lo(w) - 1;
  Ata_y(rt, a) = hi(w);
}
}  // namespace

void AtaPosSet(DojaRuntime& rt, int32_t a, int32_t code) {
  const int32_t s = Ata_side(rt, a);
  const int32_t px = sf_app_Delv_delv_x, py = sf_app_Delv_delv_y;
  int32_t& x = Ata_x(rt, a);
  int32_t& y = Ata_y(rt, a);
  auto at_enemy = [&](int32_t which) {
    const int32_t w = EneSearch(rt, a, which);
    x = lo(w);
    y = hi(w);
  };
  auto at_choice = [&](int32_t side, int32_t mode) {
    // Panel 100, no choice, becomes column 4, row 16, which is off the grid.
    const int32_t v = PanelChoose(rt, a, side, mode, 0);
    x = tovra::java::rem_i32(v, 6);
    y = tovra::java::div_i32(v, 6);
  };
  switch (code) {
    // Codes 1 to 5 shift the position already in x and y, so it must be set beforehand. Side 1
    // moves right and side 0 left: code 3 gives 6 * 1 - 3 = 3 or -3.
    case 1: x += 2 * s - 1; break;
    case 2: x += 4 * s - 2; break;
    case 3: x += 6 * s - 3; break;
    case 4: x += 2 * s - 1; y -= 1; break;
    case 5: x += 4 * s - 2; y -= 1; break;
    case 6:
      if (s != 0) {
        x = px;
        y = py;
      } else {
        at_enemy(-1);
      }
      break;
    case 7: x = 5 * s; y = 0; break;
    case 8: front_in_row(rt, s, y, false, x); break;
    case 9:
      // Starts from the farthest column for the side and keeps the nearest front over the rows:
      // fronts at 4, 3 and 5 give side 1 column 3.
      x = 5 * s;
      for (int32_t r = 0; r < 3; ++r) {
        int32_t c = 0;
        if (!front_in_row(rt, s, r, false, c)) continue;
        if (s != 0 ? c < x : c > x) x = c;
      }
      y = 0;
      break;
    case 10: at_choice(s, 1); break;
    case 11: at_choice(s, 2); break;
    case 12: x = 5 - 5 * s; y = 0; break;
    case 13: x = 5 - 5 * s; y = 2 * s; break;
    // A step of 1 or 2 modulo 3 cannot land on the starting row: row 1 goes to 2 or 0.
    case 14: x = 5; y = tovra::java::rem_i32(y + 1 + draw(rt, 2), 3); break;
    case 15: x = px + 1; y = py; break;
    case 16: at_choice(s ^ 1, 1); break;
    case 17: {
      const int32_t w = EneSearch(rt, a, -1);
      x = lo(w) - 1;
      y = hi(w);
      break;
    }
    case 18: x = 5; before_enemy(rt, a, 0); break;
    case 19: x = 5; before_enemy(rt, a, 1); break;
    case 20: x = 5; before_enemy(rt, a, 2); break;
    case 21:
      if (s != 0) {
        at_enemy(-1);
      } else {
        x = px;
        y = py;
      }
      break;
    case 22: x += 2 * s - 1; y = 2; break;
    case 23:
      if (s != 0) {
        at_enemy(-1);
        if (x > px + 3) x = px + 3;
      } else {
        x = px;
        y = py;
      }
      break;
    case 24: {
      int32_t c = 99;
      front_in_row(rt, s, y, true, c);
      x = c;
      break;
    }
    case 25: x = px; y = py == 2 ? 0 : 2; break;
    case 26: x = 3 - s; y = 2; break;
    case 27: x = px; y = 1; break;
    case 28: x = px; y = py; break;
    case 29: x = 4; y = 1; break;
    case 30: x = sf_app_HvCanvas_save_x; y = sf_app_HvCanvas_save_y; break;
    case 31: x = px - 1; y = py; break;
    case 32: y = py; before_enemy(rt, a, 10); break;
    case 33:
      for (int32_t c = 5; c >= 1; --c) {
        if (BtPanel_jin(rt, panel_at(rt, c, 1)) != s) {
          x = c;
          break;
        }
      }
      y = 1;
      break;
    case 34: x = 5 - 5 * s; y = 1; break;
    case 35: {
      // Separate statements fix the order of the draws, column first and row second. Side 1 lands
      // in columns 3 to 5, side 0 in 2 to 4.
      const int32_t r1 = draw(rt, 3);
      const int32_t r2 = draw(rt, 3);
      x = 2 + s + r1;
      y = r2;
      break;
    }
    default: break;
  }
}

int32_t PanelChoose(DojaRuntime& rt, int32_t, int32_t side, int32_t mode, int32_t pick) {
  const int32_t cand = tovra::new_int_array(rt, 18);
  int32_t n = 0;
  for (int32_t i = 0; i < 18; ++i) {
    // Mode 0 numbers panels down the columns from the right, so 4 is column 4, row 1; other modes
    // count along the rows, where 4 is column 4, row 0. A caller must decode the result by the
    // mode it asked for.
    const int32_t p = mode == 0 ? panel_at(rt, 5 - i / 3, i % 3) : panel_at(rt, i % 6, i / 6);
    if (BtPanel_jin(rt, p) != side) continue;
    if (mode == 1 && (BtPanel_occupant(rt, p) != 0 || BtPanel_jou(rt, p) <= 0)) continue;
    tovra::games::at(rt, cand, n++) = i;
  }
  if (mode == 0) return tovra::games::at(rt, cand, tovra::java::rem_i32(pick, n));
  if (n == 0) return 100;
  return tovra::games::at(rt, cand, draw(rt, n));
}

void PanelElemSet(DojaRuntime& rt, int32_t a, int32_t x, int32_t y, int32_t check) {
  if (!on_grid(x, y)) return;
  const int32_t p = panel_at(rt, x, y);
  const int32_t elem = Ata_elem(rt, a), jou = BtPanel_jou(rt, p);
  if (!((elem == 1 && jou == 4) || (elem == 2 && jou == 3))) return;
  if (check != 0 && (prm(rt, a, 0) == 1 || prm(rt, a, 1) == 0)) return;
  PanelSet(rt, p, 1, Ata_side(rt, a));
}

int32_t ObjUniqueGet(DojaRuntime& rt, int32_t, int32_t base) {
  for (int32_t k = base; k <= base + 1; ++k) {
    const int32_t o = oki_at(rt, k);
    if (Okimono_active(rt, o) != 0 && Okimono_unique(rt, o) != 0) return k;
  }
  return -1;
}

void AtaObjPut(DojaRuntime& rt, int32_t a, int32_t kind) {
  const int32_t c = Ata_x(rt, a), r = Ata_y(rt, a);
  if (sf_app_HvCanvas_boss_flg == 7 && c > 3) return;
  const int32_t p = panel_at(rt, c, r);
  if (BtPanel_jou(rt, p) <= 0 || BtPanel_occupant(rt, p) != 0 || BtPanel_ene_mark(rt, p) != 0) return;
  const int32_t b0 = 2 * Ata_mode(rt, a), b1 = b0 + 1;
  const int32_t side = Ata_side(rt, a), pow = Ata_pow(rt, a);
  int32_t l;
  if (Okimono_active(rt, oki_at(rt, b0)) == 0) {
    ObjSet(rt, oki_at(rt, b0), kind, c, r, side, pow);
    l = b0;
  } else if (Okimono_active(rt, oki_at(rt, b1)) == 0) {
    ObjSet(rt, oki_at(rt, b1), kind, c, r, side, pow);
    l = b1;
  } else {
    int32_t q = -1;
    // Both slots are taken. A kind with bit 28 set first looks for a unique object to replace;
    // otherwise the slot that ObjPair recorded as the earlier one goes.
    if ((tovra::games::at(rt, sf_app_HvCanvas_kind_attr, kind) & 0x10000000) != 0) q = ObjUniqueGet(rt, a, b0);
    if (q == -1) q = Okimono_pair(rt, oki_at(rt, b0));
    // The old object goes first, because ObjAtaSet frees the panel at the slot's stored position
    // and ObjSet overwrites that position.
    ObjAtaSet(rt, oki_at(rt, q));
    ObjSet(rt, oki_at(rt, q), kind, c, r, side, pow);
    l = q;
  }
  if (Okimono_unique(rt, oki_at(rt, l)) == 0) return;
  for (int32_t k = b0; k <= b1; ++k) {
    if (k == l) continue;
    const int32_t o = oki_at(rt, k);
    if (Okimono_active(rt, o) != 0 && Okimono_unique(rt, o) != 0) ObjAtaSet(rt, o);
  }
}

}  // namespace vyr::VYR_NS::HvCanvas
