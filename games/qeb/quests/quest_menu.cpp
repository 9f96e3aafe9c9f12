// HvCanvas.QuestMenu, scene 6: the town's quest counter. The list of quests
// on offer, their descriptions, taking one (its install), and reviewing or
// abandoning the quest in progress.
#include "games/common/jlib.h"
#include "games/common/keys.h"
#include "games/qeb/menus/vod_common.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;
using namespace tovra::games::keys;

namespace {

// Rows visible at once. Ten quest slots are read elsewhere in this screen, so with a full list
// quest_top runs from 0 to 3 and the cursor stays within quest_top to quest_top + 6.
constexpr int32_t kRows = 7;

// Pixel offset that makes the hand sway: each value lasts two frames, so frames 0 to 5 give 0, 0,
// 1, 1, 2, 2.
int32_t blink() { return (sf_app_HvCanvas_frame_cnt / 2) % 3; }

// A quest text (kind 6); the state after it is the state the load left + 1.
void text_next(DojaRuntime& rt, int32_t n) {
  mes(rt, n, 0, 6);
  sf_app_HvCanvas_yes_no = 0;
  sf_app_HvCanvas_mes_flg = 1;
  sf_app_HvCanvas_quest_mode = 0;
  sf_app_HvCanvas_quest_st += 1;
}

// Goes back to the top of the list: cursor and scroll are both reset, so a caller that wants to
// keep the player's row has to set the list state itself, as the "no" answer in state 8 does.
void to_list(DojaRuntime& rt) {
  mes(rt, 54, 0, 3);
  sf_app_HvCanvas_quest_top = 0;
  sf_app_HvCanvas_quest_cur = 0;
  sf_app_HvCanvas_mes_flg = 0;
  sf_app_HvCanvas_yes_no = 0;
  sf_app_HvCanvas_quest_mode = 1;
  sf_app_HvCanvas_quest_st = 3;
}

// Relies on the text before it having set mes_flg and quest_mode; only the question, its default
// answer "yes" and the state that reads the answer are set here.
void take_question(DojaRuntime& rt) {
  mes(rt, 4, 0, 10);
  sf_app_HvCanvas_yes_no = 1;
  sf_app_HvCanvas_quest_st = 8;
}

void leave(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_yes_no = 0;
  sf_app_HvCanvas_quest_mode = 0;
  sf_app_HvCanvas_mes_flg = 0;
  PicLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
  sf_app_HvCanvas_scene = 5;
}

// Blocks inside the frame. The old key is cleared first so that the press that led here does not
// end the wait, and the new key is left in key_push for the caller.
void wait_key(DojaRuntime& rt) {
  sf_app_HvCanvas_key_push = 0;
  while (sf_app_HvCanvas_key_push == 0) rt.idle_frame();
}

// Puts the quest under the cursor in place. The order matters: the operation mark and quest number
// are stored first, then the files are written, then the game is saved, and the mark is cleared
// last. An interruption at any point between therefore leaves a mark that says which quest was
// being installed.
void install(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_io_st = 0;
  at(rt, sf_app_HvCanvas_sys_blk, 39) = 2;
  at(rt, sf_app_HvCanvas_sys_blk, 38) = at(rt, sf_app_HvCanvas_quest_no, sf_app_HvCanvas_quest_cur);
  SysSave(rt);
  QuestInstall(rt, canvas, 0, at(rt, sf_app_HvCanvas_sys_blk, 38));
  if (sf_app_HvCanvas_io_st != 0) {
    mes(rt, 58, 0, 3);
    sf_app_HvCanvas_yes_no = 0;
    sf_app_HvCanvas_io_st = 0;
    // The mark stays at 2 here. State -5 waits for a key and asks whether to retry; "yes" comes
    // back through state -4 and "no" ends the application.
    sf_app_HvCanvas_quest_st = -5;
  } else {
    sf_app_HvCanvas_quest_date = sf_app_HvCanvas_svc_date;
    // Set before Save, just as abandon clears the same field before its own Save.
    sf_app_HvCanvas_quest_act = at(rt, sf_app_HvCanvas_sys_blk, 38);
    Save(rt, canvas, 0);
    // A quest in place but not saved is shown as such, and its operation
    // stays marked for the next start.
    const bool saved = sf_app_HvCanvas_io_st == 0;
    if (saved) {
      mes(rt, 68, 0, 3);
    } else {
      vod::show_save_failure(rt, canvas);
    }
    sf_app_HvCanvas_yes_no = 0;
    sf_app_HvCanvas_quest_mode = 1;
    sf_app_HvCanvas_mes_flg = 1;
    sf_app_HvCanvas_quest_cur = 0;
    sf_app_HvCanvas_quest_top = 0;
    sf_app_HvCanvas_quest_st = 2;
    if (saved) {
      // Cleared in a second SysSave, and only once Save has reported success.
      at(rt, sf_app_HvCanvas_sys_blk, 39) = 0;
      SysSave(rt);
    }
  }
  // Drops keys pressed during the install; QuestMenu tests key_push later in this same frame and
  // would otherwise apply them to the result message.
  sf_app_HvCanvas_key_push = 0;
}

// False when the save after the reset failed: the operation then stays
// marked for the next start.
bool abandon(DojaRuntime& rt, int32_t canvas) {
  // Same bracket as install, with 4 as the mark: it is stored before QuestReset touches the area
  // and cleared only after a good Save.
  at(rt, sf_app_HvCanvas_sys_blk, 39) = 4;
  SysSave(rt);
  QuestReset(rt, canvas);
  sf_app_HvCanvas_quest_clr = 0;
  sf_app_HvCanvas_quest_act = 0;
  Save(rt, canvas, 0);
  if (sf_app_HvCanvas_io_st != 0) return false;
  at(rt, sf_app_HvCanvas_sys_blk, 39) = 0;
  SysSave(rt);
  return true;
}

// Runs on SELECT once the current message has been shown whole. State and answer are copied first
// because the branches overwrite both while still needing the old values.
void select_action(DojaRuntime& rt, int32_t canvas) {
  const int32_t st = sf_app_HvCanvas_quest_st;
  const bool yes = sf_app_HvCanvas_yes_no == 1;
  if (st == 1) {
    leave(rt, canvas);
  } else if (st == 2 || st >= 15) {
    to_list(rt);
  } else if (st == 3) {
    // The quest in progress skips its description and the offer to take it, and goes straight to
    // the review question of state 10.
    if (at(rt, sf_app_HvCanvas_quest_no, sf_app_HvCanvas_quest_cur) == sf_app_HvCanvas_quest_act) {
      mes(rt, 60, 0, 3);
      sf_app_HvCanvas_yes_no = 1;
      sf_app_HvCanvas_quest_mode = 0;
      sf_app_HvCanvas_mes_flg = 1;
      sf_app_HvCanvas_quest_st = 10;
    } else {
      text_next(rt, 3 * sf_app_HvCanvas_quest_cur);
    }
  } else if (st == 4 || st == 5) {
    // Each list entry owns three consecutive texts. State 3 shows the first, states 4 and 5 the
    // second and third: with the cursor on 2 the numbers are 6, 7 and 8.
    text_next(rt, 3 * sf_app_HvCanvas_quest_cur + st - 3);
    // The increment alone gives 5 or 6, so this needs the load itself to have moved the state on.
    if (sf_app_HvCanvas_quest_st > 6) take_question(rt);
  } else if (st == 6) {
    take_question(rt);
  } else if (st == 8) {
    if (!yes) {
      // Unlike to_list, this leaves quest_cur and quest_top alone, so declining returns to the
      // same row.
      mes(rt, 54, 0, 3);
      sf_app_HvCanvas_yes_no = 0;
      sf_app_HvCanvas_mes_flg = 0;
      sf_app_HvCanvas_quest_mode = 1;
      sf_app_HvCanvas_quest_st = 3;
    } else if (sf_app_HvCanvas_quest_act < 1 || sf_app_HvCanvas_quest_clr != 0) {
      // Reached when no quest is active or the active one is already completed. State -3 lets
      // message 63 be drawn for one frame before the blocking install starts in state -4.
      mes(rt, 63, 0, 3);
      sf_app_HvCanvas_quest_mode = 1;
      Save(rt, canvas, 0);
      sf_app_HvCanvas_quest_st = -3;
    } else {
      // Another quest is still unfinished, so nothing is taken; states 9 and 10 lead on to
      // reviewing or abandoning that one.
      mes(rt, 59, 0, 3);
      sf_app_HvCanvas_yes_no = 0;
      sf_app_HvCanvas_quest_st = 9;
    }
  } else if (st == 9) {
    mes(rt, 60, 0, 3);
    sf_app_HvCanvas_yes_no = 1;
    sf_app_HvCanvas_quest_st += 1;
  } else if (st == 10) {
    if (yes) {
      mes(rt, QuestMesNo(rt, canvas), 0, 6);
      sf_app_HvCanvas_mes_flg = 1;
      sf_app_HvCanvas_quest_mode = 0;
      sf_app_HvCanvas_yes_no = 0;
      sf_app_HvCanvas_quest_st = 13;
    } else {
      mes(rt, 61, 0, 3);
      sf_app_HvCanvas_yes_no = 0;
      sf_app_HvCanvas_quest_st += 1;
    }
  } else if (st == 11) {
    mes(rt, 62, 0, 3);
    // The cursor starts on "no" for the abandon question, while the other questions here start on
    // "yes".
    sf_app_HvCanvas_yes_no = 2;
    sf_app_HvCanvas_quest_st += 1;
  } else if (st == 12) {
    if (yes) {
      if (abandon(rt, canvas)) {
        mes(rt, 64, 0, 3);
      } else {
        vod::show_save_failure(rt, canvas);
      }
      sf_app_HvCanvas_yes_no = 0;
      // State 2 returns to the list on the next SELECT, whether or not the save worked.
      sf_app_HvCanvas_quest_st = 2;
    } else {
      mes(rt, 60, 0, 3);
      sf_app_HvCanvas_yes_no = 1;
      sf_app_HvCanvas_quest_st = 10;
    }
  } else if (st == 13 || st == 14) {
    // Second and third text of the active quest: at list index 4 they are 13 and 14, after 12 from
    // state 10. The state then reaches 15, which select_action sends to the list.
    text_next(rt, QuestMesNo(rt, canvas) + st - 12);
  }
}

bool pressed(int32_t held, int32_t bit) { return sf_app_HvCanvas_key_push == bit || (held & bit) != 0; }

void list_keys(int32_t held) {
  const int32_t keys[] = {kUp, kDown, kKey1, kKey4};
  // One key is handled per frame, the first match in the order of the array.
  for (int32_t k : keys) {
    if (!pressed(held, k)) continue;
    sf_app_HvCanvas_key_push = 0;
    // While a text is up the key is swallowed without moving the list.
    if (sf_app_HvCanvas_mes_flg != 0) return;
    sf_app_HvCanvas_step_cnt += 1;
    if (k == kUp) {
      if (sf_app_HvCanvas_quest_cur > 0) {
        if (sf_app_HvCanvas_quest_cur == sf_app_HvCanvas_quest_top) sf_app_HvCanvas_quest_top -= 1;
        sf_app_HvCanvas_quest_cur -= 1;
      }
    } else if (k == kDown) {
      if (sf_app_HvCanvas_quest_cur < sf_app_HvCanvas_quest_cnt - 1) {
        // The window scrolls only when the cursor leaves its last row: at top 0 and cursor 6, DOWN
        // gives top 1 and cursor 7.
        if (sf_app_HvCanvas_quest_cur == sf_app_HvCanvas_quest_top + kRows - 1) sf_app_HvCanvas_quest_top += 1;
        sf_app_HvCanvas_quest_cur += 1;
      }
    } else if (k == kKey1) {
      if (sf_app_HvCanvas_quest_top >= 1) {
        const int32_t old = sf_app_HvCanvas_quest_top;
        sf_app_HvCanvas_quest_top -= kRows;
        if (sf_app_HvCanvas_quest_top < 0) {
          // The page is cut short at the start of the list, so the cursor moves by the distance
          // really scrolled and keeps its screen row: top 3, cursor 5 becomes top 0, cursor 2.
          sf_app_HvCanvas_quest_cur -= old;
          sf_app_HvCanvas_quest_top = 0;
        } else {
          sf_app_HvCanvas_quest_cur -= kRows;
        }
      }
    } else if (sf_app_HvCanvas_quest_top < sf_app_HvCanvas_quest_cnt - kRows) {
      const int32_t old = sf_app_HvCanvas_quest_top;
      sf_app_HvCanvas_quest_top += kRows;
      if (sf_app_HvCanvas_quest_top > sf_app_HvCanvas_quest_cnt - kRows) {
        // Same rule at the end: with 10 quests, top 0 and cursor 2, the top stops at 3 and the
        // cursor goes to 5.
        sf_app_HvCanvas_quest_top = sf_app_HvCanvas_quest_cnt - kRows;
        sf_app_HvCanvas_quest_cur += sf_app_HvCanvas_quest_top - old;
      } else {
        sf_app_HvCanvas_quest_cur += kRows;
      }
    }
    return;
  }
}

void draw_list(DojaRuntime& rt) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  // Scroll bar position over 92 pixels: with 10 quests, top 1 gives 62 and top 3 gives 124. The
  // test for fewer than 8 keeps the divisor from being zero or negative.
  const int32_t y = sf_app_HvCanvas_quest_cnt < 8 ? 32 : 32 + tovra::java::div_i32(sf_app_HvCanvas_quest_top * 92, sf_app_HvCanvas_quest_cnt - kRows);
  SprDraw(rt, 44, 34, 229, y, 0);
  set_rgb(rt, g, 255, 255, 255);
  for (int32_t i = 0; i < kRows; ++i) {
    const int32_t e = sf_app_HvCanvas_quest_top + i;
    if (e >= 10) break;
    if (at(rt, sf_app_HvCanvas_quest_no, e) == sf_app_HvCanvas_quest_act) SprDraw(rt, 44, 127, 15, 22 + 17 * i, 0);
    StrDraw(rt, at(rt, sf_app_HvCanvas_quest_name, e), 32, 35 + 17 * i);
  }
  set_rgb(rt, g, 0, 0, 0);
  if (sf_app_HvCanvas_mes_flg == 0) SprDraw(rt, 44, 33, 5 + blink(), 23 + 17 * (sf_app_HvCanvas_quest_cur - sf_app_HvCanvas_quest_top), 0);
}

