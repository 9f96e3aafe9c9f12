// HvCanvas.QuestMenu, scene 6: the list of chapters on offer over the town
// view, their description pages, starting a chapter (its install) and
// abandoning the one in progress.
#include "games/vyr/data/data_common.h"
#include "games/vyr/menus/vod.h"
#include "games/vyr/shell/answer.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {

// A press stays in this static until code zeroes it, so whatever acts on a key also clears it;
// otherwise the next frame would act on the same press again.
int32_t& key() { return sf_app_HvCanvas_key_press; }
// Negative steps are work or failure screens, handled mostly in waiting_steps. 0 is the opening
// question, 1 a message that ends in leaving, 2 a message that ends in the list, 3 the list, 4 to
// 6 the pages of a chapter, 8 to 12 the start and abandon questions, 13 to 15 the pages of the
// chapter in progress.
int32_t& step() { return sf_app_HvCanvas_quest_step; }
// 0 means no question is open, 1 is yes and 2 is no. A step opens a question by storing its
// default answer, and the left and right keys change it only while it is not 0.
int32_t& yes_no() { return sf_app_HvCanvas_yes_no; }
// 0 draws the list cursor and lets it move; 1 hides it and keeps the chosen row fixed while pages
// and questions are up.
int32_t& cur_lock() { return sf_app_HvCanvas_dlg_st; }
int32_t& mes_flg() { return sf_app_HvCanvas_mes_mode; }

// Message n of the game's messages, typed (mes_flg 0) or whole (1), or kept
// as it is (-1).
void show(DojaRuntime& rt, int32_t n, int32_t whole = -1) {
  mes(rt, n, 0, 3);
  if (whole >= 0) mes_flg() = whole;
}
// Page p of the list row's chapter (row -1: the chapter in progress), typed.
void page(DojaRuntime& rt, int32_t row, int32_t p) {
  // A chapter owns three consecutive messages, so page 1 of row 2 is message 3 * 2 + 1 = 7.
  mes(rt, (row < 0 ? QuestMesIdx(rt) : 3 * row) + p, 0, 6);
  mes_flg() = 0;
}

void to_list(DojaRuntime& rt) {
  show(rt, 216, 1);
  sf_app_HvCanvas_quest_cur = 0;
  sf_app_HvCanvas_quest_top = 0;
  cur_lock() = 0;
  yes_no() = 0;
  step() = 3;
}

void leave(DojaRuntime& rt, int32_t canvas) {
  yes_no() = 0;
  mes_flg() = 0;
  cur_lock() = 0;
  AreaLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
  sf_app_HvCanvas_scene = 5;
}

// A failure screen waits for a key; every turn is a frame, so a frame limit
// ends the wait.
void wait_for_key(DojaRuntime& rt) {
  // Drops a press made before the wait, which would otherwise end the loop at once.
  key() = 0;
  while (key() == 0) rt.idle_frame();
}

void cursor_keys(DojaRuntime& rt, int32_t held) {
  struct Move {
    int32_t bit, d;
    bool paging;
  };
  static constexpr Move kMoves[4] = {{kUp, -1, false}, {kDown, 1, false}, {kKey1, -1, true}, {kKey4, 1, true}};
  for (const Move& m : kMoves) {
    // A fresh press and a held key both count. The first match in table order ends the call, so
    // there is at most one move per frame.
    if (key() != m.bit && (held & m.bit) == 0) continue;
    if (cur_lock() != 1) {
      if (m.paging)
        list_page(sf_app_HvCanvas_quest_top, sf_app_HvCanvas_quest_cur, sf_app_HvCanvas_quest_cnt, m.d);
      else
        list_step(sf_app_HvCanvas_quest_top, sf_app_HvCanvas_quest_cur, sf_app_HvCanvas_quest_cnt, m.d);
      sf_app_HvCanvas_rep_cnt += 1;
    }
    // Cleared even while the cursor is locked, so the press does not reach the later steps of the
    // frame.
    key() = 0;
    return;
  }
  (void)rt;
}

