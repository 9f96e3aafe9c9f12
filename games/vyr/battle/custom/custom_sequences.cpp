// The custom screen's timed sequences, one frame per call: the slide-in,
// the exit banner, the start banner of a battle sequence, the Soul change and
// Soul end, and the list of the committed chips with their program advance.
#include "games/vyr/battle/scene/scene_steps.h"
#include "games/vyr/battle/custom/custom_screen.h"

namespace vyr::VYR_NS::battle {

namespace {

using tovra::java::div_i32;
using tovra::java::rem_i32;

// Indexed by soul_no, which hand_back sets to the chip's element minus 1, so the order must follow
// the elements.
constexpr int32_t kSoulAnimation[6] = {217, 196, 191, 202, 212, 207};

// Keeps a banner of height h centred on a 16-pixel band: 16 gives y 104, 4 gives y 110. Changing h
// from frame to frame makes the banner open and close around its middle.
int32_t banner_y(int32_t h) { return 104 + (16 - h) / 2; }

// Behind the banners: the field rows, the objects, the gauge frame and the HP box.
void banner_backdrop(DojaRuntime& rt, int32_t canvas) {
  field_rows(rt);
  HvCanvas::BattleDraw(rt, canvas, 0);
  HvCanvas::SprDraw(rt, 57, 0, 48, 40, 0);
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
}

// Called after the field and the objects, because the two black bars must cover whatever was drawn
// in the top and bottom 40 lines.
void hide_name_and_bars(DojaRuntime& rt) {
  HvCanvas::HideNameDraw(rt, sf_app_HvCanvas_delv);
  tovra::games::set_rgb(rt, sf_app_HvCanvas_scr_g, 0, 0, 0);
  tovra::games::fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 0, 240, 40);
  tovra::games::fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 200, 240, 40);
}

// One digit cell of sheet 57 drawn scaled to height h at (x, y) plus its offsets.
void digit(DojaRuntime& rt, int32_t d, int32_t x, int32_t y, int32_t h) {
  // The digits 0 to 9 are cells 45 to 54 of the sheet.
  const int32_t cell = 45 + d;
  auto tbl = [&](int32_t t) { return tovra::games::at(rt, t, 57, cell); };
  const int32_t w = tbl(sf_app_HvCanvas_spr_w);
  draw_scaled(rt, sf_app_HvCanvas_scr_g, img(rt, 57), x + tbl(sf_app_HvCanvas_spr_ox), y + tbl(sf_app_HvCanvas_spr_oy), w,
              h, tbl(sf_app_HvCanvas_spr_sx), tbl(sf_app_HvCanvas_spr_sy), w, tbl(sf_app_HvCanvas_spr_h));
}

void white_screen(DojaRuntime& rt) {
  tovra::games::set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 255);
  tovra::games::fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 0, 240, 240);
}

// Runs from count 1, set by hand_back, to 55: fade out, two copies closing in, a white flash that
// hides the switch, fade in. The steps depend on exact counts, so the counter must rise by one per
// frame.
void soul_change(DojaRuntime& rt, int32_t canvas) {
  int32_t& cnt = sf_app_HvCanvas_soul_cnt_cus;
  const int32_t t = cnt;
  // Passes steps 0 to 5 to the fade.
  if (t >= 10 && t <= 15) field_fade(rt, canvas, 0, t - 10, 1);
  field_through_copy(rt);
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
  HvCanvas::BattleDraw(rt, canvas, 0);
  if (t >= 21 && t <= 39) {
    // Two copies close in on the player from both sides, blinking from t 24.
    const int32_t a = kSoulAnimation[sf_app_HvCanvas_soul_no];
    const int32_t x0 = 40 * sf_app_Delv_delv_x, y0 = 105 + 24 * sf_app_Delv_delv_y;
    int32_t i = 48;
    // The distance stays at 48 until t 24, where 120 - 72 gives 48 again, so the movement starts
    // without a jump. It then shrinks by 3 a frame, down to 3 at t 39.
    if (t >= 24) i = 120 - 3 * t > 0 ? 120 - 3 * t : 0;
    if (t % 2 == 1 || t < 24) {
      HvCanvas::AniDraw(rt, a, 0, x0 - i, y0, 1, 0);
      HvCanvas::AniDraw(rt, a, 0, x0 + i, y0, 1, 0);
    }
  } else if (t >= 40 && t <= 47) {
    white_screen(rt);
    // The switch happens in the middle of the white frames, 40 to 47, so the player's change of
    // form is not seen.
    if (t == 44) {
      HvCanvas::bgmPlay(rt, 1, 21);
      HvCanvas::SoulSet(rt, sf_app_HvCanvas_delv, sf_app_HvCanvas_soul_no);
      HvCanvas::TipNext(rt, sf_app_HvCanvas_delv);
      sf_app_HvCanvas_soul_tip = 0;
    }
  }
  hide_name_and_bars(rt);
  cnt += 1;
  // Counts 51 to 55 pass steps 4 down to 0, the reverse of the fade out.
  if (cnt >= 51) field_fade(rt, canvas, 1, 55 - cnt, 1);
  if (cnt == 55) {
    // Zero tells CustomMain that the Soul sequence is over. Clearing the key drops presses made
    // while it played.
    cnt = 0;
    sf_app_HvCanvas_key_press = 0;
  }
}

