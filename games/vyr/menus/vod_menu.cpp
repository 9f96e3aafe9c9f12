// The VOD menu scene: the frame every page shares, the key repeat, the top
// page with its recovery and save dialogs, the folder view and the two
// columns of the folder editor.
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

void continue_arrow(DojaRuntime& rt) { SprDraw(rt, 58, 151, 225, 222 + (sf_app_HvCanvas_frame_cnt / 3) % 2, 0); }
void soft_labels(DojaRuntime& rt, int32_t a, int32_t b) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = a;
  at(rt, sf_app_HvCanvas_soft_no, 1) = b;
}

// Also resets the yes/no choice of the top page's dialogs, which shares list_cur2 with the folder
// column's cursor.
void clear_lists() {
  sf_app_HvCanvas_list_cur2 = sf_app_HvCanvas_list_cur = sf_app_HvCanvas_list_top2 = sf_app_HvCanvas_list_top = 0;
  sf_app_HvCanvas_vod_sub = 0;
}

void message_with(DojaRuntime& rt, int32_t n, int32_t text) { mes(rt, n, tovra::games::get_bytes(rt, text), 3); }

// The top page's help lines and recovery messages carry the item count.
void message_with_heal(DojaRuntime& rt, int32_t n) {
  tovra::games::JavaStringBuffer sb(rt);
  if constexpr (!kEnBuild) sb.lit(" ");
  message_with(rt, n, sb.num(sf_app_HvCanvas_recov_cnt).to_string());
}

// vod_sel is the folder index from the folder view onward, but the selected row on the top page;
// the pages reset it to 0 when they cross between the two.
int32_t edited_folder(DojaRuntime& rt) { return at(rt, sf_app_HvCanvas_folder, sf_app_HvCanvas_vod_sel); }
// A slot holds a number into tip_list, with 0 for an empty slot.
int32_t folder_entry(DojaRuntime& rt, int32_t f, int32_t s) { return at(rt, vyr::Folder_tip_ent(rt, f), s); }
// A word packs the code in bits 0 to 7, the chip number in bits 8 to 15 and the pack's count in
// bits 16 to 23: 0x030502 is chip 5, code 2, three copies.
int32_t entry_word(DojaRuntime& rt, int32_t e) { return at(rt, sf_app_HvCanvas_tip_list, e); }
int32_t chip_id(DojaRuntime& rt, int32_t e) { return (entry_word(rt, e) >> 8) & 255; }
int32_t chip_of(DojaRuntime& rt, int32_t e) { return at(rt, sf_app_HvCanvas_tip, chip_id(rt, e)); }

// Where a list's row parts stand: card, name, element, code, capacity.
struct RowLayout {
  int32_t card, name, elem, code, mb;
};
constexpr RowLayout kViewRow{41, 57, 156, 174, 182}, kFolderRow{68, 84, 183, 200, 210}, kPackRow{9, 25, 124, 141, 151};

// One list row; top is the card's top, the texts stand on top + 13.
void chip_row(DojaRuntime& rt, int32_t e, const RowLayout& at_x, int32_t top) {
  const int32_t tip = chip_of(rt, e);
  TipCardDraw(rt, tip, at_x.card, top, 1, 1);
  white(rt);
  TipNameDraw(rt, tip, at_x.name, top + 13);
  TipElemDraw(rt, tip, at_x.elem, top);
  TipCodeDraw(rt, tip, entry_word(rt, e) & 255, at_x.code, top + 13, 1);
  TipMbDraw(rt, tip, at_x.mb, top);
}

// drawRect adds a pixel each way, so the outline is 160 x 16 and reaches one pixel past the
// 15-pixel step between rows.
void mark_outline(DojaRuntime& rt, int32_t x, int32_t y) {
  tovra::games::set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 0, 0);
  draw_rect(rt, sf_app_HvCanvas_scr_g, x, y, 159, 15);
}

// The slot number outlives the mark: removing a mark sets the flag to 0 but keeps the number, so
// both are tested.
bool marked(DojaRuntime& rt, int32_t f, int32_t s) {
  return vyr::Folder_reg_flg(rt, f) != 0 && vyr::Folder_reg_no(rt, f) == s;
}

