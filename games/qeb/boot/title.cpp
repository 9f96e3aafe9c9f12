// HvCanvas.TitleMain, the method of scene -2: the title picture with its
// menu, the chapter update sequence and the chapter-end sequence.
#include <string>

#include "games/common/jlib.h"
#include "games/qeb/boot/chapter_update.h"
#include "games/common/keys.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"


namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;
using namespace tovra::games::keys;

namespace {

// Gives 0, 1 or 2 and holds each value for two frames: frame 9 gives 9 / 2 = 4 and 4 % 3 = 1. The
// cursors add it to their x, so they slide by up to two pixels.
int32_t blink() { return (sf_app_HvCanvas_frame_cnt / 2) % 3; }

// Compares the whole latch and does not mask a bit, so a latch that holds two bits at once matches
// neither. A press stays in key_push until a handler writes 0, which is why the handlers that act
// on a key clear it themselves.
bool key(int32_t bit) { return sf_app_HvCanvas_key_push == bit; }

// Splits the space left over from the 240-pixel width: a text 100 pixels wide starts at x = 70. A
// text wider than the screen gets a negative x and is cut on both sides.
void draw_centred(DojaRuntime& rt, int32_t text, int32_t y) {
  StrDraw(rt, text, (240 - string_width(rt, sf_app_HvCanvas_font, text)) / 2, y);
}

void page_marker(DojaRuntime& rt) { SprDraw(rt, 44, 108, 225, 222 + (sf_app_HvCanvas_frame_cnt / 3) % 2, 0); }

void answer_cursor(DojaRuntime& rt) {
#if QEB_BUILD_EN
  // The first answer puts the cursor at 55 plus the width StrWidth gives for index 0, the second
  // at 55 plus the width for index 1, so the place follows the text.
  const int32_t x = 55 + StrWidth(rt, sf_app_HvCanvas_yes_no - 1) + blink();
#else
  // Fixed places: answer 1 gives 96 - 41 = 55 and answer 2 gives 192 - 41 = 151, before the blink
  // offset.
  const int32_t x = 96 * sf_app_HvCanvas_yes_no - 41 + blink();
#endif
  SprDraw(rt, 44, 33, x, 207, 0);
}

std::string literal(DojaRuntime& rt, const char* s) { return rt.get(tovra::new_string_literal(rt, s)).text; }

// Decides whether the cursor can reach row 3 of the menu. From chapter 8 on there is no further
// chapter to offer.
bool update_offered() { return sf_app_HvCanvas_chap_st >= 1 && sf_app_HvCanvas_chap_no < 8; }

void start_game(DojaRuntime& rt, int32_t canvas) {
  // A result of 0 gives up the start before anything is loaded, and the menu simply runs again in
  // the next frame.
  if (choose_continue_slot(rt, canvas) == 0) return;
  bgmPlay(rt, 0, 0);
  Load(rt, canvas, 0);
  // With flag 0 PicLoad leaves the town tables and the event alone; it only repaints the buffer
  // and resets the town state.
  PicLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
  sf_app_HvCanvas_sort_key = -1;
  TipSort(rt, canvas, 0);
  ItemListMake(rt, 0);
  sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
  // Scene 5 also needs the town's record, picture and event, so PicLoad runs once more with flag
  // 1.
  if (sf_app_HvCanvas_back_menu == 5) PicLoad(rt, canvas, sf_app_HvCanvas_machi_no, 1);
  // MapLoad runs between this copy and the write-back below, so the map position from before the
  // call holds, whatever the call leaves in map_x and map_y.
  const int32_t keep_x = sf_app_HvCanvas_map_x;
  const int32_t keep_y = sf_app_HvCanvas_map_y;
  sf_app_HvCanvas_menu_cur = 0;
  MapLoad(rt, canvas, sf_app_HvCanvas_map_no, 0);
  sf_app_HvCanvas_map_x = keep_x;
  sf_app_HvCanvas_map_y = keep_y;
  // The title's own rule: the Viruruduri continues with the area music of the
  // saved game (area_bgm); the map load's net_bgm is not read here.
  sf_app_HvCanvas_now_bgm = sf_app_HvCanvas_scene == 3 ? sf_app_HvCanvas_area_bgm : 3;
  if (sf_app_HvCanvas_chap_st < 0) {
    // A new chapter opens with its first event and without music.
    TblLoad(rt, canvas, 1, 0);
    // No bgmPlay follows in this branch; chap_st goes to 0, so the negative state that marks a new
    // chapter is used up.
    sf_app_HvCanvas_now_bgm = -1;
    sf_app_HvCanvas_chap_st = 0;
  } else {
    bgmPlay(rt, 1, sf_app_HvCanvas_now_bgm);
  }
}

void menu(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  // Debug keys: key 1 steps chap_st through 0, 1 and 2, left and right change the chapter while
  // the cursor is on row 3, and soft key 1 leaves for scene 0 before anything is drawn.
  if (sf_app_HvCanvas_debug_flg != 0) {
    if (key(kKey1)) {
      sf_app_HvCanvas_chap_st = (sf_app_HvCanvas_chap_st + 1) % 3;
      sf_app_HvCanvas_key_push = 0;
    }
    if (key(kLeft) && sf_app_HvCanvas_menu_cur == 3) {
      sf_app_HvCanvas_chap_no -= 1;
      sf_app_HvCanvas_key_push = 0;
    }
    if (key(kRight) && sf_app_HvCanvas_menu_cur == 3) {
      sf_app_HvCanvas_chap_no += 1;
      sf_app_HvCanvas_key_push = 0;
    }
    if (key(kSoft1)) {
      sf_app_HvCanvas_scene = 0;
      sf_app_HvCanvas_key_push = 0;
      return;
    }
  }
  // Read after the debug keys, so a changed chapter or state already counts for the cursor in this
  // frame.
  const bool offered = update_offered();
  if (key(kUp)) {
    // The rows are 0, 1 and 3; there is no row 2. With an update on offer, up runs 0, 3, 1, 0,
    // otherwise it swaps 0 and 1. Row 3 has its own way out, so the cursor can leave it even when
    // the offer has gone.
    sf_app_HvCanvas_menu_cur = sf_app_HvCanvas_menu_cur == 0 ? (offered ? 3 : 1) : sf_app_HvCanvas_menu_cur == 1 ? 0 : sf_app_HvCanvas_menu_cur == 3 ? 1 : sf_app_HvCanvas_menu_cur;
    sf_app_HvCanvas_key_push = 0;
  } else if (key(kDown)) {
    sf_app_HvCanvas_menu_cur = sf_app_HvCanvas_menu_cur == 0 ? 1 : sf_app_HvCanvas_menu_cur == 1 ? (offered ? 3 : 0) : sf_app_HvCanvas_menu_cur == 3 ? 0 : sf_app_HvCanvas_menu_cur;
    sf_app_HvCanvas_key_push = 0;
  } else if (key(kSoft1) && sf_app_HvCanvas_debug_flg == 0) {
    terminate_app(rt);
  }
  *iaload(rt, sf_app_HvCanvas_soft_no, 0) = 8;
  *iaload(rt, sf_app_HvCanvas_soft_no, 1) = 0;

  set_rgb(rt, g, 0, 0, 0);
  const std::string chap = std::to_string(sf_app_HvCanvas_chap_no);
  if constexpr (kEnBuild) {
    StrDraw(rt, tovra::new_string(rt, literal(rt, "Ch.") + chap), 189, 150);
  } else {
    StrDraw(rt, tovra::new_string(rt, literal(rt, "第 ") + chap + literal(rt, " 話")), 180, 150);
  }
  draw_centred(rt, *iaload(rt, sf_app_HvCanvas_title_str, 0), 185);
  draw_centred(rt, *iaload(rt, sf_app_HvCanvas_title_str, 1), 200);
  if ((sf_app_HvCanvas_chap_st == 1 || sf_app_HvCanvas_chap_st == 2) && sf_app_HvCanvas_chap_no < 8) {
    const std::string next = std::to_string(sf_app_HvCanvas_chap_no + 1);
    const std::string row = text(rt, *iaload(rt, sf_app_HvCanvas_title_str, 3));
    draw_centred(rt, tovra::new_string(rt, kEnBuild ? row + next : next + row), 230);
  }
  // Each word from sys_blk[58] to sys_blk[63] that is not 0 shows a pair of sprites at the same
  // place, 12 pixels further right per index: i = 5 lands at x = 226.
  for (int32_t i = 0; i < 6; ++i) {
    if (*iaload(rt, sf_app_HvCanvas_sys_blk, 58 + i) == 0) continue;
    SprDraw(rt, 44, 131 + i, 166 + 12 * i, 173, 0);
    SprDraw(rt, 44, 137 + i, 166 + 12 * i, 173, 0);
  }
  // Each row is 15 pixels high and the cursor's y is 15 less than that of the row's text: row 3
  // gives 170 + 45 = 215 for the text at 230.
  SprDraw(rt, 44, 33, 60 + blink(), 170 + 15 * sf_app_HvCanvas_menu_cur, 0);

  if (!key(kSelect)) return;  // other keys stay latched
  // Cleared before the action, because the update sequence also reacts to select and would take
  // the same press as its answer in the next frame.
  sf_app_HvCanvas_key_push = 0;
  switch (sf_app_HvCanvas_menu_cur) {
    case 0: start_game(rt, canvas); break;
    case 1: sf_app_HvCanvas_opt_st = 1; break;
    case 3:
      if (sf_app_HvCanvas_chap_st == 1 || sf_app_HvCanvas_chap_st == 2) {
        // mes_flg sends the following frames to update(), and yes_no = 1 opens the question with
        // the first answer chosen. Entry is at step 4, past the save steps 1 to 3.
        sf_app_HvCanvas_mes_flg = 1;
        sf_app_HvCanvas_yes_no = 1;
        sf_app_HvCanvas_menu_cur = 0;
        sf_app_HvCanvas_title_step = 4;
        mes(rt, 0, 0, 10);
      }
      break;
    default: break;
  }
}

void install_next(DojaRuntime& rt, int32_t canvas) {
  // A failed install leaves sys_blk[39] set until one succeeds.
  sf_app_HvCanvas_title_step = boot::chapter_update(rt, canvas) ? 7 : 15;
}

// Runs one step of the update sequence per frame. title_step picks the message and the reaction to
// select; setting mes_flg to 0 hands control back to the menu.
void update(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 160, 240, 80);
  set_rgb(rt, g, 255, 255, 255);
  fill_rect(rt, g, 2, 162, 236, 76);
  // yes_no is 0 when no question is open, otherwise 1 or 2 for the chosen answer, so left and
  // right do nothing on plain messages.
  if (sf_app_HvCanvas_yes_no != 0) {
    if (key(kLeft)) {
      sf_app_HvCanvas_yes_no = 1;
      sf_app_HvCanvas_key_push = 0;
    } else if (key(kRight)) {
      sf_app_HvCanvas_yes_no = 2;
      sf_app_HvCanvas_key_push = 0;
    }
  }
  const bool select = key(kSelect);
  bool answered = false;  // a question was answered in this frame
  // Uses up the press before acting, so one press moves the sequence by one step only.
  auto on_select = [&](auto act) {
    if (!select) return;
    sf_app_HvCanvas_key_push = 0;
    act();
  };
  // Goes to the first step for answer 1 and to the second for anything else, then closes the
  // question. The step before must have set yes_no, or select would take the second way without
  // asking.
  auto answer = [&](int32_t first, int32_t second) {
    on_select([&] {
      sf_app_HvCanvas_title_step = sf_app_HvCanvas_yes_no == 1 ? first : second;
      sf_app_HvCanvas_yes_no = 0;
      answered = true;
    });
  };
  switch (sf_app_HvCanvas_title_step) {
    case 0:
      mes(rt, 41, 0, 3);
      answer(1, 8);
      break;
    // Needs no key: it shows the message for one frame, so that it is drawn before step 2 starts
    // saving.
    case 1:
      mes(rt, 96, 0, 3);
      sf_app_HvCanvas_title_step = 2;
      break;
    case 2:
      sf_app_HvCanvas_io_st = 0;
      sf_app_HvCanvas_title_step = 3;
      sf_app_HvCanvas_chap_st = 2;
      // Set for the duration of Save by the same rule as in start_game, with back_menu in place of
      // the scene, and put back to 0 straight after.
      sf_app_HvCanvas_now_bgm = sf_app_HvCanvas_back_menu == 3 ? sf_app_HvCanvas_area_bgm : 3;
      Save(rt, canvas, 0);
      sf_app_HvCanvas_now_bgm = 0;
      // Drops a key latched before or during the save, which would otherwise dismiss the message
      // of step 3 unseen.
      sf_app_HvCanvas_key_push = 0;
      break;
    case 3:
      mes(rt, 46, 0, 3);
      on_select([&] {
        mes(rt, 0, 0, 10);
        sf_app_HvCanvas_title_step = 4;
        sf_app_HvCanvas_yes_no = 1;
      });
      break;
    case 4:
      mes(rt, 0, 0, 10);
      answer(5, 13);
      break;
    // As with step 1, the message gets a frame of its own before step 6 begins the install.
    case 5:
      mes(rt, 3, 0, 10);
      sf_app_HvCanvas_title_step = 6;
      break;
    case 6:
      install_next(rt, canvas);
      sf_app_HvCanvas_key_push = 0;
      break;
    case 7:
      mes(rt, 2, 0, 10);
      on_select([&] {
        sf_app_HvCanvas_menu_cur = 0;
        sf_app_HvCanvas_mes_flg = 0;
      });
      break;
    case 8:
      mes(rt, 42, 0, 3);
      on_select([&] { sf_app_HvCanvas_title_step = 9; });
      break;
    case 9:
      mes(rt, 43, 0, 3);
      on_select([&] { sf_app_HvCanvas_mes_flg = 0; });
      break;
    case 13:
      mes(rt, 1, 0, 10);
      on_select([&] { sf_app_HvCanvas_mes_flg = 0; });
      break;
    // After a failed install the sequence offers a retry through step 5 or ends the application in
    // step 17; it returns to the menu only after an install succeeds.
    case 15:
      mes(rt, 88, 0, 3);
      on_select([&] {
        sf_app_HvCanvas_title_step = 16;
        mes(rt, 18, 0, 10);
        sf_app_HvCanvas_yes_no = 1;
      });
      break;
    case 16:
      mes(rt, 18, 0, 10);
      answer(5, 17);
      break;
    case 17:
      mes(rt, 98, 0, 3);
      on_select([&] { terminate_app(rt); });
      break;
    default: break;
  }
  MesWinDraw(rt, canvas, 1);
  // In the frame of an answer yes_no is already 0 while the next step has not set its message yet,
  // so answered holds back the page marker for that frame.
  if (sf_app_HvCanvas_yes_no != 0) {
    answer_cursor(rt);
  } else if (!answered && MesSkipChk(rt, canvas) != 0) {
    page_marker(rt);
  }
}

