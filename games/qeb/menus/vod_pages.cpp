// The VOD menu's library, mail inbox, navi status and skill pages.
#include "games/qeb/classes.h"
#include "games/qeb/menus/vod_common.h"

namespace qeb::QEB_NS::HvCanvas::vod {

using namespace tovra::games;
using namespace tovra::games::keys;
using tovra::DojaRuntime;

namespace {

// Gives an x offset that hides a cell by pushing it 300 to the right in alternate groups of three
// frames. Frames 0 to 2 give 0, frames 3 to 5 give 300, frame 6 gives 0 again.
int32_t blink3() { return (sf_app_HvCanvas_frame_cnt / 3) % 2 == 1 ? 300 : 0; }
bool bit_set(int32_t word, int32_t bit) { return ((word >> bit) & 1) != 0; }

// A skill's icon: cell (skill number) of the set of its kind.
void skill_icon(DojaRuntime& rt, int32_t owned, int32_t x, int32_t y) {
  // An owned skill is one packed word: bits 0-7 hold the skill number and bits 8-15 the kind.
  // 0x030105 draws cell 5 of set 52 (51 + kind 1); the 3 in bits 16-23 plays no part here and is
  // printed by skills_page.
  SprDraw(rt, 51 + ((owned >> 8) & 0xFF), owned & 0xFF, x, y, 0);
}
int32_t skill_name(DojaRuntime& rt, int32_t owned) { return NameRec_name(rt, at(rt, sf_app_HvCanvas_part_name, owned & 0xFF)); }
int32_t skill_size(DojaRuntime& rt, int32_t owned) { return NameRec_size(rt, at(rt, sf_app_HvCanvas_part_name, owned & 0xFF)); }
// Loads the skill's text first and draws the window second, because the window call names no
// message itself.
void skill_description(DojaRuntime& rt, int32_t owned) {
  mes(rt, owned & 0xFF, 0, 5);
  MesWinDraw(rt, 0, 2);
}

}  // namespace

// Moves the cursor of a seven-row list and scrolls top just far enough to keep cur in view. With
// cur 6 and top 0, down gives cur 7, and 7 - 0 >= 7 moves top to 1. The result is true when a list
// key counted, even if cur stood at an end and stayed there, so a caller must not read it as "the
// cursor changed". With n 0, down leaves cur alone.
bool list_keys(ListKeys& keys, int32_t& cur, int32_t& top, int32_t n) {
  if (keys.counts(kUp)) {
    if (cur > 0) {
      cur -= 1;
      if (cur < top) top -= 1;
    }
  } else if (keys.counts(kDown)) {
    if (cur < n - 1) {
      cur += 1;
      if (cur - top >= 7) top += 1;
    }
  } else if (keys.counts(kKey1) || keys.counts(kKey4)) {
    if (keys.counts(kKey1)) {
      page_up(cur, top);
    } else {
      page_down(cur, top, n - 7);
    }
  } else {
    return false;
  }
  keys.moved();
  return true;
}

// Handles list keys before drawing, so a move shows in the same frame. A tab change comes after
// the drawing, and tab, n and start keep their old values until the next call.
void library_page(DojaRuntime& rt, int32_t canvas, ListKeys& keys) {
  (void)canvas;
  const int32_t tab = sf_app_HvCanvas_fol_no;
  const int32_t n = at(rt, sf_app_HvCanvas_lib_max, tab);
  // The tabs lie back to back in lib_flg and tip, beginning at index 2. Adding the sizes of the
  // tabs before this one gives its first entry: sizes 10 and 5 would put tab 2 at 17.
  int32_t start = 2;
  for (int32_t k = 0; k < tab; ++k) start += at(rt, sf_app_HvCanvas_lib_max, k);
  list_keys(keys, sf_app_HvCanvas_lv_sel, sf_app_HvCanvas_item_top, n);
  NumDraw(rt, at(rt, sf_app_HvCanvas_lib_cnt, tab), 167, 23, 24, 1, 1);
  NumDraw(rt, n, 199, 23, 24, 1, 1);
  cell(rt, 34, 228, slider_y(43, sf_app_HvCanvas_item_top, n));
  if (tab > 0) cell(rt, 31, 7 + blink3(), 25);
  if (tab < 3) cell(rt, 30, (kEnBuild ? 101 : 128) + blink3(), 25);
  colour(rt, 255, 255, 255);
  for (int32_t r = 6; r >= 0; --r) {
    const int32_t p = start + sf_app_HvCanvas_item_top + r;
    if (tab == 2 && p >= 181) continue;  // the giga tab has four entries
    // Numbers restart at 1 in each tab, since start is subtracted from the table index.
    NumDraw(rt, p - start + 1, 68, 43 + 15 * r, 24, 1, 1);
    colour(rt, 255, 255, 255);
    if (at(rt, sf_app_HvCanvas_lib_flg, p) != 0) {
      const int32_t t = at(rt, sf_app_HvCanvas_tip, p);
      TipNameDraw(rt, t, 110, 54 + 15 * r);
      if (tab < 3) {
        TipIconDraw(rt, t, 210, 44 + 15 * r);
        TipCardDraw(rt, t, 94, 41 + 15 * r, 1, 1);
      }
    } else {
      StrDraw(rt, word(rt, 32), 110, 54 + 15 * r);
    }
  }
  const int32_t p = start + sf_app_HvCanvas_lv_sel;
  if (at(rt, sf_app_HvCanvas_lib_flg, p) != 0) {
    const int32_t t = at(rt, sf_app_HvCanvas_tip, p);
    TipAtkDrawR(rt, t, 30, 56);
    TipElemDraw(rt, t, 40, 94);
    // Integer division picks the cell from the table index: up to 124 gives 65, 125 to 176 gives
    // 66, and from 177 both quotients are 1 and give 67.
    if (tab < 3) cell(rt, 65 + p / 125 + p / 177, 15, 122);
    if (sf_app_HvCanvas_step_cnt < 5) {
      mes(rt, Tip_mes_no(rt, t), 0, 4);
      MesWinDraw2(rt, t);
    }
  }
  cell(rt, 33, 58 + wobble(), 41 + 15 * (sf_app_HvCanvas_lv_sel - sf_app_HvCanvas_item_top));
  // The cursor and scroll position must go back to 0 with the tab, as the old ones could lie past
  // the end of a shorter tab.
  auto new_tab = [&](int32_t t) {
    sf_app_HvCanvas_fol_no = t;
    sf_app_HvCanvas_machi_w4 = -1;
    sf_app_HvCanvas_lv_sel = 0;
    sf_app_HvCanvas_item_top = 0;
  };
  if (pressed(kLeft)) {
    if (tab > 0) new_tab(tab - 1);
    // Clears the press even at the first tab, where nothing changes, so that it is used up either
    // way.
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(kRight)) {
    if (tab < 3) new_tab(tab + 1);
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(kSoft1)) {
    back_to_top(rt, 1);
    sf_app_HvCanvas_key_push = 0;
  }
}

// Works in two states. While ivent_flg is negative it shows the list with a preview of the chosen
// mail; otherwise EventRun plays the opened mail frame by frame. mes_flg is raised on opening and
// locks the list keys, so cur still points at the opened mail when its read bit is set at the end.
void mail_page(DojaRuntime& rt, int32_t canvas, ListKeys& keys) {
  int32_t& cur = sf_app_HvCanvas_machi_w4;
  const int32_t count = sf_app_HvCanvas_mail_num;
  if (sf_app_HvCanvas_mes_flg == 0) {
    if (keys.counts(kUp)) {
      if (cur > 0) {
        cur -= 1;
        if (cur < sf_app_HvCanvas_item_top) sf_app_HvCanvas_item_top -= 1;
      }
      keys.moved();
    } else if (keys.counts(kDown)) {
      if (cur < count - 1) {
        cur += 1;
        if (cur - sf_app_HvCanvas_item_top >= 8) sf_app_HvCanvas_item_top += 1;
      }
      keys.moved();
    } else if (pressed(kSelect)) {
      if (count >= 1) {
        // The list runs from the newest mail down, so the mail number is count - cur: with 10
        // mails, cur 0 opens number 10. The guard on count keeps an empty inbox from loading
        // number 0.
        TblLoad(rt, canvas, count - cur, 2);
        sf_app_HvCanvas_mes_flg += 1;
      }
      sf_app_HvCanvas_key_push = 0;
    }
  }
  cell(rt, 34, 57, slider_y(42, sf_app_HvCanvas_item_top, count, 8));
  colour(rt, 255, 255, 255);
  for (int32_t r = 7; r >= 0; --r) {
    if (sf_app_HvCanvas_item_top + r >= count) continue;
    const int32_t m = count - (sf_app_HvCanvas_item_top + r);
    // Mail numbers start at 1 but the bits of mail_read start at 0: mail 10 is bit 9. An unread
    // mail gets a different cell and an extra marker.
    if (bit_set(sf_app_HvCanvas_mail_read, m - 1)) {
      cell(rt, 81, 18, 42 + 14 * r);
    } else {
      cell(rt, 80, 18, 42 + 14 * r);
      cell(rt, 82, 16, 37 + 14 * r);
    }
    NumDraw(rt, m, 36, 39 + 14 * r, 16, 3, 1);
  }
  if (count > 0) {
    const int32_t m = count - cur;
    const int32_t h = at(rt, sf_app_HvCanvas_mail, m - 1);
    cell(rt, bit_set(sf_app_HvCanvas_mail_read, m - 1) ? 81 : 80, 197, 53);
    NumDraw(rt, m, 213, 51, 16, 3, 1);
    WinDraw2(rt, MailRec_face(rt, h), 71, 52);
    colour(rt, 255, 255, 255);
    StrDraw(rt, MailRec_from_name(rt, h), 130, 76);
    StrDraw(rt, MailRec_to_name(rt, h), 130, 99);
    colour(rt, 0, 0, 0);
    StrDraw(rt, MailRec_title(rt, h), 72, 126);
  }
  cell(rt, 33, 5 + wobble(), 38 + 14 * (cur - sf_app_HvCanvas_item_top));
  if (sf_app_HvCanvas_ivent_flg < 0) {
    mes(rt, 15, 0, 3);
    WinDraw(rt, canvas, 6);
    MesWinDraw(rt, canvas, 1);
    if (pressed(kSoft1)) {
      if (sf_app_HvCanvas_mes_flg != 0) {
        // Once a mail has been picked, this key sets the message counter instead of leaving the
        // page.
        sf_app_HvCanvas_mes_cnt = 90;
      } else {
        back_to_top(rt, 4);
      }
      sf_app_HvCanvas_key_push = 0;
    }
  } else {
    // Both soft key entries are zeroed in each frame in which the mail plays.
    at(rt, sf_app_HvCanvas_soft_no, 0) = 0;
    at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
    if (EventRun(rt, canvas) < 0) {
      // A negative result from EventRun means the mail has ended. Clearing mes_flg gives the list
      // its keys back, and the mail counts as read only from here on, not from when it was opened.
      sf_app_HvCanvas_mes_flg = 0;
      sf_app_HvCanvas_mail_read |= 1 << (count - cur - 1);
    }
  }
}

// Shows HP and the skills that are set, and leads on to the skills page. machi_w4 is the scroll
// position here, the cursor in mail_page and the step in skills_page, so a page change must not
// carry its value over.
void status_page(DojaRuntime& rt, int32_t canvas, ListKeys& keys) {
  int32_t& top = sf_app_HvCanvas_machi_w4;
  const int32_t n = sf_app_HvCanvas_vod_slot_cnt;
  if (keys.counts(kUp)) {
    if (top > 0) top -= 1;
    keys.moved();
  } else if (keys.counts(kDown)) {
    // The last allowed top leaves seven rows filled: with n 9, top stops at 2.
    if (top + 7 < n) top += 1;
    keys.moved();
  }
  cell(rt, 34, 224, slider_y(42, top, n));
  NumDraw(rt, sf_app_HvCanvas_now_hp, 12, 28, 32, 1, 1);
  NumDraw(rt, sf_app_HvCanvas_max_hp, 52, 28, 32, 1, 1);
  colour(rt, 255, 255, 255);
  for (int32_t r = 6; r >= 0; --r) {
    if (r >= n) continue;
    // A slot holds an index into item_tbl, not the skill itself; a negative one is empty and
    // leaves its row blank.
    const int32_t e = at(rt, sf_app_HvCanvas_vod_slot_b, top + r);
    if (e < 0) continue;
    const int32_t owned = at(rt, sf_app_HvCanvas_item_tbl, e);
    skill_icon(rt, owned, 101, 41 + 15 * r);
    StrDraw(rt, skill_name(rt, owned), 118, 54 + 15 * r);
  }
  // The skills open once the story's event command 15 (or the full-inventory
  // cheat) has set vod_c; nothing else in the game would ever open them.
  mes(rt, sf_app_HvCanvas_ev_val_b != 0 ? 17 : 16, 0, 3);
  WinDraw(rt, canvas, 6);
  MesWinDraw(rt, canvas, 1);
  if (sf_app_HvCanvas_ev_val_b != 0) cell(rt, 33, 68 + wobble(), 192);
  if (pressed(kSelect)) {
    if (sf_app_HvCanvas_ev_val_b != 0) {
      sf_app_HvCanvas_vod_d = 7;
      sf_app_HvCanvas_fol_no = 0;
      // The skills page reads fol_no as its focus and machi_w4 as its step, so it starts on the
      // list (0) with no countdown running (-1).
      sf_app_HvCanvas_machi_w4 = -1;
    }
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(kSoft1)) {
    back_to_top(rt, 3);
    sf_app_HvCanvas_key_push = 0;
  }
}

// The focus value decides what the keys do: 0 is the skill list, 1 the slot grid, 2 a message
// waiting for select, 3 the question whether to remove a skill. Keys are handled first and the
// page is drawn from the resulting state. Leaving needs a passed rule check, so an arrangement
// that breaks the limits keeps the player here.
void skills_page(DojaRuntime& rt, int32_t canvas, ListKeys& keys) {
  int32_t& focus = sf_app_HvCanvas_fol_no;
  // Serves two purposes: in focus 3 it is the answer, 0 for remove and 1 for keep; a value of 2 or
  // more is a countdown that holds back the figure drawn at the bottom.
  int32_t& step = sf_app_HvCanvas_machi_w4;
  int32_t& grid = sf_app_HvCanvas_tip_cur;
  const int32_t n = sf_app_HvCanvas_item_val;
  // A rule check under the limits the skills now give; HP is kept.
  auto check = [&] {
    // StatusCalc may leave another current HP behind, so the old value is put back whether or not
    // the check passes.
    const int32_t hp = sf_app_HvCanvas_now_hp;
    const int32_t r = StatusCalc(rt, canvas, 1);
    sf_app_HvCanvas_now_hp = hp;
    if (r != 0) {
      mes(rt, 138, 0, 3);
      focus = 2;
    }
    return r;
  };
  const bool list = focus == 0;
  // The empty body is intended: when list_keys took the key, the branches below must not see it
  // too.
  if (list && list_keys(keys, sf_app_HvCanvas_lv_sel, sf_app_HvCanvas_item_top, n)) {
  } else if (pressed(kUp) || pressed(kDown)) {
    if (focus == 1) {
      // The grid has three columns, so a row is three cells: from cell 1, down goes to 4, if
      // vod_slot_max is above 4.
      if (pressed(kUp) && grid >= 3) grid -= 3;
      if (pressed(kDown) && grid + 3 < sf_app_HvCanvas_vod_slot_max) grid += 3;
    }
    keys.moved();
  } else if (pressed(kKey1) || pressed(kKey4)) {
    keys.moved();
  } else if (pressed(kLeft)) {
    if (focus == 0) {
      focus = 1;
      // Cell 2 is the right end of the top row, next to the list; right from that column leads
      // back to the list.
      grid = 2;
    } else if (focus == 1 && grid % 3 != 0) {
      grid -= 1;
    } else if (focus == 3) {
      step = 0;
    }
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(kRight)) {
    if (focus == 1) {
      if (grid % 3 == 2) {
        focus = 0;
      } else {
        grid += 1;
      }
    } else if (focus == 3) {
      step = 1;
    }
    sf_app_HvCanvas_key_push = 0;
  } else if (pressed(kSelect)) {
    // Kept so that a colour change caused by this press, by setting or by removing a skill, can be
    // noticed below.
    const int32_t style0 = sf_app_HvCanvas_vod_slot_col;
    if (focus == 0) {
      if (n > 0) {
        // The list entry is an index into item_tbl. A negative result is a refusal and brings up
        // message 18; any other is the palette number to load.
        const int32_t r = SkillSet(rt, at(rt, sf_app_HvCanvas_item_list, sf_app_HvCanvas_lv_sel));
        if (r < 0) {
          mes(rt, 18, 0, 3);
          focus = 2;
        } else {
          bgmPlay(rt, 1, 11);
          PalLoad(rt, 0, r);
          colour(rt, 255, 100, 100);
          // Reads vod_slot_use after SkillSet, so it marks the last cell now in use.
          SkillSlotDraw(rt, sf_app_HvCanvas_vod_slot_use - 1);
        }
      }
    } else if (focus == 1) {
      if (at(rt, sf_app_HvCanvas_vod_slot_a, grid) >= 1) {
        mes(rt, 19, 0, 3);
        step = 0;
        focus = 3;
      }
    } else if (focus == 2) {
      focus = 0;
    } else if (focus == 3) {
      // Must come before check(), which sets focus to 2 when the limits are broken; assigned
      // afterwards, it would hide that message.
      focus = 1;
      if (step == 0) {
        SkillRemove(rt, grid);
        PalLoad(rt, 0, sf_app_HvCanvas_vod_slot_col);
        bgmPlay(rt, 1, 11);
        check();
      }
    }
    // Starts the countdown at 5. The figure is left out while it runs 5, 4, 3, 2, and is drawn
    // again in the fifth frame, when step is 1.
    if (sf_app_HvCanvas_vod_slot_col != style0) step = 5;
    sf_app_HvCanvas_key_push = 0;
  }

  cell(rt, 34, 224, slider_y(42, sf_app_HvCanvas_item_top, n));
  const int32_t name_x = kEnBuild ? 124 : 118;
  for (int32_t r = 6; r >= 0; --r) {
    if (sf_app_HvCanvas_item_top + r >= n) continue;
    const int32_t owned = at(rt, sf_app_HvCanvas_item_tbl, at(rt, sf_app_HvCanvas_item_list, sf_app_HvCanvas_item_top + r));
    skill_icon(rt, owned, 89, 41 + 15 * r);
    colour(rt, 255, 255, 255);
    StrDraw(rt, skill_name(rt, owned), name_x, 54 + 15 * r);
    colour(rt, 255, 234, 0);
    // A new buffer for each row, so the text holds just that row's size, such as "x2".
    JavaStringBuffer sb(rt);
    StrDraw(rt, sb.lit("x").num(skill_size(rt, owned)).to_string(), 104, 54 + 15 * r);
    colour(rt, 255, 255, 255);
    StrDraw(rt, decimal(rt, (owned >> 16) & 0xFF), 216, 54 + 15 * r);
  }
  if (focus == 1) {
    if (at(rt, sf_app_HvCanvas_vod_slot_a, grid) >= 0 && grid < sf_app_HvCanvas_vod_slot_use)
      skill_description(rt, at(rt, sf_app_HvCanvas_item_tbl, at(rt, sf_app_HvCanvas_vod_slot_a, grid) & 0xFF));
  } else if (focus == 0 && n > 0 && sf_app_HvCanvas_step_cnt < 5) {
    skill_description(rt, at(rt, sf_app_HvCanvas_item_tbl, at(rt, sf_app_HvCanvas_item_list, sf_app_HvCanvas_lv_sel)));
  }
  // Column is grid % 3 and row is grid / 3: cell 5 puts the hand at x 43 plus the wobble and y 72.
  auto grid_hand = [&] { cell(rt, 33, 5 + 19 * (grid % 3) + wobble(), 52 + 20 * (grid / 3)); };
  if (focus == 3 || focus == 1) {
    colour(rt, 100, 237, 215);
    SkillSlotDraw(rt, grid);
    SkillListDraw(rt);
    grid_hand();
    if (focus == 3) {
      cell(rt, 33, choice_x(rt, step + 1) + wobble(), 207);
    }
  } else if (focus == 2) {
    SkillListDraw(rt);
  } else {
    cell(rt, 33, 78 + wobble(), 41 + 15 * (sf_app_HvCanvas_lv_sel - sf_app_HvCanvas_item_top));
    // Previews the cells the chosen skill would fill, two frames on and two off. With 4 cells in
    // use and a size of 2 it draws cells 4 and 5, at x 35 and 54 and y 72. A skill too large for
    // the free cells shows no preview.
    if (n >= 1 && (sf_app_HvCanvas_frame_cnt / 2) % 2 == 0) {
      const int32_t owned = at(rt, sf_app_HvCanvas_item_tbl, at(rt, sf_app_HvCanvas_item_list, sf_app_HvCanvas_lv_sel));
      const int32_t size = skill_size(rt, owned);
      if (sf_app_HvCanvas_vod_slot_use + size <= sf_app_HvCanvas_vod_slot_max) {
        for (int32_t k = sf_app_HvCanvas_vod_slot_use; k < sf_app_HvCanvas_vod_slot_use + size; ++k)
          skill_icon(rt, owned, 16 + 19 * (k % 3), 52 + 20 * (k / 3));
      }
    }
    SkillListDraw(rt);
  }
  if (step < 2) {
    set_flip_mode(rt, sf_app_HvCanvas_scr_g, 1);
    SprDraw(rt, 0, 0, 8, 203, 0);
    // The flip mode stays on the graphics object, so it is reset before anything else is drawn.
    set_flip_mode(rt, sf_app_HvCanvas_scr_g, 0);
  } else {
    step -= 1;
  }
  if (focus > 1) MesWinDraw(rt, canvas, 1);
  if (pressed(kSoft1)) {
    // Checked again on the way out. If it fails, focus is 2 and the page stays; if it passes,
    // fol_no and machi_w4 are reset for the next page, which uses the same fields.
    if (check() == 0) {
      sf_app_HvCanvas_vod_d = 6;
      focus = 0;
      step = -1;
    }
    sf_app_HvCanvas_key_push = 0;
  }
}

}  // namespace qeb::QEB_NS::HvCanvas::vod