// The chip under a column's cursor, with its description while the cursor
// steps singly.
void chip_details(DojaRuntime& rt, int32_t e, int32_t x0) {
  const int32_t tip = chip_of(rt, e);
  white(rt);
  TipAtkDrawR(rt, tip, x0 + 15, 58);
  TipCodeDraw(rt, tip, entry_word(rt, e) & 255, x0 + 31, 87, 1);
  TipElemDraw(rt, tip, x0 + 25, 96);
  TipMarkDraw(rt, tip, x0, 125);
  // The description goes into the shared message page, so loading it under a popup would replace
  // the popup's text. The rep_cnt test skips it while a held key repeats: the count is 1 after the
  // press, reaches 4 three frames later, and stands at 6 after the first repeated step.
  if (sf_app_HvCanvas_vod_sub == 0 && sf_app_HvCanvas_sort_a < 0 && sf_app_HvCanvas_rep_cnt < 5) {
    mes(rt, vyr::Tip_w3_b3(rt, tip), 0, 4);
    MesWinDraw2(rt, tip);
  }
}

// vod_st -1 asks VodMenu for a repaint and becomes 0 there, which the folder view then reads as
// its top row. vod_sel is left alone, so the same folder shows.
void to_folder_view(DojaRuntime& rt) {
  sf_app_HvCanvas_vod_page = 1;
  sf_app_HvCanvas_vod_st = -1;
  sf_app_HvCanvas_vod_sub = 0;
  mes(rt, 206, 0, 3);
}

// ---- top page ----

