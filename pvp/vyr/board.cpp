// The shared board in either side's view: the mirror, the occupant marks
// and the opponent proxy, and the field objects' slots and owners.
#include <algorithm>

#include "games/vyr/classes.h"
#include "games/vyr/statics.h"
#include "pvp/vyr/engine.h"
#include "pvp/vyr/combat_util.h"
#include "runtime/seeded_faults.h"

namespace vyr::VYR_NS::pvp {

using namespace vyr::pvp_util;

namespace {

// Calls f(panel) for every present panel of the three rows.
template <class F>
void for_each_panel(DojaRuntime& rt, F&& f) {
  const int32_t rows = sf_app_HvCanvas_panel;
  if (length_of(rt, rows) < 3) return;
  for (int32_t y = 0; y < 3; ++y) {
    const int32_t row = elem(rt, rows, y);
    const int32_t n = length_of(rt, row);
    for (int32_t x = 0; x < n; ++x) {
      const int32_t p = elem(rt, row, x);
      if (p > 0) f(p);
    }
  }
}

// Calls f(slot, object) for each present and active field object.
template <class F>
void for_each_active_okimono(DojaRuntime& rt, F&& f) {
  const int32_t n = std::min(length_of(rt, sf_app_HvCanvas_okimono), 6);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t o = elem(rt, sf_app_HvCanvas_okimono, k);
    if (o > 0 && Okimono_active(rt, o) != 0) f(k, o);
  }
}

int32_t swap_direction(int32_t v) { return v == 1 ? 2 : v == 2 ? 1 : v; }

}  // namespace

void mirror_board(DojaRuntime& rt) {
  const int32_t rows = sf_app_HvCanvas_panel;
  if (length_of(rt, rows) < 3) return;
  const bool flip_owner = !tovra::seeded_fault("mirror-keep-jin");
  for (int32_t y = 0; y < 3; ++y) {
    const int32_t row = elem(rt, rows, y);
    if (length_of(rt, row) < 6) continue;
    for (int32_t j = 0; j < 3; ++j) {
      const int32_t a = elem(rt, row, j);
      const int32_t b = elem(rt, row, 5 - j);
      if (a <= 0 || b <= 0) continue;
      for (int32_t k = 0; k <= 12; ++k) {
        if (k == 1 || k == 2) continue;  // a panel's own column and row never move
        int32_t va = fld(rt, a, k);
        int32_t vb = fld(rt, b, k);
        if (k == 3) {
          if (flip_owner) {
            va ^= 1;
            vb ^= 1;
          }
        } else if (k == 12) {
          va = swap_direction(va);
          vb = swap_direction(vb);
        }
        fld(rt, a, k) = vb;
        fld(rt, b, k) = va;
      }
    }
  }
  for_each_active_okimono(rt, [&](int32_t, int32_t o) {
    Okimono_x(rt, o) = 5 - Okimono_x(rt, o);
    Okimono_dx(rt, o) = -Okimono_dx(rt, o);
    Okimono_side(rt, o) = Okimono_side(rt, o) == 0 ? 1 : 0;
    std::swap(Okimono_hit_pl(rt, o), Okimono_hit_en(rt, o));
  });
  VyrCombatState& c = pvp_match().combat;
  c.board_orient = 1 - c.board_orient;
}

