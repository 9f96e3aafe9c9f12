// The battle grid's panels: state changes, the per-frame timers (holes
// growing back, timed states, stolen columns going home) and their drawing.
#include "games/vyr/battle/battle_util.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace battle;

// Keeps the state, owner and timers of the panels and redraws a panel when one of them changes.
// PanelSet is the way in for state and owner changes and starts the timers that PanelProc later
// counts down. State 0 is a hole, 1 the normal panel and 2 a cracked one; a negative state cannot
// be changed through PanelSet. PanelDraw with target 1 paints the back buffer, so a change must be
// drawn once to show.
int32_t PanelFrame(DojaRuntime& rt, int32_t p) {
  const int32_t jou = BtPanel_jou(rt, p);
  // State 2 with owner 1 gives frame 14; state 5 gives 7 for either owner.
  return jou + 2 + (jou <= 2 && BtPanel_jin(rt, p) != 0 ? 10 : 0);
}

int32_t PanelSet(DojaRuntime& rt, int32_t p, int32_t code, int32_t side) {
  int32_t& jou = BtPanel_jou(rt, p);
  if (jou < 0) return -1;
  if (jou == 0 && code != 1 && code != 7 && code != 8) return -1;
  // Cracking a cracked panel opens a hole, by way of the occupant test below.
  if (jou == 2 && code == 2) code = 0;
  const int32_t x = BtPanel_x(rt, p);
  switch (code) {
    case 0:
      if (sf_app_HvCanvas_boss_flg == 7 && x > 3) return -1;
      if (BtPanel_occupant(rt, p) != 0) {
        // A hole does not open under an occupant: the panel stays cracked until PanelLeave drops
        // it.
        jou = 2;
      } else {
        jou = 0;
        BtPanel_hole_cnt(rt, p) = 300;
      }
      break;
    case 2:
      if (jou > 0) jou = 2;
      break;
    case 3:
      jou = 3;
      BtPanel_jou_cnt(rt, p) = 300;
      break;
    case 8: {
      int32_t& jin = BtPanel_jin(rt, p);
      if ((sf_app_HvCanvas_boss_flg == 7 && x > 3) || jin != side || BtPanel_ata_lock(rt, p) != 0) return -1;
      const int32_t occ = BtPanel_occupant(rt, p);
      if (occ != 0 && occ != 12 - 2 * side && occ != 13 - 2 * side) return jou;
      // Columns 0 and 5 cannot be taken from their home owner, so neither side loses its last
      // column.
      if (!((jin == 0 && x != 0) || (jin == 1 && x != 5))) return jou;
      jin ^= 1;
      const int32_t home = x / 3;
      // Panels of the column now held by the new owner share one fresh timer, 450 away from home
      // or 0 back home, so that they go home together.
      for (int32_t r = 0; r < 3; ++r) {
        const int32_t q = panel_at(rt, x, r);
        if (BtPanel_jin(rt, q) == jin) BtPanel_aria_cnt(rt, q) = jin == home ? 0 : 450;
      }
      break;
    }
    default:
      jou = code;
      break;
  }
  PanelDraw(rt, p, -1, 1);
  return jou;
}

namespace {
// A countdown that blinks the panel between state 1 and its own state over
// its last 30 frames and makes it state 1 when it runs out.
void state_countdown(DojaRuntime& rt, int32_t p, int32_t& cnt, int32_t state) {
  int32_t& jou = BtPanel_jou(rt, p);
  if (jou != state) {
    cnt = 0;
    return;
  }
  cnt -= 1;
  if (cnt < 30) {
    if ((cnt / 2) % 2 == 0) {
      // The state is swapped just for the drawing and put back, so the game still sees the real
      // one while the panel blinks.
      const int32_t keep = jou;
      jou = 1;
      PanelDraw(rt, p, -1, 1);
      jou = keep;
    } else {
      PanelDraw(rt, p, -1, 1);
    }
  }
  if (cnt == 0) {
    jou = 1;
    PanelDraw(rt, p, -1, 1);
  }
}
}  // namespace