void top_page(DojaRuntime& rt, int32_t canvas, int32_t held) {
  soft_labels(rt, 2, 6);
  int32_t& sel = sf_app_HvCanvas_vod_sel;
  // vod_st is the dialog stage here, 0 meaning no dialog. Recovery uses 1 for the question and 2
  // for the result; saving uses 1 and 2 for questions, 3 for writing and 4 for the result.
  int32_t& stage = sf_app_HvCanvas_vod_st;
  if (press_or_held(kUp, held)) {
    if (stage == 0) {
      if (sf_app_HvCanvas_vod_sub == 0) {
        sel = sel == 0 ? 4 : sel - 1;
        message_with_heal(rt, 200 + sel);
        // Starts the repeat count: list_held_keys advances it only once it is above 0, and a held
        // key would otherwise step on each frame.
        sf_app_HvCanvas_rep_cnt += 1;
      } else {
        sf_app_HvCanvas_vod_sub = 1;
      }
    }
    key_press() = 0;
  }
  if (press_or_held(kDown, held)) {
    if (stage == 0) {
      if (sf_app_HvCanvas_vod_sub == 0) {
        sel = sel == 4 ? 0 : sel + 1;
        message_with_heal(rt, 200 + sel);
        sf_app_HvCanvas_rep_cnt += 1;
      } else {
        sf_app_HvCanvas_vod_sub = 2;
      }
    }
    key_press() = 0;
  }
  // LEFT and RIGHT set the yes/no choice, 0 or 1, at any stage; SELECT puts it back to 0, so a
  // dialog opens on yes.
  if (new_press(kLeft)) {
    sf_app_HvCanvas_list_cur2 = 0;
    key_press() = 0;
  }
  if (new_press(kRight)) {
    sf_app_HvCanvas_list_cur2 = 1;
    key_press() = 0;
  }

  NumDraw(rt, sf_app_HvCanvas_now_hp, 145, 44, 32, 1, 1);
  NumDraw(rt, sf_app_HvCanvas_max_hp, 185, 44, 32, 1, 1);
  NumDraw(rt, sf_app_HvCanvas_zenny, 146, 67, 63, 1, 1);
  constexpr int32_t kCountX = kEnBuild ? 154 : 146;
  NumDraw(rt, sf_app_HvCanvas_piece_cnt, kCountX, 90, 63, 1, 1);
  NumDraw(rt, sf_app_HvCanvas_gi8_cnt, kCountX, 113, 63, 1, 1);
  PlayTimeDraw(rt, sf_app_HvCanvas_play_sec, 153, 136);
  white(rt);
  if constexpr (kEnBuild) {
    StrDraw(rt, at(rt, sf_app_HvCanvas_str_tbl, sel), 37, 50 + 25 * sel);
  } else {
    StrDraw(rt, at(rt, sf_app_HvCanvas_str_tbl, sel), 34, 49 + 25 * sel);
  }
  for (int32_t i = 0; i < 5; ++i) SprDraw(rt, 58, i + 1, i == sel ? 19 : 10, 37 + 25 * i, 0);

  // Stage 3 is set by the SELECT branch below, after this test, so message 24 is drawn for one
  // frame before Save runs. A press still latched after the save is dropped.
  if (stage == 3) {
    if (Save(rt, canvas, 0) == 1) {
      mes(rt, 25, 0, 3);
      stage = 4;
      bgmPlay(rt, 1, 22);
    } else {
      // Not written: say so and close the dialog; the player stays here and
      // may try again.
      message_text(rt, kSaveFailed);
      stage = 0;
      bgmPlay(rt, 1, 23);
    }
    key_press() = 0;
  }

  bool acted = false;
  if (new_press(kSelect)) {
    acted = true;
    int32_t& yes_no = sf_app_HvCanvas_list_cur2;
    switch (sel) {
      case 0:
        sf_app_HvCanvas_vod_page = 1;
        stage = -1;
        sel = 0;
        mes(rt, 206, 0, 3);
        clear_lists();
        key_press() = 0;
        return;
      case 1:
        sf_app_HvCanvas_vod_page = 4;
        stage = -1;
        sel = 0;
        break;
      case 2:
        if (stage == 0) {
          message_with_heal(rt, 20);
          stage = 1;
        } else if (stage == 1) {
          if (yes_no == 1) {
            message_with_heal(rt, 202);
            stage = 0;
          } else {
            // Both refusals come before the change, so no item is used up at full HP. With 3 items
            // and HP 40 of 100, the result is HP 100 and 2 items.
            if (sf_app_HvCanvas_recov_cnt == 0) {
              mes(rt, 26, 0, 3);
            } else if (sf_app_HvCanvas_now_hp == sf_app_HvCanvas_max_hp) {
              mes(rt, 27, 0, 3);
            } else {
              mes(rt, 21, 0, 3);
              sf_app_HvCanvas_now_hp = sf_app_HvCanvas_max_hp;
              sf_app_HvCanvas_win_hide = 1;
              sf_app_HvCanvas_recov_cnt -= 1;
              bgmPlay(rt, 1, 22);
            }
            stage = 2;
          }
        } else if (stage == 2) {
          message_with_heal(rt, 202);
          sf_app_HvCanvas_win_hide = 0;
          stage = 0;
        }
        break;
      case 3:
        sf_app_HvCanvas_vod_page = 6;
        stage = -1;
        sel = 0;
        break;
      case 4:
        // Both questions must be answered yes; the test for no stands before the stage tests, so
        // it cancels either one. SELECT cannot arrive here at stage 3, which the save block has
        // already turned into 4 or 0.
        if (stage == 0) {
          mes(rt, 22, 0, 3);
          stage = 1;
        } else if ((stage == 1 || stage == 2) && yes_no == 1) {
          mes(rt, 204, 0, 3);
          stage = 0;
        } else if (stage == 1) {
          mes(rt, 23, 0, 3);
          stage = 2;
        } else if (stage == 2) {
          mes(rt, 24, 0, 3);
          stage = 3;
        } else if (stage == 4) {
          mes(rt, 204, 0, 3);
          stage = 0;
        }
        break;
      default:
        break;
    }
    clear_lists();
  }
  if (new_press(kSoft1)) {
    acted = true;
    if (stage == 0) {
      AreaLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
      sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
      stage = -1;
      sel = 0;
    }
  }
  if (new_press(kSoft2)) {
    acted = true;
    if (stage == 0) sf_app_HvCanvas_opt_flg = 2;
  }
  if (acted) key_press() = 0;

  if (sf_app_HvCanvas_win_hide != 1) WinDraw(rt, 6);
  MesWinDraw(rt, 1);
  if (stage != 0) soft_labels(rt, 0, 0);
  if (stage == 4) continue_arrow(rt);
  // Stage 2 is a question only for saving; for recovery it shows the result, so the hand is left
  // out.
  if (stage == 1 || (stage == 2 && sel == 4)) {
    const int32_t choice = sf_app_HvCanvas_list_cur2;
#if VYR_BUILD_EN
    hand(rt, 55 + EnTabX(rt, choice), 207);
#else
    hand(rt, 55 + 96 * choice, 207);
#endif
  }
}

