// HvCanvas.RankingMain, the monthly ranking screen (scene 9): the service
// dialog that checks the month, the main view with the ranking run and the
// upload, the month's list, and the folder view. The score tally lives beside
// the panels it draws on (score_panel.cpp).
//
// Registry names used here for the screen's own words: key_ev is key_push,
// key_cnt is step_cnt, fade_cnt is wipe_cnt, mes_wait is mes_flg, http_err is
// io_st, str_buf is ins_str, teki_list is score_rec, score_raw is score, rank_mes is rank_str,
// fol_top is machi_w4 and tip_ent is tip_tbl. The dialog's message kind is the
// canvas field mes_kind, not the static of the same name (that one is the
// message loader's cache key).
#include <algorithm>

#include "games/common/jlib.h"
#include "games/common/keys.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/ranking/ranking.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using namespace tovra::games::keys;

namespace {

constexpr int32_t kSysKind = 10;   // "resource:///data/new/sys_mes2.dat"
constexpr int32_t kDataKind = 3;   // the game data's messages
[[maybe_unused]] constexpr int32_t kPageKind = 12;  // EN: the service's own text pages

bool key(int32_t bit) { return sf_app_HvCanvas_key_push == bit; }
void eat_key() { sf_app_HvCanvas_key_push = 0; }
int32_t& dialog_kind(DojaRuntime& rt, int32_t canvas) { return HvCanvas_mes_kind(rt, canvas); }

void copy_back_buffer(DojaRuntime& rt) { draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_buf_img, 0, 0); }
void cell(DojaRuntime& rt, int32_t c, int32_t x, int32_t y) { SprDraw(rt, 44, c, x, y, 0); }

// The right choice of a question stands 96 pixels right of the left one;
// the EN build measures 13 spaces of its font instead.
int32_t choice_step(DojaRuntime& rt) {
#if QEB_BUILD_EN
  return StrWidth(rt, 1);
#else
  (void)rt;
  return 96;
#endif
}

// The EN build goes through EnMesDraw because its service pages come from a kept reply, which mes
// does not handle here.
void load_message(DojaRuntime& rt, int32_t no, int32_t ins, int32_t kind) {
#if QEB_BUILD_EN
  EnMesDraw(rt, no, ins, kind);
#else
  mes(rt, no, ins, kind);
#endif
}

// LEFT and RIGHT move the yes/no cursor while a question is open.
void yes_no_keys() {
  // With no question open, LEFT and RIGHT stay in key_push.
  if (sf_app_HvCanvas_yes_no == 0) return;
  if (key(kLeft)) {
    sf_app_HvCanvas_yes_no = 1;
    eat_key();
  } else if (key(kRight)) {
    sf_app_HvCanvas_yes_no = 2;
    eat_key();
  }
}

// The yes/no cursor, or (where the mode shows one) the continue arrow.
void cursor_or_arrow(DojaRuntime& rt, bool arrow) {
  if (sf_app_HvCanvas_yes_no != 0) {
    // In the JP build the two answers stand at 55 and 151, plus a sway of 0 to 2 pixels. An open
    // question takes precedence over the arrow.
    cell(rt, 33, 55 + choice_step(rt) * (sf_app_HvCanvas_yes_no - 1) + (sf_app_HvCanvas_frame_cnt / 2) % 3, 207);
  } else if (arrow && sf_app_HvCanvas_mes_flg != 0) {
    cell(rt, 108, 225, 222 + (sf_app_HvCanvas_frame_cnt / 3) % 2);
  }
}

// Loads the message by number on each call, so a state changes the text merely by setting
// rank_mno.
void page_with_portrait(DojaRuntime& rt, int32_t canvas, int32_t no, bool arrow) {
  load_message(rt, no, 0, kDataKind);
  WinDraw(rt, canvas, sf_app_HvCanvas_face_no);
  MesWinDraw(rt, canvas, 1);
  cursor_or_arrow(rt, arrow);
}

