// What the enemy kinds share: the kind table's row type, the per-kind
// groups, and the steps the kind branches are written in.
#pragma once
#include <cstdint>
#include <span>

#include "games/common/kind_table.h"
#include "games/vyr/battle/battle_util.h"

namespace vyr::VYR_NS::enemy {

using EnemyKindFn = void (*)(DojaRuntime& rt, int32_t e);
using EnemyKindRow = tovra::games::KindRow<EnemyKindFn>;

// The branches of each group file, by kind.
std::span<const EnemyKindRow> kinds_0_9();
std::span<const EnemyKindRow> kinds_10_19();
std::span<const EnemyKindRow> kinds_20_25();
std::span<const EnemyKindRow> kinds_26_31();

inline int32_t& pose_no(DojaRuntime& rt, int32_t e, int32_t i) { return tovra::games::at(rt, Ene_pose_no(rt, e), i); }

// The decision gate: wait_cnt >= t and no move under way; passing it
// restarts the wait.
inline bool gate(DojaRuntime& rt, int32_t e, int32_t t) {
  if (Ene_wait_cnt(rt, e) < t || Ene_move_st(rt, e) != 0) return false;
  Ene_wait_cnt(rt, e) = 0;
  return true;
}

// A one-panel step in direction 1 left, 2 up, 3 right, 4 down, ordered when
// the move check reserves the panel.
inline constexpr int32_t kDirX[5] = {0, -1, 0, 1, 0};
inline constexpr int32_t kDirY[5] = {0, 0, -1, 0, 1};
inline bool try_step(DojaRuntime& rt, int32_t e, int32_t dir) {
  if (HvCanvas::EneStep(rt, e, kDirX[dir], kDirY[dir]) != 1) return false;
  Ene_move_st(rt, e) = dir;
  return true;
}

// The random step: a draw of 4 picks the first direction tried of left, up,
// right, down in turn. The answer is the direction number 0..3 of the step
// ordered, -1 when none was free.
inline int32_t random_step(DojaRuntime& rt, int32_t e) {
  const int32_t r = battle::draw(rt, 4);
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t k = (i + r) % 4;
    if (try_step(rt, e, k + 1)) return k;
  }
  return -1;
}

// The random step whose vertical steps shorten the next wait.
inline int32_t random_step_short(DojaRuntime& rt, int32_t e) {
  const int32_t k = random_step(rt, e);
  if (k == 1 || k == 3) Ene_wait_cnt(rt, e) = 8;
  return k;
}

// A step toward the player's row, when one is free.
inline bool step_to_row(DojaRuntime& rt, int32_t e) {
  const int32_t py = sf_app_Delv_delv_y, y = Ene_y(rt, e);
  if (py < y && try_step(rt, e, 2)) return true;
  if (py > y && try_step(rt, e, 4)) return true;
  return false;
}

inline void arm(DojaRuntime& rt, int32_t e, int32_t slot, int32_t busy) {
  HvCanvas::EneAtaReady(rt, e, slot);
  Ene_busy_cnt(rt, e) = busy;
  Ene_act_cnt(rt, e) = 0;
}

// The departure effect on the enemy's panel.
inline void depart(DojaRuntime& rt, int32_t e) {
  HvCanvas::AtaSet(rt, battle::ata_at(rt, HvCanvas::AtaGet(rt, 0)), 225, Ene_x(rt, e), Ene_y(rt, e), 0, 2);
}

inline void hold(DojaRuntime& rt, int32_t e) {
  BtPanel_occupant(rt, battle::panel_at(rt, Ene_x(rt, e), Ene_y(rt, e))) = Ene_ene_no(rt, e) + 2;
}

// A panel test that treats a column or row off the grid as no panel.
inline int32_t jou_or_none(DojaRuntime& rt, int32_t x, int32_t y) {
  return battle::on_grid(x, y) ? BtPanel_jou(rt, battle::panel_at(rt, x, y)) : -1;
}

}  // namespace vyr::VYR_NS::enemy
