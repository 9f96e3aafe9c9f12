// The custom screen between the turns of a battle: one frame a call. The
// player picks up to five window chips under the selection rule and confirms
// (OK), discards the picks for a larger window next turn (ADD), re-deals the
// window once when the battle grants it, or tries to escape.
//
// Window statics, as the deal and the commit name them: cus_tip the entry in
// each window slot, cus_flg its state (0 picked or empty, 1 may be picked,
// 2 may not be picked now), cus_code the folder slot it was dealt from,
// cus_sel the window slots of the picks in the order picked and cus_pa the
// picked entries in that order (filled by the commit). The screen's own
// description calls the picked slots sel_slot and the picked entries sel_tip,
// while the deal and the commit call the same slots sel_tip and the entries
// sel_ent; the commit reads cus_sel as window slots and fills cus_pa with
// entries, so both descriptions meet in these two statics.
#include <algorithm>

#include "games/common/jlib.h"
#include "games/qeb/battle/custom/custom_screen.h"
#include "games/common/keys.h"
#include "games/qeb/classes.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace {

constexpr int32_t kSlots = 10;
constexpr int32_t kMaxPicks = 5;

int32_t tip_of(DojaRuntime& rt, int32_t e) { return (at(rt, sf_app_HvCanvas_tip_tbl, e) >> 8) & 255; }
int32_t code_of(DojaRuntime& rt, int32_t e) { return at(rt, sf_app_HvCanvas_tip_tbl, e) & 255; }
int32_t window_folder(DojaRuntime& rt) { return at(rt, sf_app_HvCanvas_folder, sf_app_HvCanvas_now_fol); }

void draw_rect(DojaRuntime& rt, int32_t x, int32_t y, int32_t w, int32_t h) {
  tovra::games::draw_rect(rt, sf_app_HvCanvas_scr_g, x, y, w, h);
}

// The battle field from the back buffer, under the message window.
void field_under_window(DojaRuntime& rt, int32_t canvas) {
  draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_buf_img, 0, 40, 0, 40, 240, 160);
  BattleDraw(rt, canvas, 0);
}

bool pressed(int32_t key) { return sf_app_HvCanvas_key_push == key; }

// Cursor keys are consumed whether the cursor moves or not.
void cursor_keys(DojaRuntime&) {
  const int32_t k = sf_app_HvCanvas_key_push;
  const bool grid = sf_app_HvCanvas_sel_mode == 0;
  if (k == keys::kLeft) {
    if (grid) {
      if (sf_app_HvCanvas_sel_pos % 5 == 0) {
        sf_app_HvCanvas_sel_mode = 1;
      } else {
        sf_app_HvCanvas_sel_pos -= 1;
      }
    } else {
      if (sf_app_HvCanvas_max_sel > 0) sf_app_HvCanvas_sel_mode = 0;
      sf_app_HvCanvas_sel_pos = std::min(4, sf_app_HvCanvas_max_sel - 1);
    }
  } else if (k == keys::kRight) {
    if (grid) {
      if (sf_app_HvCanvas_sel_pos == sf_app_HvCanvas_max_sel - 1 || sf_app_HvCanvas_sel_pos == 4) {
        sf_app_HvCanvas_sel_mode = 1;
      } else {
        sf_app_HvCanvas_sel_pos += 1;
      }
    } else {
      if (sf_app_HvCanvas_max_sel > 0) sf_app_HvCanvas_sel_mode = 0;
      sf_app_HvCanvas_sel_pos = 0;
    }
  } else if (k == keys::kUp) {
    if (grid) {
      if (sf_app_HvCanvas_sel_pos > 4) sf_app_HvCanvas_sel_pos -= 5;
    } else {
      sf_app_HvCanvas_sel_mode = 1;
    }
  } else if (k == keys::kDown) {
    if (grid) {
      if (sf_app_HvCanvas_sel_pos + 5 < sf_app_HvCanvas_max_sel) sf_app_HvCanvas_sel_pos += 5;
    } else if (sf_app_HvCanvas_sec_cha != 0 || sf_app_HvCanvas_sel_cnt >= 1) {
      sf_app_HvCanvas_sel_mode = 2;
    }
  } else {
    return;
  }
  sf_app_HvCanvas_key_push = 0;
}

