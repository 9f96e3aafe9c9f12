// HvCanvas.TitleMain, scene -2: the menu, the episode-end sequence, the
// next-episode dialog and the resume dialog for an interrupted operation;
// and HvCanvas.MesSkipChk, which tells whether a message shows the page arrow.
#include "games/common/java_text.h"
#include "games/common/keys.h"
#include "games/vyr/data/data_common.h"
#include "games/vyr/hooks.h"
#include "games/vyr/save/restore_chain.h"
#include "games/vyr/shell/answer.h"
#include "games/vyr/shell/message_box.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;
using tovra::games::JavaStringBuffer;

namespace {

using namespace tovra::games::keys;

int32_t& key() { return sf_app_HvCanvas_key_press; }
// Compares the whole value instead of testing a bit, so a press that does not equal `bit` exactly
// stays pending. A match is cleared, and one press cannot also answer a later test in the same
// call.
bool take(int32_t bit) {
  if (key() != bit) return false;
  key() = 0;
  return true;
}
int32_t& sys_at(DojaRuntime& rt, int32_t i) { return sys(rt, i); }

void message_window(DojaRuntime& rt) { message_box(rt, sf_app_HvCanvas_scr_g); }

// The answer hand when a question is open, else the page arrow if wanted.
void pointer(DojaRuntime& rt, bool arrow) {
  if (sf_app_HvCanvas_yes_no != 0)
    SprDraw(rt, 58, 112, shell::answer_x(rt), 207, 0);
  else if (arrow)
    SprDraw(rt, 58, 151, 225, 222 + (sf_app_HvCanvas_frame_cnt / 3) % 2, 0);
}

// Below y 100 this is a gradient of 35 bands. Each fill reaches past the bottom and the next one,
// 4 pixels lower, paints over it; at i = 34 the colour is (184, 0, 50) from y 236 down. The fills
// must run top to bottom, before the images.
void title_picture(DojaRuntime& rt) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 0, 240, 240);
  for (int32_t i = 0; i <= 34; ++i) {
    set_rgb(rt, g, i * 190 / 35, 0, i * 52 / 35);
    fill_rect(rt, g, 0, 100 + 4 * i, 240, 240);
  }
  ImgDraw(rt, 2, 17, 8);
  ImgDraw(rt, 3, 173, 103);
}

// Starts next_episode_dialog at step 9 with the left answer chosen. That step does not call mes
// itself, so its text has to be set here.
void open_question(DojaRuntime& rt) {
  sf_app_HvCanvas_dlg_st = 1;
  sf_app_HvCanvas_yes_no = 1;
  sf_app_HvCanvas_title_sel = 0;
  sf_app_HvCanvas_title_dlg = 9;
  mes(rt, 0, 0, 10);
}

// yes_no is 0 with no question open, 1 for the left answer and 2 for the right. Without the first
// test an arrow key would bring up the hand where nothing is asked.
void answer_keys() {
  if (sf_app_HvCanvas_yes_no == 0) return;
  if (take(kLeft))
    sf_app_HvCanvas_yes_no = 1;
  else if (take(kRight))
    sf_app_HvCanvas_yes_no = 2;
}

// Needs a ScenarioInstall that left net_st at 0, because the loads read the chapter blocks it
// wrote. Both map loads pass keep as 1, so chap_map column 2 survives. Save comes last, once the
// new fields and tables are in place.
void episode_change(DojaRuntime& rt, int32_t canvas, int32_t n) {
  sf_app_HvCanvas_episode_no = n;
  sf_app_HvCanvas_machi_no = 0;
  sf_app_HvCanvas_back_menu = 5;
  at(rt, sf_app_HvCanvas_tbl_st, 0) = 0;
  sf_app_HvCanvas_now_bgm = -1;
  ChapterMapLoad(rt, canvas, 0, 1);
  ChapterMapLoad(rt, canvas, 1, 1);
  sf_app_HvCanvas_upd_st = -1;
  ChapterTblLoad(rt, canvas);
  Save(rt, canvas, 0);
}

void terminate(DojaRuntime& rt) { terminate_app(rt); }

