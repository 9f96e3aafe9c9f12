// The custom screen's timed presentations: the opening slide, the closing
// banner, the chained battle's numbered banner and the program advance's
// merge. Each keeps its progress in cas_cnt or pa_anm only.
#include "games/common/jlib.h"
#include "games/qeb/battle/custom/custom_screen.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::custom_screen {

using namespace tovra::games;
using namespace qeb::QEB_NS::HvCanvas;
using tovra::DojaRuntime;

namespace {

// Banner heights frame by frame: opens with an overshoot, closes through 9
// and 4. A piece of height h is centred on the 16-pixel band at y 104.
// A count outside the table fails as the game's own table read would.
int32_t banner_h(DojaRuntime& rt, int32_t i) {
  return at(rt, new_int_array_of(rt, {4, 9, 16, 18, 16, 16, 16, 16, 16, 16, 16, 16, 16, 9, 4}), i);
}

void scaled(DojaRuntime& rt, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw,
            int32_t sh) {
  draw_scaled_image(rt, sf_app_HvCanvas_scr_g, at(rt, sf_app_HvCanvas_spr_img, 43), x, y, w, h, sx, sy, sw, sh);
}

// The fight's picture behind a banner: the field, the fight's top bar and
// the HP box back at its fight position.
void fight_behind(DojaRuntime& rt, int32_t canvas) {
  draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_buf_img, 0, 40, 0, 40, 240, 160);
  BattleDraw(rt, canvas, 0);
  SprDraw(rt, 43, 0, 48, 40, 0);
  HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
}

// Digit k of set 43, its own offsets and size, at height h on the band.
void banner_digit(DojaRuntime& rt, int32_t k, int32_t x, int32_t h, int32_t dest_h) {
  const int32_t d = 45 + k;
  const int32_t ox = at(rt, sf_app_HvCanvas_spr_ox, 43, d);
  const int32_t oy = at(rt, sf_app_HvCanvas_spr_oy, 43, d);
  const int32_t w = at(rt, sf_app_HvCanvas_spr_w, 43, d);
  scaled(rt, x + ox, 104 + oy + (16 - h) / 2, w, dest_h, at(rt, sf_app_HvCanvas_spr_sx, 43, d), at(rt, sf_app_HvCanvas_spr_sy, 43, d), w,
         at(rt, sf_app_HvCanvas_spr_h, 43, d));
}

void set_blink(DojaRuntime& rt) {
  const int32_t a = ((sf_app_HvCanvas_frame_cnt + 1) / 4) % 2;
  const int32_t b = (sf_app_HvCanvas_frame_cnt / 4) % 2;
  set_rgb(rt, sf_app_HvCanvas_scr_g, 128 + 127 * a, 128 + 127 * b, 128 + 127 * a);
}

void chip_row(DojaRuntime& rt, int32_t canvas, int32_t entry, int32_t row) {
  StrDraw(rt, TipName(rt, canvas, 0, entry), 20, 95 + 18 * row);
}

}  // namespace

void opening_slide(DojaRuntime& rt, int32_t canvas) {
  const int32_t e = at(rt, sf_app_HvCanvas_cus_tip, sf_app_HvCanvas_sel_pos);
  if (e > 0) mes(rt, Tip_mes_no(rt, at(rt, sf_app_HvCanvas_tip, (at(rt, sf_app_HvCanvas_tip_tbl, e) >> 8) & 255)), 0, 4);
  draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_buf_img, 0, 40, 0, 40, 240, 160);
  BattleDraw(rt, canvas, 0);
  SprDraw(rt, 43, 2, 40 * sf_app_HvCanvas_cas_cnt, 40, 0);
  HpDraw(rt, sf_app_HvCanvas_delv, 120 + 40 * sf_app_HvCanvas_cas_cnt, 0);
  sf_app_HvCanvas_cas_cnt += 1;
  sf_app_HvCanvas_key_push = 0;
}