// Uses the same counter as soul_change, but from 100 to 120, which is how soul_sequence tells the
// two apart.
void soul_end(DojaRuntime& rt, int32_t canvas) {
  int32_t& cnt = sf_app_HvCanvas_soul_cnt_cus;
  const int32_t t = cnt;
  field_through_copy(rt);
  HvCanvas::BattleDraw(rt, canvas, 0);
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
  HvCanvas::SoulDraw(rt, sf_app_HvCanvas_delv);
  if (t >= 106 && t <= 114) {
    white_screen(rt);
    // Soul -1 is set on the last white frame, so the plain form first appears when the white ends.
    if (t == 114) {
      HvCanvas::SoulSet(rt, sf_app_HvCanvas_delv, -1);
      HvCanvas::TipNext(rt, sf_app_HvCanvas_delv);
      sf_app_HvCanvas_soul_tip = 0;
    }
  }
  hide_name_and_bars(rt);
  cnt += 1;
  if (cnt == 120) {
    cnt = 0;
    sf_app_HvCanvas_key_press = 0;
  }
}

}  // namespace

// Draws the window at x -120, -80 and -40 as cas_cnt goes from -3 to -1. At 0 CustomMain switches
// to selection_frame, which draws it at x 0.
void slide_in(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  const int32_t x0 = 40 * sf_app_HvCanvas_cas_cnt;
  const int32_t e = tovra::games::at(rt, sf_app_HvCanvas_cus_sel, sf_app_HvCanvas_cus_cur);
  if (e > 0) {
    HvCanvas::mes(rt, Tip_w3_b3(rt, chip_of(rt, e)), 0, 4);
  }
  field_rows(rt);
  HvCanvas::BattleDraw(rt, canvas, 0);
  HvCanvas::SprDraw(rt, 57, 2, x0, 40, 0);
  tovra::games::set_rgb(rt, g, 232, 240, 248);
  if (sf_app_HvCanvas_redeal_cnt == 0) tovra::games::fill_rect(rt, g, x0 + 59, 170, 27, 20);
  if (sf_app_HvCanvas_cus_flg != 0) {
    HvCanvas::SprDraw(rt, 57, 61, x0 + 93, 176, 0);
  } else {
    tovra::games::fill_rect(rt, g, x0 + 93, 176, 23, 14);
  }
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, x0 + 120, 0);
  // The Soul button is offered again every turn.
  sf_app_HvCanvas_soul_lock = 1;
  // Cleared here and not at the commit, because pa_list still needs it after the commit to leave
  // out the chip given up for the Soul.
  sf_app_HvCanvas_soul_sel = 0;
  sf_app_HvCanvas_cas_cnt += 1;
  sf_app_HvCanvas_key_press = 0;
}

void exit_banner(DojaRuntime& rt, int32_t canvas) {
  banner_backdrop(rt, canvas);
  HvCanvas::SoulDraw(rt, sf_app_HvCanvas_delv);
  // cas_cnt runs from 15 down to 1, so the index runs from 0 to 14 and the table needs at least 15
  // entries.
  const int32_t h = kBannerHeights[15 - sf_app_HvCanvas_cas_cnt];
  draw_scaled(rt, sf_app_HvCanvas_scr_g, img(rt, 57), 52, banner_y(h), 68, h, 120, 0, 68, 16);
  draw_scaled(rt, sf_app_HvCanvas_scr_g, img(rt, 57), 120, banner_y(h), 68, h, 120, 16, 68, 16);
  sf_app_HvCanvas_cas_cnt -= 1;
  if (sf_app_HvCanvas_cas_cnt == 0) {
    // Scene 2 is the custom screen, so this goes to scene 1. The gauge starts again from 0.
    sf_app_HvCanvas_scene -= 1;
    sf_app_HvCanvas_cus_gage = 0;
    sf_app_HvCanvas_key_press = 0;
  }
}