void draw_grid(DojaRuntime& rt, int32_t canvas) {
  for (int32_t s = 0; s < kSlots; ++s) {
    const int32_t e = at(rt, sf_app_HvCanvas_cus_tip, s);
    if (e < 0) continue;
    const int32_t c = s % 5;
    const int32_t r = s / 5;
    const int32_t code = code_of(rt, e);
    if (code < 100) {
      SprDraw(rt, 43, 3 + code, 12 + 16 * c, 161 + 24 * r, 0);
    } else {
      SprDraw(rt, 43, 3, 13 + 16 * c, 161 + 24 * r, 0);
    }
    // A picked chip keeps its letter and loses its icon.
    if (at(rt, sf_app_HvCanvas_cus_flg, s) != 0) {
      const int32_t ok = TipSelChk(rt, canvas, e);
      at(rt, sf_app_HvCanvas_cus_flg, s) = ok != 0 ? 1 : 2;
      TipCardDraw(rt, at(rt, sf_app_HvCanvas_tip, tip_of(rt, e)), 9 + 16 * c, 146 + 24 * r, 2, ok);
    }
  }
  for (int32_t k = 0; k < sf_app_HvCanvas_sel_cnt; ++k) {
    const int32_t e = at(rt, sf_app_HvCanvas_cus_tip, at(rt, sf_app_HvCanvas_cus_sel, k));
    TipCardDraw(rt, at(rt, sf_app_HvCanvas_tip, tip_of(rt, e)), 97, 71 + 16 * k, 2, 1);
  }
}

void draw_regular_mark(DojaRuntime& rt) {
  const int32_t f = window_folder(rt);
  if (Folder_regu(rt, f) == 0) return;
  if (at(rt, sf_app_HvCanvas_cus_tip, 0) != at(rt, Folder_ent(rt, f), Folder_regu_pos(rt, f))) return;
  // The EN build keeps the mark up one fight frame longer, in its own sprite
  // routine.
#if QEB_BUILD_EN
  EnSprDraw(rt);
#else
  if (sf_app_HvCanvas_bat_time == 0) SprDraw(rt, 43, 44, 3, 143, 0);
#endif
}

// The cursor, the chip details under it and the description box.
void draw_cursor(DojaRuntime& rt) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  const int32_t t = (sf_app_HvCanvas_frame_cnt / 3) % 2;
  set_rgb(rt, g, 255, 208 * t, 0);
  int32_t message = -1;
  int32_t kind = 3;
  if (sf_app_HvCanvas_sel_mode == 1) {
    draw_rect(rt, 90, 158, 21, 19);
    draw_rect(rt, 89, 157, 23, 21);
    message = 157;
  } else if (sf_app_HvCanvas_sel_mode == 2) {
    draw_rect(rt, 90, 179, 20, 12);
    draw_rect(rt, 89, 178, 22, 14);
    message = sf_app_HvCanvas_sec_cha != 0 && sf_app_HvCanvas_sel_cnt == 0 ? 159 : 158;
  } else {
    const int32_t c = sf_app_HvCanvas_sel_pos % 5;
    const int32_t r = sf_app_HvCanvas_sel_pos / 5;
    draw_rect(rt, 7 + 16 * c, 144 + 24 * r, 15, 15);
    draw_rect(rt, 8 + 16 * c, 145 + 24 * r, 13, 13);
    const int32_t e = at(rt, sf_app_HvCanvas_cus_tip, sf_app_HvCanvas_sel_pos);
    if (e >= 1) {
      const int32_t id = tip_of(rt, e);
      const int32_t rec = at(rt, sf_app_HvCanvas_tip, id);
      set_rgb(rt, g, 0, 0, 0);
      StrDraw(rt, Tip_name(rt, rec), 2, 62);
      TipAtkDraw(rt, rec, 20, 79);
      TipCodeDraw(rt, rec, code_of(rt, e), 61, 90, 1);
      TipElemDraw(rt, rec, 58, 96);
      SprDraw(rt, 44, 65 + id / 125 + id / 177, 34, 126, 0);
      message = Tip_mes_no(rt, rec);
      kind = 4;
    }
  }
  if (message < 0) return;
  mes(rt, message, 0, kind);
  MesBoxDraw(rt, 0, 2, 40, 217, 0);
}

// After OK and ADD the unpicked chips move down to slots 0.. in their old
// order; the next deal fills the slots behind them. The folder slots they
// came from stay where they were.
void compact_window(DojaRuntime& rt) {
  for (int32_t s = 0; s < kSlots; ++s) {
    if (at(rt, sf_app_HvCanvas_cus_tip, s) >= 0) continue;
    for (int32_t t = s + 1; t < kSlots; ++t) {
      if (at(rt, sf_app_HvCanvas_cus_tip, t) < 0) continue;
      at(rt, sf_app_HvCanvas_cus_tip, s) = at(rt, sf_app_HvCanvas_cus_tip, t);
      at(rt, sf_app_HvCanvas_cus_flg, s) = 1;
      at(rt, sf_app_HvCanvas_cus_tip, t) = -1;
      at(rt, sf_app_HvCanvas_cus_flg, t) = 0;
      break;
    }
  }
}