// title_sel is the step. Steps 0, 2 and 3 wait for Select, while step 1 saves and moves on within
// one call.
void episode_end(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 0, 240, 240);
  message_window(rt);
  const bool eight = sf_app_HvCanvas_episode_no == 8;
  switch (sf_app_HvCanvas_title_sel) {
    case 0:
      mes(rt, eight ? 143 : 50, 0, 3);
      if (take(kSelect)) sf_app_HvCanvas_title_sel = 1;
      break;
    case 1:
      sf_app_HvCanvas_now_bgm = 3;
      Save(rt, canvas, 0);
      bgmPlay(rt, 1, 22);
      sf_app_HvCanvas_now_bgm = 0;
      sf_app_HvCanvas_title_sel = 2;
      break;
    case 2:
      mes(rt, 51, 0, 3);
      if (take(kSelect)) sf_app_HvCanvas_title_sel = 3;
      break;
    case 3:
      mes(rt, eight ? 145 : 52, 0, 3);
      if (take(kSelect)) {
        // TitleMain tests for wipe_mode 3 before dlg_st, so the dialog opened on the next line
        // could not be reached with the mode still set.
        sf_app_HvCanvas_wipe_mode = 0;
        open_question(rt);
      }
      break;
    default:
      break;
  }
  MesWinDraw(rt, 1);
  pointer(rt, true);
}

// title_dlg is the step. From 9 the left answer leads through 10 and 20 to 12 on success or 7 on
// failure, and the right answer leads to 8. Steps 12, 7 and 8 close the dialog on Select by
// zeroing dlg_st.
void next_episode_dialog(DojaRuntime& rt, int32_t canvas) {
  title_picture(rt);
  message_window(rt);
  answer_keys();
  bool arrow = true;
  switch (sf_app_HvCanvas_title_dlg) {
    case 9:
      if (take(kSelect)) {
        sf_app_HvCanvas_title_dlg = sf_app_HvCanvas_yes_no == 1 ? 10 : 8;
        sf_app_HvCanvas_yes_no = 0;
        arrow = false;
      }
      break;
    case 10:
      // The text is set one call ahead of the install in step 20, so that it can be drawn before
      // that long step starts.
      mes(rt, 3, 0, 10);
      sf_app_HvCanvas_title_dlg = 20;
      arrow = false;
      break;
    case 20:
      ScenarioInstall(rt, canvas, sf_app_HvCanvas_episode_no + 1);
      if (sf_app_HvCanvas_net_st != 0) {
        mes(rt, 139, 0, 3);
        sf_app_HvCanvas_title_dlg = 7;
      } else {
        episode_change(rt, canvas, sf_app_HvCanvas_episode_no + 1);
        sf_app_HvCanvas_now_bgm = 0;
        sf_app_HvCanvas_title_dlg = 12;
        // Cleared after episode_change has saved. While entry 65 is nonzero TitleMain falls to
        // resume_dialog, which hands it to redo as the operation code.
        sys_at(rt, 65) = 0;
        SysSave(rt);
      }
      key() = 0;
      break;
    case 12:
      mes(rt, 2, 0, 10);
      if (take(kSelect)) {
        sf_app_HvCanvas_title_sel = 0;
        sf_app_HvCanvas_dlg_st = 0;
      }
      break;
    case 7:
      mes(rt, 139, 0, 3);
      if (take(kSelect)) sf_app_HvCanvas_dlg_st = 0;
      break;
    case 8:
      mes(rt, 1, 0, 10);
      if (take(kSelect)) sf_app_HvCanvas_dlg_st = 0;
      break;
    default:
      break;
  }
  MesWinDraw(rt, 1);
  pointer(rt, arrow && MesSkipChk(rt, canvas) != 0);
}