// ---- folder view ----

void folder_view(DojaRuntime& rt, int32_t canvas, int32_t held) {
  int32_t& fno = sf_app_HvCanvas_vod_sel;
  // vod_st serves as the top row on this page, 0 to 24: 30 slots less the 6 rows shown. vod_sub is
  // 0 while browsing, 1 or 2 for the popup's choice, and 3 for the confirmation.
  int32_t& top = sf_app_HvCanvas_vod_st;
  int32_t& sub = sf_app_HvCanvas_vod_sub;
  const int32_t count = sf_app_HvCanvas_folder_cnt;
  if (new_press(kLeft)) {
    if (sub == 0) {
      fno = fno == 0 ? count - 1 : fno - 1;
      top = 0;
    }
    key_press() = 0;
  }
  if (new_press(kRight)) {
    if (sub == 0) {
      fno = fno >= count - 1 ? 0 : fno + 1;
      top = 0;
    }
    key_press() = 0;
  }
  if (press_or_held(kUp, held)) {
    if (sub == 0) {
      top = std::max(top - 1, 0);
      sf_app_HvCanvas_rep_cnt += 1;
    } else if (sub < 3) {
      sub = 1;
    }
    key_press() = 0;
  }
  if (press_or_held(kDown, held)) {
    if (sub == 0) {
      top = std::min(top + 1, 24);
      sf_app_HvCanvas_rep_cnt += 1;
    } else if (sub < 3) {
      sub = 2;
    }
    key_press() = 0;
  }
  constexpr int32_t kPage = kEnBuild ? 6 : 7;
  if (press_or_held(kKey1, held)) {
    if (sub == 0) {
      top = std::max(top - kPage, 0);
      sf_app_HvCanvas_rep_cnt += 1;
    }
    key_press() = 0;
  }
  if (press_or_held(kKey4, held)) {
    if (sub == 0) {
      top = std::min(top + kPage, 24);
      sf_app_HvCanvas_rep_cnt += 1;
    }
    key_press() = 0;
  }

  const int32_t b = (sf_app_HvCanvas_frame_cnt / 3) % 2;
  SprDraw(rt, 58, 40, 23 + 66 * fno + b, 18, 0);
  SprDraw(rt, 58, 41, 77 + 66 * fno - b, 18, 0);
  const int32_t title = tovra::games::JavaStringBuffer(rt).str(at(rt, sf_app_HvCanvas_str_tbl, 6)).num(fno + 1).to_string();
  tovra::games::set_rgb(rt, sf_app_HvCanvas_scr_g, 32, 40, 81);
  StrDraw(rt, title, 38, 49);
  white(rt);
  StrDraw(rt, title, 37, 49);
  if (fno == sf_app_HvCanvas_fol_no) SprDraw(rt, 58, 58, 101, 40, 0);
  // The knob travels 84 pixels over 24 steps: top 12 puts it at y 94.
  SprDraw(rt, 58, 80, 202, 52 + 84 * top / 24, 0);
  NumDraw(rt, sf_app_HvCanvas_mem_max, 163, 43, 16, 1, 2);
  const int32_t f = edited_folder(rt);
  // Rows go from the bottom up, so where two rows meet the upper one is drawn last. No slot is
  // tested for empty: the editor comes back here with 30 chips or after restoring the backup.
  for (int32_t r = 5; r >= 0; --r) {
    const int32_t s = top + r;
    chip_row(rt, folder_entry(rt, f, s), kViewRow, 56 + 15 * r);
    if (marked(rt, f, s)) mark_outline(rt, 39, 55 + 15 * r);
  }
  WinDraw(rt, 6);
  MesWinDraw(rt, 1);
  if (sub == 1 || sub == 2) hand(rt, 55, 177 + 15 * sub);
  if (sub == 3) continue_arrow(rt);

  if (new_press(kSelect)) {
    if (sub == 0) {
      mes(rt, 12, 0, 3);
      sub = 1;
    } else if (sub == 1) {
      sf_app_HvCanvas_vod_page = 2;
      top = -1;
      sf_app_HvCanvas_list_cur2 = sf_app_HvCanvas_list_cur = sf_app_HvCanvas_list_top2 = sf_app_HvCanvas_list_top = 0;
      sf_app_HvCanvas_folder_cnt_edit = 30;
      sf_app_HvCanvas_edit_sel = -1;
      sf_app_HvCanvas_sort_a = -1;
      // Taken before the editor can change a slot; the call with 1 in editor_select is its
      // counterpart when the edits are dropped.
      FolderBackup(rt, 0);
      sub = 0;
      mes(rt, vyr::Tip_w3_b3(rt, chip_of(rt, folder_entry(rt, f, 0))), 0, 4);
    } else if (sub == 2) {
      sf_app_HvCanvas_fol_no = fno;
      sub = 3;
      sf_app_HvCanvas_mes_ins = tovra::games::JavaStringBuffer(rt).lit("").num(sf_app_HvCanvas_fol_no + 1).to_string();
      message_with(rt, 9, sf_app_HvCanvas_mes_ins);
      bgmPlay(rt, 1, 22);
    } else if (sub == 3) {
      sub = 0;
      mes(rt, 206, 0, 3);
    }
    key_press() = 0;
    return;
  }
  if (new_press(kSoft1)) {
    if (sub != 0) {
      sub = 0;
      mes(rt, 206, 0, 3);
    } else {
      sf_app_HvCanvas_vod_page = 0;
      top = -1;
      fno = 0;
      mes(rt, 200, 0, 3);
    }
    key_press() = 0;
  }
  (void)canvas;
}

