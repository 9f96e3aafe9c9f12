// The battle scene: one call runs one frame of a battle, in whichever of its
// states the statics say it is (opening wipe, win banner, result window,
// game over, deletion, time freeze, or a fight frame).
#include <algorithm>

#include "games/common/battle_limits.h"
#include "games/common/jlib.h"
#include "games/qeb/battle/scene/scene_steps.h"
#include "games/common/keys.h"
#include "games/qeb/classes.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "runtime/java_exception.h"

namespace qeb::QEB_NS {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace {

// Heights of the banner words over their 15 frames.
constexpr int32_t kBannerH[15] = {4, 9, 16, 18, 16, 16, 16, 16, 16, 16, 16, 16, 16, 9, 4};
// The charged shot of each charge kind.
constexpr int32_t kChargedShot[5] = {1, 209, 210, 211, 212};

// A constant table read as the game's array would be: an index out of range
// is the game's exception, not a stray read.
template <size_t N>
int32_t table_at(const int32_t (&t)[N], int32_t i) {
  // The charge kind is such an index: with five shots in the table, kind 5 throws here.
  if (i < 0 || i >= static_cast<int32_t>(N)) throw tovra::JavaException(1, "iaload", i, static_cast<int32_t>(N));
  return t[i];
}

void draw_scaled(DojaRuntime& rt, int32_t image, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
                 int32_t sw, int32_t sh) {
  draw_scaled_image(rt, sf_app_HvCanvas_scr_g, image, dx, dy, dw, dh, sx, sy, sw, sh);
}

int32_t banner_sheet(DojaRuntime& rt) { return at(rt, sf_app_HvCanvas_spr_img, 43); }

void field_backdrop(DojaRuntime& rt) { draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_buf_img, 0, 0); }

int32_t current_folder(DojaRuntime& rt) { return at(rt, sf_app_HvCanvas_folder, sf_app_HvCanvas_now_fol); }

void deal_hand(DojaRuntime& rt) { HvCanvas::TipDeal(rt, current_folder(rt), sf_app_HvCanvas_max_sel); }

// Runs once per frame while wipe_cnt is above 0. A count of 8, as battle_won sets it, passes 7
// down to 0 to FillDraw. The poses stand still because BattleDraw gets 0.
void opening_wipe(DojaRuntime& rt, int32_t canvas) {
  field_backdrop(rt);
  HvCanvas::BattleDraw(rt, canvas, 0);
  sf_app_HvCanvas_wipe_cnt -= 1;
  HvCanvas::FillDraw(rt, canvas, sf_app_HvCanvas_wipe_cnt);
  battle::black_bars(rt);
  if (sf_app_HvCanvas_wipe_cnt == 0) {
    deal_hand(rt);
    // The same step fight_keys takes to open the custom screen, here with the first hand already
    // dealt.
    sf_app_HvCanvas_scene += 1;
    if (sf_app_HvCanvas_ren_idx > 0) sf_app_HvCanvas_cas_cnt = 0;
  }
  // Drops a key pressed during the wipe, so that it does not act in the first fight frame.
  sf_app_HvCanvas_key_push = 0;
}

// Key events of a fight frame; true when a soft key opened the custom screen.
bool fight_keys(DojaRuntime& rt, int32_t canvas) {
  using namespace tovra::games::keys;
  const int32_t k = sf_app_HvCanvas_key_push;
  int32_t dir = 0;
  if (k == kLeft) dir = 1;
  else if (k == kUp) dir = 2;
  else if (k == kRight) dir = 3;
  else if (k == kDown) dir = 4;
  if (dir != 0) {
    // A direction is taken only in pose 0 with no move pending. Otherwise the press is lost, since
    // key_push is cleared either way.
    if (sf_app_Delv_pose == 0 && sf_app_Delv_move_flg == 0) sf_app_Delv_move_flg = dir;
    sf_app_HvCanvas_key_push = 0;
  } else if (k == kSelect) {
    if (sf_app_Delv_tip_req < 0) HvCanvas::TipUse(rt, sf_app_HvCanvas_delv, 0);
    sf_app_HvCanvas_key_push = 0;
  } else if (k == kSoft1 || k == kSoft2) {
    sf_app_HvCanvas_key_push = 0;
    // The test for equality works because fight_counters cuts the gauge back to exactly this
    // value.
    if (sf_app_HvCanvas_cus_gage == kFullCustomGauge) {
      sf_app_HvCanvas_scene += 1;
      deal_hand(rt);
      HvCanvas::DelvLoad(rt, canvas);
      return true;
    }
  }
  return false;
}

// Charges while a key is held and fires on release. step_cnt is the charge count from 0 up, and
// below 0 the pause after a shot. Nothing counts while a chip request is open or the navi is
// bound.
void buster(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_Delv_tip_req >= 0 || sf_app_Delv_bind != 0) return;
  // Charge level 0 needs a count of 42, level 3 one of 27.
  const int32_t full = 42 - 5 * sf_app_HvCanvas_charge_lv;
  int32_t j = sf_app_HvCanvas_step_cnt;
  const int32_t keys = keypad_state(rt, canvas);
  // Select charges only when no chip is chosen; with one chosen, it belongs to the chip use in
  // fight_keys.
  const bool held = (keys & kBusterKeys) != 0 || ((keys & tovra::games::keys::kSelect) != 0 && sf_app_Delv_tip_no < 0);
  if (j >= 0 && !held) {
    if (j > 0) {
      // The charged shot needs a count above full. Holding on at full raises the count to full +
      // 1, where the check further down stops it, so a release at full itself still gives the
      // plain shot.
      const int32_t record = j <= full ? at(rt, sf_app_HvCanvas_tip, 0) : at(rt, sf_app_HvCanvas_tip, table_at(kChargedShot, sf_app_Delv_charge_kind));
      const int32_t kept = sf_app_Delv_tip_no;
      // The shot goes through TipUse like a chip: it is put into hand slot 5, which is chosen for
      // this one call, and the player's own choice comes back afterwards.
      sf_app_Delv_tip_no = 5;
      at(rt, Delv_hand(rt, sf_app_HvCanvas_delv), 5) = record;
      HvCanvas::TipUse(rt, sf_app_HvCanvas_delv, 0);
      sf_app_Delv_tip_no = kept;
      // Four frames bring this back to 0 through the last branch; charging can start on the fifth.
      sf_app_HvCanvas_step_cnt = -4;
    }
  } else if (j >= 0) {
    if (sf_app_Delv_tip_used == 0 && sf_app_Delv_pose == 0 && j <= full) {
      if (j == 4) {
        // A return of 1 leaves the count at 4 after the increment, so the call is made again next
        // frame; a return of 0 moves on to 5.
        j -= HvCanvas::BusterSet(rt, sf_app_HvCanvas_delv, 0);
      } else if (j == full) {
        HvCanvas::BusterSet(rt, sf_app_HvCanvas_delv, 1);
      }
      sf_app_HvCanvas_step_cnt = j + 1;
    }
  } else {
    sf_app_HvCanvas_step_cnt = j + 1;
  }
  sf_app_Delv_tip_used = 0;
}

