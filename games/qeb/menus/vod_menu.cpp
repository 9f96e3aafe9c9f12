// The VOD menu, scene 4: one frame per call. The page's fixed layer comes
// from the back buffer; this draws the moving layer and handles the keys of
// the top menu and of the folder pages.
#include "games/qeb/classes.h"
#include "games/common/jlib.h"
#include "games/common/keys.h"
#include "games/qeb/menus/folder_rules.h"
#include "games/qeb/menus/vod_common.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using namespace tovra::games::keys;
using tovra::DojaRuntime;

namespace {

using vod::cell;
using vod::colour;
using vod::pressed;
using vod::wobble;
using vod::word;
// Blinking sprites leave the screen every other pair of frames.
int32_t blink() { return (sf_app_HvCanvas_frame_cnt / 2) % 2 == 1 ? 300 : 0; }
// Sets the label numbers of the two soft keys. VodMenu sets a default every frame, so a page that
// wants other labels must call this every frame as well.
void soft(DojaRuntime& rt, int32_t a, int32_t b) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = a;
  at(rt, sf_app_HvCanvas_soft_no, 1) = b;
}

// A tip_tbl entry holds the code in bits 0 to 7, the chip id in bits 8 to 15 and the number of
// copies in bits 16 to 23. An id of 0 is treated as an empty slot.
int32_t tip_id(DojaRuntime& rt, int32_t entry) { return (at(rt, sf_app_HvCanvas_tip_tbl, entry) >> 8) & 0xFF; }
int32_t tip_code(DojaRuntime& rt, int32_t entry) { return at(rt, sf_app_HvCanvas_tip_tbl, entry) & 0xFF; }
int32_t tip_record(DojaRuntime& rt, int32_t entry) { return at(rt, sf_app_HvCanvas_tip, tip_id(rt, entry)); }

// The help insert of the top menu: the full-energy count.
int32_t help_insert(DojaRuntime& rt) {
  JavaStringBuffer sb(rt);
  if constexpr (!kEnBuild) sb.lit(" ");
  return get_bytes(rt, sb.num(sf_app_HvCanvas_get4_cnt).to_string());
}
// Items 0 to 5 have messages 5 to 10, and the insert is handed over for each of them.
void help_line(DojaRuntime& rt) { mes(rt, 5 + sf_app_HvCanvas_fol_no, help_insert(rt), 3); }

// A step of -1 asks VodMenu to repaint the fixed layer on its next call and then start at step 0.
// The cursor shares fol_no with the folder number, so its meaning depends on the page.
void to_page(int32_t page, int32_t cur) {
  sf_app_HvCanvas_vod_d = page;
  sf_app_HvCanvas_machi_w4 = -1;
  sf_app_HvCanvas_fol_no = cur;
}

}  // namespace

// A failed save has no message of its own in the game's data: the window
// shows the network failure text instead.
void vod::show_save_failure(DojaRuntime& rt, int32_t canvas) {
  const int32_t text = at(rt, HvCanvas_boot_mes(rt, canvas), 15);
  at(rt, sf_app_HvCanvas_mes_buf, 0) = get_bytes(rt, text);
  // The other two lines are emptied so that nothing of the previous message remains beside the
  // failure text.
  at(rt, sf_app_HvCanvas_mes_buf, 1) = tovra::new_byte_array(rt, 0);
  at(rt, sf_app_HvCanvas_mes_buf, 2) = tovra::new_byte_array(rt, 0);
  sf_app_HvCanvas_mes_cnt = 0;
  sf_app_HvCanvas_mes_last = -1;
}

int32_t vod::choice_x(DojaRuntime& rt, int32_t choice) {
  // Choice 1 is at 55 in both builds. Choice 2 follows the width of 13 spaces here, so with a 5
  // pixel space it is at 120, against a fixed 151 in the other build.
  if constexpr (kEnBuild) return 55 + 13 * string_width(rt, sf_app_HvCanvas_font, tovra::new_string_literal(rt, " ")) * (choice - 1);
  return 96 * choice - 41;
}

int32_t vod::insert_of(DojaRuntime& rt, int32_t s) { return get_bytes(rt, s); }

