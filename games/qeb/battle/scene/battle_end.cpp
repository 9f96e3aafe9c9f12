// A won battle: the delete time, the rank, the chip reward, the result
// window with its pages, the rewards granted when it closes; and the totals
// of a ranking chain.
#include "games/common/jlib.h"
#include "games/qeb/battle/scene/scene_steps.h"
#include "games/qeb/build.h"
#include "games/qeb/classes.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using namespace tovra::games;
using tovra::DojaRuntime;
namespace java = tovra::java;

namespace {

// Fight frames become 1/300 s (20 a frame) with a jitter of -5..+4.
void delete_time(DojaRuntime& rt) { sf_app_HvCanvas_bat_time = 20 * (sf_app_HvCanvas_bat_time + 1) + draw_random(rt, sf_app_HvCanvas_rnd, 10) - 5; }

// The colour stays set on the buffer afterwards, and draw_window relies on that for a plain
// fill_rect.
void buf_fill(DojaRuntime& rt, int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t w, int32_t h) {
  set_rgb(rt, sf_app_HvCanvas_buf_g, r, g, b);
  fill_rect(rt, sf_app_HvCanvas_buf_g, x, y, w, h);
}

// One labelled bar of the window: shadow, frame, inside, then the label.
void label_bar(DojaRuntime& rt, int32_t y, int32_t word) {
  // The order matters, as each fill covers part of the one before: the shadow shows only where it
  // sticks out two pixels to the right and below the frame.
  buf_fill(rt, 96, 112, 192, 15, y + 2, 164, 18);
  buf_fill(rt, 240, 240, 240, 13, y, 164, 18);
  buf_fill(rt, 120, 152, 216, 15, y + 1, 160, 16);
  set_rgb(rt, sf_app_HvCanvas_buf_g, 255, 255, 255);
  HvCanvas::StrDrawBuf(rt, at(rt, sf_app_HvCanvas_vod_str, word), 17, y + 15);
}

// The window's fixed layer, drawn once into the back buffer.
void draw_window(DojaRuntime& rt) {
  // Coordinates here are relative to the window, which result_frame copies to (24, 63). The time
  // digits drawn on the screen at (135, 87) therefore fall on (111, 24) of this layer, inside the
  // first bar.
  buf_fill(rt, 96, 112, 192, 0, 0, 240, 240);
  HvCanvas::SprDraw(rt, 44, 84, 0, 0, 1);
  HvCanvas::SprDraw(rt, 44, 85, 187, 0, 1);
  buf_fill(rt, 200, 224, 248, 6, 3, 181, 120);
  buf_fill(rt, 96, 112, 192, 6, 3, 178, 13);
  buf_fill(rt, 120, 152, 216, 6, 16, 178, 107);
  HvCanvas::SprDraw(rt, 44, 118, 15, 6, 1);
  label_bar(rt, 20, 28);
  HvCanvas::SprDraw(rt, 44, 119, 127, 24, 1);
  HvCanvas::SprDraw(rt, 44, 119, 151, 24, 1);
  label_bar(rt, 44, 29);
  buf_fill(rt, 96, 112, 192, 10, 67, 171, 53);
  buf_fill(rt, 240, 240, 240, 11, 68, 169, 51);
  buf_fill(rt, 120, 152, 216, 13, 69, 165, 49);
  HvCanvas::SprDraw(rt, 44, 110, 20, 72, 1);
  buf_fill(rt, 51, 61, 108, 42, 85, 111, 16);
  // Uses the colour of the fill above. One rectangle is a pixel taller and the other a pixel wider
  // at each end, which leaves a one-pixel border with its corners cut once the inside is filled.
  fill_rect(rt, sf_app_HvCanvas_buf_g, 41, 86, 113, 14);
  buf_fill(rt, 96, 112, 192, 42, 86, 111, 14);
}

void white_text(DojaRuntime& rt, int32_t text, int32_t x, int32_t y) {
  set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 255);
  HvCanvas::StrDraw(rt, text, x, y);
}