// Pass 0 calls AtaHit with -1, pass 1 moves the attacks, pass 2 calls AtaHit with 0. A pass goes
// through all slots before the next begins, and slots of layer 0 are skipped.
void attack_pass(DojaRuntime& rt, int pass) {
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    const int32_t a = at(rt, sf_app_HvCanvas_ata, i);
    if (Ata_layer(rt, a) == 0) continue;
    if (pass == 0) HvCanvas::AtaHit(rt, a, -1);
    else if (pass == 1) HvCanvas::AtaAction(rt, a, 1);
    else HvCanvas::AtaHit(rt, a, 0);
  }
}

// Enemies, navi, field objects, attacks and panels; false when a freeze
// started and the frame ends.
bool world_update(DojaRuntime& rt) {
  for (int32_t i = 0; i < 3; ++i) HvCanvas::EneAction(rt, at(rt, sf_app_HvCanvas_ene, i));
  // The freeze check has set stop_cnt to 1, so the next BattleMain call goes to frozen_frame.
  // Navi, objects and attacks do not move in this frame, and nothing is drawn.
  if (battle::freeze_after_enemies(rt)) return false;
  HvCanvas::DelvMove(rt, sf_app_HvCanvas_delv);
  if (battle::freeze_after_navi(rt)) return false;
  for (int32_t i = 0; i < 6; ++i) HvCanvas::ObjMove(rt, at(rt, sf_app_HvCanvas_okimono, i));
  for (int pass = 0; pass < 3; ++pass) attack_pass(rt, pass);
  // The player's columns from the left, then the enemies' from the right.
  for (int32_t x : {0, 1, 2, 5, 4, 3})
    for (int32_t y = 0; y < 3; ++y) HvCanvas::PanelProc(rt, at(rt, sf_app_HvCanvas_panel, y, x));
  return true;
}