// RankingMain zeroes both labels at the start of each frame, so a state that accepts SOFT1 has to
// call this every time it runs.
void soft_cancel(DojaRuntime& rt) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = 2;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
}

// Opens a question with "yes" preselected. It leaves mes_flg and the dialog kind alone; callers
// that need those changed set them as well.
void ask(int32_t state, int32_t no) {
  sf_app_HvCanvas_rank_st = state;
  sf_app_HvCanvas_rank_mno = no;
  sf_app_HvCanvas_yes_no = 1;
}

// Leaving to the town: the town's picture is drawn again and its own logic
// runs from the next frame; the ranking statics keep their values.
void ranking_leave(DojaRuntime& rt, int32_t canvas) {
  PicLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
  sf_app_HvCanvas_scene = 5;
}

// The date request of state 2; a new month clears the stored best score and
// place, but only once the month's ranking data has arrived.
void date_request(DojaRuntime& rt, int32_t canvas) {
  // Blocks until the service has answered. Here io_st 1 means success, 150 has its own message,
  // and the remaining values are treated as a failed request.
  ScoreReq(rt, 5, 0);
  if (sf_app_HvCanvas_io_st == 1) {
    bool fetched = true;
    // Compares two pairs as single numbers: 7 and 3 make 703, 7 and 2 make 702. They differ when
    // the stored data belongs to another month.
    if (sys(rt, 51) * 100 + sys(rt, 52) != sys(rt, 55) * 100 + sys(rt, 56)) {
      rank(rt, canvas, 0, sys(rt, 52));
      // rank overwrites io_st and reports success as 0, the opposite of the 1 that ScoreReq uses,
      // so the result must be taken here.
      fetched = sf_app_HvCanvas_io_st == 0;
      if (fetched) {
        // The stored pair changes only after a good fetch. After a failure it still differs, so a
        // retry downloads the file again instead of taking old data for the new month's.
        sys(rt, 54) = 0;
        sys(rt, 55) = sys(rt, 51);
        sys(rt, 56) = sys(rt, 52);
        sys(rt, 57) = 0;
      }
    }
    if (fetched) {
      sf_app_HvCanvas_rank_st = 3;
      sf_app_HvCanvas_rank_mno = 142;
      dialog_kind(rt, canvas) = kDataKind;
    } else {
      // "Yes" in state 1 leads back to state 2, which repeats the whole request.
      ask(1, 160);
      dialog_kind(rt, canvas) = kDataKind;
    }
  } else if (sf_app_HvCanvas_io_st == 150) {
    // No retry is offered here: state 5 only waits for SELECT and then goes back to the town.
    sf_app_HvCanvas_rank_st = 5;
    sf_app_HvCanvas_rank_mno = 8;
    dialog_kind(rt, canvas) = kSysKind;
  } else {
#if QEB_BUILD_EN
    EnObjMark(rt, canvas);
#else
    sf_app_HvCanvas_rank_st = 8;
    sf_app_HvCanvas_rank_mno = 9;
    dialog_kind(rt, canvas) = kSysKind;
#endif
  }
  SysSave(rt);
  sf_app_HvCanvas_mes_flg = 1;
  eat_key();
}