// Every unpicked chip of the window goes back to the folder before the deal,
// so the same chips may come again.
void redeal(DojaRuntime& rt) {
  const int32_t f = window_folder(rt);
  for (int32_t s = 0; s < sf_app_HvCanvas_max_sel; ++s) {
    if (at(rt, sf_app_HvCanvas_cus_flg, s) == 0) continue;
    at(rt, Folder_dealt(rt, f), at(rt, sf_app_HvCanvas_cus_code, s)) = 0;
    Folder_left(rt, f) += 1;
    at(rt, sf_app_HvCanvas_cus_tip, s) = -1;
  }
  TipDeal(rt, f, sf_app_HvCanvas_max_sel);
  sf_app_HvCanvas_cas_cnt = 0;
  sf_app_HvCanvas_sel_cnt = 0;
  sf_app_HvCanvas_sel_mode = 1;
  sf_app_HvCanvas_sec_cha = 0;
}

// The picks are gone from the battle and the navi fights this turn without
// chips; the next window is larger by their number.
void add(DojaRuntime& rt) {
  for (int32_t k = 0; k < sf_app_HvCanvas_sel_cnt; ++k) at(rt, sf_app_HvCanvas_cus_tip, at(rt, sf_app_HvCanvas_cus_sel, k)) = -1;
  sf_app_Delv_tip_no = -1;
  sf_app_HvCanvas_max_sel = std::min(kSlots, sf_app_HvCanvas_max_sel + sf_app_HvCanvas_sel_cnt);
  compact_window(rt);
  sf_app_HvCanvas_cas_cnt = 15;
  sf_app_HvCanvas_sec_cha = 0;
}

void action_keys(DojaRuntime& rt, int32_t canvas) {
  if (pressed(keys::kSoft1)) {
    if (sf_app_HvCanvas_sel_cnt > 0 && sf_app_HvCanvas_sel_mode != 2) {
      sf_app_HvCanvas_sel_cnt -= 1;
      at(rt, sf_app_HvCanvas_cus_flg, at(rt, sf_app_HvCanvas_cus_sel, sf_app_HvCanvas_sel_cnt)) = 1;
      at(rt, sf_app_HvCanvas_cus_sel, sf_app_HvCanvas_sel_cnt) = -1;
      if (sf_app_HvCanvas_sel_cnt == 0)
        for (int32_t s = 0; s < kSlots; ++s) at(rt, sf_app_HvCanvas_cus_flg, s) = 1;
    }
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(keys::kSelect) && sf_app_HvCanvas_sel_mode != 0) {
    bgmPlay(rt, 1, 11);
    if (sf_app_HvCanvas_sel_mode == 1) {
      CustomCommit(rt, canvas);
      compact_window(rt);
      sf_app_HvCanvas_cas_cnt = 15;
      sf_app_HvCanvas_sec_cha = 0;
    } else if (sf_app_HvCanvas_sec_cha != 0 && sf_app_HvCanvas_sel_cnt == 0) {
      redeal(rt);
    } else {
      add(rt);
    }
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(keys::kSelect)) {
    const int32_t p = sf_app_HvCanvas_sel_pos;
    if (sf_app_HvCanvas_sel_cnt < kMaxPicks && at(rt, sf_app_HvCanvas_cus_flg, p) == 1) {
      at(rt, sf_app_HvCanvas_cus_sel, sf_app_HvCanvas_sel_cnt) = p;
      at(rt, sf_app_HvCanvas_cus_flg, p) = 0;
      sf_app_HvCanvas_sel_cnt += 1;
      bgmPlay(rt, 1, 11);
    } else {
      bgmPlay(rt, 1, 12);
    }
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(keys::kSoft2)) {
    sf_app_HvCanvas_esc_mode = 1;
    if (sf_app_HvCanvas_noesc_flg != 0) {
      mes(rt, 152, 0, 3);
    } else {
      mes(rt, 121, 0, 3);
      sf_app_HvCanvas_yes_no = 2;
    }
    sf_app_HvCanvas_key_push = 0;
  }
}

void selection_frame(DojaRuntime& rt, int32_t canvas) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = 2;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 3;
  cursor_keys(rt);
  const int32_t g = sf_app_HvCanvas_scr_g;
  SprDraw(rt, 43, 2, 0, 40, 0);
  if (sf_app_HvCanvas_sec_cha != 0 && sf_app_HvCanvas_sel_cnt == 0) SprDraw(rt, 43, 61, 90, 179, 0);
  HpDraw(rt, sf_app_HvCanvas_delv, 120, 0);
  set_rgb(rt, g, 255, 255, 255);
  fill_rect(rt, g, 2, 202, 236, 36);
  // The enemies' names only on the battle's first turn.
  if (sf_app_HvCanvas_bat_time < 2) {
    for (int32_t i = 0; i < sf_app_HvCanvas_ene_cnt; ++i) {
      const int32_t name = at(rt, sf_app_HvCanvas_txt_name, i);
      StrDraw(rt, name, 235 - string_width(rt, sf_app_HvCanvas_font, name), 13 + 13 * i);
    }
  }
  TipSelCalc(rt, canvas);
  draw_grid(rt, canvas);
  draw_regular_mark(rt);
  draw_cursor(rt);
  action_keys(rt, canvas);
}