// The steps that act without a key; true when the frame ends there.
bool waiting_steps(DojaRuntime& rt, int32_t canvas) {
  switch (step()) {
    case -5:
      // Message 58 was drawn by the frame that set this step. After the key, yes is preselected
      // for the retry question of step -6.
      wait_for_key(rt);
      show(rt, 160);
      step() = -6;
      yes_no() = 1;
      return true;
    case -6:
      if (yes_no() != 0) SprDraw(rt, 58, 112, shell::answer_x(rt), 207, 0);
      if (key() == kSelect) {
        // Yes goes back to step -4 and repeats the install; no shows message 98 and ends the
        // application in step -7. Left and right were already applied by QuestMenu before this
        // call.
        if (yes_no() == 1) {
          show(rt, 63, 1);
          step() = -4;
          WinDraw(rt, 6);
        } else {
          show(rt, 98);
          step() = -7;
        }
        yes_no() = 0;
        key() = 0;
      }
      MesWinDraw(rt, 1);
      return true;
    case -7:
      wait_for_key(rt);
      terminate_app(rt);
      return true;
    case -4: {
      // The cursor has been locked since the row was chosen in step 3, so a retry after a failed
      // install reads the same chapter again.
      const int32_t id = at(rt, sf_app_HvCanvas_quest_b, sf_app_HvCanvas_quest_cur);
      sys(rt, 64) = id;
      // The chosen id is stored before the install starts, while quest_no changes only once the
      // install has succeeded.
      SysSave(rt);
      QuestInstall(rt, canvas, sys(rt, 64));
      if (sf_app_HvCanvas_net_st != 0) {
        // mes_flg is still 1 from message 63, so this text is drawn whole in the same frame,
        // before step -5 starts to wait.
        show(rt, 58);
        yes_no() = 0;
        step() = -5;
        sf_app_HvCanvas_net_st = 0;
      } else {
        // Must precede Save, which packs quest_no into the record.
        sf_app_HvCanvas_quest_no = sys(rt, 64);
        QuestDataLoad(rt, canvas, 0, 0);
        Save(rt, canvas, 0);
        show(rt, 68, 1);
        yes_no() = 0;
        cur_lock() = 1;
        sf_app_HvCanvas_quest_cur = 0;
        sf_app_HvCanvas_quest_top = 0;
        step() = 2;
        sys(rt, 65) = 0;
        SysSave(rt);
      }
      key() = 0;
      // False lets QuestMenu go on and draw the new message in this frame; key is 0 by then, so no
      // press can act on the new step.
      return false;
    }
    case -2:
      QuestSet(rt, canvas);
      if (sf_app_HvCanvas_net_st != 0) {
        // With a count of 0 the drawing loop skips every row, so no stale list shows behind the
        // error message.
        sf_app_HvCanvas_quest_cnt = 0;
        show(rt, 58);
        cur_lock() = 1;
        sf_app_HvCanvas_net_st = 0;
        step() = 1;
      } else if (sf_app_HvCanvas_quest_cnt > 0) {
        SpRead(rt, canvas);
        show(rt, 216);
        sf_app_HvCanvas_quest_cur = 0;
        sf_app_HvCanvas_quest_top = 0;
        cur_lock() = 0;
        step() = 3;
      } else {
        show(rt, 66);
        cur_lock() = 1;
        step() = 1;
      }
      yes_no() = 0;
      mes_flg() = 1;
      key() = 0;
      return false;
    default:
      return false;
  }
}

