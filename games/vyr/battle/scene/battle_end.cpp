// How a battle ends: the victory banner, the battle time and rank, the
// result window and its pages, the rewards, battle sequences, the defeat
// banner, battles that may be lost, and the game-over banner.
#include "games/common/battle_limits.h"
#include "games/vyr/battle/scene/scene_steps.h"

namespace vyr::VYR_NS {

using tovra::games::kAttackSlots;
using namespace battle;

namespace {

// Slot 0 holds the chip reward, filled in by result_setup; slots 1 and 2 are sums over the enemies
// that BattleInit has already made. results_end hands all three to GetItem.
int32_t& bt_get(DojaRuntime& rt, int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_btl_cfg, i); }
int32_t sys_str(DojaRuntime& rt, int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_str_tbl, i); }

// Paints back to front: a dark shadow two pixels down and right, a light 164x18 bar, then the dark
// 160x16 face that leaves the light edge visible, and the text last. Coordinates are relative to
// the window corner, so the second row is the same call with oy + 24.
void label_bar(DojaRuntime& rt, int32_t g, int32_t ox, int32_t oy, int32_t text) {
  tovra::games::set_rgb(rt, g, 7, 57, 76);
  tovra::games::fill_rect(rt, g, ox + 15, oy + 22, 164, 18);
  tovra::games::set_rgb(rt, g, 240, 240, 240);
  tovra::games::fill_rect(rt, g, ox + 13, oy + 20, 164, 18);
  tovra::games::set_rgb(rt, g, 16, 80, 104);
  tovra::games::fill_rect(rt, g, ox + 15, oy + 21, 160, 16);
  tovra::games::set_rgb(rt, g, 255, 255, 255);
  HvCanvas::StrDrawBuf(rt, text, ox + 17, oy + 36);
}

// The result window, drawn once into the back buffer: at its corner in the
// Japanese build, at its screen place in the English one.
void result_window(DojaRuntime& rt) {
  // Only the parts that stay the same across pages are painted here; result_frame draws the digits
  // over them at fixed screen positions. The two must agree: the separator at ox + 127 lands on
  // screen x 151 once the window sits at 24, between the minutes at 135 and the seconds at 159.
  const int32_t g = sf_app_HvCanvas_back_g;
  const int32_t ox = kEnBuild ? 24 : 0, oy = kEnBuild ? 63 : 0;
  HvCanvas::FrameDraw(rt, 1, ox, oy, 190, 129, 2);
  tovra::games::set_rgb(rt, g, 64, 192, 224);
  tovra::games::fill_rect(rt, g, ox + 2, oy + 2, 186, 125);
  tovra::games::set_rgb(rt, g, 16, 80, 104);
  tovra::games::fill_rect(rt, g, ox + 6, oy + 16, 178, 109);
  HvCanvas::SprDraw(rt, 58, 148, ox + 15, oy + 6, 1);
  label_bar(rt, g, ox, oy, sys_str(rt, 28));
  HvCanvas::SprDraw(rt, 58, 92, ox + 127, oy + 24, 1);
  HvCanvas::SprDraw(rt, 58, 92, ox + 151, oy + 24, 1);
  label_bar(rt, g, ox, oy + 24, sys_str(rt, 29));
  tovra::games::set_rgb(rt, g, 7, 57, 76);
  tovra::games::fill_rect(rt, g, ox + 10, oy + 67, 171, 55);
  tovra::games::set_rgb(rt, g, 240, 240, 240);
  tovra::games::fill_rect(rt, g, ox + 11, oy + 68, 169, 53);
  tovra::games::set_rgb(rt, g, 16, 80, 104);
  tovra::games::fill_rect(rt, g, ox + 13, oy + 69, 165, 51);
  HvCanvas::SprDraw(rt, 58, 149, ox + 20, oy + 72, 1);
  tovra::games::set_rgb(rt, g, 240, 240, 240);
  draw_rect(rt, g, ox + 41, oy + 84, 113, 17);
}