void apply_side_panel_marks(DojaRuntime& rt, int side) {
  const VyrCombatState& c = pvp_match().combat;
  const VyrSideContext& own = c.sides[side];
  const VyrSideContext& opp = c.sides[1 - side];
  const int32_t opp_x = std::clamp(5 - opp.delv_x, 0, 5);
  const int32_t opp_y = std::clamp(opp.delv_y, 0, 2);
  const int32_t own_x = std::clamp(own.delv_x, 0, 5);
  const int32_t own_y = std::clamp(own.delv_y, 0, 2);
  const int32_t rows = sf_app_HvCanvas_panel;
  if (length_of(rt, rows) >= 3) {
    for_each_panel(rt, [&](int32_t p) {
      const int32_t x = BtPanel_x(rt, p), y = BtPanel_y(rt, p);
      int32_t mark = 0;
      if (x == own_x && y == own_y) {
        mark = 1;
      } else if (x == opp_x && y == opp_y) {
        mark = opp.hp < 1 ? 0 : 2;
      }
      BtPanel_occupant(rt, p) = mark;
    });
    for_each_active_okimono(rt, [&](int32_t, int32_t o) {
      const int32_t x = Okimono_x(rt, o), y = Okimono_y(rt, o);
      if (x < 0 || x > 5 || y < 0 || y > 2) return;
      const int32_t row = elem(rt, rows, y);
      const int32_t p = entry_or_0(rt, row, x);
      if (p > 0 && BtPanel_occupant(rt, p) == 0) BtPanel_occupant(rt, p) = 10 + Okimono_no(rt, o);
    });
  }
  const int32_t enes = sf_app_HvCanvas_ene;
  const int32_t ne = length_of(rt, enes);
  if (ne < 1) return;
  const int32_t e = elem(rt, enes, 0);
  if (e > 0) {
    const bool guarded = opp.guard_kind > 0;
    Ene_on(rt, e) = opp.hp > 0 && opp.move_state < 0 ? 1 : 0;
    Ene_hp(rt, e) = opp.hp;
    Ene_max_hp(rt, e) = opp.max_hp;
    Ene_x(rt, e) = opp_x;
    Ene_y(rt, e) = opp_y;
    Ene_dx(rt, e) = -opp.delv_dx;
    Ene_dy(rt, e) = opp.delv_dy;
    Ene_old_x(rt, e) = 5 - opp.delv_prev_x;
    Ene_old_y(rt, e) = opp.delv_prev_y;
    Ene_zoku(rt, e) = opp.soul_form;
    Ene_bari_hp(rt, e) = opp.barrier_hp;
    Ene_bari_ata(rt, e) = opp.barrier_kind;
    Ene_float_flg(rt, e) = opp.move_part_b;
    Ene_ana_ok(rt, e) = opp.move_part_a;
    Ene_muteki(rt, e) = guarded || tovra::seeded_fault("invis-lets-hits-through") ? 0 : opp.muteki_cnt;
    Ene_muteki_bak(rt, e) = guarded ? 0 : opp.muteki_next;
    Ene_hide_flg(rt, e) = 0;
    Ene_act_st(rt, e) = 0;
    Ene_pose(rt, e) = opp.ani_lock;
    Ene_flash(rt, e) = opp.hit_flash;
    Ene_syoumetu(rt, e) = opp.move_state;
    Ene_pan_type(rt, e) = opp.status_kind;
    Ene_navi_flg(rt, e) = 1;
    Ene_my_ata(rt, e) = -1;
  }
  for (int32_t i = 1; i < ne; ++i) {
    const int32_t other = elem(rt, enes, i);
    if (other <= 0) continue;
    Ene_on(rt, other) = 0;
    Ene_my_ata(rt, other) = -1;
  }
}

void switch_to_side(DojaRuntime& rt, int side) {
  if (pvp_match().combat.board_orient != side) mirror_board(rt);
  load_side_context(rt, side);
  apply_side_panel_marks(rt, side);
}

void record_okimono_active(DojaRuntime& rt, uint8_t out[6]) {
  std::fill(out, out + 6, uint8_t{0});
  for_each_active_okimono(rt, [&](int32_t k, int32_t) { out[k] = 1; });
}

void mark_okimono_owners(DojaRuntime& rt, int side, const uint8_t before[6]) {
  uint8_t* owner = pvp_match().combat.okimono_owner;
  uint8_t now[6];
  record_okimono_active(rt, now);
  const int32_t n = std::min(length_of(rt, sf_app_HvCanvas_okimono), 6);
  for (int32_t k = 0; k < n; ++k) {
    if (now[k] == 0) {
      owner[k] = 255;
    } else if (before[k] == 0) {
      owner[k] = static_cast<uint8_t>(side);
    }
  }
}

void swap_okimono_slots(DojaRuntime& rt) {
  const int32_t arr = sf_app_HvCanvas_okimono;
  const int32_t n = length_of(rt, arr);
  uint8_t* owner = pvp_match().combat.okimono_owner;
  for (int32_t i = 0; i < 2 && i + 2 < n; ++i) {
    std::swap(elem(rt, arr, i), elem(rt, arr, i + 2));
    for (int32_t k : {i, i + 2}) {
      const int32_t o = elem(rt, arr, k);
      if (o > 0) Okimono_no(rt, o) = k;
    }
    std::swap(owner[i], owner[i + 2]);
  }
  for_each_panel(rt, [&](int32_t p) {
    int32_t& v = BtPanel_occupant(rt, p);
    if (v >= 10 && v <= 13) v = ((v - 10) ^ 2) + 10;
  });
}

bool okimono_swap_applies(DojaRuntime& rt) { return length_of(rt, sf_app_HvCanvas_okimono) > 3; }

}  // namespace vyr::VYR_NS::pvp