// Runs one step of the dialog, then draws whatever message the step left. The text is chosen after
// the switch, so a new state's message appears in the same frame as the key press.
void service_dialog(DojaRuntime& rt, int32_t canvas) {
  set_rgb(rt, sf_app_HvCanvas_scr_g, 120, 152, 216);
  fill_rect(rt, sf_app_HvCanvas_scr_g, 31, 26, 176, 40);
  yes_no_keys();
  const bool select = key(kSelect);
  switch (sf_app_HvCanvas_rank_st) {
    case 0:
      sf_app_HvCanvas_mes_flg = 1;
      sf_app_HvCanvas_rank_mno = 10;
      dialog_kind(rt, canvas) = kSysKind;
      if (select) {
        eat_key();
        sf_app_HvCanvas_rank_st = 1;
        sf_app_HvCanvas_rank_mno = 11;
        sf_app_HvCanvas_yes_no = 1;
      }
      break;
    case 1:
      if (select) {
        eat_key();
        if (sf_app_HvCanvas_yes_no == 1) {
          // Message 141 is drawn at the end of this frame, and the blocking request starts in the
          // next one, so the player sees the text while waiting.
          sf_app_HvCanvas_rank_st = 2;
          sf_app_HvCanvas_rank_mno = 141;
          sf_app_HvCanvas_mes_flg = 0;
        } else {
          // Declining passes through messages 143 and 144 in states 4 and 5 before the town is
          // shown.
          sf_app_HvCanvas_rank_st = 4;
          sf_app_HvCanvas_rank_mno = 143;
        }
        dialog_kind(rt, canvas) = kDataKind;
        sf_app_HvCanvas_yes_no = 0;
      }
      break;
    case 2: date_request(rt, canvas); break;
    case 3:
      if (select) {
        eat_key();
        // The month is verified: the main view takes over in its idle state and ScoreDraw prepares
        // its panel.
        sf_app_HvCanvas_rank_mode = 0;
        sf_app_HvCanvas_rank_mno = 0;
        dialog_kind(rt, canvas) = kDataKind;
        sf_app_HvCanvas_rank_st = 0;
        ScoreDraw(rt, canvas, 0);
      }
      break;
    case 4:
      if (select) {
        eat_key();
        sf_app_HvCanvas_rank_st = 5;
        sf_app_HvCanvas_rank_mno = 144;
        dialog_kind(rt, canvas) = kDataKind;
      }
      break;
    case 5:
      if (select) {
#if QEB_BUILD_EN
        EnObjStep(rt, canvas);
#else
        eat_key();
        ranking_leave(rt, canvas);
        sf_app_HvCanvas_mes_flg = 0;
#endif
      }
      break;
    case 8:
      if (select) {
        eat_key();
        ask(1, 160);
        dialog_kind(rt, canvas) = kDataKind;
      }
      break;
    default: break;
  }
  const int32_t kind = dialog_kind(rt, canvas);
  if (sf_app_HvCanvas_rank_st == 8) {
    // State 8 shows the failed request's status inside message 9: an io_st of 123 is turned into
    // the text "123" and its bytes are inserted.
    sf_app_HvCanvas_ins_str = JavaStringBuffer(rt).num(sf_app_HvCanvas_io_st).to_string();
    const int32_t ins = get_bytes(rt, sf_app_HvCanvas_ins_str);
    load_message(rt, 9, ins, kSysKind);
  } else {
    load_message(rt, sf_app_HvCanvas_rank_mno, 0, kind);
  }
  MesWinDraw(rt, canvas, 1);
  cursor_or_arrow(rt, true);
}

// The stripe wipe into the first battle of a ranking run.
void run_transition(DojaRuntime& rt, int32_t canvas) {
  FillDraw(rt, canvas, sf_app_HvCanvas_wipe_cnt);
  sf_app_HvCanvas_wipe_cnt += 1;
  if (sf_app_HvCanvas_wipe_cnt <= 8) return;
  for (int32_t i = 0; i < 7; ++i) at(rt, sf_app_HvCanvas_score, i) = 0;
  BattleInit(rt, canvas, sf_app_HvCanvas_teki_pt);
  MoveCntSet(rt, canvas);
  sf_app_HvCanvas_scene = 1;
  // RankingMain takes any value from 1 up as a running wipe, so the count has to be back below 1
  // before this screen's normal frames can run again.
  sf_app_HvCanvas_wipe_cnt = 8;
  // A key pressed during the wipe must not reach the battle.
  eat_key();
}