void PanelProc(DojaRuntime& rt, int32_t p) {
  if (BtPanel_hole_cnt(rt, p) > 0) state_countdown(rt, p, BtPanel_hole_cnt(rt, p), 0);
  if (BtPanel_jou_cnt(rt, p) > 0) state_countdown(rt, p, BtPanel_jou_cnt(rt, p), 3);
  int32_t& aria = BtPanel_aria_cnt(rt, p);
  int32_t& jin = BtPanel_jin(rt, p);
  const int32_t x = BtPanel_x(rt, p);
  const int32_t home = x / 3;
  if (aria < 1 && jin == home) return;
  aria -= 1;
  if (aria == 45) {
    // The neighbour on the home side: column 2 looks at column 1, column 3 at column 4. A column
    // goes home after the one behind it.
    const int32_t n = x - 1 + 2 * home;
    bool home_beside = true;
    for (int32_t r = 0; r < 3; ++r) home_beside = home_beside && BtPanel_jin(rt, panel_at(rt, n, r)) == home;
    if (home_beside && PanelBackChk(rt, p) != 0) {
      jin ^= 1;
    } else {
      // Held at 46, the timer reaches 45 again on the next call and the test is repeated until the
      // column can go back.
      aria = 46;
    }
  }
  if (aria < 45) {
    // The owner has already changed at 45; these last frames flip it for the drawing alone.
    if ((aria / 2) % 2 == 0) {
      jin ^= 1;
      PanelDraw(rt, p, -1, 1);
      jin ^= 1;
    } else {
      PanelDraw(rt, p, -1, 1);
    }
  }
  if (aria < 1) PanelDraw(rt, p, -1, 1);
}

int32_t PanelBackChk(DojaRuntime& rt, int32_t p) {
  const int32_t c = BtPanel_x(rt, p);
  bool empty = true;
  for (int32_t r = 0; r < 3; ++r) empty = empty && BtPanel_occupant(rt, panel_at(rt, c, r)) == 0;
  if (empty) return 1;
  int32_t n = 0;
  for (int32_t r = 0; r < 3; ++r) {
    const int32_t occ = BtPanel_occupant(rt, panel_at(rt, c, r));
    if (c <= 2 ? (occ == 1 || occ > 4) : occ != 1) ++n;
  }
  return n == 3 ? 1 : 0;
}

void PanelDraw(DojaRuntime& rt, int32_t p, int32_t mode, int32_t target) {
  const int32_t px = BtPanel_x(rt, p) * 40;
  const int32_t py = BtPanel_y(rt, p) * 24 + 105;
  const int32_t jin = BtPanel_jin(rt, p);
  if (mode < 0 || BtPanel_jou(rt, p) == 0) {
    PanelBgDraw(rt, p, px, py, target);
    SprDraw(rt, 56, 10 * jin, px, py, target);
  }
  if (mode != 0 && BtPanel_y(rt, p) == 2) SprDraw(rt, 56, 10 * jin + 1, px, py, target);
  if (BtPanel_jou(rt, p) >= 0) SprDraw(rt, 56, PanelFrame(rt, p), px, py, target);
}

void PanelBgDraw(DojaRuntime& rt, int32_t, int32_t px, int32_t py, int32_t target) {
  const int32_t g = target == 0 ? sf_app_HvCanvas_scr_g : sf_app_HvCanvas_back_g;
  const int32_t colour = tovra::games::rgb(rt, sf_app_HvCanvas_fld_r, sf_app_HvCanvas_fld_g, sf_app_HvCanvas_fld_b);
  tovra::games::set_color(rt, g, colour);
  tovra::games::fill_rect(rt, g, px, py, 40, 24);
}

void MarkDraw(DojaRuntime& rt, int32_t p) {
  int32_t& mark = BtPanel_yokoku(rt, p);
  if (mark == 0) return;
  SprDraw(rt, 56, 15, BtPanel_x(rt, p) * 40, BtPanel_y(rt, p) * 24 + 105, 0);
  // The mark lasts for one drawing and must be set again to stay visible.
  mark = 0;
}

void PanelLeave(DojaRuntime& rt, int32_t p, int32_t keep) {
  // Cleared before PanelSet, which would otherwise see an occupant and keep the panel cracked.
  BtPanel_occupant(rt, p) = 0;
  if (BtPanel_jou(rt, p) == 2 && keep == 0) PanelSet(rt, p, 0, 0);
}

}  // namespace vyr::VYR_NS::HvCanvas