void leave_battle(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_bt_win = 0;  // an escape is no win
  sf_app_HvCanvas_res_page = 0;
  sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
  int32_t v;
  if (sf_app_HvCanvas_back_menu == 3) {
    bgmPlay(rt, 1, sf_app_HvCanvas_net_bgm);
    v = sf_app_HvCanvas_ivent_flg;
  } else {
    bgmPlay(rt, 1, 3);
    PicLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
    sf_app_HvCanvas_ivent_flg = 0;
    v = 0;
  }
  sf_app_HvCanvas_bat_ret = 1;
  if (v < 0) {
    sf_app_HvCanvas_now_hp = sf_app_Delv_hp;
    assist_auto_full_hp(rt);
  }
  sf_app_HvCanvas_esc_mode = 0;
}

// One frame of the escape dialogue; true when the battle was left (the call
// then ends).
bool escape_frame(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  if (sf_app_HvCanvas_esc_mode >= 2) field_under_window(rt, canvas);
  fill_rect(rt, g, 0, 160, 240, 80);
  set_rgb(rt, g, 255, 255, 255);
  fill_rect(rt, g, 2, 162, 236, 76);
  WinDraw(rt, canvas, 6);
  const bool done = MesWinDraw(rt, canvas, 0) != 0;
  if (sf_app_HvCanvas_yes_no != 0) {
    if (pressed(keys::kLeft)) {
      sf_app_HvCanvas_yes_no = 1;
      sf_app_HvCanvas_key_push = 0;
    } else if (pressed(keys::kRight)) {
      sf_app_HvCanvas_yes_no = 2;
      sf_app_HvCanvas_key_push = 0;
    }
  }
  if (!pressed(keys::kSelect)) return false;
  sf_app_HvCanvas_key_push = 0;
  switch (sf_app_HvCanvas_esc_mode) {
    case 1:
      if (!done) {
        sf_app_HvCanvas_mes_cnt = 90;
      } else {
        if (sf_app_HvCanvas_yes_no == 1) {
          sf_app_HvCanvas_esc_mode = 2;
          mes(rt, 122, 0, 3);
          sf_app_Delv_tip_no = -1;
          for (int32_t s = 0; s < kSlots; ++s) at(rt, sf_app_HvCanvas_cus_flg, s) = 1;
        } else {
          sf_app_HvCanvas_esc_mode = 0;
          field_under_window(rt, canvas);
        }
        sf_app_HvCanvas_yes_no = 0;
      }
      break;
    case 2:
      if (done) {
        if (EscCh(rt, canvas) == 1) {
          mes(rt, 123, 0, 3);
          sf_app_HvCanvas_esc_mode = 3;
        } else {
          mes(rt, 124, 0, 3);
          sf_app_HvCanvas_esc_mode = 4;
        }
      }
      break;
    case 3:
      if (!done) {
        sf_app_HvCanvas_mes_cnt = 90;
      } else {
        leave_battle(rt, canvas);
        return true;
      }
      break;
    case 4:
      if (!done) {
        sf_app_HvCanvas_mes_cnt = 90;
      } else {
        // The fight resumes without chips after the closing banner.
        sf_app_HvCanvas_cas_cnt = 15;
        sf_app_HvCanvas_esc_mode = 0;
      }
      break;
    default: break;
  }
  return false;
}

}  // namespace

void CustomMain(DojaRuntime& rt, int32_t canvas) {
  custom_screen_touch_input(rt);
  at(rt, sf_app_HvCanvas_soft_no, 0) = 0;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
  const int32_t g = sf_app_HvCanvas_scr_g;
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 200, 240, 40);
  if (sf_app_HvCanvas_esc_mode != 0) {
    if (escape_frame(rt, canvas)) return;
    // A dialogue that has just ended goes on into this frame's screen.
    if (sf_app_HvCanvas_esc_mode != 0) return;
  }
  // The chain's battle number (ren_idx) is 0 outside a chain of battles.
  if (sf_app_HvCanvas_pa_anm > 0) {
    custom_screen::advance_show(rt, canvas);
  } else if (sf_app_HvCanvas_ren_idx < 1 || sf_app_HvCanvas_bat_time != 0) {
    if (sf_app_HvCanvas_cas_cnt < 0) {
      custom_screen::opening_slide(rt, canvas);
    } else if (sf_app_HvCanvas_cas_cnt > 0) {
      custom_screen::closing_banner(rt, canvas);
    } else {
      selection_frame(rt, canvas);
    }
  } else {
    custom_screen::chain_banner(rt, canvas);
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