void start_run(DojaRuntime& rt, int32_t canvas) {
  // The run's opponents are entries 0 to 9 in order; the first is taken into teki_pt below, which
  // is why ren_idx starts at 1.
  for (int32_t i = 0; i < 10; ++i) at(rt, sf_app_HvCanvas_score_rec, 1, i) = i;
  sf_app_HvCanvas_now_hp = sf_app_HvCanvas_max_hp;
  // Mode 1 downloads nothing: it only fills the battle tables from the file already stored.
  rank(rt, canvas, 1, 0);
  sf_app_HvCanvas_ren_idx = 1;
  sf_app_HvCanvas_ren_row = 1;
  // Starts the wipe on the next frame.
  sf_app_HvCanvas_wipe_cnt = 1;
  sf_app_HvCanvas_teki_pt = at(rt, sf_app_HvCanvas_score_rec, 1, 0);
  sf_app_HvCanvas_chain_flg = 1;
  sf_app_HvCanvas_rank_run = 1;
  sf_app_HvCanvas_rank_sel = 0;
  // With rank_sel at 0, this state makes main_state open the score tally when the main view next
  // runs after the wipe and battles.
  sf_app_HvCanvas_rank_st = -1;
}

void upload(DojaRuntime& rt, int32_t canvas) {
  // This result goes quietly back to the idle state, without looking at io_st or offering a retry.
  if (RankUp(rt) == -999) {
    sf_app_HvCanvas_rank_st = 0;
    sf_app_HvCanvas_mes_flg = 0;
    sf_app_HvCanvas_yes_no = 0;
    eat_key();
    return;
  }
  // On success the month's list replaces the main view, and both the system block and the game are
  // saved.
  if (sf_app_HvCanvas_io_st == 1) {
    sf_app_HvCanvas_rank_st = 0;
    sf_app_HvCanvas_rank_mode = 1;
    sf_app_HvCanvas_rank_sel = 0;
    ScoreDraw(rt, canvas, 1);
    sf_app_HvCanvas_back_menu = 5;
    SysSave(rt);
    Save(rt, canvas, 0);
    return;
  }
  // State 4 is the upload question itself, so "yes" sends the request again.
  ask(4, 160);
  sf_app_HvCanvas_mes_flg = 1;
}

