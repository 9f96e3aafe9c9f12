// The attack kinds' own steps, looked up by action kind (work[8]) from the
// action frame. Each group of kinds lives in its own file and gives its rows;
// a kind without a row runs only the frame's common tail. The helpers below
// are what several groups share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "games/common/keys.h"
#include "games/common/kind_table.h"
#include "games/vyr/battle/battle_util.h"

namespace vyr::VYR_NS::HvCanvas {

using tovra::games::AttackFrame;
using tovra::games::KindStep;

using AttackKindFn = KindStep (*)(DojaRuntime& rt, int32_t a, AttackFrame& sp);
using AttackKindRow = tovra::games::KindRow<AttackKindFn>;

inline constexpr size_t kAttackKindCount = 181;  // kinds 1..180

// The groups' rows, one per group file; attack_kinds.cpp gathers them.
extern const std::span<const AttackKindRow> kKindsFirst;
extern const std::span<const AttackKindRow> kKindsSpawn;
extern const std::span<const AttackKindRow> kKindsMove;
extern const std::span<const AttackKindRow> kKindsCarry;
extern const std::span<const AttackKindRow> kKindsHeld;
extern const std::span<const AttackKindRow> kKindsStream;
extern const std::span<const AttackKindRow> kKindsLob;
extern const std::span<const AttackKindRow> kKindsRide;
extern const std::span<const AttackKindRow> kKindsTimed;
extern const std::span<const AttackKindRow> kKindsPattern;
extern const std::span<const AttackKindRow> kKindsContact;
extern const std::span<const AttackKindRow> kKindsBonus;
extern const std::span<const AttackKindRow> kKindsFixed;
extern const std::span<const AttackKindRow> kKindsAimed;
extern const std::span<const AttackKindRow> kKindsMover;
extern const std::span<const AttackKindRow> kKindsCircuit;
extern const std::span<const AttackKindRow> kKindsPeriodic;
extern const std::span<const AttackKindRow> kKindsRandom;

// The step of `kind`, or null when it has none.
AttackKindFn attack_kind_step(int32_t kind);

namespace kinds {

using namespace battle;

// SELECT alone in the key latch releases the held and steered kinds.
using tovra::games::keys::kSelect;

// The arc of the thrown kinds, frames 2 to 14 of their flight.
inline constexpr int32_t kArc[13] = {0, -5, -10, -13, -15, -13, -10, -5, 3, 12, 20, 30, 40};

inline int32_t& frame(DojaRuntime& rt, int32_t a) { return Ata_wk34(rt, a); }
inline int32_t fwd(DojaRuntime& rt, int32_t a) { return 2 * Ata_side(rt, a) - 1; }
inline int32_t& work(DojaRuntime& rt, int32_t a, int32_t i) { return prm(rt, a, i); }
inline int32_t spawn(DojaRuntime& rt, int32_t a, int32_t x, int32_t y, int32_t rec) { return AtaChildSet(rt, a, x, y, 2, rec); }
inline KindStep end_now(DojaRuntime& rt, int32_t a) {
  AtaEnd(rt, a);
  return KindStep::kEnded;
}
inline bool joutai_free_or_hit() { return sf_app_Delv_joutai == 0 || sf_app_Delv_joutai == 2; }

// A cell off the grid is no panel: nothing stands there and nothing is owned,
// so no kind reads past the grid's edge.
inline int32_t cell(DojaRuntime& rt, int32_t x, int32_t y) { return on_grid(x, y) ? panel_at(rt, x, y) : 0; }
inline bool owner_is(DojaRuntime& rt, int32_t x, int32_t y, int32_t side) {
  const int32_t p = cell(rt, x, y);
  return p != 0 && BtPanel_jin(rt, p) == side;
}
inline bool column_owned(DojaRuntime& rt, int32_t x, int32_t side) {
  for (int32_t r = 0; r < 3; ++r) {
    if (!owner_is(rt, x, r, side)) return false;
  }
  return true;
}
inline int32_t occupant(DojaRuntime& rt, int32_t x, int32_t y) {
  const int32_t p = cell(rt, x, y);
  return p != 0 ? BtPanel_occupant(rt, p) : 0;
}
// An active field object whose kind code is 0 stands on the panel: the
// carrying kinds have it removed.
inline bool breakable_object(DojaRuntime& rt, int32_t occ) {
  if (occ - 10 < 0) return false;
  const int32_t o = oki_at(rt, occ - 10);
  return Okimono_active(rt, o) != 0 && Okimono_kind(rt, o) == 0;
}

// The enemy linked through Ata.ene_no, or 0 when the object carries none; the
// carrying kinds then move nobody.
inline int32_t linked_enemy(DojaRuntime& rt, int32_t a) {
  const int32_t i = Ata_ene_no(rt, a);
  return i >= 0 && i < 3 ? ene_at(rt, i) : 0;
}
// Enemy fields the attack kinds write: the pose table, the action state and
// the busy flag.
inline int32_t ene_pose_table(DojaRuntime& rt, int32_t e) { return Ene_pose_no(rt, e); }
inline int32_t& ene_action(DojaRuntime& rt, int32_t e) { return Ene_act_st(rt, e); }
inline int32_t& ene_busy(DojaRuntime& rt, int32_t e) { return Ene_hide_flg(rt, e); }
inline void move_enemy(DojaRuntime& rt, int32_t e, int32_t x, int32_t y) {
  Ene_x(rt, e) = x;
  Ene_y(rt, e) = y;
}
inline void draw_enemy_at(DojaRuntime& rt, int32_t e, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  move_enemy(rt, e, x, y);
  Ene_dx(rt, e) = dx;
  Ene_dy(rt, e) = dy;
}

// The target panel follows the object.
inline void aim_at_self(DojaRuntime& rt, int32_t a) {
  Ata_aim_x(rt, a) = Ata_x(rt, a);
  Ata_aim_y(rt, a) = Ata_y(rt, a);
}
// The hit pass may hit field objects and characters again.
inline void rearm_hits(DojaRuntime& rt, int32_t a) {
  Ata_wk21(rt, a) = 0;
  Ata_wk22(rt, a) = 0;
}
// The start of the down-forward-up-back paths: down, in state (1, 1).
inline void begin_round_path(DojaRuntime& rt, int32_t a) {
  Ata_wk35(rt, a) = 1;
  Ata_wk36(rt, a) = 1;
  Ata_wk9(rt, a) = 4;
}
// `rounds` swaps of two entries picked by two draws each.
template <size_t N>
void draw_swaps(DojaRuntime& rt, std::array<int32_t, N>& v, int32_t rounds, int32_t bound) {
  for (int32_t n = 0; n < rounds; ++n) {
    const int32_t i = draw(rt, bound);
    const int32_t j = draw(rt, bound);
    std::swap(v[static_cast<size_t>(i)], v[static_cast<size_t>(j)]);
  }
}

// One row nearer the player's row, or the same row when already on it.
inline int32_t row_toward_player(int32_t y) {
  int32_t r = y;
  if (r > sf_app_Delv_delv_y) r -= 1;
  if (r < sf_app_Delv_delv_y) r += 1;
  return r;
}

// Shared steps, each built once and used by several kinds.
void spawn_column(DojaRuntime& rt, int32_t a, int32_t x, int32_t y, int32_t rec);  // (x, y-1), (x, y), (x, y+1)
void spawn_above_below(DojaRuntime& rt, int32_t a, int32_t x, int32_t y, int32_t rec);
// Three children down column col (or up it), records P26, P26 + 1, P26 + 2.
void spawn_column_trio(DojaRuntime& rt, int32_t a, int32_t col, bool bottom_up);
void arc_flight(DojaRuntime& rt, int32_t a, AttackFrame& sp, int32_t h);
// A turn toward the other two rows of the column when the quarry stands
// there: the player for an attack record, an enemy for a player's chip.
bool turn_toward_quarry(DojaRuntime& rt, int32_t a);
// The path of kinds 13 and 161 from frame 8, deciding on multiples of 8:
// down to row 2, forward to the far column (or, when it seeks, toward its
// quarry's row), up to row 0, back until column 3, where it ends (true).
bool round_path(DojaRuntime& rt, int32_t a, bool seeks);
// The cursor rule of the circling kinds over (cx, cy) with steps (hx, hy).
void circling_step(DojaRuntime& rt, int32_t& cx, int32_t& cy, int32_t& hx, int32_t& hy, int32_t owner);
// True when the panel under the object is held by someone other than its
// linked enemy: the enemy is left there and the object ends.
bool ride_blocked(DojaRuntime& rt, int32_t a);
void reserve_for_enemy(DojaRuntime& rt, int32_t a);

KindStep kind_child_at_p28(DojaRuntime& rt, int32_t a, AttackFrame& sp);
KindStep kind_bare_forward_pair(DojaRuntime& rt, int32_t a, AttackFrame& sp);
KindStep kind_ring_burst(DojaRuntime& rt, int32_t a, AttackFrame& sp);
KindStep kind_speed_change_shot(DojaRuntime& rt, int32_t a, AttackFrame& sp);
KindStep kind_carrier(DojaRuntime& rt, int32_t a, AttackFrame& sp);
KindStep kind_above_below(DojaRuntime& rt, int32_t a, AttackFrame& sp);
KindStep kind_timer(DojaRuntime& rt, int32_t a, AttackFrame& sp);  // ends at P28, the tail still runs
// Moves in direction Dir every call, its target column on itself.
template <int32_t Dir>
KindStep kind_steer(DojaRuntime& rt, int32_t a, AttackFrame&) {
  Ata_wk9(rt, a) = Dir;
  Ata_aim_x(rt, a) = Ata_x(rt, a);
  return KindStep::kContinue;
}

}  // namespace kinds
}  // namespace vyr::VYR_NS::HvCanvas