void closing_banner(DojaRuntime& rt, int32_t canvas) {
  fight_behind(rt, canvas);
  const int32_t h = banner_h(rt, 15 - sf_app_HvCanvas_cas_cnt);
  const int32_t y = 104 + (16 - h) / 2;
  scaled(rt, 52, y, 68, h, 120, 0, 68, 16);
  scaled(rt, 120, y, 68, h, 120, 16, 68, 16);
  sf_app_HvCanvas_cas_cnt -= 1;
  // Keys pressed meanwhile wait for the last frame, which drops them.
  if (sf_app_HvCanvas_cas_cnt > 0) return;
  sf_app_HvCanvas_scene -= 1;
  sf_app_HvCanvas_cus_gage = 0;
  HvCanvas_gauge_se_flg(rt, canvas) = 0;
  sf_app_HvCanvas_key_push = 0;
}

void chain_banner(DojaRuntime& rt, int32_t canvas) {
  fight_behind(rt, canvas);
  const int32_t h = banner_h(rt, sf_app_HvCanvas_cas_cnt);
  const int32_t y = 104 + (16 - h) / 2;
  const int32_t n = sf_app_HvCanvas_ren_idx;
  scaled(rt, 44, y, 68, h, 120, 0, 68, 16);
  scaled(rt, 112, y, 8, h, 170, 16, 8, 16);
  scaled(rt, 120, y, 8, h, 170, 16, 8, 16);
  scaled(rt, 128, y, 68, h, 120, 16, 68, 16);
  banner_digit(rt, n % 10, 120, h, h);
  // Below 10 the tens digit has no height.
  banner_digit(rt, n / 10, 112, h, h * (n / 10));
  sf_app_HvCanvas_cas_cnt += 1;
  if (sf_app_HvCanvas_cas_cnt < 14) return;
  // bat_time 1 keeps the banner from coming again in this battle.
  sf_app_HvCanvas_bat_time = 1;
  sf_app_HvCanvas_cus_gage = 0;
  sf_app_HvCanvas_cas_cnt = -3;
  HvCanvas_gauge_se_flg(rt, canvas) = 0;
  sf_app_HvCanvas_key_push = 0;
}

void advance_show(DojaRuntime& rt, int32_t canvas) {
  const int32_t n = sf_app_HvCanvas_pa_anm;
  if (n < 4) FieldDraw(rt, 0, n - 1);
  const int32_t m = n + 1;
  sf_app_HvCanvas_pa_anm = m;
  draw_image(rt, sf_app_HvCanvas_sub_g, sf_app_HvCanvas_buf_img, 0, 0);
  draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_sub_img, 0, 0);
  HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
  BattleDraw(rt, canvas, 0);
  SprDraw(rt, 43, 0, 48, 40, 0);
  SprDraw(rt, 44, 124, 8, 65, 0);
  const int32_t g = sf_app_HvCanvas_scr_g;
  const int32_t first = sf_app_HvCanvas_pa_st;
  const int32_t len = sf_app_HvCanvas_pa_cnt;
  for (int32_t k = 0; k < sf_app_HvCanvas_sel_cnt; ++k) {
    const bool merged = k >= first && k < first + len;
    const int32_t e = at(rt, sf_app_HvCanvas_cus_pa, k);
    if (m < 45) {
      // One more chip every 5 frames from m = 15.
      if (k >= tovra::java::div_i32(m - 10, 5)) break;
      if (merged) {
        set_blink(rt);
      } else {
        set_rgb(rt, g, 255, 255, 255);
      }
      chip_row(rt, canvas, e, k);
    } else {
      // The run became one blinking row; the chips after it move up.
      set_rgb(rt, g, 255, 255, 255);
      if (k < first) {
        chip_row(rt, canvas, e, k);
      } else if (k >= first + len) {
        chip_row(rt, canvas, e, k - len + 1);
      } else {
        set_blink(rt);
        StrDraw(rt, Tip_name(rt, at(rt, sf_app_HvCanvas_tip, sf_app_HvCanvas_pa_no)), 20, 95 + 18 * first);
      }
    }
  }
  HideNameDraw(rt, sf_app_HvCanvas_delv);
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 0, 240, 40);
  fill_rect(rt, g, 0, 200, 240, 40);
  if (m >= 60) {
    FieldDraw(rt, 1, 64 - m);
    if (m == 64) sf_app_HvCanvas_pa_anm = 0;
  }
  sf_app_HvCanvas_key_push = 0;
}

}  // namespace qeb::QEB_NS::custom_screen