void gauge_bar(DojaRuntime& rt) {
  HvCanvas::SprDraw(rt, 43, 0, 48, 40, 0);
  if (sf_app_HvCanvas_cus_gage < kFullCustomGauge) {
    set_rgb(rt, sf_app_HvCanvas_scr_g, 198, 210, 234);
  } else {
    // A full gauge changes colour every three frames: frame counts 0 to 2 give green, 3 to 5
    // white.
    const int32_t t = (sf_app_HvCanvas_frame_cnt / 3) % 2;
    set_rgb(rt, sf_app_HvCanvas_scr_g, 248 * t, 248, 248 * t);
  }
  // The gauge value is the bar's width in pixels.
  fill_rect(rt, sf_app_HvCanvas_scr_g, 56, 50, sf_app_HvCanvas_cus_gage, 6);
}

// Runs after the drawing, so the bar on the screen shows the gauge as it was before this frame's
// step. Once the battle is won, only the countdown goes on: gauge and battle time stop.
void fight_counters(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_HvCanvas_win_cnt > 0) {
    if (sf_app_HvCanvas_del_num > 1 && sf_app_HvCanvas_del_disp == 0) sf_app_HvCanvas_del_disp = 15;
    sf_app_HvCanvas_win_cnt -= 1;
    if (sf_app_HvCanvas_win_cnt == 10) {
      HvCanvas::bgmPlay(rt, 1, 5);
      sf_app_HvCanvas_win_mill = java_current_time_millis(rt);
      // A negative count makes BattleMain choose win_banner from the next frame. win_mill, taken
      // just before, is the start from which wait_after_fanfare measures.
      sf_app_HvCanvas_win_cnt = -20;
      sf_app_HvCanvas_key_push = 0;
    }
    return;
  }
  sf_app_HvCanvas_cus_gage += assist_scale_custom_gauge(rt, sf_app_HvCanvas_cus_step);
  if (sf_app_HvCanvas_cus_gage > kFullCustomGauge) {
    if (HvCanvas_gauge_se_flg(rt, canvas) == 0) {
      HvCanvas::sePlay(rt, 11, 99);
      HvCanvas_gauge_se_flg(rt, canvas) = 1;
    }
    // BattleMain clears both entries at the start of each call, so they have to be set again in
    // each frame with a full gauge. The next positive step lifts the gauge over the limit again,
    // and it is cut back below; gauge_se_flg keeps the sound from repeating.
    at(rt, sf_app_HvCanvas_soft_no, 0) = 1;
    at(rt, sf_app_HvCanvas_soft_no, 1) = 1;
    sf_app_HvCanvas_cus_gage = kFullCustomGauge;
  }
  // While del_cnt runs, the number of deletions is kept. When it has run out, a number above 1 is
  // shown for 15 frames, and otherwise the number goes back to 1.
  if (sf_app_HvCanvas_del_cnt > 0) {
    sf_app_HvCanvas_del_cnt -= 1;
  } else if (sf_app_HvCanvas_del_num > 1 && sf_app_HvCanvas_del_disp == 0) {
    sf_app_HvCanvas_del_disp = 15;
  } else if (sf_app_HvCanvas_del_disp == 0) {
    sf_app_HvCanvas_del_num = 1;
  }
  sf_app_HvCanvas_bat_cnt += 1;
  sf_app_HvCanvas_bat_time += 1;
}