// Step 4 of the resume dialog: the interrupted operation of `code` again.
void redo(DojaRuntime& rt, int32_t canvas, int32_t code) {
  // The outcome travels in net_st, which step 4 of resume_dialog reads after the call. In cases 1
  // and 7 the state changes that follow the install wait for a 0 there.
  switch (code) {
    case 1:
      ScenarioInstall(rt, canvas, sf_app_HvCanvas_episode_no + 1);
      if (sf_app_HvCanvas_net_st == 0) episode_change(rt, canvas, sf_app_HvCanvas_episode_no + 1);
      break;
    case 2:
      QuestInstall(rt, canvas, sys_at(rt, 64));
      QuestDataLoad(rt, canvas, 0, 0);
      break;
    case 4:
      ScenarioFlagClear(rt);
      sf_app_HvCanvas_quest_st = 0;
      sf_app_HvCanvas_quest_no = 0;
      break;
    case 5:
      Load(rt, canvas, 0);
      Save(rt, canvas, 2);
      sf_app_HvCanvas_now_bgm = 0;
      key() = 0;
      break;
    case 6:
      Load(rt, canvas, 2);
      // For this load 3 is the status that lets the redo go on. It is turned into 0 or 98 below,
      // since step 4 would count a 3 as failed.
      if (sf_app_HvCanvas_net_st == 3) {
        // As the options menu's load: a record that could not be stored is
        // a failed redo (98), and nothing is installed over it.
        const int32_t r = Save(rt, canvas, 0);
        sf_app_HvCanvas_net_st = r == 1 ? 0 : 98;
        sf_app_HvCanvas_now_bgm = 0;
        install_restored(rt, canvas);
      }
      // Step 4 would take 140 for a failure; finding title_sel already at 5, it skips its status
      // tests.
      if (sf_app_HvCanvas_net_st == 140) sf_app_HvCanvas_title_sel = 5;
      sf_app_HvCanvas_now_bgm = 0;
      break;
    case 7:
      ScenarioInstall(rt, canvas, 1);
      if (sf_app_HvCanvas_net_st == 0) {
        start_new_record(rt, canvas);
        sf_app_HvCanvas_now_bgm = 0;
        SysSave(rt);
      }
      break;
    default:
      break;
  }
}

// title_sel is the step: 0 and 1 are notices, 2 asks, 3 and 4 redo. Step 4 leads to 5 when done,
// to 6 to ask again, or to 8; refusing leads to 7, and 7 and 8 end the application. Step 5 clears
// entry 65, so while that is still set the dialog comes back.
void resume_dialog(DojaRuntime& rt, int32_t canvas) {
  title_picture(rt);
  message_window(rt);
  answer_keys();
  switch (sf_app_HvCanvas_title_sel) {
    case 0:
      mes(rt, 90, 0, 3);
      if (take(kSelect)) sf_app_HvCanvas_title_sel = 1;
      break;
    case 1:
      mes(rt, 91, 0, 3);
      if (take(kSelect)) {
        sf_app_HvCanvas_title_sel = 2;
        mes(rt, 18, 0, 10);
        sf_app_HvCanvas_yes_no = 1;
      }
      break;
    case 2:
      if (take(kSelect)) {
        sf_app_HvCanvas_title_sel = sf_app_HvCanvas_yes_no == 1 ? 3 : 7;
        sf_app_HvCanvas_yes_no = 0;
      }
      break;
    case 3:
      mes(rt, 96, 0, 3);
      sf_app_HvCanvas_title_sel = 4;
      break;
    case 4: {
      const int32_t code = sys_at(rt, 65);
      redo(rt, canvas, code);
      const int32_t st = sf_app_HvCanvas_net_st;
      if (sf_app_HvCanvas_title_sel == 5) {
        // Code 6 found no save on the service: nothing to redo.
      } else if (st == 0) {
        if (code == 2) {
          // redo does not set quest_no for code 2. It is taken from entry 64 once the status is 0,
          // then saved, so a failed install leaves it alone.
          sf_app_HvCanvas_quest_no = sys_at(rt, 64);
          Save(rt, canvas, 0);
        }
        sf_app_HvCanvas_title_sel = 5;
      } else if (st == 15) {
        sf_app_HvCanvas_title_sel = 8;
        sys_at(rt, 50) = -1;
        SysSave(rt);
      } else {
        // Any other status is a failed redo: say so and ask again, so that
        // the interrupted operation is never marked as done.
        sf_app_HvCanvas_title_sel = 6;
      }
      key() = 0;
      break;
    }
    case 5:
      mes(rt, 49, 0, 3);
      if (take(kSelect)) {
        sys_at(rt, 65) = 0;
        SysSave(rt);
        // title_sel doubles as the menu's cursor, and the menu is reachable again now that entry
        // 65 is 0.
        sf_app_HvCanvas_title_sel = 0;
      }
      break;
    case 6:
      mes(rt, 88, 0, 3);
      if (take(kSelect)) {
        mes(rt, 18, 0, 10);
        sf_app_HvCanvas_yes_no = 1;
        sf_app_HvCanvas_title_sel = 2;
      }
      break;
    case 7:
      mes(rt, 98, 0, 3);
      if (take(kSelect)) terminate(rt);
      break;
    case 8:
      mes(rt, 161, 0, 3);
      if (take(kSelect)) terminate(rt);
      break;
    default:
      break;
  }
  MesWinDraw(rt, 1);
  pointer(rt, MesSkipChk(rt, canvas) != 0);
}

