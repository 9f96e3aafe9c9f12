// The VOD menu's chip library, navi page, program customizer and record
// list.
#include <algorithm>

#include "games/common/jlib.h"
#include "games/vyr/classes.h"
#include "games/vyr/menus/vod.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS {

using tovra::games::at;
using tovra::DojaRuntime;

namespace HvCanvas {

namespace {

// Builds a Java string on the heap, because StrDraw takes a string reference and would read a
// plain number as one.
int32_t number_text(DojaRuntime& rt, int32_t n) { return tovra::games::JavaStringBuffer(rt).lit("").num(n).to_string(); }

// The caller's entry number becomes the selection on page 0, so the cursor can stand on the entry
// just left: library_page passes 1 and navi_page passes 3, each with its own message number.
void to_top_page(DojaRuntime& rt, int32_t entry, int32_t message) {
  sf_app_HvCanvas_vod_page = 0;
  sf_app_HvCanvas_vod_st = -1;
  sf_app_HvCanvas_vod_sel = entry;
  mes(rt, message, 0, 3);
}

// Writes -1 over vod_st because the pages share that field for different things: navi_page keeps
// its choice there, customizer_page its yes/no answer and record_page its scroll offset.
void to_navi_page() {
  sf_app_HvCanvas_vod_page = 6;
  sf_app_HvCanvas_vod_sel = 0;
  sf_app_HvCanvas_vod_st = -1;
}

// Seven rows are visible, so top runs from 0 to n - 7 and the knob covers span pixels over that
// range. The n > 7 test also keeps the divisor above zero. With y0 37, span 99, n 17 and top 5 the
// result is 37 + 495 / 10 = 86; with top 10 it is 136.
int32_t knob_y(int32_t y0, int32_t span, int32_t top, int32_t n) { return n > 7 ? y0 + tovra::java::div_i32(span * top, n - 7) : y0; }

// vod_sel is the open tab, 0 to 3. The keys that move the list are handled before drawing, so the
// new position shows in the same frame; the keys that change tab or leave come last, so this frame
// is still drawn with the old tab.
void library_page(DojaRuntime& rt, int32_t held) {
  const int32_t c = sf_app_HvCanvas_vod_sel;
  const int32_t max = sf_app_HvCanvas_lib_tbl;
  // The ids of the four tabs lie one after another from 2. If the first two sizes were 150 and 30,
  // tab 2 would start at 2 + 150 + 30 = 182.
  int32_t b = 2;
  for (int32_t k = 0; k < c; ++k) b += at(rt, max, k);
  const int32_t n = at(rt, max, c);
  // References to the statics, so a move made through top or cur is kept for the next frame.
  int32_t& top = sf_app_HvCanvas_list_top2;
  int32_t& cur = sf_app_HvCanvas_list_cur2;
  for (int32_t d : {-1, 1}) {
    if (press_or_held(d < 0 ? kUp : kDown, held)) {
      list_step(top, cur, n, d);
      // rep_cnt grows with each move, and the description below is skipped once it reaches 5.
      sf_app_HvCanvas_rep_cnt += 1;
      key_press() = 0;
    }
  }
  for (int32_t d : {-1, 1}) {
    if (press_or_held(d < 0 ? kKey1 : kKey4, held)) {
      list_page(top, cur, n, d);
      sf_app_HvCanvas_rep_cnt += 1;
      key_press() = 0;
    }
  }

  NumDraw(rt, at(rt, sf_app_HvCanvas_lib_cnt, c), 164, 22, 24, 1, 1);
  NumDraw(rt, n, 196, 22, 24, 1, 1);
  SprDraw(rt, 58, 91, 188, 22, 0);
  SprDraw(rt, 58, 80, 228, knob_y(37, 99, top, n), 0);
  // k flips every three frame counts. Adding 300 puts the arrow to the right of everything else on
  // the page, which makes it blink. The left arrow is left out on tab 0 and the right one on tab
  // 3, where there is no tab to go to.
  const int32_t k = (sf_app_HvCanvas_frame_cnt / 3) % 2;
  if (c >= 1) SprDraw(rt, 58, 110, 7 + 300 * k, 25, 0);
  if (c < 3) SprDraw(rt, 58, 111, 128 + 300 * k, 25, 0);
  white(rt);
  for (int32_t r = 6; r >= 0; --r) {
    const int32_t id = b + top + r;
    // Entry 4 of the size table is compared with an id, not a row number, so it acts as an
    // absolute end for tab 2, unlike entries 0 to 3, which are sizes.
    if (c == 2 && id >= at(rt, max, 4)) continue;
    NumDraw(rt, id - b + 1, 68, 43 + 15 * r, 24, 1, 1);
    white(rt);
    // An entry whose flag is 0 keeps its row and number but shows string 32 in place of the name.
    if (at(rt, sf_app_HvCanvas_lib_flg, id) != 0) {
      const int32_t tip = at(rt, sf_app_HvCanvas_tip, id);
      TipNameDraw(rt, tip, 110, 54 + 15 * r);
      if (c <= 2) {
        TipIconDraw(rt, tip, 210, 44 + 15 * r);
        TipCardDraw(rt, tip, 94, 41 + 15 * r, 1, 1);
      }
    } else {
      StrDraw(rt, at(rt, sf_app_HvCanvas_str_tbl, 32), 110, 54 + 15 * r);
    }
  }
  const int32_t id = b + cur;
  if (at(rt, sf_app_HvCanvas_lib_flg, id) != 0) {
    const int32_t tip = at(rt, sf_app_HvCanvas_tip, id);
    TipAtkDrawR(rt, tip, 31, 58);
    TipElemDraw(rt, tip, 41, 96);
    if (c <= 2) TipMarkDraw(rt, tip, 16, 125);
    // During a long scroll the message is neither set nor drawn. When it is drawn, mes has to come
    // first to set the text for the window.
    if (sf_app_HvCanvas_rep_cnt < 5) {
      mes(rt, vyr::Tip_w3_b3(rt, tip), 0, 4);
      MesWinDraw2(rt, tip);
    }
  }
  hand(rt, 58, 41 + 15 * (cur - top));

  if (new_press(kLeft)) {
    if (c > 0) {
      sf_app_HvCanvas_vod_sel = c - 1;
      sf_app_HvCanvas_vod_st = -1;
      // The tabs differ in length, so an old cursor could lie past the end of the new list.
      cur = top = 0;
    }
    key_press() = 0;
  } else if (new_press(kRight)) {
    if (c < 3) {
      sf_app_HvCanvas_vod_sel = c + 1;
      sf_app_HvCanvas_vod_st = -1;
      cur = top = 0;
    }
    key_press() = 0;
  } else if (new_press(kSoft1)) {
    to_top_page(rt, 1, 201);
    key_press() = 0;
  }
}

void navi_page(DojaRuntime& rt, int32_t canvas) {
  NumDraw(rt, sf_app_HvCanvas_now_hp, 6, 22, 32, 1, 1);
  NumDraw(rt, sf_app_HvCanvas_max_hp, 46, 22, 32, 1, 1);
  SprDraw(rt, 58, 91, 38, 22, 0);
  white(rt);
  // The entry is read before i is compared with skill_num, so skill_list needs at least seven
  // elements even when fewer programs are in use.
  for (int32_t i = 6; i >= 0; --i) {
    const int32_t id = at(rt, sf_app_HvCanvas_skill_list, i);
    if (id < 0 || i >= sf_app_HvCanvas_skill_num) continue;
    SprDraw(rt, 66, id, 111, 43 + 15 * i, 0);
    StrDraw(rt, vyr::NameRec_name(rt, at(rt, sf_app_HvCanvas_skill_rec, id)), 128, 56 + 15 * i);
  }
  // Element 9 of pl_prm decides whether the record list is offered as a second choice; the message
  // number follows the same test.
  const bool records = at(rt, sf_app_HvCanvas_pl_prm, 9) != 0;
  mes(rt, sf_app_HvCanvas_vod_flg == 0 ? 16 : (records ? 30 : 17), 0, 3);
  WinDraw(rt, 6);
  MesWinDraw(rt, 1);
  if (new_press(kSoft1)) {
    to_top_page(rt, 3, 203);
    key_press() = 0;
    // Returning here keeps the choice handling below from changing the selection and state that
    // to_top_page has just set.
    return;
  }
  if (sf_app_HvCanvas_vod_flg == 0) return;
  int32_t& choice = sf_app_HvCanvas_vod_st;
  if (new_press(kUp)) {
    choice = 0;
    key_press() = 0;
  }
  if (new_press(kDown)) {
    // Without records the choice stays as it is, but the key press is still used up.
    if (records) choice = 1;
    key_press() = 0;
  }
  hand(rt, 68, 192 + 15 * choice);
  if (new_press(kSelect)) {
    // The page has to be picked before choice is set to -1, since choice is the vod_st field
    // itself.
    sf_app_HvCanvas_vod_page = choice == 0 ? 7 : 8;
    sf_app_HvCanvas_vod_sel = 0;
    choice = -1;
    key_press() = 0;
  }
  (void)canvas;
}

// sub is the state of the page: 0 moves in the program list, 1 moves in the grid, 2 waits for the
// select key on a message, and 3 asks whether to remove the program under the cursor, with answer
// 0 for yes and 1 for no.
void customizer_page(DojaRuntime& rt, int32_t canvas, int32_t held) {
  int32_t& sub = sf_app_HvCanvas_vod_sel;
  int32_t& cell = sf_app_HvCanvas_list_cur;
  int32_t& top = sf_app_HvCanvas_list_top2;
  int32_t& cur = sf_app_HvCanvas_list_cur2;
  int32_t& answer = sf_app_HvCanvas_vod_st;
  const int32_t items = sf_app_HvCanvas_item_num;
  const int32_t slot_max = sf_app_HvCanvas_gi7_cnt;
  for (int32_t d : {-1, 1}) {
    const int32_t bit = d < 0 ? kUp : kDown;
    // Holding a key repeats only in the list; in the grid each step needs a new press.
    if (new_press(bit) || (sub == 0 && (held & bit) != 0)) {
      if (sub == 1) {
        // The grid is three cells wide, so a row is a step of 3. From cell 4, up goes to 1; from
        // cell 1 it would give -2 and is ignored.
        if (d < 0 && cell - 3 >= 0) cell -= 3;
        if (d > 0 && cell + 3 < slot_max) cell += 3;
      } else if (sub == 0) {
        list_step(top, cur, items, d);
      }
      sf_app_HvCanvas_rep_cnt += 1;
      key_press() = 0;
    }
  }
  if (new_press(kLeft)) {
    if (sub == 0) {
      sub = 1;
      // Cell 2 is the right end of the top row, the side of the grid next to the list. Moving
      // right from that column leads back to the list.
      cell = 2;
    } else if (sub == 1) {
      if (cell % 3 != 0) cell -= 1;
    } else if (sub == 3) {
      answer = 0;
    }
    key_press() = 0;
  }
  if (new_press(kRight)) {
    if (sub == 1) {
      if (cell % 3 == 2) {
        sub = 0;
      } else {
        cell += 1;
      }
    } else if (sub == 3) {
      answer = 1;
    }
    key_press() = 0;
  }
  for (int32_t d : {-1, 1}) {
    if (sub == 0 && press_or_held(d < 0 ? kKey1 : kKey4, held)) {
      list_page(top, cur, items, d);
      sf_app_HvCanvas_rep_cnt += 1;
      key_press() = 0;
    }
  }
  if (new_press(kSelect)) {
    if (sub == 0) {
      if (items > 0) {
        // A negative result means the program was not placed: message 18 is shown and the page
        // waits in state 2. Otherwise the last used cell is drawn.
        if (SkillSet(rt, at(rt, sf_app_HvCanvas_item_list, cur)) < 0) {
          mes(rt, 18, 0, 3);
          sub = 2;
        } else {
          bgmPlay(rt, 1, 22);
          SkillSlotDraw(rt, sf_app_HvCanvas_slot_used - 1);
        }
      }
    } else if (sub == 1) {
      if (at(rt, sf_app_HvCanvas_skill_cell, cell) > 0) {
        mes(rt, 19, 0, 3);
        answer = 0;
        sub = 3;
      }
    } else if (sub == 2) {
      sub = 0;
    } else if (sub == 3) {
      // The state returns to the grid first, so that a failed StatusCalc can still replace it with
      // the message state.
      sub = 1;
      if (answer == 0) {
        SkillRemove(rt, cell);
        bgmPlay(rt, 1, 22);
        // now_hp is kept across StatusCalc and put back whatever the result, so removing a program
        // does not change the current HP.
        const int32_t hp = sf_app_HvCanvas_now_hp;
        if (StatusCalc(rt, 1) != 0) {
          mes(rt, 138, 0, 3);
          sub = 2;
        }
        sf_app_HvCanvas_now_hp = hp;
      }
    }
    key_press() = 0;
  }

  // Same sum as knob_y with a two pixel shorter run; both end at 136 when the list is at its
  // bottom.
  SprDraw(rt, 58, 80, 229, items > 7 ? 39 + tovra::java::div_i32(97 * top, items - 7) : 39, 0);
  const int32_t g = sf_app_HvCanvas_scr_g;
  for (int32_t r = 6; r >= 0; --r) {
    const int32_t i = top + r;
    if (i >= items) continue;
    const int32_t id = at(rt, sf_app_HvCanvas_item_list, i);
    const int32_t rec = at(rt, sf_app_HvCanvas_skill_rec, id);
    SprDraw(rt, 66, id, 93, 41 + 15 * r, 0);
    white(rt);
#if VYR_BUILD_EN
    EnTextDraw(rt, vyr::NameRec_name(rt, rec), 122, 54 + 15 * r);
#else
    StrDraw(rt, vyr::NameRec_name(rt, rec), 122, 54 + 15 * r);
#endif
    tovra::games::set_rgb(rt, g, 255, 234, 0);
    StrDraw(rt, tovra::games::JavaStringBuffer(rt).lit("x").num(vyr::NameRec_cells(rt, rec)).to_string(), 108, 54 + 15 * r);
    white(rt);
    StrDraw(rt, number_text(rt, at(rt, sf_app_HvCanvas_skill_cnt, id)), 220, 54 + 15 * r);
  }
  if (sub == 1) {
    const int32_t data = at(rt, sf_app_HvCanvas_skill_cell, cell);
    if (data >= 0 && cell < sf_app_HvCanvas_slot_used) {
      // The low byte of the cell value picks the message; the higher bits are masked off.
      mes(rt, data & 255, 0, 5);
      MesWinDraw(rt, 2);
    }
  } else if (sub == 0 && items > 0 && sf_app_HvCanvas_rep_cnt < 5) {
    mes(rt, at(rt, sf_app_HvCanvas_item_list, cur), 0, 5);
    MesWinDraw(rt, 2);
  }
  if (sub == 0) {
    hand(rt, 82, 41 + 15 * (cur - top));
    if (items >= 1 && (sf_app_HvCanvas_frame_cnt / 2) % 2 == 0) {
      const int32_t id = at(rt, sf_app_HvCanvas_item_list, cur);
      const int32_t need = vyr::NameRec_cells(rt, at(rt, sf_app_HvCanvas_skill_rec, id));
      const int32_t used = sf_app_HvCanvas_slot_used;
      // The preview fills the cells after the used ones, and only when the whole program fits.
      // With 4 used and 3 needed it draws cells 4, 5 and 6 at (34, 61), (53, 61) and (15, 81).
      if (slot_max >= used + need)
        for (int32_t k = used; k < used + need; ++k) SprDraw(rt, 66, id, 15 + 19 * (k % 3), 41 + 20 * (k / 3), 0);
    }
    SkillListDraw(rt);
  } else if (sub == 1 || sub == 3) {
    tovra::games::set_rgb(rt, g, 100, 237, 215);
    SkillSlotDraw(rt, cell);
    SkillListDraw(rt);
    hand(rt, 5 + 19 * (cell % 3), 42 + 20 * (cell / 3));
    if (sub == 3) {
#if VYR_BUILD_EN
      // The English answers are not spaced evenly by the fixed 96 pixels of the other branch, so
      // the cursor's offset comes from EnTabX.
      hand(rt, 55 + EnTabX(rt, answer), 207);
#else
      hand(rt, 55 + 96 * answer, 207);
#endif
    }
  } else if (sub == 2) {
    SkillListDraw(rt);
  }
  if (sub == 2 || sub == 3) MesWinDraw(rt, 1);
  if (new_press(kSoft1)) {
    // The page can be left only when StatusCalc returns 0; otherwise message 138 is shown and the
    // select key leads back to the list.
    if (StatusCalc(rt, 1) != 0) {
      mes(rt, 138, 0, 3);
      sub = 2;
    } else {
      to_navi_page();
    }
    key_press() = 0;
  }
  (void)canvas;
}

void record_page(DojaRuntime& rt, int32_t held) {
  int32_t& top = sf_app_HvCanvas_vod_st;
  for (int32_t d : {-1, 1}) {
    if (press_or_held(d < 0 ? kUp : kDown, held)) {
      // Nine records in seven rows leave three scroll positions, 0 to 2, so i never passes 8.
      top = std::clamp(top + d, 0, 2);
      sf_app_HvCanvas_rep_cnt += 1;
      key_press() = 0;
    }
  }
  // Integer division gives knob positions 37, 86 and 136.
  SprDraw(rt, 58, 80, 228, 37 + 99 * top / 2, 0);
  for (int32_t r = 6; r >= 0; --r) {
    const int32_t i = top + r;
    const int32_t time = at(rt, sf_app_HvCanvas_pl_prm, i);
    // A time of zero or less counts as no record and leaves the row blank.
    if (time <= 0) continue;
    // The chip shown beside each record.
    const int32_t m = tovra::games::new_int_array_of(rt, {193, 197, 209, 201, 205, 189, 213, 217, 221});
    white(rt);
    StrDraw(rt, at(rt, sf_app_HvCanvas_str_tbl, 33 + i), 14, 51 + 15 * r);
    TimeDraw(rt, time, 121, 42 + 15 * r);
    // The table holds positions in the tip array, not tip values, so two lookups are needed. With
    // top 2 and row 6, i is 8, the table gives 221 and element 221 of tip is drawn.
    TipAtkDrawR(rt, at(rt, sf_app_HvCanvas_tip, at(rt, m, i)), 200, 42 + 15 * r);
  }
  if (new_press(kSoft1)) {
    to_navi_page();
    key_press() = 0;
  }
}

}  // namespace

// page is a copy, so when a page handler writes vod_page the current handler still finishes, and
// the new page is reached only by a later call. Numbers other than these four do nothing.
void VodSubPage(DojaRuntime& rt, int32_t canvas, int32_t page, int32_t held) {
  switch (page) {
    case 4:
      library_page(rt, held);
      break;
    case 6:
      navi_page(rt, canvas);
      break;
    case 7:
      customizer_page(rt, canvas, held);
      break;
    case 8:
      record_page(rt, held);
      break;
    default:
      break;
  }
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