// Here menu_cur serves as the step counter, 0 to 2, for as long as machi_w2 is 3.
void chapter_end(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 0, 240, 240);
  set_rgb(rt, g, 255, 255, 255);
  fill_rect(rt, g, 2, 162, 236, 76);
  switch (sf_app_HvCanvas_menu_cur) {
    case 0:
      mes(rt, 50, 0, 3);
      if (key(kSelect)) {
        sf_app_HvCanvas_menu_cur = 1;
        sf_app_HvCanvas_key_push = 0;
      }
      break;
    // Lasts one frame without a key: now_bgm is 3 only while Save runs, then 0 again.
    case 1:
      sf_app_HvCanvas_now_bgm = 3;
      Save(rt, canvas, 0);
      bgmPlay(rt, 1, 11);
      sf_app_HvCanvas_now_bgm = 0;
      sf_app_HvCanvas_menu_cur = 2;
      break;
    case 2:
      mes(rt, 51, 0, 3);
      if (key(kSelect)) {
        // Clearing machi_w2 ends this sequence, and mes_flg with step 4 makes TitleMain run
        // update() instead.
        sf_app_HvCanvas_machi_w2 = 0;
        sf_app_HvCanvas_mes_flg = 1;
        sf_app_HvCanvas_yes_no = 1;
        sf_app_HvCanvas_menu_cur = 0;
        sf_app_HvCanvas_title_step = 4;
        mes(rt, 0, 0, 10);
        sf_app_HvCanvas_key_push = 0;
        return;  // the update sequence takes over from the next frame
      }
      break;
    default: break;
  }
  MesWinDraw(rt, canvas, 1);
  page_marker(rt);
}

}  // namespace