void continue_game(DojaRuntime& rt, int32_t canvas) {
  if (choose_continue_slot(rt, canvas) == 0) {
    key() = 0;
    return;
  }
  bgmPlay(rt, 0, 0);
  Load(rt, canvas, 0);
  AreaLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
  sf_app_HvCanvas_tip_sel = -1;
  TipSort(rt, canvas, 0);
  ItemListMake(rt, 0);
  sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
  if (sf_app_HvCanvas_scene == 5) AreaLoad(rt, canvas, sf_app_HvCanvas_machi_no, 1);
  // The position in force after Load is kept across MapLoad and put back, so the player resumes
  // there whatever MapLoad does to these fields.
  const int32_t x = sf_app_HvCanvas_map_x, y = sf_app_HvCanvas_map_y;
  sf_app_HvCanvas_title_sel = 0;
  MapLoad(rt, canvas, sf_app_HvCanvas_map_no, 0);
  sf_app_HvCanvas_map_x = x;
  sf_app_HvCanvas_map_y = y;
  sf_app_HvCanvas_play_base = tovra::games::java_current_time_millis(rt);
  sf_app_HvCanvas_now_bgm = sf_app_HvCanvas_scene == 3 ? sf_app_HvCanvas_net_bgm : 3;
  // episode_change leaves upd_st negative. TblLoad then runs in place of the final bgmPlay, and
  // the reset to 0 makes this a one-time step; in episode 1 the play time also restarts.
  if (sf_app_HvCanvas_upd_st < 0) {
    if (sf_app_HvCanvas_episode_no == 1) sf_app_HvCanvas_play_sec = 0;
    TblLoad(rt, canvas, 1, 0);
    sf_app_HvCanvas_now_bgm = -1;
    sf_app_HvCanvas_upd_st = 0;
  } else {
    bgmPlay(rt, 1, sf_app_HvCanvas_now_bgm);
  }
  key() = 0;
}

void centred(DojaRuntime& rt, int32_t text, int32_t y) {
  StrDraw(rt, text, (240 - string_width(rt, sf_app_HvCanvas_font, text)) / 2, y);
}

void menu(DojaRuntime& rt, int32_t canvas) {
  title_picture(rt);
  // The third row exists with upd_st at 1 or 2 and an episode up to 8. The cursor wraps at `last`,
  // which must agree with the rows drawn below.
  const bool update = (sf_app_HvCanvas_upd_st == 1 || sf_app_HvCanvas_upd_st == 2) && sf_app_HvCanvas_episode_no < 9;
  const int32_t last = update ? 2 : 1;
  if (sf_app_HvCanvas_debug_flg != 0) {
    if (take(kKey1)) {
      sf_app_HvCanvas_upd_st = (sf_app_HvCanvas_upd_st + 1) % 2;
    } else if (take(kLeft)) {
      if (sf_app_HvCanvas_title_sel == 2) sf_app_HvCanvas_episode_no -= 1;
    } else if (take(kRight)) {
      if (sf_app_HvCanvas_title_sel == 2) sf_app_HvCanvas_episode_no += 1;
    } else if (take(kSoft1)) {
      sf_app_HvCanvas_scene = 0;
      return;
    }
  }
  if (take(kUp)) {
    if (--sf_app_HvCanvas_title_sel < 0) sf_app_HvCanvas_title_sel = last;
  } else if (take(kDown)) {
    if (++sf_app_HvCanvas_title_sel > last) sf_app_HvCanvas_title_sel = 0;
  } else if (key() == kSoft1) {
    terminate(rt);
  }
  at(rt, sf_app_HvCanvas_soft_no, 0) = 8;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;

  set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 255);
  const int32_t ep = sf_app_HvCanvas_episode_no;
  JavaStringBuffer label(rt);