// Returns false when the frame ends inside the state.
bool main_state(DojaRuntime& rt, int32_t canvas) {
  const bool select = key(kSelect);
  switch (sf_app_HvCanvas_rank_st) {
    case -1:
      // Coming back from a run with rank_sel 0 means the score is to be counted; any other value
      // leads to message 149, which asks about a run again.
      if (sf_app_HvCanvas_rank_sel == 0) {
        sf_app_HvCanvas_rank_mode = 3;
        sf_app_HvCanvas_rank_sel = 0;
        sf_app_HvCanvas_rank_st = 0;
        ScoreDraw(rt, canvas, 3);
        // RankingMain has already copied the back buffer in this frame, so it is copied again
        // after ScoreDraw to show the new panel at once.
        copy_back_buffer(rt);
        return false;
      }
      sf_app_HvCanvas_rank_mno = 149;
      sf_app_HvCanvas_yes_no = 1;
      ScoreDraw(rt, canvas, 0);
      copy_back_buffer(rt);
      sf_app_HvCanvas_rank_st = 3;
      return true;
    case 0:
      soft_cancel(rt);
      sf_app_HvCanvas_rank_mno = 145 + sf_app_HvCanvas_rank_sel;
      sf_app_HvCanvas_mes_flg = 0;
      sf_app_HvCanvas_face_no = 26;
      if (key(kUp) || key(kDown)) {
        eat_key();
        // There are only two entries, so UP and DOWN both just switch between them; messages 145
        // and 146 follow the selection.
        sf_app_HvCanvas_rank_sel ^= 1;
        sf_app_HvCanvas_rank_mno = 145 + sf_app_HvCanvas_rank_sel;
      } else if (select) {
        eat_key();
        // Entry 0 asks about a ranking run (states 1 and 2), entry 1 about the upload (states 4
        // and 5).
        if (sf_app_HvCanvas_rank_sel == 0) ask(1, 147);
        else ask(4, 153);
        sf_app_HvCanvas_mes_flg = 1;
      } else if (key(kKey1)) {
        eat_key();
        const int32_t kept = Folder_ent(rt, at(rt, sf_app_HvCanvas_folder, 3));
        // The 30 entries are copied into rank_fol, the array the folder view reads for a ranked
        // player's folder too.
        for (int32_t i = 0; i < 30; ++i) at(rt, sf_app_HvCanvas_rank_fol, i) = at(rt, kept, i);
        sf_app_HvCanvas_rank_st = 0;
        sf_app_HvCanvas_machi_w4 = 0;
        sf_app_HvCanvas_rank_mode = 2;
        // A selection of -1 marks the player's own folder: folder_title then uses a fixed title,
        // and SOFT1 returns to the main view instead of the list.
        sf_app_HvCanvas_rank_sel = -1;
        ScoreDraw(rt, canvas, 2);
        return false;
      } else if (key(kSoft1)) {
        eat_key();
        ranking_leave(rt, canvas);
      }
      return true;
    case 1:
    case 3:
      sf_app_HvCanvas_face_no = 26;
      if (select) {
        eat_key();
        if (sf_app_HvCanvas_yes_no == 1) {
          sf_app_HvCanvas_rank_st = 2;
          sf_app_HvCanvas_rank_mno = 148;
        } else {
          sf_app_HvCanvas_rank_st = 0;
          // Declining a run puts the cursor on entry 0; declining the upload in state 4 leaves it
          // on entry 1.
          sf_app_HvCanvas_rank_sel = 0;
          sf_app_HvCanvas_mes_flg = 0;
        }
        sf_app_HvCanvas_yes_no = 0;
      }
      return true;
    case 2:
      sf_app_HvCanvas_face_no = 26;
      if (select) {
        eat_key();
        start_run(rt, canvas);
      }
      return true;
    case 4:
      if (select) {
        eat_key();
        if (sf_app_HvCanvas_yes_no == 1) {
          // Message 154 is drawn in this frame, before the blocking upload of state 5 starts in
          // the next.
          sf_app_HvCanvas_rank_st = 5;
          sf_app_HvCanvas_rank_mno = 154;
        } else {
          sf_app_HvCanvas_rank_st = 0;
        }
        sf_app_HvCanvas_mes_flg = 0;
        sf_app_HvCanvas_yes_no = 0;
      }
      return true;
    case 5:
      upload(rt, canvas);
      // Draw only if the upload ended in the retry question; otherwise the list has taken over or
      // the view is idle again.
      return sf_app_HvCanvas_rank_mode == 0 && sf_app_HvCanvas_rank_st != 0;
    default: return true;
  }
}

void main_view(DojaRuntime& rt, int32_t canvas) {
  NumDraw(rt, sys(rt, 54), 130, 52, 48, 1, 1);
  yes_no_keys();
  // Default portrait for the frame; the states that want another one set it themselves in
  // main_state.
  sf_app_HvCanvas_face_no = 31;
  if (!main_state(rt, canvas)) return;
  if (sf_app_HvCanvas_rank_mode != 0) return;
  // Tested after main_state, so the cursor vanishes in the frame a question opens. Entry 0 puts it
  // at 40, 108 and entry 1 at 58, 128.
  if (sf_app_HvCanvas_rank_st == 0) cell(rt, 33, 40 + 18 * sf_app_HvCanvas_rank_sel, 108 + 20 * sf_app_HvCanvas_rank_sel);
  page_with_portrait(rt, canvas, sf_app_HvCanvas_rank_mno, true);
}