void on_select(DojaRuntime& rt, int32_t canvas) {
  // Read before the switch because many cases overwrite yes_no with the default answer of the next
  // question.
  const bool yes = yes_no() == 1;
  const int32_t cur = sf_app_HvCanvas_quest_cur;
  switch (step()) {
    case 0:
      if (yes) {
        show(rt, 69, 1);
        step() = -1;
      } else {
        show(rt, 57, 1);
        step() = 1;
      }
      yes_no() = 0;
      cur_lock() = 1;
      break;
    case 1: leave(rt, canvas); break;
    case 2: to_list(rt); break;
    case 3:
      // Selecting the chapter in progress leads to the questions about it instead of to its
      // description pages.
      if (at(rt, sf_app_HvCanvas_quest_b, cur) == sf_app_HvCanvas_quest_no) {
        show(rt, 60, 0);
        yes_no() = 1;
        step() = 10;
      } else {
        page(rt, cur, 0);
        yes_no() = 0;
        step() = 4;
      }
      cur_lock() = 1;
      break;
    case 4:
    case 5:
      // Step 4 shows page 1 and step 5 page 2; page 0 was shown on leaving step 3.
      page(rt, cur, step() - 3);
      yes_no() = 0;
      cur_lock() = 1;
      step() += 1;
      break;
    case 6:
      show(rt, 55, 0);
      yes_no() = 1;
      cur_lock() = 1;
      step() = 8;
      break;
    case 8:
      if (!yes) {
        // A chapter in progress with quest_st 0 blocks a new start: message 59 leads through step
        // 9 to the questions of step 10.
        to_list(rt);
      } else if (sf_app_HvCanvas_quest_no > 0 && sf_app_HvCanvas_quest_st == 0) {
        show(rt, 59);
        yes_no() = 0;
        step() = 9;
      } else {
        show(rt, 63, 1);
        // Step -3 lasts one frame, so that message 63 is drawn before step -4 begins the install.
        step() = -3;
        Save(rt, canvas, 0);
      }
      break;
    case 9:
      show(rt, 60);
      yes_no() = 1;
      step() = 10;
      break;
    case 10:
      if (yes) {
        page(rt, -1, 0);
        cur_lock() = 1;
        step() = 13;
      } else {
        show(rt, 61);
        step() = 11;
      }
      yes_no() = 0;
      break;
    case 11:
      show(rt, 62);
      // No is preselected, so pressing select twice in a row cannot abandon the chapter.
      yes_no() = 2;
      step() = 12;
      break;
    case 12:
      if (yes) {
        SysSave(rt);
        ScenarioFlagClear(rt);
        sf_app_HvCanvas_quest_st = 0;
        // With quest_no at 0, step 8 no longer blocks a new start. It is cleared before Save so
        // that the stored record agrees.
        sf_app_HvCanvas_quest_no = 0;
        Save(rt, canvas, 0);
        sys(rt, 65) = 0;
        SysSave(rt);
        show(rt, 64);
        yes_no() = 0;
        step() = 2;
      } else {
        show(rt, 60);
        yes_no() = 1;
        step() = 10;
      }
      break;
    case 13:
    case 14:
      page(rt, -1, step() - 12);
      yes_no() = 0;
      cur_lock() = 1;
      step() += 1;
      break;
    case 15:
      // Unlike to_list, this keeps the cursor and the scroll position, returning to the row the
      // player came from.
      show(rt, 216, 1);
      cur_lock() = 0;
      yes_no() = 0;
      step() = 3;
      break;
    default:
      break;
  }
}

}  // namespace

void QuestMenu(DojaRuntime& rt, int32_t canvas) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = 2;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;

  const int32_t held = list_held_keys(rt, canvas);

  const int32_t g = sf_app_HvCanvas_scr_g;
  draw_image(rt, g, sf_app_HvCanvas_back_img, 0, 0);
  cursor_keys(rt, held);

  set_rgb(rt, g, 0, 0, 0);
  // Seven rows fit, 18 pixels apart. Row 2 has its text at y 39 + 36 = 75 and, for the chapter in
  // progress, its marker at y 26 + 36 = 62.
  for (int32_t i = 6; i >= 0; --i) {
    if (i >= sf_app_HvCanvas_quest_cnt) continue;
    const int32_t e = sf_app_HvCanvas_quest_top + i;
    if (at(rt, sf_app_HvCanvas_quest_b, e) == sf_app_HvCanvas_quest_no) SprDraw(rt, 58, 144, 18, 26 + 18 * i, 0);
    StrDraw(rt, at(rt, sf_app_HvCanvas_quest_ref, e), 33, 39 + 18 * i);
  }
  if (cur_lock() == 0)
    SprDraw(rt, 58, 112, 5 + (sf_app_HvCanvas_frame_cnt / 2) % 3,
            26 + 18 * (sf_app_HvCanvas_quest_cur - sf_app_HvCanvas_quest_top), 0);

  if (yes_no() != 0) {
    if (key() == kLeft) {
      yes_no() = 1;
      key() = 0;
    } else if (key() == kRight) {
      yes_no() = 2;
      key() = 0;
    }
  }
  if (waiting_steps(rt, canvas)) return;

  const int32_t s = step();
  if (s < 4 || (s >= 8 && s <= 12)) WinDraw(rt, 6);
  const int32_t done = MesWinDraw(rt, mes_flg());
  // Moves on only after the message has been drawn, so the slow call runs in the next frame. s
  // keeps the old step for the tests below.
  if (s == -3 || s == -1) step() = s - 1;

  if (key() == kSelect) {
    // While the message is still being typed, a press only advances its counter to 90; acting on
    // the step takes another press.
    if (done == 0)
      sf_app_HvCanvas_mes_cnt = 90;
    else
      on_select(rt, canvas);
    key() = 0;
  } else if (key() == kSoft1) {
    if (done == 0) {
      sf_app_HvCanvas_mes_cnt = 90;
    } else if (s == 0 || s == 1 || s == 3) {
      leave(rt, canvas);
    } else {
      show(rt, 216, 1);
      yes_no() = 0;
      cur_lock() = 0;
      sf_app_HvCanvas_quest_cur = 0;
      sf_app_HvCanvas_quest_top = 0;
      step() = 3;
    }
    key() = 0;
  }
}

}  // namespace vyr::VYR_NS::HvCanvas
