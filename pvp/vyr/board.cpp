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

// The int fields of record `ref` when it holds at least `n` of them, else
// null. The hot paths touch every panel on every side switch: one lookup per
// record there, and the checked accessor per field (which faults where the
// record ends, as the game's own code does) only for a short record.
int32_t* whole_fields(DojaRuntime& rt, int32_t ref, int32_t n) {
  tovra::HeapObject& o = rt.get(ref);
  return o.ints.size() >= static_cast<size_t>(n) ? o.ints.data() : nullptr;
}

// Element x of an array whose ints `v` holds whole, else the checked read.
int32_t entry(DojaRuntime& rt, const int32_t* v, int32_t array, int32_t x) { return v != nullptr ? v[x] : elem(rt, array, x); }

// Calls f(panel) for every present panel of the three rows.
template <class F>
void for_each_panel(DojaRuntime& rt, F&& f) {
  const int32_t rows = sf_app_HvCanvas_panel;
  if (length_of(rt, rows) < 3) return;
  for (int32_t y = 0; y < 3; ++y) {
    const int32_t row = elem(rt, rows, y);
    const int32_t n = length_of(rt, row);
    if (n <= 0) continue;
    const int32_t* const v = whole_fields(rt, row, n);
    for (int32_t x = 0; x < n; ++x) {
      const int32_t p = entry(rt, v, row, x);
      if (p > 0) f(p);
    }
  }
}

// Calls f(slot, object) for each present and active field object.
template <class F>
void for_each_active_okimono(DojaRuntime& rt, F&& f) {
  const int32_t arr = sf_app_HvCanvas_okimono;
  const int32_t n = std::min(length_of(rt, arr), 6);
  if (n <= 0) return;
  const int32_t* const v = whole_fields(rt, arr, n);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t o = entry(rt, v, arr, k);
    if (o > 0 && Okimono_active(rt, o) != 0) f(k, o);
  }
}

int32_t swap_direction(int32_t v) { return v == 1 ? 2 : v == 2 ? 1 : v; }

// A record's fields by index: straight from a whole record, or checked.
struct Direct {
  int32_t* v;
  int32_t& operator()(int32_t i) const { return v[i]; }
};
struct Checked {
  DojaRuntime& rt;
  int32_t ref;
  int32_t& operator()(int32_t i) const { return fld(rt, ref, i); }
};

// Calls f(field), field(i) giving int field i of record `ref`.
template <class F>
void with_fields(DojaRuntime& rt, int32_t ref, int32_t n, F&& f) {
  if (int32_t* const v = whole_fields(rt, ref, n)) {
    f(Direct{v});
  } else {
    f(Checked{rt, ref});
  }
}

// Fields 0 and 3..12 of panels a and b exchanged into the other side's
// view: the owner flipped, the direction mark turned.
template <class A, class B>
void mirror_panel_pair(const A& fa, const B& fb, bool flip_owner) {
  for (int32_t k = 0; k <= 12; ++k) {
    if (k == 1 || k == 2) continue;  // a panel's own column and row never move
    int32_t& ra = fa(k);
    int32_t& rb = fb(k);
    int32_t va = ra;
    int32_t vb = rb;
    if (k == 3) {
      if (flip_owner) {
        va ^= 1;
        vb ^= 1;
      }
    } else if (k == 12) {
      va = swap_direction(va);
      vb = swap_direction(vb);
    }
    ra = vb;
    rb = va;
  }
}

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
      // b is looked up only once a is whole, so that a short a faults
      // before b is touched.
      int32_t* const pa = whole_fields(rt, a, kFields_BtPanel);
      int32_t* const pb = pa != nullptr ? whole_fields(rt, b, kFields_BtPanel) : nullptr;
      if (pb != nullptr) {
        mirror_panel_pair(Direct{pa}, Direct{pb}, flip_owner);
      } else {
        mirror_panel_pair(Checked{rt, a}, Checked{rt, b}, flip_owner);
      }
    }
  }
  for_each_active_okimono(rt, [&](int32_t, int32_t o) {
    with_fields(rt, o, kFields_Okimono, [](const auto& f) {
      f(kField_Okimono_x) = 5 - f(kField_Okimono_x);
      f(kField_Okimono_dx) = -f(kField_Okimono_dx);
      f(kField_Okimono_side) = f(kField_Okimono_side) == 0 ? 1 : 0;
      std::swap(f(kField_Okimono_hit_pl), f(kField_Okimono_hit_en));
    });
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
    const int32_t opp_mark = opp.hp < 1 ? 0 : 2;
    for_each_panel(rt, [&](int32_t p) {
      with_fields(rt, p, kFields_BtPanel, [&](const auto& f) {
        const int32_t x = f(kField_BtPanel_x), y = f(kField_BtPanel_y);
        int32_t mark = 0;
        if (x == own_x && y == own_y) {
          mark = 1;
        } else if (x == opp_x && y == opp_y) {
          mark = opp_mark;
        }
        f(kField_BtPanel_occupant) = mark;
      });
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
    with_fields(rt, e, kFields_Ene, [&](const auto& f) {
      f(kField_Ene_on) = opp.hp > 0 && opp.move_state < 0 ? 1 : 0;
      f(kField_Ene_hp) = opp.hp;
      f(kField_Ene_max_hp) = opp.max_hp;
      f(kField_Ene_x) = opp_x;
      f(kField_Ene_y) = opp_y;
      f(kField_Ene_dx) = -opp.delv_dx;
      f(kField_Ene_dy) = opp.delv_dy;
      f(kField_Ene_old_x) = 5 - opp.delv_prev_x;
      f(kField_Ene_old_y) = opp.delv_prev_y;
      f(kField_Ene_zoku) = opp.soul_form;
      f(kField_Ene_bari_hp) = opp.barrier_hp;
      f(kField_Ene_bari_ata) = opp.barrier_kind;
      f(kField_Ene_float_flg) = opp.move_part_b;
      f(kField_Ene_ana_ok) = opp.move_part_a;
      f(kField_Ene_muteki) = guarded || tovra::seeded_fault("invis-lets-hits-through") ? 0 : opp.muteki_cnt;
      f(kField_Ene_muteki_bak) = guarded ? 0 : opp.muteki_next;
      f(kField_Ene_hide_flg) = 0;
      f(kField_Ene_act_st) = 0;
      f(kField_Ene_pose) = opp.ani_lock;
      f(kField_Ene_flash) = opp.hit_flash;
      f(kField_Ene_syoumetu) = opp.move_state;
      f(kField_Ene_pan_type) = opp.status_kind;
      f(kField_Ene_navi_flg) = 1;
      f(kField_Ene_my_ata) = -1;
    });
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