// ---- folder editor ----

bool box_open() { return sf_app_HvCanvas_sort_a >= 0; }

// Adding 7 keeps the remainder from going negative: 0 - 1 + 7 gives 6, and 6 + 1 + 7 wraps to 0.
void sort_step(int32_t d) { sf_app_HvCanvas_sort_a = (sf_app_HvCanvas_sort_a + d + 7) % 7; }

// SELECT on a folder slot (pack = false) or a pack row, box closed.
void editor_select(DojaRuntime& rt, bool pack, int32_t pos) {
  int32_t& sub = sf_app_HvCanvas_vod_sub;
  // With a popup up, SELECT only answers it: 1 moves on to the question, 2 restores the backup and
  // leaves, while 3 and -1 close it.
  if (sub != 0) {
    if (sub == 1) {
      mes(rt, 14, 0, 3);
      sub = 2;
    } else if (sub == 2) {
      FolderBackup(rt, 1);
      to_folder_view(rt);
    } else {
      sub = 0;
    }
    return;
  }
  // edit_sel keeps both kinds of pick in one number: -1 for none, 0 to 29 for a folder slot, 100
  // and up for a pack row, so 104 is row 4.
  int32_t& sel = sf_app_HvCanvas_edit_sel;
  if (sel == -1) {
    // A pack row past the owned entries holds no chip to pick.
    if (pack && !pack_position_valid(pos)) return;
    sel = pack ? 100 + pos : pos;
    return;
  }
  int32_t r = 0;
  // The first pick is in sel and the second in pos. Mode 4 joins a slot and a pack row, and takes
  // the slot first whichever was picked first.
  if (sel < 100) {
    if (!pack) {
      FolderEdit(rt, pos, sel, pos == sel ? 1 : 0);
    } else {
      r = FolderEdit(rt, sel, pos, 4);
    }
  } else {
    const int32_t q = sel - 100;
    if (!pack) {
      r = FolderEdit(rt, pos, q, 4);
    } else {
      r = FolderEdit(rt, pos, sel, pos == q ? 3 : 2);
      if (pos != q) r = 0;
    }
  }
  sel = -1;
  if (r > 0) sub = -1;
}

void editor_sort_select(DojaRuntime& rt, int32_t canvas, bool pack) {
  if (pack) {
    TipSort(rt, canvas, sf_app_HvCanvas_sort_a);
  } else {
    // Remembers the key used, so the same one again reverses the order. Opening the box resets it
    // to -1, so the first sort runs forward.
    sf_app_HvCanvas_tip_sel = TipListMake(rt, edited_folder(rt), sf_app_HvCanvas_sort_a, sf_app_HvCanvas_tip_sel);
  }
  bgmPlay(rt, 1, 22);
}

void editor_popup(DojaRuntime& rt) {
  if (sf_app_HvCanvas_vod_sub == 0) return;
  WinDraw(rt, 6);
  MesWinDraw(rt, 1);
  if (sf_app_HvCanvas_vod_sub > 1) hand(rt, 55, 162 + 15 * sf_app_HvCanvas_vod_sub);
}