namespace {

// lv_sel is both a list cursor and the yes/no choice of the top page. top_page calls this after
// the step functions have read the choice, so the next question starts on yes.
void reset_lists() {
  sf_app_HvCanvas_item_top = 0;
  sf_app_HvCanvas_lv_sel = 0;
  sf_app_HvCanvas_tip_top = 0;
  sf_app_HvCanvas_tip_cur = 0;
  sf_app_HvCanvas_mes_flg = 0;
}

// Runs once per SELECT on item 2. Step 0 asks, step 1 acts on the answer and step 2 closes the
// result, returning to the help line and step 0.
void full_energy_step(DojaRuntime& rt) {
  switch (sf_app_HvCanvas_machi_w4) {
    case 0:
      mes(rt, 20, help_insert(rt), 3);
      sf_app_HvCanvas_machi_w4 = 1;
      break;
    case 1:
      if (sf_app_HvCanvas_lv_sel == 1) {
        help_line(rt);
        // One use is spent only if there is one left and the HP are below the maximum. Otherwise
        // message 27 answers full HP and message 26 an empty stock.
        sf_app_HvCanvas_machi_w4 = 0;
      } else if (sf_app_HvCanvas_get4_cnt > 0 && sf_app_HvCanvas_now_hp != sf_app_HvCanvas_max_hp) {
        mes(rt, 21, 0, 3);
        sf_app_HvCanvas_now_hp = sf_app_HvCanvas_max_hp;
        // Keeps top_page from calling WinDraw until the next SELECT closes the result.
        sf_app_HvCanvas_face_off = 1;
        sf_app_HvCanvas_get4_cnt -= 1;
        bgmPlay(rt, 1, 11);
        sf_app_HvCanvas_machi_w4 = 2;
      } else {
        mes(rt, sf_app_HvCanvas_get4_cnt > 0 ? 27 : 26, 0, 3);
        sf_app_HvCanvas_machi_w4 = 2;
      }
      break;
    case 2:
      help_line(rt);
      sf_app_HvCanvas_face_off = 0;
      sf_app_HvCanvas_machi_w4 = 0;
      break;
    default: break;
  }
}

// Handles SELECT on item 5. Two confirmations, steps 1 and 2, lead to step 3, where top_page does
// the saving without waiting for a key. Step 4 shows the result until SELECT returns to step 0.
void save_step(DojaRuntime& rt) {
  switch (sf_app_HvCanvas_machi_w4) {
    case 0:
      mes(rt, 22, 0, 3);
      sf_app_HvCanvas_machi_w4 = 1;
      break;
    case 1:
    case 2:
      if (sf_app_HvCanvas_lv_sel != 0) {
        // Answering no to either question restores message 10, the help line of item 5.
        mes(rt, 10, 0, 3);
        sf_app_HvCanvas_machi_w4 = 0;
      } else {
        mes(rt, sf_app_HvCanvas_machi_w4 == 1 ? 23 : 24, 0, 3);
        sf_app_HvCanvas_machi_w4 += 1;
      }
      break;
    case 4:
      mes(rt, 10, 0, 3);
      sf_app_HvCanvas_machi_w4 = 0;
      break;
    default: break;
  }
}

// Runs one frame of the top menu. Step 0 of machi_w4 is free movement; the other steps belong to
// the question or result of the item under the cursor, so the cursor must not move during them.
void top_page(DojaRuntime& rt, int32_t canvas, ListKeys& keys) {
  soft(rt, 2, 6);
  if (keys.counts(kUp)) {
    if (sf_app_HvCanvas_machi_w4 == 0) {
      sf_app_HvCanvas_fol_no = sf_app_HvCanvas_fol_no == 0 ? 5 : sf_app_HvCanvas_fol_no - 1;
      help_line(rt);
    }
    // The key is used up even when the cursor is locked, so the press does not linger and the
    // repeat counter still advances.
    keys.moved();
  } else if (keys.counts(kDown)) {
    if (sf_app_HvCanvas_machi_w4 == 0) {
      sf_app_HvCanvas_fol_no = sf_app_HvCanvas_fol_no == 5 ? 0 : sf_app_HvCanvas_fol_no + 1;
      help_line(rt);
    }
    keys.moved();
  } else if (pressed(kLeft)) {
    sf_app_HvCanvas_lv_sel = 0;
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(kRight)) {
    sf_app_HvCanvas_lv_sel = 1;
    sf_app_HvCanvas_key_push = 0;
  }
  // Read after the movement keys, so the highlight and the figures below already show the new
  // item.
  const int32_t cur = sf_app_HvCanvas_fol_no;
  NumDraw(rt, sf_app_HvCanvas_now_hp, 148, 42, 32, 1, 1);
  NumDraw(rt, sf_app_HvCanvas_max_hp, 188, 42, 32, 1, 1);
  NumDraw(rt, sf_app_HvCanvas_zenny, 148, 77, 63, 1, 1);
  NumDraw(rt, sf_app_HvCanvas_money2, kEnBuild ? 157 : 148, 112, 63, 1, 1);
  cell(rt, 53, 34, 28 + 21 * cur);
  const int32_t tx = kEnBuild ? 43 : 37;
  colour(rt, 72, 96, 120);
  // Covers the word in the fixed layer with a brighter copy at the same position.
  StrDraw(rt, word(rt, cur), tx, 43 + 21 * cur);
  colour(rt, 255, 255, 255);
  StrDraw(rt, word(rt, cur), tx - 1, 42 + 21 * cur);
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t dx = i == cur ? 7 : 0;
    cell(rt, 35, 7 + dx, 30 + 21 * i);
    cell(rt, 36 + i, 9 + dx, 32 + 21 * i);
  }
  // save_step set step 3 on an earlier frame, and that frame still drew its message, so the text
  // is on the screen before Save starts. An io_st of 0 afterwards counts as success.
  if (sf_app_HvCanvas_machi_w4 == 3) {
    Save(rt, canvas, 0);
    if (sf_app_HvCanvas_io_st == 0) {
      mes(rt, 25, 0, 3);
      bgmPlay(rt, 1, 11);
    } else {
      vod::show_save_failure(rt, canvas);
      bgmPlay(rt, 1, 12);
    }
    sf_app_HvCanvas_machi_w4 = 4;
    sf_app_HvCanvas_key_push = 0;
  }
  if (pressed(kSelect)) {
    switch (cur) {
      case 0:
        to_page(1, 0);
        mes(rt, 11, 0, 3);
        reset_lists();
        sf_app_HvCanvas_key_push = 0;
        // Leaves before the rest of the old page is drawn; message 11 already belongs to the
        // folder list.
        return;
      case 1: to_page(4, 0); break;
      case 2: full_energy_step(rt); break;
      case 3: to_page(6, 0); break;
      case 4: to_page(5, 0); break;
      case 5: save_step(rt); break;
      default: break;
    }
    reset_lists();
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(kSoft1)) {
    // An open question blocks leaving, so it has to be answered with SELECT first.
    if (sf_app_HvCanvas_machi_w4 == 0) {
      PicLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
      sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
      sf_app_HvCanvas_machi_w4 = -1;
      sf_app_HvCanvas_fol_no = 0;
    }
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(kSoft2)) {
    // A nonzero opt_st makes VodMenu pass the following frames to OptionMenu instead of this page.
    if (sf_app_HvCanvas_machi_w4 == 0) sf_app_HvCanvas_opt_st = 2;
    sf_app_HvCanvas_key_push = 0;
  }
  if (sf_app_HvCanvas_face_off == 0) WinDraw(rt, canvas, 6);
  MesWinDraw(rt, canvas, 1);
  if (sf_app_HvCanvas_machi_w4 != 0) soft(rt, 0, 0);
  if (sf_app_HvCanvas_machi_w4 == 4) cell(rt, 108, 225, 222 + (sf_app_HvCanvas_frame_cnt / 3) % 2);
  // Step 2 is a second question for the save on item 5, but a plain result for item 2, so the hand
  // appears there for the save alone.
  if (sf_app_HvCanvas_machi_w4 == 1 || (sf_app_HvCanvas_machi_w4 == 2 && sf_app_HvCanvas_fol_no == 5)) {
    cell(rt, 33, vod::choice_x(rt, sf_app_HvCanvas_lv_sel + 1) + wobble(), 207);
  }
}

