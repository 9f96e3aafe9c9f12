// Virus kinds 12 to 20: two kinds held by their own technique until it
// ends, a hopper that ends in the back column, a floating charger carried by
// its technique, the wind kind that pushes the navi, and four bouncers.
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

// Shielded; its technique's end brings it back with cnt 1 and wait 8, so
// only the first cycle arms the shield.
void kind12(DojaRuntime& rt, int32_t e) {
  int32_t& cnt = Ene_cnt(rt, e);
  if (cnt == 0) {
    Ene_wait(rt, e) = 8;
    cnt = 1;
    Ene_bari(rt, e) = 1;
    Ene_act_cnt(rt, e) = 0;
  } else if (cnt == 2) {
    const int32_t shield = Ene_bari(rt, e);
    act(rt, e, shield);
    Ene_pose(rt, e) = 5 * (1 - shield);
    cnt = 3;
    Ene_act_cnt(rt, e) = 1;
  }
}

// Floating; its technique's end restarts the cycle with cnt 0.
void kind13(DojaRuntime& rt, int32_t e) {
  Ene_air_flg(rt, e) = 1;
  int32_t& cnt = Ene_cnt(rt, e);
  if (cnt == 0) {
    Ene_wait(rt, e) = 8;
    cnt = 1;
  } else if (cnt == 2) {
    act(rt, e, 0);
    cnt = 3;
  }
}

// Four hops off the navi's row, a fifth into column 5, then the attack.
void kind14(DojaRuntime& rt, int32_t e) {
  if (Ene_cnt(rt, e) <= 13 || Ene_move_flg(rt, e) != 0) return;
  const int32_t n = Ene_act_cnt(rt, e);
  if (n > 4) {
    act(rt, e, 0);
    rest(rt, e, 45 + 16 * (lv(rt, e) - lv(rt, e) / 3));
    return;
  }
  hop(rt, e, n / 4 + 1);
  Ene_act_cnt(rt, e) += 1;
  Ene_cnt(rt, e) = 0;
}

// Floating charger: on the navi's row it leaves its home panel on its
// technique, which brings it back there.
void kind15(DojaRuntime& rt, int32_t e) {
  Ene_spd_y(rt, e) = 1;
  Ene_air_flg(rt, e) = 1;
  if (ready(rt, e, 25)) {
    Ene_cnt(rt, e) = 0;
    if (!row_chase(rt, e) && on_navi_row(rt, e)) {
      Ene_x0(rt, e) = Ene_x(rt, e);
      Ene_y0(rt, e) = Ene_y(rt, e);
      mark_panel(rt, e);
      act(rt, e, 0);
      Ene_wait(rt, e) = 15;
    }
  }
  Ene_guard(rt, e) = Ene_pose_lock(rt, e) != 0 ? 0 : 5;
}

// Wind: gusts down the rows in turn and, in the first five frames of every
// twenty, pushes a standing navi one column (towards the enemy for odd lv,
// towards column 0 for even lv).
void kind16(DojaRuntime& rt, int32_t e) {
  const int32_t t = sf_app_HvCanvas_bat_time;
  const bool odd = (lv(rt, e) & 1) != 0;
  if (t % 4 == 0) {
    const int32_t a = at(rt, sf_app_HvCanvas_ata, AtaGet(rt, 0));
    if (odd) {
      AtaSet(rt, a, 86, 0, (t % 12) / 4, 1, -2);
    } else {
      AtaSet(rt, a, 85, 2, (t % 12) / 4, 0, -2);
    }
  }
  if (t % 20 < 5 && sf_app_Delv_move_flg == 0) {
    // The step frees the panel the navi holds.
    sf_app_Delv_old_x = sf_app_Delv_pos_x;
    sf_app_Delv_old_y = sf_app_Delv_pos_y;
    if (odd) {
      sf_app_Delv_pos_x += DelvStep(rt, sf_app_HvCanvas_delv, 1, 0, 1);
    } else {
      sf_app_Delv_pos_x -= DelvStep(rt, sf_app_HvCanvas_delv, -1, 0, 1);
    }
  }
}

// Kinds 17 to 20: vertical bouncers with a random pace. The pace is drawn in
// every frame they act, also while stepping or waiting.
void bouncer(DojaRuntime& rt, int32_t e) {
  Ene_spd_y(rt, e) = 4;
  const int32_t pace = 8 + r(rt, 4);
  if (Ene_cnt(rt, e) < pace || Ene_move_flg(rt, e) != 0) return;
  Ene_cnt(rt, e) = 0;
  int32_t& n = Ene_act_cnt(rt, e);
  if ((n & 15) < 6 + r(rt, 3) - lv(rt, e)) {
    bounce(rt, e, 4);
  } else {
    act(rt, e, 0);
    Ene_wait(rt, e) = 40 - 5 * lv(rt, e);
    n &= 16;
  }
  n += 1;
}

constexpr EnemyKindRow kRows[] = {
    {12, kind12}, {13, kind13}, {14, kind14},  {15, kind15},  {16, kind16},
    {17, bouncer}, {18, bouncer}, {19, bouncer}, {20, bouncer},
};

}  // namespace

std::span<const EnemyKindRow> linked_kinds() { return kRows; }

}  // namespace qeb::QEB_NS::HvCanvas