// Runs after a win inside a battle sequence. ev_btl_no is the index of the next battle in the
// chosen table row, and an entry below 1 ends the row. Neither path opens the result window or
// pays rewards.
void battle_sequence_step(DojaRuntime& rt, int32_t canvas) {
  const int32_t next = tovra::games::at(rt, sf_app_HvCanvas_teki_tbl, sf_app_HvCanvas_ev_btl_set, sf_app_HvCanvas_ev_btl_no);
  if (next < 1) {
    sf_app_HvCanvas_ev_btl_no = 0;
    sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
    wait_since_end(rt, 1500);
    if (sf_app_HvCanvas_back_menu == 3) {
      HvCanvas::bgmPlay(rt, 1, sf_app_HvCanvas_net_bgm);
      sf_app_HvCanvas_now_hp = sf_app_Delv_hp;
      assist_auto_full_hp(rt);
    } else {
      HvCanvas::bgmPlay(rt, 1, 3);
      HvCanvas::AreaLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
      sf_app_HvCanvas_ivent_flg = 0;
    }
    sf_app_HvCanvas_ev_btl_win = 1;
    sf_app_HvCanvas_key_press = 0;
    return;
  }
  tovra::games::fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 200, 240, 240);
  // Unlocking presents the finished picture, so the player sees it during the wait; drawing must
  // be locked again before the next battle is set up.
  tovra::games::unlock(rt, sf_app_HvCanvas_scr_g);
  wait_since_end(rt, 1500);
  tovra::games::lock(rt, sf_app_HvCanvas_scr_g);
  sf_app_HvCanvas_now_hp = sf_app_Delv_hp;
  assist_auto_full_hp(rt);
  HvCanvas::BattleInit(rt, canvas, next);
  // Advanced only after BattleInit, which needs just a nonzero value to know that a sequence is
  // running. With entry 1 started, the index becomes 2 and the next win reads entry 2.
  sf_app_HvCanvas_ev_btl_no += 1;
  sf_app_HvCanvas_wipe_cnt = 8;
}

// Runs once, on the frame end_cnt reaches 0, and either goes on with a sequence or prepares the
// result pages.
void result_setup(DojaRuntime& rt, int32_t canvas) {
  if constexpr (!kEnBuild) HvCanvas::SoulSet(rt, sf_app_HvCanvas_delv, -1);
  sf_app_HvCanvas_ev_btl_flg = 0;
  // Puts back the two levels BattleInit saved. This has to come before the sequence step, because
  // the next BattleInit saves whatever is current at that moment.
  sf_app_HvCanvas_ata_lv = HvCanvas_ata_lv_bak(rt, canvas);
  sf_app_HvCanvas_stat_lv = HvCanvas_chg_lv_bak(rt, canvas);
  if (sf_app_HvCanvas_ev_btl_no > 0) {
    battle_sequence_step(rt, canvas);
    return;
  }
  // 20 units of 1/300 s a fighting frame, and a jitter for the hundredths.
  sf_app_HvCanvas_btl_cnt = (sf_app_HvCanvas_btl_cnt + 1) * 20 + draw(rt, 10) - 5;
  // The rank needs the count already converted to 1/300 s, and the chip reward in turn needs the
  // rank, so these three lines must keep their order. Example: 449 frames give 450 * 20 = 9000, or
  // 30 seconds before the jitter.
  sf_app_HvCanvas_btl_rank = HvCanvas::BattleRank(rt, canvas);
  bt_get(rt, 0) = Ene::Get(rt, ene_at(rt, sf_app_HvCanvas_drop_ene), 0, sf_app_HvCanvas_btl_rank);
  sf_app_HvCanvas_result_flg = 1;
  result_window(rt);
  wait_since_end(rt, 1500);
  sf_app_HvCanvas_key_press = 0;
}

// The best time of a strongest-version navi fight.
void time_record(DojaRuntime& rt) {
  const int32_t e0 = ene_at(rt, 0);
  const int32_t r = Ene_kind0(rt, e0) - 21;
#if VYR_BUILD_EN
  if (HvCanvas::EnBossRecChk(rt, r) == 0) return;
#else
  if (r < 0 || r >= 9 || Ene_lv(rt, e0) != 3) return;
#endif
  // Records are kept in hundredths of a second: 9000 / 3 = 3000 is 30.00 seconds. A stored 0 means
  // no record yet, so the first time is always taken; an equal time changes nothing.
  const int32_t t = tovra::java::div_i32(sf_app_HvCanvas_btl_cnt, 3);
  int32_t& rec = tovra::games::at(rt, sf_app_HvCanvas_pl_prm, r);
  if (rec == 0 || rec > t) {
    rec = t;
    for (int32_t i = 0; i <= 270; ++i) HvCanvas::PlayerLvCalc(rt, tip_rec(rt, i));
  }
  // Set for a qualifying fight even when the old record stands.
  tovra::games::at(rt, sf_app_HvCanvas_pl_prm, 9) = 1;
}

