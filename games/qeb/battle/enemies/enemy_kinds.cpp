// Gathers the enemy kinds' rows into one table, and the moves they share.
#include "games/qeb/battle/enemies/enemy_kinds.h"

#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

// Looks up a kind's behaviour in a table built once from the three groups, and supplies the moves
// those behaviours share. Walks, chases and bounces book a panel through move and set move_flg,
// leaving the enemy frame to carry the step out; hop changes the position itself. ready and rest
// frame a decision: one tests cnt, the other restarts it.
EnemyKindFn enemy_kind_step(int32_t kind) {
  static const KindTable<EnemyKindFn, kEnemyKindCount> table{virus_kinds(), linked_kinds(), navi_kinds()};
  return table[kind];
}

namespace enemy_kind {

int32_t trig_flg = 0;

int32_t lv(DojaRuntime& rt, int32_t ene) { return Ene_lv(rt, ene); }
int32_t navi_x() { return sf_app_Delv_pos_x; }
int32_t navi_y() { return sf_app_Delv_pos_y; }
bool on_navi_row(DojaRuntime& rt, int32_t ene) { return Ene_y(rt, ene) == navi_y(); }

int32_t r(DojaRuntime& rt, int32_t n) { return draw_random(rt, sf_app_HvCanvas_rnd, n); }

void act(DojaRuntime& rt, int32_t ene, int32_t n) { EneActSet(rt, ene, n); }

void rest(DojaRuntime& rt, int32_t ene, int32_t w) {
  Ene_wait(rt, ene) = w;
  Ene_act_cnt(rt, ene) = 0;
  Ene_cnt(rt, ene) = 0;
}

bool ready(DojaRuntime& rt, int32_t ene, int32_t t) { return Ene_cnt(rt, ene) >= t && Ene_move_flg(rt, ene) == 0; }

bool move(DojaRuntime& rt, int32_t ene, int32_t dx, int32_t dy) { return EneMoveChk(rt, ene, dx, dy) != 0; }

void mark_panel(DojaRuntime& rt, int32_t ene) {
  AtaSet(rt, at(rt, sf_app_HvCanvas_ata, AtaGet(rt, 0)), 59, Ene_x(rt, ene), Ene_y(rt, ene), 0, 2);
}

// Draws once and then tries the directions in order, so a draw of 3 tries 3, 0, 1, 2. It stops at
// the first success because move has already booked that panel.
int32_t random_walk(DojaRuntime& rt, int32_t ene, Walk how) {
  static constexpr int32_t kSteps[8] = {-1, 0, 0, -1, 1, 0, 0, 1};
  const int32_t k0 = r(rt, 4);
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t d = (k0 + i) % 4;
    if (d == 0 && how.no_left_at_column_4 && Ene_x(rt, ene) == 4) continue;
    if (!move(rt, ene, kSteps[2 * d], kSteps[2 * d + 1])) continue;
    if (how.mark_left_panel) mark_panel(rt, ene);
    Ene_move_flg(rt, ene) = d + 1;
    return d;
  }
  return -1;
}

// False means either blocked or already on the row; callers that care must check the row
// themselves.
bool row_chase(DojaRuntime& rt, int32_t ene) {
  const int32_t y = Ene_y(rt, ene);
  if (navi_y() < y && move(rt, ene, 0, -1)) {
    Ene_move_flg(rt, ene) = 2;
    return true;
  }
  if (y < navi_y() && move(rt, ene, 0, 1)) {
    Ene_move_flg(rt, ene) = 4;
    return true;
  }
  return false;
}

void bounce(DojaRuntime& rt, int32_t ene, int32_t turned_cnt) {
  int32_t& n = Ene_act_cnt(rt, ene);
  const bool up = (n & 16) != 0;
  if (move(rt, ene, 0, up ? -1 : 1)) {
    Ene_move_flg(rt, ene) = up ? 2 : 4;
  } else {
    // Only bit 4 changes, so the step count in the low bits survives: 3 going down becomes 19
    // going up.
    n += up ? -16 : 16;
    Ene_cnt(rt, ene) = turned_cnt;
  }
}

bool hop(DojaRuntime& rt, int32_t ene, int32_t m) {
  const int32_t p = PanelRandom(rt, ene, m);
  const bool found = p < 100;
  if (found) {
    // The effect goes on the current panel, so it must come before the position changes.
    mark_panel(rt, ene);
    // Panels are numbered row by row, six to a row: 14 is column 2, row 2.
    Ene_x(rt, ene) = p % 6;
    Ene_y(rt, ene) = p / 6;
    PanelFreeChk(rt, ene, Ene_x(rt, ene), Ene_y(rt, ene));
    PanelLeave(rt, at(rt, sf_app_HvCanvas_panel, Ene_old_y(rt, ene), Ene_old_x(rt, ene)), Ene_air_flg(rt, ene));
  }
  // Runs even when no panel was found, renewing the claim on the panel the enemy still holds.
  BtPanel_occ_no(rt, at(rt, sf_app_HvCanvas_panel, Ene_y(rt, ene), Ene_x(rt, ene))) = Ene_no(rt, ene) + 2;
  return found;
}

}  // namespace enemy_kind

}  // namespace qeb::QEB_NS::HvCanvas