#if VYR_BUILD_EN
  if (ep < 9)
    label.lit("- Chapter ").num(ep).lit(" -");
  else
    label.lit("- Chapter 8+ -");
  EnStrDrawCenter(rt, label.to_string(), 120, 140);
#else
  if (ep < 9)
    StrDraw(rt, label.lit("- 第 ").num(ep).lit(" 話 -").to_string(), 88, 140);
  else
    StrDraw(rt, label.lit("- 第 8 話＋ -").to_string(), 82, 140);
#endif
  centred(rt, at(rt, sf_app_HvCanvas_title_str, 0), 165);
  centred(rt, at(rt, sf_app_HvCanvas_title_str, 1), 180);
  if (update) {
    JavaStringBuffer row(rt);
#if VYR_BUILD_EN
    // The row names the episode to come: at 3 it offers 4, and at 8 it offers 8+, the label used
    // from 9 on.
    if (ep < 8)
      row.str(at(rt, sf_app_HvCanvas_title_str, 6)).num(ep + 1);
    else
      row.lit("UPDATE TO CH.8+");
#else
    if (ep < 8)
      row.num(ep + 1).str(at(rt, sf_app_HvCanvas_title_str, 6));
    else
      row.lit("8話＋に更新");
#endif
    centred(rt, row.to_string(), 195);
  }
  static constexpr int32_t kEmblemX[6] = {23, 57, 90, 124, 157, 188};
  for (int32_t i = 0; i < 6; ++i)
    if (sys_at(rt, 58 + i) != 0) SprDraw(rt, 58, 164 + i, kEmblemX[i], i == 0 ? 209 : 220, 0);
  // The hand moves through x 55 to 57, one step every two frames, and 15 pixels down per row to
  // match the text rows' spacing.
  SprDraw(rt, 58, 112, 55 + (sf_app_HvCanvas_frame_cnt / 2) % 3, 150 + 15 * sf_app_HvCanvas_title_sel, 0);

  if (key() != kSelect) return;
  key() = 0;
  if (sf_app_HvCanvas_title_sel == 0) {
    continue_game(rt, canvas);
  } else if (sf_app_HvCanvas_title_sel == 1) {
    sf_app_HvCanvas_opt_flg = 1;
  } else {
    open_question(rt);
  }
}

}  // namespace

// Returns 0 when the last message is one of the eight listed, which hides the arrow in the dialogs
// above, and 1 otherwise. The loop bound must follow the list's length.
int32_t MesSkipChk(DojaRuntime& rt, int32_t) {
  const int32_t table = tovra::games::new_int_array_of(rt, {24, 48, 63, 69, 74, 80, 86, 96});
  for (int32_t i = 0; i < 8; ++i)
    if (at(rt, table, i) == sf_app_HvCanvas_mes_last) return 0;
  return 1;
}

#if VYR_BUILD_EN
// Tab stops lie 13 spaces apart in the current font: with a space 3 pixels wide, stop 2 is at x
// 78.
int32_t EnTabX(DojaRuntime& rt, int32_t n) {
  return n * 13 * string_width(rt, sf_app_HvCanvas_font, tovra::new_string_literal(rt, " "));
}
#endif

// One screen runs per call, and the order of the tests is their priority. dlg_st comes before
// entry 65, so the resume dialog cannot cut into the next-episode steps even while an operation
// code is set.
void TitleMain(DojaRuntime& rt, int32_t canvas) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = 0;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
  if (sf_app_HvCanvas_wipe_mode == 3) {
    episode_end(rt, canvas);
  } else if (sf_app_HvCanvas_opt_flg != 0) {
    OptionMenu(rt, canvas);
  } else if (sf_app_HvCanvas_dlg_st != 0) {
    next_episode_dialog(rt, canvas);
  } else if (sys_at(rt, 65) != 0) {
    resume_dialog(rt, canvas);
  } else {
    menu(rt, canvas);
  }
}

}  // namespace vyr::VYR_NS::HvCanvas