// Where a column draws its held-selection marker, its hand and the sort
// box, and the key that switches to the other column (page).
struct ColumnLayout {
  int32_t mark_x, mark_y, hand_x, box_x, box_hand_x, switch_key, switch_page;
};

// The end of a column's frame: the cursors or the open sort box, the popup,
// and the switch to the other column. held is the held selection's row in
// this column, or -1.
void column_end(DojaRuntime& rt, const ColumnLayout& c, int32_t held, int32_t top, int32_t cur) {
  const int32_t sub = sf_app_HvCanvas_vod_sub;
  if (!box_open()) {
    if (sub == 0) {
      // The marker blinks by being moved 300 pixels right, off the 240-wide screen, for two frames
      // out of four. It is skipped while its row is scrolled out of the window of 7.
      if (held >= top && held < top + 7)
        SprDraw(rt, 58, 113, c.mark_x + 300 * ((sf_app_HvCanvas_frame_cnt / 2) % 2), c.mark_y + 15 * (held - top), 0);
      hand(rt, c.hand_x, 41 + 15 * (cur - top));
    }
  } else {
    // Copies the box from the overlay image; 3, 27, 55, 123 is the outer rectangle SortBoxDraw
    // fills there and must stay equal to it.
    tovra::games::draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back2_img, c.box_x, 27, 3, 27, 55, 123);
    hand(rt, c.box_hand_x, 41 + 15 * sf_app_HvCanvas_sort_a);
  }
  editor_popup(rt);
  if (new_press(c.switch_key)) {
    if (!box_open() && sub == 0) {
      // Each column has its own cursor and top row, and edit_sel survives the switch, so a pick
      // made in one column can be completed in the other.
      sf_app_HvCanvas_vod_page = c.switch_page;
      sf_app_HvCanvas_vod_st = -1;
    }
    key_press() = 0;
  }
}

// SOFT1 and SOFT2 of both columns.
void editor_soft_keys(DojaRuntime& rt, int32_t canvas) {
  if (new_press(kSoft1)) {
    // SOFT1 takes back one thing at a time: the open box, then the held pick, and after those it
    // tries to leave.
    if (box_open()) {
      sf_app_HvCanvas_sort_a = -1;
    } else if (sf_app_HvCanvas_edit_sel != -1) {
      sf_app_HvCanvas_edit_sel = -1;
    } else {
      const int32_t f = edited_folder(rt);
      int32_t n = 0;
      for (int32_t s = 0; s < 30; ++s)
        if (folder_entry(rt, f, s) != 0) ++n;
      sf_app_HvCanvas_folder_cnt_edit = n;
      // Leaving at once needs a full folder. At 29 chips or fewer message 13 comes up, and SELECT
      // leads on to the choice of dropping the edits.
      if (n == 30) {
        to_folder_view(rt);
      } else {
        mes(rt, 13, 0, 3);
        sf_app_HvCanvas_vod_sub = 1;
      }
    }
    key_press() = 0;
  } else if (new_press(kSoft2)) {
    if (sf_app_HvCanvas_vod_sub == 0) {
      if (!box_open()) {
        sf_app_HvCanvas_tip_sel = -1;
        sf_app_HvCanvas_sort_a = 0;
        SortBoxDraw(rt, canvas);
      } else {
        sf_app_HvCanvas_sort_a = -1;
      }
    }
    key_press() = 0;
  }
}

// UP and DOWN of both columns; step moves the column's cursor.
template <typename Step>
void editor_up_down(int32_t held, Step step) {
  int32_t& sub = sf_app_HvCanvas_vod_sub;
  for (int32_t d : {-1, 1}) {
    if (!press_or_held(d < 0 ? kUp : kDown, held)) continue;
    if (box_open()) {
      sort_step(d);
    } else if (sub != 0) {
      // UP takes choice 2 and DOWN choice 3, without wrapping; the notices 1 and -1 ignore both
      // keys.
      if (sub > 1) sub = d < 0 ? 2 : 3;
    } else {
      step(d);
    }
    // Counted in the sort box and popups too, so a key held there repeats after the same pause.
    sf_app_HvCanvas_rep_cnt += 1;
    key_press() = 0;
  }
}

