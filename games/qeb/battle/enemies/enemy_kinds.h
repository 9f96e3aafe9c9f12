// The enemy kinds' own behaviour, looked up by kind from the enemy frame.
// Each group of kinds lives in its own file and gives its rows; a kind
// without a row (34 and above) only runs the frame's common steps. The
// moves the kinds share (a random walk, a row chase, a hop) are here.
#pragma once

#include <cstdint>
#include <span>

#include "games/common/kind_table.h"
#include "games/qeb/build.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::HvCanvas {

using EnemyKindFn = void (*)(tovra::DojaRuntime& rt, int32_t ene);
using EnemyKindRow = tovra::games::KindRow<EnemyKindFn>;

inline constexpr size_t kEnemyKindCount = 34;  // kinds 0..33 behave

std::span<const EnemyKindRow> virus_kinds();   // 0..11
std::span<const EnemyKindRow> linked_kinds();  // 12..20
std::span<const EnemyKindRow> navi_kinds();    // 21..33

// The behaviour of `kind`, or null when it has none.
EnemyKindFn enemy_kind_step(int32_t kind);

namespace enemy_kind {

// Ene.trig_flg: kind 2's special-attack trigger. A static of the enemy
// class, so it is not one of the canvas or navi statics the snapshot holds.
extern int32_t trig_flg;

// The enemy's strength variant 0..3.
int32_t lv(tovra::DojaRuntime& rt, int32_t ene);
// The navi's panel.
int32_t navi_x();
int32_t navi_y();
bool on_navi_row(tovra::DojaRuntime& rt, int32_t ene);
// One draw (nextInt >>> 1) % n from the battle's generator.
int32_t r(tovra::DojaRuntime& rt, int32_t n);
// Starts action n (0..3).
void act(tovra::DojaRuntime& rt, int32_t ene, int32_t n);
// wait w, act_cnt 0, cnt 0: the enemy has just attacked.
void rest(tovra::DojaRuntime& rt, int32_t ene, int32_t w);
// cnt >= t and standing.
bool ready(tovra::DojaRuntime& rt, int32_t ene, int32_t t);
// Books the step by (dx, dy) when the board allows it.
bool move(tovra::DojaRuntime& rt, int32_t ene, int32_t dx, int32_t dy);
// The step-off effect on the enemy's current panel.
void mark_panel(tovra::DojaRuntime& rt, int32_t ene);

struct Walk {
  bool no_left_at_column_4 = false;  // kind 10 keeps to the back columns
  bool mark_left_panel = false;      // kinds 7 and 22 leave the step-off effect
};
// Tries the four directions from a random one; the direction taken (0 left,
// 1 up, 2 right, 3 down) or -1 when the enemy stays.
int32_t random_walk(tovra::DojaRuntime& rt, int32_t ene, Walk how = {});
// One row towards the navi's row; false when no step was booked.
bool row_chase(tovra::DojaRuntime& rt, int32_t ene);
// One step of a vertical bouncer, whose direction is bit 4 of act_cnt (0
// down, 16 up): a refused step turns it and sets cnt to turned_cnt, so the
// next decision comes sooner.
void bounce(tovra::DojaRuntime& rt, int32_t ene, int32_t turned_cnt);
// Jumps to a random panel picked by mode m (0 any, 1 off the navi's row, 2
// column 5), then claims the panel it stands on; false when none was free.
bool hop(tovra::DojaRuntime& rt, int32_t ene, int32_t m);

}  // namespace enemy_kind

}  // namespace qeb::QEB_NS::HvCanvas
