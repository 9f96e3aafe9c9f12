// The battle board: 3 x 6 panels with their owner, state, occupant and
// countdowns, and the board queries the navi, the enemies and the attacks
// share.
#include "games/common/jlib.h"
#include "games/qeb/battle/battle_util.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
namespace java = tovra::java;

namespace {
using battle::panel_at;
// Keeps the state, owner and countdowns of the panels and answers questions about free ones.
// PanelSet makes changes under its rules, PanelLeave finishes a crack once the occupant is gone,
// and PanelProc counts holes, lava and captured panels back to normal. Changes are painted through
// PanelDraw, and the flicker paints a borrowed value that is put back at once. Owner 0 has columns
// 0 to 2 as home and owner 1 columns 3 to 5, which x / 3 tells.
void repaint(DojaRuntime& rt, int32_t panel) { PanelDraw(rt, panel, -1, 1); }
}  // namespace

void PanelInit(DojaRuntime& rt, int32_t panel, int32_t x, int32_t y, int32_t kind) {
  BtPanel_no(rt, panel) = x + 6 * y;
  BtPanel_jou(rt, panel) = kind;
  BtPanel_x(rt, panel) = x;
  BtPanel_y(rt, panel) = y;
  BtPanel_occ_no(rt, panel) = 0;
  BtPanel_jin(rt, panel) = x < 3 ? 0 : 1;
  BtPanel_ana_cnt(rt, panel) = 0;
  BtPanel_aria_cnt(rt, panel) = 0;
  BtPanel_hit_pow(rt, panel) = 0;
  BtPanel_lock_flg(rt, panel) = 0;
  BtPanel_mag_cnt(rt, panel) = kind == 3 ? 250 : 0;
}

void PanelSet(DojaRuntime& rt, int32_t panel, int32_t kind, int32_t side) {
  int32_t& jou = BtPanel_jou(rt, panel);
  if (jou < 0) return;
  // A hole takes only kind 1, which fills it, or kind 8, which changes its owner; a negative state
  // takes nothing.
  if (jou == 0 && kind != 8 && kind != 1) return;
  if (jou == 2 && kind == 2) kind = 0;
  const int32_t x = BtPanel_x(rt, panel);
  switch (kind) {
    case 0:
      if (sf_app_HvCanvas_boss_flg == 8 && x > 3) return;
      // Under an occupant the panel only cracks; PanelLeave calls again with kind 0 once it is
      // empty, and the hole opens then for 300 counts.
      if (BtPanel_occ_no(rt, panel) != 0) {
        jou = 2;
      } else {
        jou = 0;
        BtPanel_ana_cnt(rt, panel) = 300;
      }
      break;
    case 2:
      if (jou > 0) jou = 2;
      break;
    case 3:
      jou = 3;
      BtPanel_mag_cnt(rt, panel) = 300;
      break;
    case 8: {
      if (sf_app_HvCanvas_boss_flg == 8 && x > 3) return;
      const int32_t jin = BtPanel_jin(rt, panel);
      if (side != jin) return;
      if (BtPanel_lock_flg(rt, panel) != 0) return;
      const int32_t occ = BtPanel_occ_no(rt, panel);
      // A panel can change owner while empty or while holding one of two objects: for side 0
      // occupants 12 and 13, object slots 2 and 3; for side 1 slots 0 and 1.
      if (occ != 0 && occ != 12 - 2 * side && occ != 13 - 2 * side) return;
      if ((jin == 0 && x == 0) || (jin == 1 && x == 5) || (jin != 0 && jin != 1)) return;
      const int32_t now = 1 - jin;
      BtPanel_jin(rt, panel) = now;
      for (int32_t r = 0; r < 3; ++r) {
        const int32_t p = panel_at(rt, x, r);
        // The whole captured part of the column shares one countdown, so its panels run out
        // together; a panel returned to its home owner gets 0.
        if (BtPanel_jin(rt, p) == now) BtPanel_aria_cnt(rt, p) = now == x / 3 ? 0 : 450;
      }
      break;
    }
    default:
      jou = kind;
      break;
  }
  repaint(rt, panel);
}

void PanelLeave(DojaRuntime& rt, int32_t panel, int32_t keep) {
  // The occupant is cleared first, or PanelSet would find it and leave the panel cracked.
  BtPanel_occ_no(rt, panel) = 0;
  if (BtPanel_jou(rt, panel) == 2 && keep == 0) PanelSet(rt, panel, 0, 0);
}