void fight_drawing(DojaRuntime& rt, int32_t canvas) {
  field_backdrop(rt);
  HvCanvas::BattleDraw(rt, canvas, 1);
  gauge_bar(rt);
  HvCanvas::HideNameDraw(rt, sf_app_HvCanvas_delv);
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
  if (sf_app_HvCanvas_del_disp > 0) {
    // Two deletions give a bonus of 2, three give 4.
    sf_app_HvCanvas_del_bonus = (sf_app_HvCanvas_del_num - 1) * 2;
    HvCanvas::SprDraw(rt, 43, 39 + sf_app_HvCanvas_del_num, 67, 65, 0);
    HvCanvas::SprDraw(rt, 43, 43, 122, 65, 0);
    sf_app_HvCanvas_del_disp -= 1;
    // Without this reset, fight_counters, called below, would find a number above 1 with no
    // display running and could start the display again.
    if (sf_app_HvCanvas_del_disp == 0) sf_app_HvCanvas_del_num = 1;
  }
  battle::black_bars(rt);
  HvCanvas::TipNowDraw(rt, sf_app_HvCanvas_delv);
  fight_counters(rt, canvas);
}

void fight_frame(DojaRuntime& rt, int32_t canvas) {
  // After a win the player has no more control, but the world keeps moving until the countdown
  // hands over to the banner.
  if (sf_app_HvCanvas_win_cnt == 0 && sf_app_HvCanvas_lose_cnt == 0) {
    if (fight_keys(rt, canvas)) return;
    buster(rt, canvas);
  }
  if (!world_update(rt)) return;
  fight_drawing(rt, canvas);
}

// The end of a chain: back to the field without a result window.
void return_after_chain(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_HvCanvas_back_menu == 3) {
    HvCanvas::bgmPlay(rt, 1, sf_app_HvCanvas_net_bgm);
    sf_app_HvCanvas_now_hp = sf_app_Delv_hp;
    assist_auto_full_hp(rt);
    return;
  }
  if (sf_app_HvCanvas_rank_run != 0) {
    sf_app_HvCanvas_rank_run = 0;
    HvCanvas::bgmPlay(rt, 1, 6);
  } else {
    HvCanvas::bgmPlay(rt, 1, 3);
    HvCanvas::PicLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
  }
  sf_app_HvCanvas_ivent_flg = 0;
}

void battle_won(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_bt_win = 1;  // what an event's condition asks after a story battle
  // Set again below only in a ranking chain; deletion reads it to decide whether a later loss
  // skips the game over.
  sf_app_HvCanvas_chain_win = 0;
  if (sf_app_HvCanvas_ren_idx <= 0) {
    battle::single_win(rt, canvas);
    return;
  }
  if (sf_app_HvCanvas_rank_run != 0) {
    sf_app_HvCanvas_chain_win = 1;
    battle::chain_totals(rt);
  }
  // The row holds the battles of the chain in order, and a value below 1 ends it.
  const int32_t next = at(rt, sf_app_HvCanvas_score_rec, sf_app_HvCanvas_ren_row, sf_app_HvCanvas_ren_idx);
  if (next < 1) {
    sf_app_HvCanvas_ren_idx = 0;
    sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
    // Waits until 1800 ms have passed since the fanfare began, before return_after_chain starts
    // other music over it.
    battle::wait_after_fanfare(rt, 1800);
    return_after_chain(rt, canvas);
    sf_app_HvCanvas_bat_ret = 1;
    sf_app_HvCanvas_key_push = 0;
    return;
  }
  // The last banner frame stays on the screen while the wait runs.
  set_rgb(rt, sf_app_HvCanvas_scr_g, 0, 0, 0);
  fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 200, 240, 240);
  // Unlocking puts the finished picture on the screen before the wait blocks; the lock below opens
  // the drawing again.
  unlock(rt, sf_app_HvCanvas_scr_g);
  battle::wait_after_fanfare(rt, 1800);
  lock(rt, sf_app_HvCanvas_scr_g);
  sf_app_HvCanvas_now_hp = sf_app_Delv_hp;
  assist_auto_full_hp(rt);
  HvCanvas::BattleInit(rt, canvas, next);
  sf_app_HvCanvas_ren_idx += 1;
  // Sends BattleMain to opening_wipe, which deals the hand for the next battle.
  sf_app_HvCanvas_wipe_cnt = 8;
}