void list_view(DojaRuntime& rt, int32_t canvas) {
  yes_no_keys();
  sf_app_HvCanvas_face_no = 31;
  const bool select = key(kSelect);
  switch (sf_app_HvCanvas_rank_st) {
    case 0:
      soft_cancel(rt);
      if (key(kUp)) {
        eat_key();
        // The cursor wraps: with 10 rows, UP from 0 goes to 9 and DOWN from 9 goes to 0.
        sf_app_HvCanvas_rank_sel = sf_app_HvCanvas_rank_sel - 1 < 0 ? sf_app_HvCanvas_rank_fcnt - 1 : sf_app_HvCanvas_rank_sel - 1;
      } else if (key(kDown)) {
        eat_key();
        sf_app_HvCanvas_rank_sel = sf_app_HvCanvas_rank_sel + 1 > sf_app_HvCanvas_rank_fcnt - 1 ? 0 : sf_app_HvCanvas_rank_sel + 1;
      } else if (select) {
        eat_key();
        ask(1, 155);
        sf_app_HvCanvas_face_no = 6;
      } else if (key(kSoft1)) {
        eat_key();
        sf_app_HvCanvas_rank_mode = 0;
        sf_app_HvCanvas_rank_sel = 0;
        ScoreDraw(rt, canvas, 0);
        return;
      }
      break;
    case 1:
      sf_app_HvCanvas_face_no = 6;
      if (select) {
        if (sf_app_HvCanvas_yes_no == 1) {
          // The request waits for the next frame, so message 96 is on screen while it blocks.
          sf_app_HvCanvas_rank_st = 2;
          sf_app_HvCanvas_rank_mno = 96;
          sf_app_HvCanvas_face_no = 31;
        } else {
          sf_app_HvCanvas_rank_st = 0;
          sf_app_HvCanvas_mes_flg = 0;
        }
        sf_app_HvCanvas_yes_no = 0;
        eat_key();
      }
      break;
    case 2:
      // Asks for the folder of the selected row. On success rank_sel keeps that row, which tells
      // the folder view whose title to draw and that SOFT1 leads back here.
      ScoreReq(rt, 6, sf_app_HvCanvas_rank_sel);
      if (sf_app_HvCanvas_io_st == 1) {
        sf_app_HvCanvas_rank_st = 0;
        sf_app_HvCanvas_machi_w4 = 0;
        sf_app_HvCanvas_rank_mode = 2;
        ScoreDraw(rt, canvas, 2);
        return;
      }
      // "Yes" returns to state 2 and requests the same row again.
      ask(1, 160);
      sf_app_HvCanvas_mes_flg = 1;
      break;
    default: break;
  }
  // Rows are 14 pixels apart, so row 3 puts the cursor at 87. It is drawn in every state, also
  // under an open question.
  cell(rt, 33, kEnBuild ? 180 : 174, 45 + 14 * sf_app_HvCanvas_rank_sel);
  if (sf_app_HvCanvas_rank_st == 0) return;
  set_rgb(rt, sf_app_HvCanvas_scr_g, 0, 0, 0);
  // A black box with a white one inset by 2 pixels on each side gives the message area its border,
  // over the lower part of the list.
  fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 160, 240, 80);
  set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 255);
  fill_rect(rt, sf_app_HvCanvas_scr_g, 2, 162, 236, 76);
  load_message(rt, sf_app_HvCanvas_rank_mno, 0, kDataKind);
  WinDraw(rt, canvas, sf_app_HvCanvas_face_no);
  MesWinDraw(rt, canvas, 1);
  cursor_or_arrow(rt, false);
}

void folder_title(DojaRuntime& rt, int32_t x, int32_t y) {
  if (sf_app_HvCanvas_rank_sel < 0) {
    StrDraw(rt, at(rt, sf_app_HvCanvas_rank_str, 19), x, y);
    return;
  }
#if QEB_BUILD_EN
  EnTextMake(rt, sf_app_HvCanvas_rank_sel, x, y);
#else
  // The JP build joins the two strings directly; the EN build puts a space between them in
  // EnTextMake.
  sf_app_HvCanvas_ins_str = JavaStringBuffer(rt).str(at(rt, sf_app_HvCanvas_rank_pos, sf_app_HvCanvas_rank_sel)).str(at(rt, sf_app_HvCanvas_rank_name, sf_app_HvCanvas_rank_sel)).to_string();
  StrDraw(rt, sf_app_HvCanvas_ins_str, x, y);
#endif
}