// ---- the folder pages ----

int32_t shown_folder(DojaRuntime& rt) { return at(rt, sf_app_HvCanvas_folder, sf_app_HvCanvas_fol_no); }

// Drawn on the screen rather than in the back buffer, because the folder list changes fol_no
// without repainting its fixed layer.
void folder_title(DojaRuntime& rt, int32_t x) {
  JavaStringBuffer sb(rt);
  const int32_t t = sb.str(word(rt, 6)).num(sf_app_HvCanvas_fol_no + 1).to_string();
  colour(rt, 32, 40, 81);
  StrDraw(rt, t, x + 1, 35);
  colour(rt, 68, 80, 138);
  StrDraw(rt, t, x, 35);
}

// Draws one chip line at x, y. The code's position is passed in, since the folder list, the editor
// and the pack place it differently.
void chip_row(DojaRuntime& rt, int32_t entry, int32_t x, int32_t y, int32_t code_x, int32_t code_dy) {
  const int32_t t = tip_record(rt, entry);
  TipCardDraw(rt, t, x, y, 1, 1);
  colour(rt, 255, 255, 255);
  TipNameDraw(rt, t, x + 16, y + 13);
  TipElemDraw(rt, t, x + 115, y);
  TipCodeDraw(rt, t, tip_code(rt, entry), code_x, y + code_dy, 1);
  TipMbDraw(rt, t, x + 142, y);
}

