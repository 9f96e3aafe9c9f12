// The net map around the player: the background and the pre-rendered map
// pages (HvCanvas.NetBgDraw), and the zone and object sprites behind and in
// front of the player (HvCanvas.NetObjDraw); the field drawing's shared
// helpers.
#include "games/vyr/data/data_common.h"
#include "games/common/jlib.h"
#include "games/vyr/field/net_view.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {

// Does not test whether the zone is still there: pass 0 checks its state first, pass 1 relies on
// the mark in map_dat, which is wiped when the item is taken.
void zone_sprite(DojaRuntime& rt, int32_t i) {
  const int32_t z = at(rt, sf_app_HvCanvas_map_warp, i);
  const int32_t s = at(rt, sf_app_HvCanvas_map_tbl, sf_app_HvCanvas_map_no, i);
  SprDraw(rt, 60, s == 2 ? 8 : 6, at(rt, z, 2) - sf_app_HvCanvas_map_x + sf_app_HvCanvas_shake_x,
          at(rt, z, 3) - sf_app_HvCanvas_map_y, 0);
}

// Object i's sprite when it is present and has a drawable kind; front: only
// when it stands below the player.
void object_sprite(DojaRuntime& rt, int32_t i, bool front) {
  const int32_t o = at(rt, sf_app_HvCanvas_map_evt, i);
  const int32_t kind = at(rt, o, 5);
  // Kind 31 has no sprite: it is the event tile that tile_reaction starts when stepped on.
  if (at(rt, sf_app_HvCanvas_map_flg, sf_app_HvCanvas_map_no, i) == 0 || kind <= 0 || kind >= 31) return;
  const int32_t y = at(rt, o, 7) - sf_app_HvCanvas_map_y;
  if (front && y <= 120) return;
  SprDraw(rt, 60, kind, at(rt, o, 6) + sf_app_HvCanvas_shake_x - sf_app_HvCanvas_map_x, y, 0);
}

}  // namespace

void hold_frame(DojaRuntime& rt, int64_t ms) {
  // Measured against the clock, so work already done in the frame counts towards the wait and an
  // interrupted sleep merely leads to another check.
  while (tovra::games::java_current_time_millis(rt) - sf_app_HvCanvas_mill < ms) {
    try {
      tovra::games::thread_sleep(rt, int64_t{100});
    } catch (const JavaException&) {
      // The wait goes on.
    }
  }
}

void set_net_colour(DojaRuntime& rt, int32_t packed) {
  sf_app_HvCanvas_net_col_r = packed & 255;
  sf_app_HvCanvas_net_col_g = (packed >> 8) & 255;
  sf_app_HvCanvas_net_col_b = (packed >> 16) & 255;
  set_rgb(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_net_col_r, sf_app_HvCanvas_net_col_g, sf_app_HvCanvas_net_col_b);
}

// At most four pages can touch the view. For (300, 100) without shake, left is 180 and top -20:
// page columns 0 and 1 go to x -180 and 60, page rows 0 and 1 to y 24 and 264.
void draw_map_pages(DojaRuntime& rt, int32_t x, int32_t y) {
  const int32_t left = x - (sf_app_HvCanvas_shake_x + 120);
  const int32_t top = y - 120;
  int32_t c0 = left / 240, c1 = left / 240 + 1, r0 = top / 240, r1 = top / 240 + 1;
  if (c0 < 0) c0 = 0;
  if (r0 < 0) r0 = 0;
  // When the view lines up with a page edge the second page would lie wholly outside, so it falls
  // back onto the first.
  if (left % 240 == 0) c1 -= 1;
  if (top % 240 == 0) r1 -= 1;
  const int32_t col[2] = {c0, c1}, row[2] = {r0, r1};
  const int32_t sx[2] = {c0 * 240 - left, c1 * 240 - left}, sy[2] = {r0 * 240 - top, r1 * 240 - top};
  for (int32_t q = 0; q < 4; ++q) {
    const int32_t c = col[q & 1], r = row[q / 2];
    // There are 3 x 3 pages; past the right and lower edge the background stays visible.
    if (c < 3 && r < 3)
      draw_image(rt, sf_app_HvCanvas_scr_g, at(rt, sf_app_HvCanvas_map_img, c + 3 * r), sx[q & 1], sy[q / 2] + 4);
  }
}

void NetBgDraw(DojaRuntime& rt, int32_t, int32_t x, int32_t y) {
  set_net_colour(rt, at(rt, sf_app_HvCanvas_bg_tbl, sf_app_HvCanvas_col_no));
  // Comes before the pages because they leave part of the view uncovered near the map's edges.
  fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 0, 240, 240);
  draw_map_pages(rt, x, y);
}

void NetObjDraw(DojaRuntime& rt, int32_t, int32_t pass) {
  // NetMain draws the player between the two passes, so pass 1 repeats just what should cover
  // them.
  if (pass == 0) {
    for (int32_t i = 0; i < 4; ++i)
      if (at(rt, sf_app_HvCanvas_map_tbl, sf_app_HvCanvas_map_no, i) != 0) zone_sprite(rt, i);
    for (int32_t i = 0; i < 10; ++i) object_sprite(rt, i, false);
    return;
  }
  // Looks 15 below the player for a zone that should overlap them. If one is found it is the sole
  // sprite repeated, and the objects are left as pass 0 drew them.
  const int32_t below = sf_app_HvCanvas_map_y + 15;
  const int32_t t = at(rt, sf_app_HvCanvas_map_dat, sf_app_HvCanvas_map_x / 30 + 24 * (below / 30));
  if ((t & 0x20) != 0 && below % 30 < 20) {
    zone_sprite(rt, t & 15);
    return;
  }
  for (int32_t i = 0; i < 10; ++i) object_sprite(rt, i, true);
}

}  // namespace vyr::VYR_NS::HvCanvas