// A move of the folder view by one key: its event, or its held bit once the
// repeat gate lets it through.
bool moved(int32_t event, int32_t held_bit, int32_t held) { return sf_app_HvCanvas_key_push == event || (held & held_bit) != 0; }

// Shows seven of the folder's 30 entries, so the first visible one is limited to 0 to 23 and top +
// 6 never passes entry 29. Page moves are clamped the same way: from 20, seven down stops at 23.
void folder_view(DojaRuntime& rt, int32_t canvas, int32_t held) {
  soft_cancel(rt);
  int32_t& top = sf_app_HvCanvas_machi_w4;
  bool move = true;
  if (moved(kUp, kUp, held)) top = std::max(top - 1, 0);
  else if (moved(kDown, kDown, held)) top = std::min(top + 1, 23);
  else if (moved(kKey1, kKey1, held)) top = std::max(top - 7, 0);
  else if (moved(1 << 4, 1 << 4, held)) top = std::min(top + 7, 23);
  else move = false;
  if (move) {
    // Arms the repeat gate in RankingMain, which blanks the held keys for the following three
    // frames.
    sf_app_HvCanvas_step_cnt += 1;
    eat_key();
  }
  set_rgb(rt, sf_app_HvCanvas_scr_g, 32, 40, 81);
  // The title is drawn twice, the first copy one pixel to the right in a darker colour, as a
  // shadow.
  folder_title(rt, 37, 35);
  set_rgb(rt, sf_app_HvCanvas_scr_g, 68, 80, 138);
  folder_title(rt, 36, 35);
  // The bar moves 4 pixels per entry, from 43 at the top to 135 at entry 23.
  cell(rt, 34, 201, 43 + (top * 92) / 23);
  for (int32_t i = 6; i >= 0; --i) {
    // A folder entry is an index into tip_tbl, whose value packs the chip in the second byte and
    // its code in the lowest: 0x0512 is chip 5 with code 18.
    const int32_t e = at(rt, sf_app_HvCanvas_tip_tbl, at(rt, sf_app_HvCanvas_rank_fol, top + i));
    const int32_t chip = (e >> 8) & 255;
    const int32_t code = e & 255;
    const int32_t t = at(rt, sf_app_HvCanvas_tip, chip);
    TipCardDraw(rt, t, 40, 41 + 15 * i, 1, 1);
    set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 255);
    TipNameDraw(rt, t, 56, 54 + 15 * i);
    TipElemDraw(rt, t, 155, 41 + 15 * i);
    TipCodeDraw(rt, t, code, 173, 55 + 15 * i, 1);
    TipMbDraw(rt, t, 182, 41 + 15 * i);
  }
  WinDraw(rt, canvas, 6);
  MesWinDraw(rt, canvas, 1);
  if (key(kSoft1)) {
    if (sf_app_HvCanvas_rank_sel < 0) {
      sf_app_HvCanvas_rank_mode = 0;
      sf_app_HvCanvas_rank_sel = 0;
      ScoreDraw(rt, canvas, 0);
    } else {
      sf_app_HvCanvas_rank_mode = 1;
      // rank_sel is kept, so the list reopens on the row whose folder was viewed.
      ScoreDraw(rt, canvas, 1);
    }
    eat_key();
  }
}

}  // namespace