// Here machi_w4 is the first visible row, from 0 to 23, as 30 chips are shown 7 at a time. mes_flg
// is 0 while browsing, 1 or 2 for the two choices of the question, and 3 while the confirmation is
// shown.
void folder_list_page(DojaRuntime& rt, int32_t canvas, ListKeys& keys) {
  const bool list = sf_app_HvCanvas_mes_flg == 0;
  const bool question = sf_app_HvCanvas_mes_flg != 0 && sf_app_HvCanvas_mes_flg < 3;
  if (pressed(kLeft)) {
    // Moves around the ring of folders, and the next line starts the new folder at its first row.
    if (list) sf_app_HvCanvas_fol_no = sf_app_HvCanvas_fol_no == 0 ? sf_app_HvCanvas_fol_num - 1 : sf_app_HvCanvas_fol_no - 1;
    if (list) sf_app_HvCanvas_machi_w4 = 0;
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(kRight)) {
    if (list) sf_app_HvCanvas_fol_no = sf_app_HvCanvas_fol_no == sf_app_HvCanvas_fol_num - 1 ? 0 : sf_app_HvCanvas_fol_no + 1;
    if (list) sf_app_HvCanvas_machi_w4 = 0;
    sf_app_HvCanvas_key_push = 0;
  } else if (keys.counts(kUp)) {
    if (question) sf_app_HvCanvas_mes_flg = 1;
    if (list && sf_app_HvCanvas_machi_w4 > 0) sf_app_HvCanvas_machi_w4 -= 1;
    keys.moved();
  } else if (keys.counts(kDown)) {
    if (question) sf_app_HvCanvas_mes_flg = 2;
    if (list && sf_app_HvCanvas_machi_w4 < 23) sf_app_HvCanvas_machi_w4 += 1;
    keys.moved();
  } else if (keys.counts(kKey1)) {
    if (list) sf_app_HvCanvas_machi_w4 = sf_app_HvCanvas_machi_w4 - 7 < 0 ? 0 : sf_app_HvCanvas_machi_w4 - 7;
    keys.moved();
  } else if (keys.counts(kKey4)) {
    // The page step is clamped so that seven rows stay filled: from row 20 the list goes to 23,
    // not 27.
    if (list) sf_app_HvCanvas_machi_w4 = sf_app_HvCanvas_machi_w4 + 7 > 23 ? 23 : sf_app_HvCanvas_machi_w4 + 7;
    keys.moved();
  }
  const int32_t f = sf_app_HvCanvas_fol_no;
  cell(rt, 21, 135 + 22 * f, 21);
  cell(rt, 22 + f, 141 + 22 * f, 27);
  folder_title(rt, kEnBuild ? 56 : 50);
  if (f == sf_app_HvCanvas_now_fol) cell(rt, 19, 12, 23);
  // The slider travels 92 pixels over 23 rows, 4 per row, so the last position is y 135.
  cell(rt, 34, 201, 43 + sf_app_HvCanvas_machi_w4 * 92 / 23);
  const int32_t fol = shown_folder(rt);
  // Rows are drawn from the bottom up, so where two of them touch, the upper one ends on top.
  for (int32_t r = 6; r >= 0; --r) {
    const int32_t s = sf_app_HvCanvas_machi_w4 + r;
    chip_row(rt, at(rt, Folder_ent(rt, fol), s), 40, 41 + 15 * r, 173, 14);
    // The red frame needs both the flag and the position, because the position keeps its value
    // after the flag is cleared.
    if (Folder_regu(rt, fol) != 0 && Folder_regu_pos(rt, fol) == s) {
      colour(rt, 255, 0, 0);
      tovra::games::draw_rect(rt, sf_app_HvCanvas_scr_g, 39, 40 + 15 * r, 159, 15);
    }
  }
  WinDraw(rt, canvas, 6);
  MesWinDraw(rt, canvas, 1);
  // Choices 1 and 2 put the hand at y 192 and 207.
  if (question) cell(rt, 33, 55 + wobble(), 177 + 15 * sf_app_HvCanvas_mes_flg);
  if (sf_app_HvCanvas_mes_flg == 3) cell(rt, 108, 225, 222 + (sf_app_HvCanvas_frame_cnt / 3) % 2);
  auto drop_question = [&] {
    sf_app_HvCanvas_mes_flg = 0;
    mes(rt, 11, 0, 3);
  };
  if (pressed(kSelect)) {
    switch (sf_app_HvCanvas_mes_flg) {
      case 0:
        mes(rt, 12, 0, 3);
        sf_app_HvCanvas_mes_flg = 1;
        break;
      case 1: {
        // Opens the editor on the shown folder. Both lists start at the top, nothing is held and
        // the sort window is closed, since editor_page takes its whole state from these globals.
        sf_app_HvCanvas_vod_d = 2;
        sf_app_HvCanvas_machi_w4 = -1;
        sf_app_HvCanvas_item_top = 0;
        sf_app_HvCanvas_lv_sel = 0;
        sf_app_HvCanvas_tip_top = 0;
        sf_app_HvCanvas_tip_cur = 0;
        sf_app_HvCanvas_fol_fill = 30;
        sf_app_HvCanvas_hold_no = -1;
        sf_app_HvCanvas_sort_cur = -1;
        // Called with 0 on entering the editor; editor_page calls it with 1 when the player leaves
        // an unfinished folder.
        FolderInit(rt, 0);
        sf_app_HvCanvas_mes_flg = 0;
        mes(rt, Tip_mes_no(rt, tip_record(rt, at(rt, Folder_ent(rt, fol), 0))), 0, 4);
        break;
      }
      case 2: {
        // Makes the shown folder the one in use; message 4 gets its number counted from 1.
        sf_app_HvCanvas_now_fol = sf_app_HvCanvas_fol_no;
        sf_app_HvCanvas_mes_flg = 3;
        JavaStringBuffer sb(rt);
        sf_app_HvCanvas_ins_str = sb.num(sf_app_HvCanvas_now_fol + 1).to_string();
        mes(rt, 4, get_bytes(rt, sf_app_HvCanvas_ins_str), 3);
        bgmPlay(rt, 1, 11);
        break;
      }
      default: drop_question(); break;
    }
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(kSoft1)) {
    if (sf_app_HvCanvas_mes_flg != 0) {
      drop_question();
    } else {
      vod::back_to_top(rt, 0);
    }
    sf_app_HvCanvas_key_push = 0;
  }
}