void choice_hand(DojaRuntime& rt) {
#if QEB_BUILD_EN
  const int32_t x = 55 + StrWidth(rt, sf_app_HvCanvas_yes_no - 1);
#else
  // Gives 55 for answer 1 and 151 for answer 2; callers must not come here with yes_no 0.
  const int32_t x = sf_app_HvCanvas_yes_no * 96 - 41;
#endif
  SprDraw(rt, 44, 33, x + blink(), 207, 0);
}

}  // namespace

void QuestMenu(DojaRuntime& rt, int32_t canvas) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = 2;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
  int32_t held = keypad_state(rt, canvas, kAppCanvas);
  int32_t r = 0;
  if ((held & (kUp | kDown | kKey1 | kKey4)) != 0) {
    r = sf_app_HvCanvas_step_cnt;
  } else {
    sf_app_HvCanvas_step_cnt = 0;
  }
  if (r > 0) {
    // Repeat gate: the press moves the list at once, the next three frames ignore the held key,
    // and from then on it moves every frame. Releasing the key resets step_cnt.
    if (r < 4) held = 0;
    sf_app_HvCanvas_step_cnt = r + 1;
  }
  draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_buf_img, 0, 0);
  list_keys(held);
  draw_list(rt);
  if (sf_app_HvCanvas_yes_no != 0) {
    if (sf_app_HvCanvas_key_push == kLeft) {
      sf_app_HvCanvas_yes_no = 1;
      sf_app_HvCanvas_key_push = 0;
    } else if (sf_app_HvCanvas_key_push == kRight) {
      sf_app_HvCanvas_yes_no = 2;
      sf_app_HvCanvas_key_push = 0;
    }
  }
  switch (sf_app_HvCanvas_quest_st) {
    case -4: install(rt, canvas); break;
    case -5:
      wait_key(rt);
      mes(rt, 160, 0, 3);
      sf_app_HvCanvas_yes_no = 1;
      sf_app_HvCanvas_quest_st = -6;
      break;
    case -6:
      if (sf_app_HvCanvas_key_push == kSelect) {
        if (sf_app_HvCanvas_yes_no == 1) {
          mes(rt, 63, 0, 3);
          WinDraw(rt, canvas, 6);
          sf_app_HvCanvas_quest_mode = 1;
          sf_app_HvCanvas_quest_st = -4;
        } else {
          mes(rt, 98, 0, 3);
          sf_app_HvCanvas_quest_st = -7;
        }
        sf_app_HvCanvas_yes_no = 0;
        sf_app_HvCanvas_key_push = 0;
      }
      if (sf_app_HvCanvas_yes_no != 0) choice_hand(rt);
      MesWinDraw(rt, canvas, 1);
      // Returns early so that the general SELECT and SOFT1 handling below cannot act on the retry
      // question.
      return;
    case -7:
      wait_key(rt);
      terminate_app(rt);
      return;
    default: break;
  }
  // Read again because install and state -5 change it in the switch above.
  const int32_t st = sf_app_HvCanvas_quest_st;
  if (st < 4 || (st >= 8 && st <= 12)) WinDraw(rt, canvas, 6);
  const int32_t done = MesWinDraw(rt, canvas, sf_app_HvCanvas_quest_mode);
  // Done after drawing, so the install begins only on the next frame with its message already
  // drawn.
  if (sf_app_HvCanvas_quest_st == -3) sf_app_HvCanvas_quest_st = -4;
  if (sf_app_HvCanvas_key_push == kSelect) {
    if (done != 0) select_action(rt, canvas);
    else sf_app_HvCanvas_mes_cnt = 90;
    sf_app_HvCanvas_key_push = 0;
  }
  if (sf_app_HvCanvas_key_push == kSoft1) {
    if (done != 0) {
      // SOFT1 leaves the counter only from states 1 and 3; from any other state that gets here it
      // falls back to the list.
      if (sf_app_HvCanvas_quest_st == 1 || sf_app_HvCanvas_quest_st == 3) leave(rt, canvas);
      else to_list(rt);
    } else {
      sf_app_HvCanvas_mes_cnt = 90;
    }
    sf_app_HvCanvas_key_push = 0;
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