// Counts win_cnt from -20 up to 0. Enemies and attacks still move, but no AtaHit pass runs.
void win_banner(DojaRuntime& rt, int32_t canvas) {
  for (int32_t i = 0; i < 3; ++i) HvCanvas::EneAction(rt, at(rt, sf_app_HvCanvas_ene, i));
  field_backdrop(rt);
  attack_pass(rt, 1);
  HvCanvas::BattleDraw(rt, canvas, 1);
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
  battle::black_bars(rt);
  sf_app_HvCanvas_win_cnt += 1;
  if (sf_app_HvCanvas_win_cnt < -5) {
    // The first call has -19 and so index 1: height 9 at y 107, which keeps the words centred on y
    // 112. The last index, 14, comes at -6; the five frames after it show no words, and at 0 the
    // battle is settled.
    const int32_t h = table_at(kBannerH, sf_app_HvCanvas_win_cnt + 20);
    const int32_t y = 104 + (16 - h) / 2;
    draw_scaled(rt, banner_sheet(rt), 52, y, 60, h, 120, 32, 60, 16);
    draw_scaled(rt, banner_sheet(rt), 112, y, 76, h, 120, 64, 76, 16);
  } else if (sf_app_HvCanvas_win_cnt == 0) {
    battle_won(rt, canvas);
  }
}

void deletion(DojaRuntime& rt, int32_t canvas) {
  // Settles the loss once, on the first frame.
  if (sf_app_HvCanvas_lose_cnt == 1) {
    sf_app_HvCanvas_bt_win = 0;
    sf_app_HvCanvas_ren_idx = 0;
    if (sf_app_HvCanvas_chain_win != 0) {
      // A ranking chain with a won battle ends here, without a game over.
      sf_app_HvCanvas_chain_win = 0;
      sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
      // The HP goes back to the value kept in chain_hp, not to what the navi had left.
      sf_app_HvCanvas_now_hp = sf_app_HvCanvas_chain_hp;
      if (sf_app_HvCanvas_back_menu == 3) {
        HvCanvas::bgmPlay(rt, 1, sf_app_HvCanvas_net_bgm);
      } else {
        HvCanvas::bgmPlay(rt, 1, 3);
        if (sf_app_HvCanvas_rank_run != 0) {
          sf_app_HvCanvas_rank_run = 0;
          sf_app_HvCanvas_score_flg = 1;
        } else {
          HvCanvas::PicLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
        }
        sf_app_HvCanvas_ivent_flg = 0;
      }
      sf_app_HvCanvas_bat_ret = 0;
      return;
    }
    sf_app_HvCanvas_key_push = 0;
  }
  field_backdrop(rt);
  HvCanvas::BattleDraw(rt, canvas, 1);
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
  battle::black_bars(rt);
  if (sf_app_HvCanvas_lose_cnt < 16) {
    // The count starts at 1, so all 15 heights are used.
    const int32_t h = table_at(kBannerH, sf_app_HvCanvas_lose_cnt - 1);
    const int32_t y = 104 + (16 - h) / 2;
    draw_scaled(rt, banner_sheet(rt), 52, y, 76, h, 120, 48, 76, 16);
    draw_scaled(rt, banner_sheet(rt), 128, y, 76, h, 120, 64, 76, 16);
  } else {
    if (sf_app_HvCanvas_lose_cnt == 16) HvCanvas::bgmPlay(rt, 0, 0);
    const int32_t d = sf_app_HvCanvas_lose_cnt - 16;
    // The lines speed up: d 1 gives 3, d 8 gives 192, and d 9 gives 243, which is cut to 240 and
    // ends the deletion.
    int32_t w = 3 * d * d;
    if (w > 240) {
      w = 240;
      sf_app_HvCanvas_over_flg = 1;
      // The increment at the end makes this 1, the count with which game_over starts. BattleMain
      // asks for over_flg before lose_cnt, so deletion does not run again.
      sf_app_HvCanvas_lose_cnt = 0;
    }
    set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 255);
    fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 112, w, 2);
    // The upper line grows from the left edge, while this one slides in from the right.
    fill_rect(rt, sf_app_HvCanvas_scr_g, 240 - w, 136, 240, 2);
  }
  sf_app_HvCanvas_lose_cnt += 1;
}