// Closes the result window: pays the three rewards, heals, and goes back to the scene the battle
// came from.
void results_end(DojaRuntime& rt, int32_t canvas) {
  HvCanvas::SoulSet(rt, sf_app_HvCanvas_delv, -1);
  for (int32_t k = 0; k < 3; ++k) HvCanvas::GetItem(rt, k, 0, bt_get(rt, k));
  sf_app_HvCanvas_result_flg = 0;
  sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
  // The heal is a tenth of the maximum, rounded down and capped: with a maximum of 250 and 240
  // left, 25 is added and the result is held at 250. It must precede the copy into now_hp below,
  // or the shown value would miss it.
  if (tovra::games::at(rt, sf_app_HvCanvas_status, 11) != 0) {
    sf_app_Delv_hp += tovra::java::div_i32(sf_app_HvCanvas_max_hp, 10);
    if (sf_app_Delv_hp > sf_app_HvCanvas_max_hp) sf_app_Delv_hp = sf_app_HvCanvas_max_hp;
  }
  return_to_field(rt, canvas);
  sf_app_HvCanvas_ev_btl_win = 1;
  sf_app_HvCanvas_now_hp = sf_app_Delv_hp;
  assist_auto_full_hp(rt);
  sf_app_HvCanvas_key_press = 0;
}

// A battle flagged by ev_btl_flg may be lost without a game over. now_hp takes ev_btl_hp, no
// reward is paid, and ev_btl_win = 0 marks the loss, where the winning paths set 1.
void lost_battle_return(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_ev_btl_flg = 0;
  sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
  sf_app_HvCanvas_now_hp = sf_app_HvCanvas_ev_btl_hp;
  return_to_field(rt, canvas);
  sf_app_HvCanvas_ev_btl_win = 0;
}

}  // namespace

namespace battle {

// Relies on back_menu, which BattleInit stored. Scene 3 only needs its own music again; other
// scenes also reload the area and clear ivent_flg.
void return_to_field(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_HvCanvas_back_menu == 3) {
    HvCanvas::bgmPlay(rt, 1, sf_app_HvCanvas_net_bgm);
  } else {
    HvCanvas::bgmPlay(rt, 1, 3);
    HvCanvas::AreaLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
    sf_app_HvCanvas_ivent_flg = 0;
  }
}

// end_cnt counts up from a negative start to 0. It must not start below -21, since after the
// increment end_cnt + 20 indexes the banner heights. The banner uses indices 0 to 14, the last
// five frames before 0 show the bare field, and 0 hands over to result_setup.
void victory_frame(DojaRuntime& rt, int32_t canvas) {
  for (int32_t i = 0; i < 3; ++i) HvCanvas::EneAction(rt, ene_at(rt, i));
  field_picture(rt, 0);
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    // Layer 0 marks a slot with no attack to run.
    const int32_t a = ata_at(rt, i);
    if (Ata_layer(rt, a) != 0) HvCanvas::AtaAction(rt, a, 1);
  }
  HvCanvas::BattleDraw(rt, canvas, 1);
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
  black_bars(rt);
  sf_app_HvCanvas_end_cnt += 1;
  if (sf_app_HvCanvas_end_cnt == 0) {
    result_setup(rt, canvas);
  } else if (sf_app_HvCanvas_end_cnt < -5) {
    const int32_t h = kBannerHeights[sf_app_HvCanvas_end_cnt + 20];
    // Keeps the banner centred on row 112 while its height changes: a height of 6 gives y = 109.
    // The two image pieces meet at x = 112.
    const int32_t y = 104 + (16 - h) / 2;
    draw_scaled(rt, sf_app_HvCanvas_scr_g, img(rt, 57), 52, y, 60, h, 120, 32, 60, 16);
    draw_scaled(rt, sf_app_HvCanvas_scr_g, img(rt, 57), 112, y, 76, h, 120, 64, 76, 16);
  }
}