// The editor and the pack share one frame; pack selects the pack's list.
void editor_page(DojaRuntime& rt, int32_t canvas, ListKeys& keys, bool pack) {
  soft(rt, 2, 7);
  const int32_t fol = shown_folder(rt);
  const int32_t ent = Folder_ent(rt, fol);
  const bool window = sf_app_HvCanvas_sort_cur >= 0;
  const bool editing = !window && sf_app_HvCanvas_mes_flg == 0;
  // These are references to the globals, so moving the cursor or the first row below changes the
  // list that belongs to this page and leaves the other list where it was.
  int32_t& cur = pack ? sf_app_HvCanvas_tip_cur : sf_app_HvCanvas_lv_sel;
  int32_t& top = pack ? sf_app_HvCanvas_tip_top : sf_app_HvCanvas_item_top;
  const int32_t last = pack ? sf_app_HvCanvas_tip_num - 1 : 29;
  // With fewer than 7 chips in the pack this is negative. page_down then does nothing, because top
  // is already past it.
  const int32_t last_top = pack ? sf_app_HvCanvas_tip_num - 7 : 23;
  if (keys.counts(kUp)) {
    if (window) {
      sf_app_HvCanvas_sort_cur = sf_app_HvCanvas_sort_cur == 0 ? 6 : sf_app_HvCanvas_sort_cur - 1;
    } else if (sf_app_HvCanvas_mes_flg >= 2) {
      // In the question, mes_flg itself is the choice: 2 is the upper answer and 3 the lower one.
      sf_app_HvCanvas_mes_flg = 2;
    } else if (sf_app_HvCanvas_mes_flg == 0 && cur > 0) {
      cur -= 1;
      // Scrolls by one row when the cursor leaves the window, keeping cur between top and top + 6.
      if (cur < top) top -= 1;
    }
    keys.moved();
  } else if (keys.counts(kDown)) {
    if (window) {
      sf_app_HvCanvas_sort_cur = sf_app_HvCanvas_sort_cur == 6 ? 0 : sf_app_HvCanvas_sort_cur + 1;
    } else if (sf_app_HvCanvas_mes_flg >= 2) {
      sf_app_HvCanvas_mes_flg = 3;
    } else if (sf_app_HvCanvas_mes_flg == 0 && cur < last) {
      cur += 1;
      if (cur - top >= 7) top += 1;
    }
    keys.moved();
  } else if (keys.counts(kKey1)) {
    if (editing) vod::page_up(cur, top);
    keys.moved();
  } else if (keys.counts(kKey4)) {
    if (editing) vod::page_down(cur, top, last_top);
    keys.moved();
  } else if (!pack && pressed(kPound)) {
    if (editing && tip_id(rt, at(rt, ent, cur)) > 0) {
      // A chip whose Tip_mb value exceeds get5_val is refused with message 117, and the current
      // mark stays.
      if (Tip_mb(rt, tip_record(rt, at(rt, ent, cur))) > sf_app_HvCanvas_get5_val) {
        sf_app_HvCanvas_mes_flg = -1;
        mes(rt, 117, 0, 3);
      } else {
        // Pressing the key on the marked chip clears the mark, and on another chip moves it. The
        // old position is compared here, so it must be overwritten after this line.
        Folder_regu(rt, fol) = Folder_regu(rt, fol) != 0 && Folder_regu_pos(rt, fol) == cur ? 0 : 1;
        Folder_regu_pos(rt, fol) = cur;
        bgmPlay(rt, 1, 11);
      }
    }
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(kSelect)) {
    if (window) {
      if (pack) {
        TipSort(rt, canvas, sf_app_HvCanvas_sort_cur);
      } else {
        // The returned key is passed in again at the next sort, so choosing twice in one window
        // builds on the previous result. Opening the window resets it to -1.
        sf_app_HvCanvas_sort_key = TipListMake(rt, fol, sf_app_HvCanvas_sort_cur, sf_app_HvCanvas_sort_key);
      }
      bgmPlay(rt, 1, 11);
    } else if (sf_app_HvCanvas_mes_flg == 1) {
      // SELECT turns the notice about an unfinished folder into the question whether to leave it.
      mes(rt, 14, 0, 3);
      sf_app_HvCanvas_mes_flg = 2;
    } else if (sf_app_HvCanvas_mes_flg == 2) {
      FolderInit(rt, 1);
      sf_app_HvCanvas_vod_d = 1;
      sf_app_HvCanvas_machi_w4 = -1;
      sf_app_HvCanvas_mes_flg = 0;
      mes(rt, 11, 0, 3);
    } else if (sf_app_HvCanvas_mes_flg != 0) {
      // Reached with -1, a notice, or 3, the answer no. Both go back to editing.
      sf_app_HvCanvas_mes_flg = 0;
    } else if (sf_app_HvCanvas_hold_no < 0) {
      // The first SELECT picks a chip up. hold_no is 0 to 29 for a folder slot and 100 or more for
      // a pack row, so pack row 12 is kept as 112; a negative number means nothing is held.
      sf_app_HvCanvas_hold_no = pack ? 100 + cur : cur;
    } else {
      // The second SELECT puts the chip down, and TipMove's last argument names the case: 0 and 1
      // for another or the same folder slot, 2 and 3 for another or the same pack row, 4 for an
      // exchange between folder and pack.
      int32_t result = 0;
      if (!pack && sf_app_HvCanvas_hold_no < 30) {
        TipMove(rt, cur, sf_app_HvCanvas_hold_no, cur == sf_app_HvCanvas_hold_no ? 1 : 0);
      } else if (!pack) {
        result = TipMove(rt, cur, sf_app_HvCanvas_hold_no - 100, 4);
      } else if (sf_app_HvCanvas_hold_no > 99) {
        if (sf_app_HvCanvas_hold_no - 100 != cur) {
          TipMove(rt, cur, sf_app_HvCanvas_hold_no, 2);
        } else {
          result = TipMove(rt, cur, sf_app_HvCanvas_hold_no, 3);
        }
      } else {
        // Case 4 takes the folder slot first and the pack row second, so the arguments trade
        // places compared with the call from the folder side.
        result = TipMove(rt, sf_app_HvCanvas_hold_no, cur, 4);
      }
      // A positive result opens the message window as a notice; the chip is released in either
      // case.
      if (result > 0) sf_app_HvCanvas_mes_flg = -1;
      sf_app_HvCanvas_hold_no = -1;
    }
    sf_app_HvCanvas_key_push = 0;
  }

  if (!pack) {
    // While slots are empty the count box pulses through three reds, from 190, 60, 60 to 250, 80,
    // 90.
    if (sf_app_HvCanvas_fol_fill < 30) {
      const int32_t k = (sf_app_HvCanvas_frame_cnt / 2) % 3;
      colour(rt, 190 + 30 * k, 60 + 10 * k, 60 + 15 * k);
      fill_rect(rt, sf_app_HvCanvas_scr_g, 175, 22, 47, 13);
    }
    NumDraw(rt, sf_app_HvCanvas_fol_fill, 179, 23, 16, 1, 1);
    cell(rt, 64, 195, 23);
    NumDraw(rt, 30, 203, 23, 16, 1, 1);
    NumDraw(rt, sf_app_HvCanvas_get5_val, 124, 23, 16, 1, 2);
    cell(rt, 34, 228, 43 + sf_app_HvCanvas_item_top * 92 / 23);
    cell(rt, 129, 198 + wobble(), 6);
    for (int32_t r = 6; r >= 0; --r) {
      const int32_t s = sf_app_HvCanvas_item_top + r;
      const int32_t e = at(rt, ent, s);
      // Empty slots keep their row, so the chips below do not move up.
      if (tip_id(rt, e) == 0) continue;
      chip_row(rt, e, 68, 41 + 15 * r, 200, 13);
      if (Folder_regu(rt, fol) != 0 && Folder_regu_pos(rt, fol) == s) {
        colour(rt, 255, 0, 0);
        tovra::games::draw_rect(rt, sf_app_HvCanvas_scr_g, 67, 40 + 15 * r, 159, 15);
      }
    }
  } else {
    const int32_t n = sf_app_HvCanvas_tip_num;
    // The test also keeps the divisor above 0, which n - 7 would not be for a pack of exactly 7
    // chips.
    cell(rt, 34, 182, n > 7 ? 43 + tovra::java::div_i32(sf_app_HvCanvas_tip_top * 92, n - 7) : 43);
    cell(rt, 130, 7 - wobble(), 6);
    for (int32_t r = 6; r >= 0; --r) {
      if (r >= n) continue;
      // tip_list gives the sorted order and holds indices into tip_tbl, so sorting the pack does
      // not change what an index means.
      const int32_t e = at(rt, sf_app_HvCanvas_tip_list, sf_app_HvCanvas_tip_top + r);
      chip_row(rt, e, 9, 41 + 15 * r, 141, 13);
      const int32_t c = (at(rt, sf_app_HvCanvas_tip_tbl, e) >> 16) & 0xFF;
      JavaStringBuffer sb(rt);
      const int32_t copies = sb.num(c).to_string();
      if constexpr (kEnBuild) {
        StrDrawCenter(rt, copies, 181, 54 + 15 * r);
      } else {
        // Two digits start 6 pixels further left, so the last digit stays in place.
        StrDraw(rt, copies, c > 9 ? 168 : 174, 54 + 15 * r);
      }
    }
  }
  // The chip under the cursor, with its description while the list is calm.
  const bool has = pack ? sf_app_HvCanvas_tip_num >= 1 : tip_id(rt, at(rt, ent, cur)) != 0;
  if (has) {
    const int32_t e = pack ? at(rt, sf_app_HvCanvas_tip_list, cur) : at(rt, ent, cur);
    const int32_t t = tip_record(rt, e);
    const int32_t x = pack ? 177 : 0;
    colour(rt, 255, 255, 255);
    TipAtkDrawR(rt, t, 30 + x, 56);
    TipCodeDraw(rt, t, tip_code(rt, e), 46 + x, 85, 1);
    TipElemDraw(rt, t, 40 + x, 94);
    const int32_t id = tip_id(rt, e);
    // Whole-number division picks the frame by id range: id 124 gives 65, 125 gives 66 and 177
    // gives 67.
    cell(rt, 65 + id / 125 + id / 177, 15 + x, 122);
    // ListKeys brings step_cnt to 5 when a held key begins to repeat, so the description is not
    // set again while the list runs and returns once the key is released.
    if (sf_app_HvCanvas_mes_flg == 0 && sf_app_HvCanvas_sort_cur < 0 && sf_app_HvCanvas_step_cnt < 5) {
      mes(rt, Tip_mes_no(rt, t), 0, 4);
      MesWinDraw2(rt, t);
    }
  }
  if (sf_app_HvCanvas_sort_cur < 0 && sf_app_HvCanvas_mes_flg == 0) {
    // Converts the held number to a row on the screen. The marker needs a chip from this page's
    // own list that is within the seven visible rows.
    const int32_t held = pack ? sf_app_HvCanvas_hold_no - 100 - top : sf_app_HvCanvas_hold_no - top;
    const bool on_screen = pack ? sf_app_HvCanvas_hold_no >= 100 : sf_app_HvCanvas_hold_no >= 0 && sf_app_HvCanvas_hold_no < 30;
    if (on_screen && held >= 0 && held < 7) cell(rt, 128, (pack ? 3 : 60) + blink(), 38 + 15 * held);
    cell(rt, 33, (pack ? 1 : 58) + wobble(), 41 + 15 * (cur - top));
  } else if (sf_app_HvCanvas_sort_cur >= 0) {
    const int32_t wx = pack ? 175 : 5;
    draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_sub_img, wx, 28, 0, 0, 61, 128);
    cell(rt, 33, wx + wobble(), 41 + 15 * sf_app_HvCanvas_sort_cur);
  }
  // Drawn after the lists, so the message covers them.
  if (sf_app_HvCanvas_mes_flg != 0) {
    WinDraw(rt, canvas, 6);
    MesWinDraw(rt, canvas, 1);
    if (sf_app_HvCanvas_mes_flg >= 2) cell(rt, 33, 55 + wobble(), 162 + 15 * sf_app_HvCanvas_mes_flg);
  }

  const bool still_editing = sf_app_HvCanvas_sort_cur < 0 && sf_app_HvCanvas_mes_flg == 0;
  if (pressed(pack ? kLeft : kRight)) {
    if (still_editing) {
      // hold_no is kept across the change of page, which is how a chip picked up in one list can
      // be put down in the other.
      sf_app_HvCanvas_vod_d = pack ? 2 : 3;
      sf_app_HvCanvas_machi_w4 = -1;
    }
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(kSoft1)) {
    // Each press undoes one layer: first the sort window, then the held chip, and then the editor
    // itself.
    if (sf_app_HvCanvas_sort_cur >= 0) {
      sf_app_HvCanvas_sort_cur = -1;
    } else if (sf_app_HvCanvas_hold_no >= 0) {
      sf_app_HvCanvas_hold_no = -1;
    } else {
      // Counted afresh on leaving, and compared with the 30 slots of a full folder; a shortfall
      // opens message 13 instead of the folder list.
      sf_app_HvCanvas_fol_fill = 0;
      for (int32_t i = 0; i < 30; ++i)
        if (at(rt, ent, i) != 0) sf_app_HvCanvas_fol_fill += 1;
      if (sf_app_HvCanvas_fol_fill < 30) {
        mes(rt, 13, 0, 3);
        sf_app_HvCanvas_mes_flg = 1;
      } else if (const int32_t code = TipCount(rt, fol); code != 0) {
        // A folder the rules refuse never leaves the editor to be saved.
        rule_message(rt, code);
        sf_app_HvCanvas_mes_flg = -1;
      } else {
        sf_app_HvCanvas_vod_d = 1;
        sf_app_HvCanvas_machi_w4 = -1;
        sf_app_HvCanvas_mes_flg = 0;
        mes(rt, 11, 0, 3);
      }
    }
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(kSoft2)) {
    if (sf_app_HvCanvas_mes_flg == 0) {
      if (sf_app_HvCanvas_sort_cur < 0) {
        // The window image is painted at this moment, and the sort starts without a previous key.
        sf_app_HvCanvas_sort_key = -1;
        sf_app_HvCanvas_sort_cur = 0;
        SortWinDraw(rt);
      } else {
        sf_app_HvCanvas_sort_cur = -1;
      }
    }
    sf_app_HvCanvas_key_push = 0;
  }
}

}  // namespace

