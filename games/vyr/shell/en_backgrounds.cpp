// The EN build's animated backgrounds: tiles of haikei.dat recoloured for
// the area and drifting diagonally, painted into back2_img and shown behind
// the battle field, the custom screen and the net map, whose flat fills are
// keyed transparent.
#include "games/vyr/data/data_common.h"
#include "games/common/jlib.h"
#include "games/vyr/field/net_view.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

#if VYR_BUILD_EN

namespace {


// The key stays set on the image after the call, so every later draw of that image leaves out
// pixels of this colour.
void key_colour(DojaRuntime& rt, int32_t image, int32_t r, int32_t g, int32_t b) {
  tovra::games::set_transparent_enabled(rt, image, int32_t{1});
  tovra::games::set_transparent_color(rt, image, rgb(rt, r, g, b));
}

void key_map_pages(DojaRuntime& rt) {
  for (int32_t i = 0; i < 9; ++i) key_colour(rt, at(rt, sf_app_HvCanvas_map_img, i), 186, 0, 255);
}

// Twelve values in four RGB triples: 0 to 8 are the three palette entries of the tiles, 9 to 11
// the flat fill. It returns a reference so that EnFieldFade can write through it.
int32_t& col(DojaRuntime& rt, int32_t i) { return at(rt, sf_app_HvCanvas_bg_col, i); }

}  // namespace

void EnBgAnimStep(DojaRuntime&) {
  // The vertical shift starts and steps with the horizontal one: one static
  // holds both.
  sf_app_HvCanvas_bg_scx = (sf_app_HvCanvas_bg_scx + 2) % 40;
  // Counts 0 to 34 hold frame 0, counts 35 and 36 show frame 1, and 37, 38 and 39 show frames 2, 3
  // and 4, after which the cycle starts again.
  sf_app_HvCanvas_bg_cnt = (sf_app_HvCanvas_bg_cnt + 1) % 40;
  const int32_t c = sf_app_HvCanvas_bg_cnt;
  sf_app_HvCanvas_bg_frame = c < 35 ? 0 : c < 37 ? 1 : c - 35;
}

void EnPalDraw(DojaRuntime& rt) {
  const int32_t g = sf_app_HvCanvas_back2_g;
  set_rgb(rt, g, col(rt, 9), col(rt, 10), col(rt, 11));
  fill_rect(rt, g, 0, 0, 240, 240);
  // With the flag set, the flat fill alone is the background.
  if (sf_app_HvCanvas_bg_off_flg != 0) return;
  const int32_t tiles = sf_app_HvCanvas_bg_tile_img;
  const int32_t pal = tovra::games::get_palette(rt, tiles);
  for (int32_t e = 0; e < 3; ++e)
    tovra::games::palette_set_entry(rt, pal, e, rgb(rt, col(rt, 3 * e), col(rt, 3 * e + 1), col(rt, 3 * e + 2)));
  const int32_t sx = 40 * sf_app_HvCanvas_bg_frame;
  // The tiles form a checkerboard: odd rows start 40 pixels further right than even ones. With a
  // shift of 0 to 38, seven rows from shift - 40 reach past row 240. When the shift wraps to 0 the
  // board has moved 40 pixels both ways, which maps it onto itself, so no jump shows.
  for (int32_t k = 0; k < 7; ++k) {
    const int32_t dy = sf_app_HvCanvas_bg_scx - 40 + 40 * k;
    const int32_t first = k % 2 == 0 ? sf_app_HvCanvas_bg_scx - 40 : sf_app_HvCanvas_bg_scx;
    for (int32_t n = 0; n < (k % 2 == 0 ? 4 : 3); ++n) draw_region(rt, g, tiles, first + 80 * n, dy, sx, 0, 40, 40);
  }
}

// Inset 0 shows the whole square, inset 1 only rows 40 to 199. The animated picture goes down
// first, and back_img is then laid over it with its pure green left out.
void EnBgDraw(DojaRuntime& rt, int32_t inset) {
  EnBgAnimStep(rt);
  EnPalDraw(rt);
  const int32_t y = 40 * inset, h = 240 - 80 * inset;
  draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back2_img, 0, y, 0, y, 240, h);
  key_colour(rt, sf_app_HvCanvas_back_img, 0, 255, 0);
  draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back_img, 0, y, 0, y, 240, h);
}

void EnNetBackDraw(DojaRuntime& rt) {
  EnBgAnimStep(rt);
  EnPalDraw(rt);
  draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back2_img, 0, 0);
  // The pages must be keyed before draw_map_pages puts them on top, or their flat fill would hide
  // the animation.
  key_map_pages(rt);
}

void EnNetBgDraw(DojaRuntime& rt, int32_t, int32_t x, int32_t y) {
  // The colour is only set: the animated picture takes the fill's place.
  set_net_colour(rt, at(rt, sf_app_HvCanvas_bg_tbl, sf_app_HvCanvas_bg_area));
  EnNetBackDraw(rt);
  draw_map_pages(rt, x, y);
}

// With a at 0 the colours darken, otherwise they brighten. Step b = 0 of the darkening saves each
// colour, and step 0 of the brightening puts the saved one back. With c set, a step is a quarter
// of the saved value: 200 goes 150, 100, 50, 0.
void EnFieldFade(DojaRuntime& rt, int32_t canvas, int32_t a, int32_t b, int32_t c) {
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t d = col(rt, i);
    int32_t& s = at(rt, sf_app_HvCanvas_bg_col_save, i);
    int32_t e;
    if (a != 0) {
      e = c != 0 ? d + s / 4 : d * 45 / 40;
      if (b == 0) e = s;
    } else {
      if (b == 0) s = d;
      e = c != 0 ? d - s / 4 : d * 4 / 5;
    }
    col(rt, i) = e < 0 ? 0 : e > 255 ? 255 : e;
  }
  FieldDraw(rt, canvas, a, b, c);
}

void resolve_battle_bg_colour(DojaRuntime&, int32_t& r, int32_t& g, int32_t& b) {
  r = sf_app_HvCanvas_net_col_r;
  g = sf_app_HvCanvas_net_col_g;
  b = sf_app_HvCanvas_net_col_b;
  // A colour equal to one of the two transparent keys is replaced as well, since pixels filled
  // with it would drop out when the picture is drawn keyed.
  const bool none = r <= 0 && g <= 0 && b <= 0;
  const bool key = (r == 0 && g == 255 && b == 0) || (r == 186 && g == 0 && b == 255);
  if (sf_app_HvCanvas_scene == 5 || none || key) {
    r = 155;
    g = 255;
    b = 210;
  }
  auto clamp = [](int32_t& v) { v = v < 0 ? 0 : v > 255 ? 255 : v; };
  clamp(r);
  clamp(g);
  clamp(b);
}

#endif

}  // namespace vyr::VYR_NS::HvCanvas