// Builds the banner from two 68-pixel halves with two 8-pixel cells between them, at x 112 and
// 120, where the digits go. cas_cnt serves as the table index and counts up here.
void start_banner(DojaRuntime& rt, int32_t canvas) {
  banner_backdrop(rt, canvas);
  const int32_t h = kBannerHeights[sf_app_HvCanvas_cas_cnt];
  const int32_t y = banner_y(h);
  const int32_t g = sf_app_HvCanvas_scr_g, sheet = img(rt, 57);
  draw_scaled(rt, g, sheet, 44, y, 68, h, 120, 0, 68, 16);
  draw_scaled(rt, g, sheet, 112, y, 8, h, 170, 16, 8, 16);
  draw_scaled(rt, g, sheet, 120, y, 8, h, 170, 16, 8, 16);
  draw_scaled(rt, g, sheet, 128, y, 68, h, 120, 16, 68, 16);
  const int32_t n = sf_app_HvCanvas_ev_btl_no;
  digit(rt, n % 10, 120, y, h);
  // The tens digit has height 0 below ten.
  digit(rt, n / 10, 112, y, h * (n / 10));
  sf_app_HvCanvas_cas_cnt += 1;
  if (sf_app_HvCanvas_cas_cnt == 14) {
    // A nonzero btl_cnt keeps CustomMain from choosing this banner again, and the -3 below makes
    // slide_in follow it.
    sf_app_HvCanvas_btl_cnt = 1;
    sf_app_HvCanvas_cus_gage = 0;
    sf_app_HvCanvas_cas_cnt = -3;
    sf_app_HvCanvas_key_press = 0;
  }
}

void soul_sequence(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_HvCanvas_soul_cnt_cus < 100) {
    soul_change(rt, canvas);
  } else {
    soul_end(rt, canvas);
  }
}

// Lists the committed chips over 64 frames, reading the copies in pa_sel because the slots are
// already cleared. CustomCommit starts it by setting pa_disp to 1.
void pa_list(DojaRuntime& rt, int32_t canvas) {
  int32_t& disp = sf_app_HvCanvas_pa_disp;
  if (disp < 4) field_fade(rt, canvas, 0, disp - 1, 0);
  disp += 1;
  const int32_t p = disp;
  field_through_copy(rt);
  HvCanvas::BattleDraw(rt, canvas, 0);
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
  HvCanvas::SoulDraw(rt, sf_app_HvCanvas_delv);
  HvCanvas::SprDraw(rt, 57, 0, 48, 40, 0);
  HvCanvas::SprDraw(rt, 57, 64, 8, 65, 0);
  const int32_t g = sf_app_HvCanvas_scr_g;
  // With a Soul chosen, position 0 holds the chip given up, so the list starts at 1 and rows are
  // counted from there.
  const int32_t first = sf_app_HvCanvas_soul_sel != 0 ? 1 : 0;
  const int32_t start = sf_app_HvCanvas_pa_start, len = sf_app_HvCanvas_pa_len;
  const bool has_pa = sf_app_HvCanvas_pa_no >= 1;
  auto in_pa = [&](int32_t k) { return has_pa && k >= start && k < start + len; };
  auto text = [&](int32_t k) { return HvCanvas::TipName(rt, 0, tovra::games::at(rt, sf_app_HvCanvas_pa_sel, k)); };
  const int32_t f = sf_app_HvCanvas_frame_cnt;
  // Both values switch between 128 and 255 every four frames, with mid one frame behind hi: at f
  // 3, hi is 255 and mid still 128.
  const int32_t hi = 128 + 127 * rem_i32(div_i32(f + 1, 4), 2), mid = 128 + 127 * rem_i32(div_i32(f, 4), 2);
  auto white = [&] { tovra::games::set_rgb(rt, g, 255, 255, 255); };
  auto blink = [&] { tovra::games::set_rgb(rt, g, hi, mid, hi); };
  const int32_t n = sf_app_HvCanvas_cus_cnt;
  if (p < 45) {
    // One more name appears every five frames: the first at p 15, the second at p 20. The chips of
    // the advance already blink here under their own names.
    for (int32_t k = first; k < n && k < (p - 10) / 5; ++k) {
      if (in_pa(k)) {
        blink();
      } else {
        white();
      }
      HvCanvas::StrDraw(rt, text(k), 20, 95 + 18 * (k - first));
    }
  } else {
    // From p 45 the chips of the advance share one row with its name, drawn once for each of them
    // at the same place.
    for (int32_t k = first; k < n; ++k) {
      white();
      if (has_pa && k >= start && k < start + len) {
        blink();
#if VYR_BUILD_EN
        HvCanvas::EnPaNameDraw(rt, len - start + first);
#else
        HvCanvas::StrDraw(rt, Tip_name(rt, tovra::games::at(rt, sf_app_HvCanvas_tip, sf_app_HvCanvas_pa_no)), 20,
                          95 + 18 * (start - first));
#endif
      } else if (has_pa && k >= start + len) {
        // Later chips move up by len - 1 rows: with start 1, len 3 and first 0, pick 4 goes to row
        // 2, right below the advance.
        HvCanvas::StrDraw(rt, text(k), 20, 95 + 18 * (k - first - len + 1));
      } else {
        HvCanvas::StrDraw(rt, text(k), 20, 95 + 18 * (k - first));
      }
    }
  }
  hide_name_and_bars(rt);
  if (p >= 60) field_fade(rt, canvas, 1, 64 - p, 0);
  // Zero ends the list, and CustomMain goes on to the exit banner that hand_back has set up.
  if (p == 64) disp = 0;
  sf_app_HvCanvas_key_press = 0;
}

}  // namespace vyr::VYR_NS::battle