namespace {
// A timed state (hole or lava) runs out: the last 30 frames flicker to a
// plain panel every two frames, and at 0 the panel is plain.
void run_timed_state(DojaRuntime& rt, int32_t panel, int32_t& count, int32_t state) {
  if (count <= 0) return;
  int32_t& jou = BtPanel_jou(rt, panel);
  if (jou != state) {
    count = 0;
    return;
  }
  count -= 1;
  if (count < 30 && (count / 2) % 2 == 0) {
    jou = 1;
    repaint(rt, panel);
    jou = state;
  }
  if (count == 0) {
    jou = 1;
    repaint(rt, panel);
  }
}
}  // namespace

void PanelProc(DojaRuntime& rt, int32_t panel) {
  run_timed_state(rt, panel, BtPanel_ana_cnt(rt, panel), 0);
  run_timed_state(rt, panel, BtPanel_mag_cnt(rt, panel), 3);
  const int32_t x = BtPanel_x(rt, panel);
  const int32_t home = x / 3;
  int32_t& aria = BtPanel_aria_cnt(rt, panel);
  int32_t& jin = BtPanel_jin(rt, panel);
  if (aria < 1 && jin == home) return;
  aria -= 1;
  if (aria == 45) {
    // The next column on the home side must be home-owned before this one returns: column 3 waits
    // for column 4. Otherwise 46 makes the same test run again on the next call.
    const int32_t c = x - 1 + 2 * home;
    bool behind_home = true;
    for (int32_t r = 0; r < 3; ++r) behind_home = behind_home && BtPanel_jin(rt, panel_at(rt, c, r)) == home;
    if (behind_home && PanelAriaChk(rt, panel) == 1) {
      jin = 1 - jin;
    } else {
      aria = 46;
    }
  }
  if (aria < 45 && java::div_i32(aria, 2) % 2 == 0) {
    jin = 1 - jin;
    repaint(rt, panel);
    jin = 1 - jin;
  }
  if (aria <= 0) repaint(rt, panel);
}

int32_t PanelAriaChk(DojaRuntime& rt, int32_t panel) {
  const int32_t x = BtPanel_x(rt, panel);
  int32_t occ[3];
  for (int32_t r = 0; r < 3; ++r) occ[r] = BtPanel_occ_no(rt, panel_at(rt, x, r));
  if (occ[0] == 0 && occ[1] == 0 && occ[2] == 0) return 1;
  int32_t pass = 0;
  for (int32_t r = 0; r < 3; ++r) {
    if (x / 3 == 0 ? (occ[r] > 4 || occ[r] == 1) : occ[r] != 1) pass += 1;
  }
  return pass == 3 ? 1 : 0;
}

// Answers 0 only after crushing an object of kind 0, whose power stays in the panel's hit_pow; an
// occupant numbered below 10 gives 1 as well.
int32_t PanelFreeChk(DojaRuntime& rt, int32_t, int32_t x, int32_t y) {
  const int32_t p = panel_at(rt, x, y);
  const int32_t n = BtPanel_occ_no(rt, p) - 10;
  if (n < 0) return 1;
  const int32_t o = at(rt, sf_app_HvCanvas_okimono, n);
  if (Okimono_on(rt, o) == 0 || Okimono_crush(rt, o) == 0 || Okimono_kind(rt, o) != 0) return 1;
  BtPanel_hit_pow(rt, p) = Okimono_power(rt, o);
  Okimono_on(rt, o) = 0;
  BtPanel_occ_no(rt, panel_at(rt, Okimono_x(rt, o), Okimono_y(rt, o))) = 0;
  return 0;
}

// Crushable objects count as free here. Mode 1 leaves out the navi's row, mode 2 keeps to column
// 5, and 100 means no panel was left.
int32_t PanelRandom(DojaRuntime& rt, int32_t, int32_t mode) {
  int32_t list[18];
  int32_t n = 0;
  for (int32_t i = 0; i < 18; ++i) {
    const int32_t p = panel_at(rt, i % 6, i / 6);
    if (BtPanel_jin(rt, p) != 1 || BtPanel_jou(rt, p) <= 0) continue;
    const int32_t occ = BtPanel_occ_no(rt, p);
    if (occ != 0) {
      if (occ < 10) continue;
      const int32_t o = at(rt, sf_app_HvCanvas_okimono, occ - 10);
      if (Okimono_on(rt, o) == 0 || Okimono_crush(rt, o) != 1) continue;
    }
    if (mode == 1 && i / 6 == sf_app_Delv_pos_y) continue;
    if (mode == 2 && i % 6 != 5) continue;
    list[n++] = i;
  }
  if (n == 0) return 100;
  return list[draw_random(rt, sf_app_HvCanvas_rnd, n)];
}

}  // namespace qeb::QEB_NS::HvCanvas