void game_over(DojaRuntime& rt, int32_t canvas) {
  // The words open over five frames with heights 4, 8, 12, 16 and 18, on a band 4 pixels higher.
  // The backdrop is not redrawn here.
  const int32_t g = std::min(4 * sf_app_HvCanvas_lose_cnt, 18);
  set_rgb(rt, sf_app_HvCanvas_scr_g, 45, 50, 89);
  fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 125 - (g + 4) / 2, 240, g + 4);
  const int32_t y = 116 + (18 - g) / 2;
  draw_scaled(rt, banner_sheet(rt), 59, y, 56, g, 120, 80, 56, 18);
  draw_scaled(rt, banner_sheet(rt), 125, y, 53, g, 120, 98, 53, 18);
  // Select counts only once the words are fully open; without it the screen ends by itself at
  // count 100.
  if (g == 18 && (sf_app_HvCanvas_key_push == tovra::games::keys::kSelect || sf_app_HvCanvas_lose_cnt == 100)) {
    sf_app_HvCanvas_over_flg = 0;
    sf_app_HvCanvas_lose_cnt = 0;
    HvCanvas::ImgLoad(rt, canvas, 20);
    HvCanvas::bgmPlay(rt, 1, 0);
    sf_app_HvCanvas_scene = -2;
    sf_app_HvCanvas_mes_flg = 0;
    sf_app_HvCanvas_key_push = 0;
  }
  sf_app_HvCanvas_lose_cnt += 1;
}

}  // namespace

namespace battle {

// Covers whatever reaches above y 40 or below y 200, so it has to come after the field drawing.
void black_bars(DojaRuntime& rt) {
  set_rgb(rt, sf_app_HvCanvas_scr_g, 0, 0, 0);
  fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 0, 240, 40);
  fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 200, 240, 40);
}

// Measured from win_mill, not from the call: if the time has already passed, it returns at once.
void wait_after_fanfare(DojaRuntime& rt, int64_t ms) {
  // Every reading lets the host pump its events, as the game's own wait did.
  while (java_current_time_millis(rt) - sf_app_HvCanvas_win_mill < ms) {
  }
}

void return_after_results(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_bat_ret = 1;
  if (sf_app_HvCanvas_back_menu == 3) {
    HvCanvas::bgmPlay(rt, 1, sf_app_HvCanvas_net_bgm);
  } else {
    HvCanvas::bgmPlay(rt, 1, 3);
    HvCanvas::PicLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
    sf_app_HvCanvas_ivent_flg = 0;
  }
  // The HP left after the battle is carried over first; the assist hook comes after it, so a
  // change it makes is not overwritten.
  sf_app_HvCanvas_now_hp = sf_app_Delv_hp;
  assist_auto_full_hp(rt);
}

}  // namespace battle

namespace HvCanvas {

void BattleMain(DojaRuntime& rt, int32_t canvas) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = 0;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
  // The order decides when several states are set: a freeze waits behind a loss, and a positive
  // win_cnt, the countdown before the banner, is left to fight_frame.
  if (sf_app_HvCanvas_wipe_cnt > 0) opening_wipe(rt, canvas);
  else if (sf_app_HvCanvas_win_cnt < 0) win_banner(rt, canvas);
  else if (sf_app_HvCanvas_res_page != 0) battle::result_frame(rt, canvas);
  else if (sf_app_HvCanvas_over_flg != 0) game_over(rt, canvas);
  else if (sf_app_HvCanvas_lose_cnt > 0) deletion(rt, canvas);
  else if (sf_app_HvCanvas_stop_cnt > 0) battle::frozen_frame(rt, canvas);
  else fight_frame(rt, canvas);
}

}  // namespace HvCanvas

}  // namespace qeb::QEB_NS