// Draws the window and the current page, then lets a key turn the page. result_flg is the page
// number; a change made in the switch shows on the next frame, except 0, which ends the results at
// once.
void result_frame(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  const int32_t t = sf_app_HvCanvas_btl_cnt;
#if VYR_BUILD_EN
  HvCanvas::EnBgDraw(rt, 1);
  HvCanvas::BattleDraw(rt, canvas, 0);
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
  HvCanvas::EnResultWinDraw(rt);
#else
  tovra::games::draw_region(rt, g, sf_app_HvCanvas_back_img, 24, 63, 0, 0, 190, 127);
#endif
  using tovra::java::div_i32;
  using tovra::java::rem_i32;
  // The count is in 1/300 s: 19234 gives 1 minute, 64 % 60 = 4 seconds and 6411 % 100 = 11
  // hundredths.
  HvCanvas::NumDraw(rt, div_i32(t, 18000), 135, 87, 16, 3, 1);
  HvCanvas::NumDraw(rt, rem_i32(div_i32(t, 300), 60), 159, 87, 16, 3, 1);
  HvCanvas::NumDraw(rt, rem_i32(div_i32(t, 3), 100), 183, 87, 16, 3, 1);
  // Ranks above 10 share one sprite, because BattleRank can go past 11 with a chain bonus.
  if (sf_app_HvCanvas_btl_rank > 10) {
    HvCanvas::SprDraw(rt, 58, 93, 180, 111, 0);
  } else {
    HvCanvas::NumDraw(rt, sf_app_HvCanvas_btl_rank, 180, 111, 16, 1, 1);
  }
  HvCanvas::SprDraw(rt, 58, 109, 116, 181 + rem_i32(div_i32(sf_app_HvCanvas_frame_cnt, 3), 2), 0);
  int32_t& page = sf_app_HvCanvas_result_flg;
  const bool key = sf_app_HvCanvas_key_press != 0;
  switch (page) {
    case 1:
      if (!key) break;
      page = bt_get(rt, 0) != 0 ? 2 : 3;
      // These two groups skip the reward pages, but the time record is still checked and
      // results_end still pays out.
      if (sf_app_HvCanvas_teki_pt == 340 || sf_app_HvCanvas_teki_pt == 344) page = 0;
      time_record(rt);
      break;
    case 2: {
      const int32_t e = bt_get(rt, 0);
      // The chip's number sits in bits 8 to 15 of its list entry: 0x0503 gives 5.
      const int32_t id = (tovra::games::at(rt, sf_app_HvCanvas_tip_list, e) >> 8) & 255;
      const int32_t t_rec = tip_rec(rt, id);
      sf_app_HvCanvas_get_name = HvCanvas::TipName(rt, 0, e);
      tovra::games::set_rgb(rt, g, 255, 255, 255);
      HvCanvas::StrDraw(rt, sf_app_HvCanvas_get_name, 68, 162);
      tovra::games::set_rgb(rt, g, 64, 192, 127);
      tovra::games::fill_rect(rt, g, 47, 167, 37, 7);
      tovra::games::fill_rect(rt, g, 126, 167, 43, 7);
      HvCanvas::SprDraw(rt, 58, 95, 49, 168, 0);
      HvCanvas::SprDraw(rt, 58, 97, 128, 168, 0);
      HvCanvas::TipCardDraw(rt, t_rec, 47, 149, 1, 1);
      HvCanvas::TipAtkDrawR(rt, t_rec, 91, 166);
      HvCanvas::TipElemDraw(rt, t_rec, 178, 165);
      if (key) page = 3;
      break;
    }
    case 3:
      HvCanvas::NumDraw(rt, bt_get(rt, 1), 132, 151, 36, 1, 1);
      HvCanvas::SprDraw(rt, 58, 24, 169, 153, 0);
      // Page 4 appears only if there is a third reward; page 3 is shown even for an amount of 0.
      if (key) page = bt_get(rt, 2) != 0 ? 4 : 0;
      break;
    case 4:
      tovra::games::set_rgb(rt, g, 255, 255, 255);
      HvCanvas::StrDraw(rt, sys_str(rt, 30), 68, 162);
      HvCanvas::NumDraw(rt, bt_get(rt, 2), kEnBuild ? 141 : 132, 151, 36, 1, 1);
      if constexpr (!kEnBuild) HvCanvas::SprDraw(rt, 58, 25, 169, 153, 0);
      if (key) page = 0;
      break;
    default: break;
  }
  // One press turns one page; left set, it would run through the remaining pages frame by frame.
  if (key) sf_app_HvCanvas_key_press = 0;
  if (page == 0) results_end(rt, canvas);
}