void chip_page(DojaRuntime& rt, int32_t canvas) {
  const int32_t entry = at(rt, sf_app_HvCanvas_ene_sum, 0);
  // The reward is an index into the chip table; bits 8 to 15 of the table value select the chip. A
  // value of 0x1234 selects chip 18.
  const int32_t t = (at(rt, sf_app_HvCanvas_tip_tbl, entry) >> 8) & 255;
  sf_app_HvCanvas_ins_str = HvCanvas::TipName(rt, canvas, 0, entry);
  white_text(rt, sf_app_HvCanvas_ins_str, 68, 162);
  HvCanvas::SprDraw(rt, 44, 112, 47, 165, 0);
  HvCanvas::SprDraw(rt, 44, 113, 126, 165, 0);
  const int32_t tip = at(rt, sf_app_HvCanvas_tip, t);
  HvCanvas::TipCardDraw(rt, tip, 47, 149, 1, 1);
  HvCanvas::TipAtkDrawR(rt, tip, 91, 166);
  HvCanvas::TipElemDraw(rt, tip, 178, 165);
}

void fragments_page(DojaRuntime& rt) {
  white_text(rt, at(rt, sf_app_HvCanvas_vod_str, 30), 68, 162);
  if constexpr (kEnBuild) {
    // The longer EN label leaves no room for the mark: the count moves right.
    HvCanvas::NumDraw(rt, at(rt, sf_app_HvCanvas_ene_sum, 2), 141, 151, 36, 1, 1);
  } else {
    HvCanvas::NumDraw(rt, at(rt, sf_app_HvCanvas_ene_sum, 2), 132, 151, 36, 1, 1);
    HvCanvas::SprDraw(rt, 44, 43, 169, 153, 0);
  }
}

// The page shown after the current one when a key turns it.
int32_t next_page(DojaRuntime& rt, int32_t page) {
  // Page 0 means that the window closes. Pages with nothing to show are passed over: no chip leads
  // from 1 straight to 3, and no fragments make 3 the last page.
  switch (page) {
    case 1:
      if (sf_app_HvCanvas_teki_pt == 340 || sf_app_HvCanvas_teki_pt == 344) return 0;
      return at(rt, sf_app_HvCanvas_ene_sum, 0) != 0 ? 2 : 3;
    case 2: return 3;
    case 3: return at(rt, sf_app_HvCanvas_ene_sum, 2) != 0 ? 4 : 0;
    default: return 0;
  }
}

}  // namespace

