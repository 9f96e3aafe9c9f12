// HvCanvas.EventEffect: one frame of the screen effect an event has laid over
// the field. Effects that the script waits for hold its countdown
// (evt_reg[1]) at 10 while they run and set it to 1 when they end.
#include "games/vyr/data/data_common.h"
#include "games/common/jlib.h"
#include "games/vyr/field/net_view.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {


// EventEnd decrements this slot after EventEffect has run in the same frame. A held 10 becomes 9
// and the script keeps waiting; a 1 becomes 0 and the next word follows.
int32_t& wait_count(DojaRuntime& rt) { return at(rt, sf_app_HvCanvas_evt_reg, 1); }

// The logical shift clears the sign bit first, so the remainder is 0 to 9 and the offset -5 to 4.
int32_t jitter(DojaRuntime& rt) {
  const int32_t n = tovra::games::random_next_int(rt, sf_app_HvCanvas_rnd);
  return tovra::java::iushr(n, 1) % 10 - 5;
}

// Two runs of the seven-cell animation 40, the second four frames behind the first. The positions
// are map coordinates set by effect_command, hence the subtraction of the scroll.
void explosions(DojaRuntime& rt) {
  const int32_t c = sf_app_HvCanvas_eff_cnt;
  const int32_t reg = sf_app_HvCanvas_evt_reg;
  AniDraw(rt, 40, c % 7, at(rt, reg, 2) - sf_app_HvCanvas_map_x, at(rt, reg, 3) - sf_app_HvCanvas_map_y, 0, 0);
  if (c > 3)
    AniDraw(rt, 40, (c - 4) % 7, at(rt, sf_app_HvCanvas_evt_a, 4) - sf_app_HvCanvas_map_x,
            at(rt, sf_app_HvCanvas_evt_b, 4) - sf_app_HvCanvas_map_y, 0, 0);
  // A burst moves after its last cell, so its next run starts elsewhere: the first at c = 6 and
  // 13, the second at c = 10. Below c = 4 the second remainder is negative and cannot match.
  if (c % 7 == 6) {
    at(rt, reg, 2) += jitter(rt);
    at(rt, reg, 3) += jitter(rt);
  }
  if ((c - 4) % 7 == 6) {
    at(rt, sf_app_HvCanvas_evt_a, 4) += jitter(rt);
    at(rt, sf_app_HvCanvas_evt_b, 4) += jitter(rt);
  }
  wait_count(rt) = 10;
  if (c == 14) {
    sf_app_HvCanvas_eff_no = 0;
    wait_count(rt) = 1;
  }
  sf_app_HvCanvas_eff_cnt = c + 1;
}

void beam(DojaRuntime& rt) {
  const int32_t c = sf_app_HvCanvas_eff_cnt;
  const int32_t x = at(rt, sf_app_HvCanvas_evt_a, 4) - sf_app_HvCanvas_map_x;
  const int32_t y = at(rt, sf_app_HvCanvas_evt_b, 4) - sf_app_HvCanvas_map_y;
  if (c == 0) bgmPlay(rt, 1, 26);
  // The column narrows over three frames about a nearly fixed centre: 9, 6, 3 wide in colour, with
  // 6, 4, 2 of white inside it.
  fill_screen(rt, 0, 216, 218, x + (3 * c + 9) / 2, 0, 9 - 3 * c, y);
  fill_screen(rt, 255, 255, 255, x + c + 6, 0, 6 - 2 * c, y);
  sf_app_HvCanvas_eff_cnt = c + 1;
  if (c == 2) {
    sf_app_HvCanvas_eff_no = 0;
    wait_count(rt) = 1;
  }
}

}  // namespace

void EventEffect(DojaRuntime& rt, int32_t canvas, int32_t kind) {
  int32_t& cnt = sf_app_HvCanvas_eff_cnt;
  switch (kind) {
    case 1: fill_screen(rt, 0, 0, 0, 0, 0, 240, 160); break;
    case 2: fill_screen(rt, 255, 255, 255, 0, 0, 240, 160); break;
    case 3:
      if (sf_app_HvCanvas_frame_cnt % 3 != 0) fill_screen(rt, 255, 255, 255, 0, 0, 240, 240);
      break;
    case 4: fill_screen(rt, 0, 0, 0, 0, 0, 240, 240); break;
    case 5: fill_screen(rt, 255, 255, 255, 0, 0, 240, 240); break;
    case 6:
      cnt += 1;
      // Twelve bands grow from centres 20 apart and meet at cnt = 10; one frame later effect 4
      // takes over and keeps the screen black.
      for (int32_t i = 0; i < 12; ++i) fill_screen(rt, 0, 0, 0, 0, 20 * i + 10 - cnt, 240, 2 * cnt);
      if (cnt > 10) {
        sf_app_HvCanvas_eff_no = 4;
        wait_count(rt) = 1;
      }
      break;
    case 7:
      cnt -= 1;
      // The reverse of case 6 with ten bands 24 apart: at cnt = 12 they cover 240 rows, at 0
      // nothing is left and the effect ends.
      for (int32_t i = 0; i < 10; ++i) fill_screen(rt, 0, 0, 0, 0, 24 * i + 12 - cnt, 240, 2 * cnt);
      wait_count(rt) = 10;
      if (cnt == 0) {
        sf_app_HvCanvas_eff_no = 0;
        wait_count(rt) = 1;
      }
      break;
    case 8:
      cnt += 1;
      if (Wipe(rt, canvas, cnt, 0) == 0) {
        wait_count(rt) = 10;
      } else {
        sf_app_HvCanvas_eff_no = 5;
        wait_count(rt) = 1;
      }
      break;
    case 9: {
      const int32_t e = sf_app_HvCanvas_frame_cnt % 4;
      // For e = 0, 1, 2, 3 this gives -1, 0, 1, 0. The next effect command sets shake_x back to 0.
      sf_app_HvCanvas_shake_x = (e - 1) * (1 - e / 3);
      break;
    }
    case 12: SprDraw(rt, 58, 150, 5 + (sf_app_HvCanvas_frame_cnt / 2) % 3, 5, 0); break;
    case 13: explosions(rt); break;
    case 14:
      wait_count(rt) = 10;
      fill_screen(rt, 0, 0, 0, 0, 0, 240, 240);
      // The count falls just in frames where MesBoxDraw returns non-zero, so the start value from
      // the script is the time the page is held after that.
      if (MesBoxDraw(rt, 0, 30, 90, 255) != 0) cnt -= 1;
      fill_screen(rt, 0, 0, 0, 0, 200, 240, 240);
      if (cnt == 0) {
        sf_app_HvCanvas_eff_no = 4;
        wait_count(rt) = 1;
      }
      break;
    case 15: beam(rt); break;
    default: break;
  }
}

}  // namespace vyr::VYR_NS::HvCanvas