// over_cnt must be at least 1 on entry, as cnt - 1 indexes the banner heights. Frames 1 to 15 show
// the banner, and from 16 on two lines sweep across the screen.
void defeat_frame(DojaRuntime& rt, int32_t canvas) {
  int32_t& cnt = sf_app_HvCanvas_over_cnt;
  if (cnt == 1) {
    sf_app_HvCanvas_ev_btl_no = 0;  // a running battle sequence is abandoned
    if (sf_app_HvCanvas_ev_btl_flg != 0) {
      lost_battle_return(rt, canvas);
      return;
    }
    sf_app_HvCanvas_key_press = 0;
  }
  field_picture(rt, 0);
  HvCanvas::BattleDraw(rt, canvas, 1);
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
  black_bars(rt);
  const int32_t g = sf_app_HvCanvas_scr_g;
  if (cnt < 16) {
    const int32_t h = kBannerHeights[cnt - 1];
    const int32_t y = 104 + (16 - h) / 2;
    draw_scaled(rt, g, img(rt, 57), 52, y, 76, h, 120, 48, 76, 16);
    draw_scaled(rt, g, img(rt, 57), 128, y, 76, h, 120, 64, 76, 16);
  } else {
    if (cnt == 16) HvCanvas::bgmPlay(rt, 0, 0);
    // The sweep speeds up with the square of the frame: 48 pixels at 20, 192 at 24, and 243 at 25,
    // which is cut to 240 and ends the phase. cnt is then 0 and the final increment makes it 1 for
    // the game-over banner.
    int32_t w = 3 * (cnt - 16) * (cnt - 16);
    if (w > 240) {
      w = 240;
      sf_app_HvCanvas_over_flg = 1;
      cnt = 0;
    }
    tovra::games::set_rgb(rt, g, 255, 255, 255);
    tovra::games::fill_rect(rt, g, 0, 112, w, 2);
    tovra::games::fill_rect(rt, g, 240 - w, 136, 240, 2);
  }
  cnt += 1;
}

void game_over_frame(DojaRuntime& rt, int32_t canvas) {
  int32_t& cnt = sf_app_HvCanvas_over_cnt;
  const int32_t g = sf_app_HvCanvas_scr_g;
  // Opens by 4 pixels a frame and stays at 18 from frame 5. Only then can the select key leave,
  // and frame 100 leaves without a key.
  int32_t h = 4 * cnt;
  if (h > 18) h = 18;
  tovra::games::set_rgb(rt, g, 45, 50, 89);
  tovra::games::fill_rect(rt, g, 0, 125 - (h + 4) / 2, 240, h + 4);
  draw_scaled(rt, g, img(rt, 57), 59, 116 + (18 - h) / 2, 56, h, 120, 80, 46, 17);
  draw_scaled(rt, g, img(rt, 57), 125, 116 + (18 - h) / 2, 53, h, 120, 97, 44, 17);
  if (h == 18 && (sf_app_HvCanvas_key_press == keys::kSelect || cnt == 100)) {
    sf_app_HvCanvas_over_flg = 0;
    cnt = 0;
    HvCanvas::SoulSet(rt, sf_app_HvCanvas_delv, -1);
    HvCanvas::ImgLoad(rt, 0);
    HvCanvas::bgmPlay(rt, 1, 0);
    sf_app_HvCanvas_scene = -2;
    sf_app_HvCanvas_title_sel = 0;
    // This exit does not pass through result_setup, so the saved levels are restored here too.
    sf_app_HvCanvas_ata_lv = HvCanvas_ata_lv_bak(rt, canvas);
    sf_app_HvCanvas_stat_lv = HvCanvas_chg_lv_bak(rt, canvas);
    sf_app_HvCanvas_key_press = 0;
  }
  cnt += 1;
}

}  // namespace battle

namespace HvCanvas {

// Must be called after btl_cnt is converted to 1/300 s. A boss fight of 35 seconds starts at 8;
// two hits taken cost 1 and fewer than three steps add 1, so without a chain bonus the rank is 8.
// No hits add 1, and the penalty stops at -3 from four hits on.
int32_t BattleRank(DojaRuntime& rt, int32_t) {
  if (assist_force_s_rank(rt)) return 11;
  const int32_t t = tovra::java::div_i32(sf_app_HvCanvas_btl_cnt, 300);
  int32_t base;
  if (sf_app_HvCanvas_boss_flg != 0) {
    base = t < 30 ? 10 : t < 40 ? 8 : t < 50 ? 6 : 4;
  } else {
    base = t < 5 ? 7 : t < 12 ? 6 : t < 36 ? 5 : 4;
  }
  const int32_t hits = sf_app_Delv_hit_cnt <= 4 ? 1 - sf_app_Delv_hit_cnt : -3;
  const int32_t moves = sf_app_Delv_step_cnt < 3 ? 1 : 0;
  return base + hits + moves + sf_app_HvCanvas_chain_bonus;
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