void folder_column(DojaRuntime& rt, int32_t canvas, int32_t held) {
  soft_labels(rt, 2, 7);
  int32_t& top = sf_app_HvCanvas_list_top2;
  int32_t& cur = sf_app_HvCanvas_list_cur2;
  int32_t& sub = sf_app_HvCanvas_vod_sub;
  const int32_t f = edited_folder(rt);
  editor_up_down(held, [&](int32_t d) { list_step(top, cur, 30, d); });
  for (int32_t d : {-1, 1}) {
    if (press_or_held(d < 0 ? kKey1 : kKey4, held)) {
      if (!box_open() && sub == 0) {
        list_page(top, cur, 30, d);
        sf_app_HvCanvas_rep_cnt += 1;
      }
      key_press() = 0;
    }
  }
  if (new_press(kPound)) {
    const int32_t e = folder_entry(rt, f, cur);
    if (!box_open() && sub == 0 && chip_id(rt, e) > 0) {
      // The marked chip must fit mem_max: with 20, a chip of capacity 24 is refused and the mark
      // stays as it was.
      if (sf_app_HvCanvas_mem_max < vyr::Tip_capacity(rt, chip_of(rt, e))) {
        sub = -1;
        mes(rt, 117, 0, 3);
      } else {
        // On the marked slot the key removes the mark, on another slot it moves it: with slot 4
        // marked, cursor 4 gives 0 and cursor 9 gives 1. The slot number is written last because
        // the comparison needs the old one.
        int32_t& flag = vyr::Folder_reg_flg(rt, f);
        if (flag != 0) {
          flag = vyr::Folder_reg_no(rt, f) != cur ? 1 : 0;
        } else {
          flag = 1;
        }
        bgmPlay(rt, 1, 22);
        vyr::Folder_reg_no(rt, f) = cur;
      }
    }
    key_press() = 0;
  }
  if (new_press(kSelect)) {
    if (box_open()) {
      editor_sort_select(rt, canvas, false);
    } else {
      editor_select(rt, false, cur);
    }
    key_press() = 0;
  }

  // Fills the count's box in a pulsing colour while slots are missing. It comes before the
  // numbers, which it would otherwise cover.
  if (sf_app_HvCanvas_folder_cnt_edit < 30) {
    const int32_t p = (sf_app_HvCanvas_frame_cnt / 2) % 3;
    tovra::games::set_rgb(rt, sf_app_HvCanvas_scr_g, 190 + 30 * p, 60 + 10 * p, 60 + 15 * p);
    tovra::games::fill_rect(rt, sf_app_HvCanvas_scr_g, 148, 21, 47, 13);
  }
  NumDraw(rt, sf_app_HvCanvas_folder_cnt_edit, 152, 23, 16, 1, 1);
  NumDraw(rt, 30, 176, 23, 16, 1, 1);
  SprDraw(rt, 58, 91, 168, 23, 0);
  NumDraw(rt, sf_app_HvCanvas_mem_max, 121, 23, 16, 1, 2);
  SprDraw(rt, 58, 80, 228, 37 + 99 * top / 23, 0);
  SprDraw(rt, 58, 104, 202 + hand_step(), 23, 0);
  for (int32_t r = 6; r >= 0; --r) {
    const int32_t s = top + r;
    const int32_t e = folder_entry(rt, f, s);
    // An empty slot reads as chip number 0, and its row stays blank.
    if (chip_id(rt, e) == 0) continue;
    chip_row(rt, e, kFolderRow, 41 + 15 * r);
    if (marked(rt, f, s)) mark_outline(rt, 67, 40 + 15 * r);
  }
  const int32_t e = folder_entry(rt, f, cur);
  if (chip_id(rt, e) != 0) chip_details(rt, e, 16);
  const int32_t sel = sf_app_HvCanvas_edit_sel;
  column_end(rt, {62, 38, 60, 3, 4, kRight, 3}, sel >= 0 && sel < 30 ? sel : -1, top, cur);
  editor_soft_keys(rt, canvas);
}