namespace vod {
void back_to_top(DojaRuntime& rt, int32_t item) {
  // Must come before help_line, which chooses its text by the fol_no set here.
  to_page(0, item);
  help_line(rt);
}
}  // namespace vod

// The order matters: an open option menu takes the whole frame, a pending repaint comes before the
// copy of the back buffer, and the page then draws its moving layer over that copy.
void VodMenu(DojaRuntime& rt, int32_t canvas) {
  soft(rt, 2, 0);
  if (sf_app_HvCanvas_opt_st != 0) {
    OptionMenu(rt, canvas);
    return;
  }
  if (sf_app_HvCanvas_machi_w4 < 0) {
    VodDraw(rt, sf_app_HvCanvas_vod_d);
    // Also brings back the window that a full-energy result may have hidden.
    sf_app_HvCanvas_face_off = 0;
    sf_app_HvCanvas_machi_w4 = 0;
  }
  draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_buf_img, 0, 0);
  // Constructing ListKeys advances the repeat counter, so it is made once per frame and passed by
  // reference to whichever page runs.
  ListKeys keys(keypad_state(rt, canvas));
  switch (sf_app_HvCanvas_vod_d) {
    case 0: top_page(rt, canvas, keys); break;
    case 1: folder_list_page(rt, canvas, keys); break;
    case 2: editor_page(rt, canvas, keys, false); break;
    case 3: editor_page(rt, canvas, keys, true); break;
    case 4: vod::library_page(rt, canvas, keys); break;
    case 5: vod::mail_page(rt, canvas, keys); break;
    case 6: vod::status_page(rt, canvas, keys); break;
    case 7: vod::skills_page(rt, canvas, keys); break;
    default: break;
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
