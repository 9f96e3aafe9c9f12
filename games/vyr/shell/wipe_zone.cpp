// The white screen transition, the chapter list's opening and the check for
// a moving-floor lane under the player.
#include "games/common/jlib.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS {

using tovra::games::at;
using tovra::DojaRuntime;

namespace HvCanvas {

// Draws one step s of the transition and returns 1 once it is over. The caller has to keep calling
// with a large enough s until then, because the first call to reach the end only sets wipe_end.
int32_t Wipe(DojaRuntime& rt, int32_t, int32_t s, int32_t mode) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  tovra::games::set_rgb(rt, g, 255, 255, 255);
  int32_t result = 0;
  // The end step: taken at most once per call; it reports the end one call
  // after it was first reached, so the final picture is drawn twice.
  const auto end_step = [&] {
    if (sf_app_HvCanvas_wipe_end != 0) {
      sf_app_HvCanvas_wipe_end = 0;
      result = 1;
    } else {
      sf_app_HvCanvas_wipe_end = 1;
    }
  };
  switch (mode) {
    case 0: {
      // A white box centred on the screen opens sideways first, as a band 4 pixels high that is
      // full width at s = 5. It then grows up and down: y is 115 at s = 5, 10 at s = 10, and falls
      // below 0 at s = 11, the end step.
      int32_t x = 120 - 5 * s * s;
      if (x < 0) x = 0;
      int32_t y = x == 0 ? 118 - 3 * (s - 4) * (s - 4) : 118;
      if (y < 0) {
        y = 0;
        end_step();
      }
      tovra::games::fill_rect(rt, g, x, y, 2 * (120 - x), 2 * (120 - y));
      break;
    }
    case 1: {
      // Two white bars draw back from the middle to the top and bottom edges: h is 120 at s = 0,
      // 12 at s = 6, and the end comes at s = 7. The lower bar is given a height of 120 and runs
      // off the screen.
      int32_t h = 120 - 3 * s * s;
      if (h < 0) {
        h = 0;
        end_step();
      }
      tovra::games::fill_rect(rt, g, 0, 0, 240, h);
      tovra::games::fill_rect(rt, g, 0, 240 - h, 240, 120);
      break;
    }
    case 2:
    case 3: {
      int32_t h = 3 * s * s;
      if (h > 120) {
        h = 120;
        end_step();
      }
      // Mode 2 restores the background and shrinks a white band towards the middle; mode 3 closes
      // white bars in from both edges over what is already drawn.
      if (mode == 2) {
        tovra::games::draw_image(rt, g, sf_app_HvCanvas_back_img, 0, 0);
        tovra::games::fill_rect(rt, g, 0, h, 240, 240 - 2 * h);
      } else {
        tovra::games::fill_rect(rt, g, 0, 0, 240, h);
        tovra::games::fill_rect(rt, g, 0, 240 - h, 240, 120);
      }
      break;
    }
    default:
      break;
  }
  return result;
}

void QuestMenuOpen(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_back_g;
  struct Rect {
    int32_t r, gr, b, x, y, w, h;
  };
  // Order matters, as later rectangles cover earlier ones: the first three are nested one pixel
  // apart and leave two thin borders round the white panel.
  static constexpr Rect kPanel[] = {
      {8, 104, 192, 0, 160, 240, 80}, {72, 184, 240, 1, 161, 238, 78}, {255, 255, 255, 2, 162, 236, 76},
      {80, 176, 192, 0, 0, 240, 160}, {48, 104, 128, 0, 6, 240, 1},    {48, 56, 88, 0, 7, 240, 4},
  };
  const auto paint = [&](const auto& rects) {
    for (const Rect& r : rects) {
      tovra::games::set_rgb(rt, g, r.r, r.gr, r.b);
      tovra::games::fill_rect(rt, g, r.x, r.y, r.w, r.h);
    }
  };
  paint(kPanel);
  // The heading is drawn twice, the white copy one pixel to the left, which leaves the first as a
  // shadow.
  tovra::games::set_rgb(rt, g, 88, 152, 168);
  StrDrawBuf(rt, at(rt, sf_app_HvCanvas_str_tbl, 42), 4, 14);
  tovra::games::set_rgb(rt, g, 255, 255, 255);
  StrDrawBuf(rt, at(rt, sf_app_HvCanvas_str_tbl, 42), 3, 14);
  static constexpr Rect kList[] = {
      {168, 176, 184, 3, 18, 235, 139}, {232, 232, 224, 2, 17, 235, 139}, {80, 120, 160, 6, 23, 222, 128},
      {168, 176, 184, 231, 27, 1, 120}, {48, 104, 128, 232, 27, 2, 120},  {184, 216, 216, 7, 24, 220, 126},
  };
  paint(kList);
  tovra::games::set_rgb(rt, g, 176, 208, 208);
  for (int32_t y : {42, 78, 114}) tovra::games::fill_rect(rt, g, 7, y, 220, 18);

  if (sf_app_HvCanvas_quest_no != 0 && sf_app_HvCanvas_quest_st != 1) {
    // A chapter in progress: the list keeps its entries.
    SpRead(rt, canvas);
    mes(rt, 216, 0, 3);
    sf_app_HvCanvas_dlg_st = 0;
    sf_app_HvCanvas_quest_cur = 0;
    sf_app_HvCanvas_quest_top = 0;
    sf_app_HvCanvas_yes_no = 0;
    sf_app_HvCanvas_quest_step = 3;
    sf_app_HvCanvas_mes_mode = 1;
    return;
  }
  sf_app_HvCanvas_quest_cur = 0;
  sf_app_HvCanvas_quest_top = 0;
  // The count is cleared before QuestSet and tested after it: a filled list opens at step 3, an
  // empty one shows message 66 and goes to step 1.
  sf_app_HvCanvas_quest_cnt = 0;
  sf_app_HvCanvas_dlg_st = 1;
  QuestSet(rt, canvas);
  if (sf_app_HvCanvas_quest_cnt != 0) {
    SpRead(rt, canvas);
    mes(rt, 216, 0, 3);
    sf_app_HvCanvas_quest_cur = 0;
    sf_app_HvCanvas_quest_top = 0;
    sf_app_HvCanvas_dlg_st = 0;
    sf_app_HvCanvas_quest_step = 3;
  } else {
    mes(rt, 66, 0, 3);
    sf_app_HvCanvas_dlg_st = 1;
    sf_app_HvCanvas_quest_step = 1;
  }
  sf_app_HvCanvas_yes_no = 0;
  sf_app_HvCanvas_mes_mode = 1;
}

int32_t ZoneChk(DojaRuntime& rt, int32_t, int32_t mode) {
  const auto floor_at = [&](int32_t x, int32_t y) {
    // The map has 24 tiles of 30 pixels to a row, so x = 65, y = 40 reads entry 1 * 24 + 2 = 26.
    // Tiles 3 to 6 count as lane. The position is not range checked here.
    const int32_t t = at(rt, sf_app_HvCanvas_map_dat, (y / 30) * 24 + x / 30);
    return t > 2 && t < 7;
  };
  const int32_t x = sf_app_HvCanvas_map_x, y = sf_app_HvCanvas_map_y;
  // Two points 4 pixels apart must both lie on lane tiles, side by side in mode 0 and one above
  // the other in mode 1, so straddling the lane's edge does not count.
  if (mode == 0) return floor_at(x + 2, y + 5) && floor_at(x - 2, y + 5) ? 1 : 0;
  if (mode == 1) return floor_at(x, y + 3) && floor_at(x, y + 7) ? 1 : 0;
  return 0;
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
