// Drawing the net map: the background with the visible part of the
// pre-rendered map, the map's things behind and in front of the navi, and
// the HP box.
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace {

int32_t cell(DojaRuntime& rt, int32_t index) { return at(rt, sf_app_HvCanvas_map_tile, index); }

int32_t tile(DojaRuntime& rt, int32_t x, int32_t y) { return cell(rt, (y / 30) * 24 + x / 30); }

void draw_mystery(DojaRuntime& rt, int32_t n) {
  const int32_t rec = at(rt, sf_app_HvCanvas_map_ev4, n);
  // The record already holds the 120 screen offset, so subtracting the navi's map position is
  // enough. A thing in column 3 is stored at 210; with the navi at x = 105 it is drawn at 105, 15
  // left of the screen centre. The quake offset moves it along with the map.
  SprDraw(rt, 46, 7, at(rt, rec, 2) - sf_app_HvCanvas_map_x + sf_app_HvCanvas_quake_x, at(rt, rec, 3) - sf_app_HvCanvas_map_y, 0);
}

void draw_point(DojaRuntime& rt, int32_t n) {
  const int32_t rec = at(rt, sf_app_HvCanvas_map_ev5, n);
  SprDraw(rt, 46, 1, at(rt, rec, 3) - sf_app_HvCanvas_map_x + sf_app_HvCanvas_quake_x, at(rt, rec, 4) - sf_app_HvCanvas_map_y, 0);
}

void draw_object(DojaRuntime& rt, int32_t n) {
  const int32_t rec = at(rt, sf_app_HvCanvas_map_ev6, n);
  SprDraw(rt, 46, at(rt, rec, 3), at(rt, rec, 4) - sf_app_HvCanvas_map_x + sf_app_HvCanvas_quake_x, at(rt, rec, 5) - sf_app_HvCanvas_map_y, 0);
}

int32_t kind_of(DojaRuntime& rt, int32_t n) { return at(rt, sf_app_HvCanvas_map_ev6, n, 3); }

// Draws again at most one thing near the navi's feet, on top of what layer 0 already drew. The
// first match wins, so the order of the tests decides which it is.
void front_layer(DojaRuntime& rt) {
  const int32_t x = sf_app_HvCanvas_map_x;
  const int32_t y = sf_app_HvCanvas_map_y;
  const int32_t t = tile(rt, x, y + 15);
  // Limits the redraw to the first 20 pixel rows of the cell: y = 60 gives 15 and passes, y = 68
  // gives 23 and does not.
  const bool upper = (y + 15) % 30 < 20;
  if ((t & 0x20) != 0 && upper) {
    draw_mystery(rt, t & 15);
    return;
  }
  if (y >= 35) {
    for (int32_t h = -1; h <= 1; ++h) {
      const int32_t v = cell(rt, ((y + 35) / 30) * 24 + x / 30 + h);
      if ((v & 0x40) != 0) {
        draw_point(rt, v & 15);
        return;
      }
    }
  }
  if ((t & 0x80) != 0 && upper) {
    const int32_t n = t & 15;
    const int32_t kind = kind_of(rt, n);
    // An object that is switched off, or whose kind is outside 1 to 30, ends the search here; the
    // cell further down is not tried.
    if (at(rt, sf_app_HvCanvas_ev_tbl_c, sf_app_HvCanvas_map_no, n) == 0 || kind >= 31 || kind <= 0) return;
    draw_object(rt, n);
    return;
  }
  const int32_t u = tile(rt, x, y + 35);
  if ((u & 0x80) != 0) {
    const int32_t n = u & 15;
    if (kind_of(rt, n) >= 31) return;
    draw_object(rt, n);
  }
}

}  // namespace

void NetBgDraw(DojaRuntime& rt, int32_t, int32_t x, int32_t y) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  const int32_t c = at(rt, sf_app_HvCanvas_net_bg_no, sf_app_HvCanvas_vod_slot_col);
  sf_app_HvCanvas_bg_r = c & 255;
  sf_app_HvCanvas_bg_g = (c >> 8) & 255;
  sf_app_HvCanvas_bg_b = (c >> 16) & 255;
  set_rgb(rt, g, sf_app_HvCanvas_bg_r, sf_app_HvCanvas_bg_g, sf_app_HvCanvas_bg_b);
  // The fill is needed because near the map's edge the images do not cover the whole screen.
  fill_rect(rt, g, 0, 0, 240, 240);
  // The map position of the screen's left edge, with the navi at the centre. At x = 300 without
  // quake this is 180, so image columns 0 and 1 are drawn at -180 and 60.
  const int32_t ox = x - (sf_app_HvCanvas_quake_x + 120);
  const int32_t oy = y - 120;
  int32_t col[2] = {ox / 240, ox / 240 + 1};
  int32_t row[2] = {oy / 240, oy / 240 + 1};
  if (col[0] < 0) col[0] = 0;
  if (row[0] < 0) row[0] = 0;
  // On an exact multiple of 240 one column fills the width, so the second is set back onto the
  // first instead of reaching for an image that would not show.
  if (ox % 240 == 0) col[1] -= 1;
  if (oy % 240 == 0) row[1] -= 1;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t ci = col[i % 2];
    const int32_t ri = row[i / 2];
    // The map is three by three images, so a column or row past 2 is skipped and keeps the
    // background colour.
    if (ci < 3 && ri < 3) draw_image(rt, g, at(rt, sf_app_HvCanvas_net_bg, ri * 3 + ci), ci * 240 - ox, ri * 240 - oy + 4);
  }
}

void NetObjDraw(DojaRuntime& rt, int32_t, int32_t layer) {
  if (layer != 0) {
    front_layer(rt);
    return;
  }
  const int32_t m = sf_app_HvCanvas_map_no;
  for (int32_t n = 0; n < 4; ++n) {
    if (at(rt, sf_app_HvCanvas_ev_tbl_a, m, n) != 0) draw_mystery(rt, n);
  }
  for (int32_t n = 0; n < 2; ++n) {
    if (at(rt, sf_app_HvCanvas_ev_tbl_b, m, n) != 0) draw_point(rt, n);
  }
  for (int32_t n = 0; n < 4; ++n) {
    const int32_t kind = kind_of(rt, n);
    // Kinds 0 and 31 up have no picture here, even when their flag is set.
    if (at(rt, sf_app_HvCanvas_ev_tbl_c, m, n) != 0 && kind > 0 && kind < 31) draw_object(rt, n);
  }
}

void HpBoxDraw(DojaRuntime& rt, int32_t hp, int32_t x, int32_t y) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  // Clamped before the comparison and the number, so a negative value shows as 0.
  if (hp < 0) hp = 0;
  set_rgb(rt, g, 255, 255, 255);
  fill_rect(rt, g, x, y + 42, 40, 20);
  // The box turns red at a quarter of the maximum or less: of 100, 26 is still normal and 25 is
  // red. Multiplying instead of dividing avoids rounding.
  if (hp * 4 > sf_app_HvCanvas_max_hp) {
    set_rgb(rt, g, 56, 80, 104);
  } else {
    set_rgb(rt, g, 204, 0, 0);
  }
  fill_rect(rt, g, x + 2, y + 44, 36, 16);
  NumDraw(rt, hp, x + 4, y + 47, 32, 1, 1);
}

}  // namespace qeb::QEB_NS::HvCanvas