void TitleMain(DojaRuntime& rt, int32_t canvas) {
  *iaload(rt, sf_app_HvCanvas_soft_no, 0) = 0;
  *iaload(rt, sf_app_HvCanvas_soft_no, 1) = 0;
  // The order sets the precedence: the chapter end comes before the options, and both before the
  // title picture and its menu.
  if (sf_app_HvCanvas_machi_w2 == 3) {
    chapter_end(rt, canvas);
    return;
  }
  if (sf_app_HvCanvas_opt_st != 0) {
    OptionMenu(rt, canvas);
    return;
  }
  const int32_t g = sf_app_HvCanvas_scr_g;
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 0, 240, 240);
  // A pulse of 26 frames: red climbs from 125 at k = 0 to 255 at k = 13, then falls from 245 at k
  // = 14 to 135 at k = 25, so it stays within a colour byte.
  const int32_t k = sf_app_HvCanvas_frame_cnt % 26;
  const int32_t red = k < 14 ? 125 + 10 * k : 125 + 10 * (26 - k);
  set_rgb(rt, g, red, 0, 0);
  // Both red areas are filled before the images, which are drawn over them.
  fill_rect(rt, g, 112, 32, 54, 20);
  fill_rect(rt, g, 64, 53, 95, 75);
  ImgDraw(rt, 2, 0, 0);
  ImgDraw(rt, 3, kEnBuild ? 180 : 178, 123);
  if (sf_app_HvCanvas_mes_flg == 0) {
    menu(rt, canvas);
  } else {
    update(rt, canvas);
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
