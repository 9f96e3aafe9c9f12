// Virus kinds 0 to 11: row chasers, standers, hoppers, walkers and vertical
// bouncers. Each decides, when ready, to move or to start an action; the
// enemy frame launches the action and carries the step out.
#include "games/common/jlib.h"
#include "games/qeb/battle/enemies/enemy_kinds.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using namespace enemy_kind;
using tovra::DojaRuntime;

namespace {

// Turn-sharing row chaser: attacks from the navi's row, then hands the turn on.
void kind0(DojaRuntime& rt, int32_t e) {
  if (!ready(rt, e, 17 - 2 * lv(rt, e))) return;
  Ene_cnt(rt, e) = 0;
  if (row_chase(rt, e)) return;
  act(rt, e, 0);
  Ene_wait(rt, e) = -1;
  EneTurnPass(rt, e, 0);
}

// Answers on its row, or when an attack has woken it (act_cnt set by a hit).
void kind1(DojaRuntime& rt, int32_t e) {
  if (!ready(rt, e, 1)) return;
  if (Ene_act_cnt(rt, e) == 0 && on_navi_row(rt, e)) {
    act(rt, e, 1);
    rest(rt, e, 40);
  } else if (Ene_act_cnt(rt, e) != 0 && Ene_wait(rt, e) == 0) {
    act(rt, e, 0);
    rest(rt, e, 40 - 4 * lv(rt, e));
  }
}

// Slow chaser with a special attack twice in the battle.
void kind2(DojaRuntime& rt, int32_t e) {
  Ene_spd_x(rt, e) = 5;
  Ene_spd_y(rt, e) = 2;
  if (ready(rt, e, 15)) {
    Ene_cnt(rt, e) = 0;
    if (trig_flg != 0) {
      act(rt, e, 1);
      Ene_wait(rt, e) = 25;
      trig_flg = 0;
    } else if (!row_chase(rt, e)) {
      if (move(rt, e, -1, 0)) {
        Ene_move_flg(rt, e) = 1;
      } else if (on_navi_row(rt, e)) {
        act(rt, e, 0);
        Ene_wait(rt, e) = 25 - 3 * lv(rt, e);
      }
    }
  }
  // The step past the trigger frame keeps a second kind-2 enemy from
  // setting it again in the same frame.
  if (sf_app_HvCanvas_stop_len == 0 && (sf_app_HvCanvas_bat_cnt == 130 || sf_app_HvCanvas_bat_cnt == 260)) {
    trig_flg = 1;
    sf_app_HvCanvas_bat_cnt += 1;
  }
}

// Hopper: attacks from the navi's row after a few hops.
void kind3(DojaRuntime& rt, int32_t e) {
  if (Ene_cnt(rt, e) <= 14 - 2 * lv(rt, e) || Ene_move_flg(rt, e) != 0) return;
  int32_t& n = Ene_act_cnt(rt, e);
  if (n > 99) {
    act(rt, e, 0);
    rest(rt, e, 16);
    return;
  }
  // A hop with nowhere to go counts 31, so a cornered hopper soon attacks
  // from any row.
  if (!hop(rt, e, 0)) n += 30;
  n += 1;
  if (!(n < 4 - lv(rt, e) / 2 || !on_navi_row(rt, e))) n = 100;
  Ene_cnt(rt, e) = 0;
}

// Floating vertical bouncer.
void kind4(DojaRuntime& rt, int32_t e) {
  Ene_spd_y(rt, e) = 3;
  Ene_air_flg(rt, e) = 1;
  if (!ready(rt, e, 8)) return;
  Ene_cnt(rt, e) = 0;
  int32_t& n = Ene_act_cnt(rt, e);
  if ((n & 15) >= 4 + r(rt, 4) - lv(rt, e) / 2) {
    act(rt, e, 0);
    Ene_wait(rt, e) = 10;
    n &= 16;
  } else {
    bounce(rt, e, 4);
  }
  n += 1;
}

// Quick random walker.
void kind5(DojaRuntime& rt, int32_t e) {
  Ene_spd_x(rt, e) = 20;
  Ene_spd_y(rt, e) = 12;
  if (!ready(rt, e, 7)) return;
  Ene_cnt(rt, e) = 0;
  if (Ene_act_cnt(rt, e) >= 4 + r(rt, 3) - lv(rt, e) / 2) {
    act(rt, e, 0);
    Ene_wait(rt, e) = 15 - 3 * lv(rt, e);
    Ene_act_cnt(rt, e) = 0;
    return;
  }
  const int32_t d = random_walk(rt, e);
  if (d >= 0) Ene_wait(rt, e) = d;
  Ene_act_cnt(rt, e) += 1;
}

// Slow vertical bouncer that attacks only with the navi in front of it.
void kind6(DojaRuntime& rt, int32_t e) {
  Ene_spd_y(rt, e) = 2;
  if (!ready(rt, e, 14)) return;
  Ene_cnt(rt, e) = 0;
  int32_t& n = Ene_act_cnt(rt, e);
  if ((n & 15) > 3 + r(rt, 3) - lv(rt, e) / 2) {
    if (navi_x() < Ene_x(rt, e)) {
      act(rt, e, 0);
      Ene_wait(rt, e) = 35 - 5 * lv(rt, e);
    }
    n &= 16;
  } else if ((n & 16) != 0) {
    if (move(rt, e, 0, -1)) {
      Ene_move_flg(rt, e) = 2;
    } else {
      n -= 16;
      Ene_cnt(rt, e) = 10;
      if (r(rt, 30) == 0) n -= 1;
    }
  } else if (move(rt, e, 0, 1)) {
    Ene_move_flg(rt, e) = 4;
  } else {
    n += 16;
    Ene_cnt(rt, e) = 10;
    if (r(rt, 30) != 0) n -= 1;
  }
  n += 1;
}

// Walker that closes in on the navi's row once it has walked enough.
void kind7(DojaRuntime& rt, int32_t e) {
  if (!ready(rt, e, 11)) return;
  Ene_cnt(rt, e) = 0;
  int32_t& n = Ene_act_cnt(rt, e);
  if (n > 15) {
    if (!row_chase(rt, e)) {
      act(rt, e, 0);
      Ene_wait(rt, e) = 35 - 4 * lv(rt, e);
      n = 0;
    }
    Ene_cnt(rt, e) = 9;
    return;
  }
  random_walk(rt, e, Walk{.mark_left_panel = true});
  n += 1;
  if (n >= 3 + r(rt, 3) - lv(rt, e) / 2) n += 16;
}

// Guarding stander: open only from the third frame of its animation.
void kind8(DojaRuntime& rt, int32_t e) {
  if (Ene_cnt(rt, e) > 35 - 2 * lv(rt, e) && Ene_move_flg(rt, e) == 0) {
    act(rt, e, 0);
    Ene_wait(rt, e) = 45 - 2 * lv(rt, e);
    Ene_cnt(rt, e) = 0;
  }
  Ene_guard(rt, e) = Ene_frm(rt, e) > 2 ? 0 : 5;
}

void kind9(DojaRuntime& rt, int32_t e) {
  if (Ene_cnt(rt, e) <= 40 - 5 * lv(rt, e) || Ene_move_flg(rt, e) != 0) return;
  act(rt, e, 0);
  Ene_wait(rt, e) = 40 - 5 * lv(rt, e);
  Ene_cnt(rt, e) = 0;
}

// Back-row walker: never steps from column 4 to column 3.
void kind10(DojaRuntime& rt, int32_t e) {
  Ene_spd_x(rt, e) = 5;
  Ene_spd_y(rt, e) = 3;
  if (!ready(rt, e, 8)) return;
  Ene_cnt(rt, e) = 0;
  if (Ene_act_cnt(rt, e) >= 3 + r(rt, 3) - lv(rt, e) / 2) {
    act(rt, e, 0);
    Ene_wait(rt, e) = 20 - 3 * lv(rt, e);
    Ene_act_cnt(rt, e) = 0;
    return;
  }
  random_walk(rt, e, Walk{.no_left_at_column_4 = true});
  Ene_act_cnt(rt, e) += 1;
}

// Floating vertical shuttle that attacks at either end and guards while idle.
void kind11(DojaRuntime& rt, int32_t e) {
  Ene_spd_y(rt, e) = 2;
  Ene_air_flg(rt, e) = 1;
  if (ready(rt, e, 12)) {
    Ene_cnt(rt, e) = 0;
    if (Ene_act_cnt(rt, e) != 0) {
      if (move(rt, e, 0, -1)) {
        Ene_move_flg(rt, e) = 2;
      } else {
        Ene_act_cnt(rt, e) = 0;
        if (Ene_y(rt, e) == 0) {
          act(rt, e, 0);
          Ene_wait(rt, e) = 25;
        }
      }
    } else if (move(rt, e, 0, 1)) {
      Ene_move_flg(rt, e) = 4;
    } else {
      Ene_act_cnt(rt, e) = 1;
      if (Ene_y(rt, e) == 2) {
        act(rt, e, 0);
        Ene_wait(rt, e) = 35;
      }
    }
  }
  if (Ene_wait(rt, e) == 1) {
    Ene_pose_lock(rt, e) = 0;
    EnePoseSet(rt, e, 2);
  }
  Ene_guard(rt, e) = Ene_pose_lock(rt, e) != 0 ? 0 : 5;
}

constexpr EnemyKindRow kRows[] = {
    {0, kind0}, {1, kind1}, {2, kind2}, {3, kind3}, {4, kind4},  {5, kind5},
    {6, kind6}, {7, kind7}, {8, kind8}, {9, kind9}, {10, kind10}, {11, kind11},
};

}  // namespace

std::span<const EnemyKindRow> virus_kinds() { return kRows; }

}  // namespace qeb::QEB_NS::HvCanvas