void RankingMain(DojaRuntime& rt, int32_t canvas) {
  // Cleared on every frame; only states that call soft_cancel set the label again.
  at(rt, sf_app_HvCanvas_soft_no, 0) = 0;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
  if (sf_app_HvCanvas_wipe_cnt >= 1) {
    run_transition(rt, canvas);
    return;
  }
  copy_back_buffer(rt);
  int32_t held = keypad_state(rt, canvas);
  // A held key moves on its press and then on every frame from the fourth.
  if ((held & (kUp | kDown | kKey1 | (1 << 4))) == 0) sf_app_HvCanvas_step_cnt = 0;
  if (sf_app_HvCanvas_step_cnt > 0) {
    // Only the held bits are blanked. A fresh press still arrives through key_push, so quick
    // tapping is not slowed.
    if (sf_app_HvCanvas_step_cnt < 4) held = 0;
    sf_app_HvCanvas_step_cnt += 1;
  }
  switch (sf_app_HvCanvas_rank_mode) {
    case -1: service_dialog(rt, canvas); break;
    case 0: main_view(rt, canvas); break;
    case 1: list_view(rt, canvas); break;
    // Only this view is given the held keys; the main view and the list move on single presses
    // alone.
    case 2: folder_view(rt, canvas, held); break;
    case 3: ranking::score_tally(rt, canvas); break;
    default: break;
  }
}

#if QEB_BUILD_EN
// The service's text pages (kind 12) come from the reply kept by the date
// request; every other kind is an ordinary message.
void EnMesDraw(DojaRuntime& rt, int32_t no, int32_t ins, int32_t kind) {
  if (kind != kPageKind) {
    mes(rt, no, ins, kind);
    return;
  }
  const int32_t text = sf_app_HvCanvas_en_srv_mes;
  for (int32_t line = 0; line < 3; ++line) {
    const int32_t from = no * 90 + line * 30;
    int32_t n = 0;
    while (n < 30 && tovra::baload(rt, text, from + n) != 0) ++n;
    const int32_t bytes = tovra::new_byte_array(rt, n);
    for (int32_t i = 0; i < n; ++i) tovra::bastore(rt, bytes, i, tovra::baload(rt, text, from + i));
    at(rt, sf_app_HvCanvas_mes_buf, line) = bytes;
  }
  sf_app_HvCanvas_mes_cnt = 0;
  // Records this page as the last message loaded, in the same statics the message loader uses to
  // recognise what it already holds.
  sf_app_HvCanvas_mes_last = no;
  sf_app_HvCanvas_mes_kind = kind;
}

// A failed date request: the service's pages when it sent some (first reply
// byte 111), otherwise the status message.
void EnObjMark(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_HvCanvas_io_st == 111) {
    // State 5 hands each SELECT to EnObjStep, which turns the pages.
    sf_app_HvCanvas_rank_st = 5;
    sf_app_HvCanvas_rank_mno = 0;
    dialog_kind(rt, canvas) = kPageKind;
    return;
  }
  sf_app_HvCanvas_rank_st = 8;
  sf_app_HvCanvas_rank_mno = 9;
  dialog_kind(rt, canvas) = kSysKind;
}

// SELECT on a page: the next page, or the town after the last one.
void EnObjStep(DojaRuntime& rt, int32_t canvas) {
  eat_key();
  if (dialog_kind(rt, canvas) == kPageKind) {
    // With three pages, SELECT goes from 0 to 1 to 2, and the next press reaches 3 and leaves for
    // the town.
    sf_app_HvCanvas_rank_mno += 1;
    if (sf_app_HvCanvas_rank_mno < sf_app_HvCanvas_en_srv_mes_n) return;
    ranking_leave(rt, canvas);
    sf_app_HvCanvas_mes_flg = 0;
    // service_dialog still loads and draws rank_mno in this frame, so the number is put back on
    // the last page instead of pointing one past it.
    sf_app_HvCanvas_rank_mno = sf_app_HvCanvas_en_srv_mes_n - 1;
    return;
  }
  ranking_leave(rt, canvas);
  sf_app_HvCanvas_mes_flg = 0;
}

void EnTextMake(DojaRuntime& rt, int32_t row, int32_t x, int32_t y) {
  sf_app_HvCanvas_ins_str = JavaStringBuffer(rt).str(at(rt, sf_app_HvCanvas_rank_pos, row)).lit(" ").str(at(rt, sf_app_HvCanvas_rank_name, row)).to_string();
  StrDraw(rt, sf_app_HvCanvas_ins_str, x, y);
}
#endif

}  // namespace qeb::QEB_NS::HvCanvas