namespace battle {

// Each step feeds the next: the rank needs the converted time, and the chip depends on the rank
// and on the enemy that BattleInit drew.
void single_win(DojaRuntime& rt, int32_t canvas) {
  delete_time(rt);
  sf_app_HvCanvas_bt_rank = HvCanvas::BattleRank(rt, canvas);
  at(rt, sf_app_HvCanvas_ene_sum, 0) = Ene::Get(rt, at(rt, sf_app_HvCanvas_ene, sf_app_HvCanvas_get_ene), 0, sf_app_HvCanvas_bt_rank);
  sf_app_HvCanvas_res_page = 1;
  draw_window(rt);
  wait_after_fanfare(rt, 1800);
  HvCanvas::bgmPlay(rt, 1, 6);
  // Cleared last, so that a key pressed during the fanfare does not turn the first page.
  sf_app_HvCanvas_key_push = 0;
}

// Adds one battle to the running totals of the chain; only the HP entry is replaced each time.
void chain_totals(DojaRuntime& rt) {
  delete_time(rt);
  at(rt, sf_app_HvCanvas_score, 0) += sf_app_HvCanvas_bat_time;
  // A bonus of 2 or 3 gives 1 and a bonus of 4 or 5 gives 2; each of the two has its own counter.
  const int32_t multi = sf_app_HvCanvas_del_bonus / 2;
  if (multi == 1) at(rt, sf_app_HvCanvas_score, 1) += 1;
  if (multi == 2) at(rt, sf_app_HvCanvas_score, 2) += 1;
  at(rt, sf_app_HvCanvas_score, 3) += sf_app_Delv_step_cnt;
  at(rt, sf_app_HvCanvas_score, 4) += sf_app_Delv_hit_cnt;
  at(rt, sf_app_HvCanvas_score, 5) += sf_app_HvCanvas_recov_cnt;
  // Multiplied by 100 before the division, because whole-number division would otherwise give 0
  // for anything below full HP. 75 of 200 gives 37.
  at(rt, sf_app_HvCanvas_score, 6) = java::div_i32(sf_app_Delv_hp * 100, sf_app_HvCanvas_max_hp);
}

void result_frame(DojaRuntime& rt, int32_t canvas) {
  draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_buf_img, 24, 63, 0, 0, 190, 127);
  const int32_t t = sf_app_HvCanvas_bat_time;
  // Minutes, seconds and hundredths from 1/300 s units. A time of 20000 gives 1, then 66 % 60 = 6,
  // then 6666 % 100 = 66, shown as 1, 06 and 66.
  HvCanvas::NumDraw(rt, t / 18000, 135, 87, 16, 3, 1);
  HvCanvas::NumDraw(rt, (t / 300) % 60, 159, 87, 16, 3, 1);
  HvCanvas::NumDraw(rt, (t / 3) % 100, 183, 87, 16, 3, 1);
  // Ranks above 10 share one sprite instead of a number.
  if (sf_app_HvCanvas_bt_rank > 10) {
    HvCanvas::SprDraw(rt, 44, 116, 180, 111, 0);
  } else {
    HvCanvas::NumDraw(rt, sf_app_HvCanvas_bt_rank, 180, 111, 16, 1, 1);
  }
  HvCanvas::SprDraw(rt, 44, 114, 116, 181 + (sf_app_HvCanvas_frame_cnt / 3) % 2, 0);
  const int32_t page = sf_app_HvCanvas_res_page;
  if (page == 2) {
    chip_page(rt, canvas);
  } else if (page == 3) {
    HvCanvas::NumDraw(rt, at(rt, sf_app_HvCanvas_ene_sum, 1), 132, 151, 36, 1, 1);
    HvCanvas::SprDraw(rt, 44, 42, 169, 153, 0);
  } else if (page == 4) {
    fragments_page(rt);
  }
  // The key is handled after drawing, so the new page appears in the next frame, and it is cleared
  // so that one press turns one page.
  if (sf_app_HvCanvas_key_push != 0) {
    sf_app_HvCanvas_res_page = next_page(rt, page);
    sf_app_HvCanvas_key_push = 0;
  }
  if (sf_app_HvCanvas_res_page != 0) return;
  // Every reward is granted, also those of the pages that were skipped.
  for (int32_t kind = 0; kind < 3; ++kind) HvCanvas::GetItem(rt, canvas, kind, 0, at(rt, sf_app_HvCanvas_ene_sum, kind));
  sf_app_HvCanvas_res_page = 0;
  // Goes back to the scene that BattleInit remembered when the battle began.
  sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
  return_after_results(rt, canvas);
  sf_app_HvCanvas_key_push = 0;
}

}  // namespace battle

namespace HvCanvas {

// The time must already be in 1/300 s, so delete_time has to run first. The rank starts from the
// time, is corrected for hits taken and steps made, and then gets the delete bonus.
int32_t BattleRank(DojaRuntime& rt, int32_t) {
  if (assist_force_s_rank(rt)) return 11;
  const int32_t s = sf_app_HvCanvas_bat_time / 300;
  int32_t rank;
  if (sf_app_HvCanvas_boss_flg != 0) {
    rank = s < 30 ? 10 : s < 40 ? 8 : s < 50 ? 6 : 4;
  } else {
    rank = s < 5 ? 7 : s < 12 ? 6 : s < 36 ? 5 : 4;
  }
  const int32_t hits = sf_app_Delv_hit_cnt;
  // A boss beaten in 35 seconds with one hit and two steps gives 8 + 0 + 1 = 9. A normal battle of
  // 4 seconds with no hit, two steps and a bonus of 2 gives 7 + 1 + 1 + 2 = 11, which result_frame
  // shows as a sprite.
  rank += hits == 0 ? 1 : hits == 1 ? 0 : hits == 2 ? -1 : hits == 3 ? -2 : -3;
  if (sf_app_Delv_step_cnt < 3) rank += 1;
  return rank + sf_app_HvCanvas_del_bonus;
}

}  // namespace HvCanvas

}  // namespace qeb::QEB_NS