void pack_column(DojaRuntime& rt, int32_t canvas, int32_t held) {
  soft_labels(rt, 2, 7);
  int32_t& top = sf_app_HvCanvas_list_top;
  int32_t& cur = sf_app_HvCanvas_list_cur;
  int32_t& sub = sf_app_HvCanvas_vod_sub;
  const int32_t n = sf_app_HvCanvas_pack_cnt;
  editor_up_down(held, [&](int32_t d) { list_step(top, cur, n, d); });
  for (int32_t d : {-1, 1}) {
    if (press_or_held(d < 0 ? kKey1 : kKey4, held)) {
      if (!box_open() && sub == 0) {
        list_page(top, cur, n, d);
        sf_app_HvCanvas_rep_cnt += 1;
      }
      key_press() = 0;
    }
  }
  if (new_press(kSelect)) {
    if (box_open()) {
      editor_sort_select(rt, canvas, true);
    } else {
      editor_select(rt, true, cur);
    }
    key_press() = 0;
  }

  // A list of 7 rows or fewer does not scroll, and the test also keeps n - 7 from being a zero
  // divisor. With 27 rows and top 10 the knob is at 37 + 49 = 86.
  SprDraw(rt, 58, 80, 182, n > 7 ? 37 + tovra::java::div_i32(99 * top, n - 7) : 37, 0);
  SprDraw(rt, 58, 103, 2 - hand_step(), 23, 0);
  for (int32_t r = 6; r >= 0; --r) {
    // Testing r alone is enough because list_step and list_page keep top at 0 for fewer than 7
    // rows and at most n - 7 otherwise.
    if (r >= n) continue;
    const int32_t e = at(rt, sf_app_HvCanvas_pack, top + r);
    chip_row(rt, e, kPackRow, 41 + 15 * r);
    const int32_t count = (entry_word(rt, e) >> 16) & 255;
#if VYR_BUILD_EN
    EnStrDrawCenter(rt, tovra::games::JavaStringBuffer(rt).num(count).to_string(), 181, 54 + 15 * r);
#else
    StrDraw(rt, tovra::games::JavaStringBuffer(rt).lit("").num(count).to_string(), count > 9 ? 168 : 174, 54 + 15 * r);
#endif
  }
  // An empty pack has no entry under the cursor.
  if (n >= 1) chip_details(rt, at(rt, sf_app_HvCanvas_pack, cur), 193);
  const int32_t sel = sf_app_HvCanvas_edit_sel;
  column_end(rt, {3, 39, 1, 182, 184, kLeft, 2}, sel >= 100 ? sel - 100 : -1, top, cur);
  editor_soft_keys(rt, canvas);
}

}  // namespace

void message_text(DojaRuntime& rt, const char* text) {
  // The two empty lines overwrite what a longer message left in the page.
  const int32_t lines[3] = {tovra::games::get_bytes(rt, tovra::new_string_literal(rt, text)), tovra::new_byte_array(rt, 0),
                            tovra::new_byte_array(rt, 0)};
  for (int32_t i = 0; i < 3; ++i) at(rt, sf_app_HvCanvas_mes_buf, i) = lines[i];
  sf_app_HvCanvas_mes_cnt = 0;
  // The page no longer holds the message loaded last: the next load reads it.
  sf_app_HvCanvas_mes_cur = -1;
}

void VodMenu(DojaRuntime& rt, int32_t canvas) {
  soft_labels(rt, 2, 0);
  if (sf_app_HvCanvas_opt_flg != 0) {
    OptionMenu(rt, canvas);
    return;
  }
  // A page change sets vod_st to -1. VodDraw then paints the new page's fixed layer and clears the
  // key latch before the page runs, and the 0 set here is its first stage or top row.
  if (sf_app_HvCanvas_vod_st < 0) {
    VodDraw(rt, canvas, sf_app_HvCanvas_vod_page);
    sf_app_HvCanvas_win_hide = 0;
    sf_app_HvCanvas_vod_st = 0;
  }
  tovra::games::draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back_img, 0, 0);
  // Called once a frame, since each call moves the repeat count on.
  const int32_t held = list_held_keys(rt, canvas);
  switch (sf_app_HvCanvas_vod_page) {
    case 0:
      top_page(rt, canvas, held);
      break;
    case 1:
      folder_view(rt, canvas, held);
      break;
    case 2:
      folder_column(rt, canvas, held);
      break;
    case 3:
      pack_column(rt, canvas, held);
      break;
    case 4:
    case 6:
    case 7:
    case 8:
      VodSubPage(rt, canvas, sf_app_HvCanvas_vod_page, held);
      break;
    default:
      break;
  }
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
