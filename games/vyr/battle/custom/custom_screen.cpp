// The custom screen: the frame dispatch, the selection frame (cursor, picks,
// Soul pick, re-deal, cancel, commit, the window's drawing), the escape
// dialogue and the escape chance.
#include <string>

#include "games/vyr/battle/scene/scene_steps.h"
#include "games/vyr/battle/custom/custom_screen.h"

namespace vyr::VYR_NS {

using namespace battle;

namespace {

int32_t& soft_label(DojaRuntime& rt, int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_soft_no, i); }
int32_t code_of(DojaRuntime& rt, int32_t e) { return chip_code(rt, e); }

// Where the cursor stands: 0 on the chips, 1 on commit, 2 on the Soul button, 3 on re-deal. cur_no
// counts in mode 0, but keeps its value in the others.
int32_t& cur_mode() { return sf_app_HvCanvas_cus_area; }
int32_t& cur_no() { return sf_app_HvCanvas_cus_cur; }
// A nonzero soul_lock means the button is on offer, not blocked. Picking a normal chip sets it to
// 0.
bool soul_free() { return sf_app_HvCanvas_soul_lock != 0 && sf_app_HvCanvas_soul_sel == 0; }

// Moves the cursor between a chip grid of five to a row and the three buttons. Arrow keys are
// consumed here; other keys stay in key_press for command_keys.
void cursor_keys() {
  int32_t& key = sf_app_HvCanvas_key_press;
  if (key != keys::kLeft && key != keys::kRight && key != keys::kUp && key != keys::kDown) return;
  const int32_t n = sf_app_HvCanvas_cus_draw;
  int32_t& m = cur_mode();
  int32_t& c = cur_no();
  const bool redeal = sf_app_HvCanvas_redeal_cnt > 0;
  // True at the right end of either row: the last dealt chip, or slot 4 when a second row follows.
  const bool row_end = c == n - 1 || c == 4;
  if (key == keys::kLeft) {
    if (m == 0) {
      if (c == 0) {
        m = 1;
      } else if (c == 5) {
        m = 1;
        if (sf_app_HvCanvas_cus_flg != 0 && soul_free()) m = 2;
      } else {
        c -= 1;
      }
    } else if (m == 1) {
      if (n > 0) {
        m = 0;
        c = n - 1 < 4 ? n - 1 : 4;
        // With three chips or fewer the re-deal button lies between the commit button and the top
        // row, so the cursor stops there first. c has already been set to the last chip.
        if (c < 3 && redeal) m = 3;
      }
    } else if (m == 2) {
      if (redeal) {
        m = 3;
      } else if (n > 0) {
        m = 0;
        c = n - 1;
      }
    } else if (n > 0) {
      m = 0;
      // Leaves re-deal for the nearest chip on the left: with 7 chips that is slot 6, with 5 it is
      // slot 2, with 2 it is slot 1.
      c = n >= 6 ? n - 1 : n >= 3 ? 2 : n - 1;
    }
  } else if (key == keys::kRight) {
    if (m == 0) {
      if (!row_end) {
        c += 1;
      } else if (c < 3 && redeal) {
        m = 3;
      } else if (c <= 4) {
        m = 1;
      } else {
        m = 1;
        if (redeal) {
          m = 3;
        } else if (soul_free()) {
          m = 2;
        }
      }
    } else if (m == 1) {
      if (n > 0) {
        m = 0;
        c = 0;
      }
    } else if (m == 2) {
      if (n > 0) {
        m = 0;
        // Goes to the start of the second row if there is one, otherwise to slot 0.
        c = n >= 6 ? 5 : 0;
      }
    } else {
      m = soul_free() ? 2 : 1;
    }
  } else {  // UP and DOWN alike
    if (m == 0) {
      // Two rows make up and down the same move. With 7 chips, slot 1 goes to 6 and back, while
      // slot 3 has nothing below it and leads to re-deal when one is left.
      if (c >= 5) {
        c -= 5;
      } else if (c + 5 < n) {
        c += 5;
      } else if (redeal && (c == 3 || c == 4)) {
        m = 3;
      }
    } else if (m == 1) {
      if (sf_app_HvCanvas_cus_flg != 0 && soul_free()) m = 2;
    } else if (m == 2) {
      m = 1;
    } else if (n > 0) {
      m = 0;
      c = n - 1 < 4 ? n - 1 : 4;
    }
  }
  key = 0;
}

void two_rects(DojaRuntime& rt, int32_t g, int32_t x, int32_t y, int32_t w, int32_t h, int32_t x2, int32_t y2, int32_t w2,
               int32_t h2) {
  draw_rect(rt, g, x, y, w, h);
  draw_rect(rt, g, x2, y2, w2, h2);
}

// Does more than draw: it runs the pick rule and stores the result in cus_flg, which command_keys
// reads afterwards. Leaving out this call would let SELECT act on stale flags.
void draw_window(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  HvCanvas::SprDraw(rt, 57, 2, 0, 40, 0);
  tovra::games::set_rgb(rt, g, 232, 240, 248);
  // The window picture already contains the buttons, so one that is not available is painted over
  // with the background colour.
  if (sf_app_HvCanvas_redeal_cnt == 0) tovra::games::fill_rect(rt, g, 59, 170, 27, 20);
  if (sf_app_HvCanvas_cus_flg != 0) {
    if (soul_free()) HvCanvas::SprDraw(rt, 57, 61, 93, 176, 0);
  } else {
    tovra::games::fill_rect(rt, g, 93, 176, 23, 14);
  }
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 120, 0);
  tovra::games::set_rgb(rt, g, 255, 255, 255);
  tovra::games::fill_rect(rt, g, 2, 202, 236, 36);
  if (sf_app_HvCanvas_btl_cnt < 2) {
    for (int32_t i = 0; i < sf_app_HvCanvas_ene_cnt; ++i) {
      const int32_t name = tovra::games::at(rt, sf_app_HvCanvas_text_ref, i);
      HvCanvas::StrDraw(rt, name, 240 - tovra::games::string_width(rt, sf_app_HvCanvas_font, name) - 5, 13 + 13 * i);
    }
  }
  HvCanvas::TipSelCalc(rt, canvas);
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t e = cus_tip(rt, i);
    if (e < 0) continue;
    // Slots run five to a row: slot 6 is column 1, row 1, and its card goes to x 26, y 170.
    const int32_t col = i % 5, row = i / 5;
    const int32_t code = code_of(rt, e);
    if (code == 100) {
      HvCanvas::SprDraw(rt, 57, 3, 13 + 16 * col, 161 + 24 * row, 0);
    } else {
      HvCanvas::SprDraw(rt, 57, 3 + code, 12 + 16 * col, 161 + 24 * row, 0);
    }
    // A picked slot keeps its code mark but loses its card, which appears in the column on the
    // right instead.
    if (cus_flg(rt, i) == 0) continue;
    const int32_t s = HvCanvas::TipSelChk(rt, e);
    // Slot states are 0 for picked or empty, 1 for pickable and 2 for barred by the current picks.
    // They are worked out again on each drawn frame, so taking back a pick frees barred chips.
    cus_flg(rt, i) = s != 0 ? 1 : 2;
    HvCanvas::TipCardDraw(rt, chip_of(rt, e), 10 + 16 * col, 146 + 24 * row, 2, s);
  }
  for (int32_t k = 0; k < sf_app_HvCanvas_cus_cnt; ++k)
    HvCanvas::TipCardDraw(rt, chip_of(rt, cus_tip(rt, sel_slot(rt, k))), 98, 66 + 16 * k, 2, 1);
  // Drawn over the first picked card, since the chip given up for a Soul sits at position 0. It
  // waits until the flash has ended.
  if (sf_app_HvCanvas_soul_tip != 0 && sf_app_HvCanvas_soul_flash == 0)
    HvCanvas::TipCardDraw(rt, tovra::games::at(rt, sf_app_HvCanvas_tip, 263), 98, 66, 2, 1);
  const int32_t f = battle_folder(rt);
  // The regular chip is dealt into the first free slot, so slot 0 is compared with the folder's
  // regular entry before the mark is drawn.
  if (Folder_reg_flg(rt, f) != 0 && cus_tip(rt, 0) == tovra::games::at(rt, Folder_tip_ent(rt, f), Folder_reg_no(rt, f))) {
#if VYR_BUILD_EN
    HvCanvas::EnMarkDraw(rt);
#else
    if (sf_app_HvCanvas_btl_cnt == 0) HvCanvas::SprDraw(rt, 57, 44, 4, 143, 0);
#endif
  }
  // Alternates between 0 and 1 every three frames: frames 0 to 2 give 0, frames 3 to 5 give 1. The
  // cursor frame blinks with it, red and yellow normally, green and pale green in Soul mode.
  const int32_t b = tovra::java::rem_i32(tovra::java::div_i32(sf_app_HvCanvas_frame_cnt, 3), 2);
  if (sf_app_HvCanvas_soul_sel != 0) {
    tovra::games::set_rgb(rt, g, 208 * b, 255, 208 * b);
  } else {
    tovra::games::set_rgb(rt, g, 255, 208 * b, 0);
  }
  switch (cur_mode()) {
    case 1:
      two_rects(rt, g, 90, 151, 26, 21, 89, 150, 28, 23);
      HvCanvas::mes(rt, 225, 0, 3);
      HvCanvas::MesBoxDraw(rt, 2, 40, 217, 0);
      break;
    case 2:
      two_rects(rt, g, 92, 175, 25, 16, 91, 174, 27, 18);
      HvCanvas::mes(rt, 226, 0, 3);
      HvCanvas::MesBoxDraw(rt, 2, 40, 217, 0);
      break;
    case 3: {
      two_rects(rt, g, 58, 169, 28, 21, 57, 168, 30, 23);
      const std::string count = std::to_string(sf_app_HvCanvas_redeal_cnt);
      // The count is passed as text in a byte array, to be used with message 227.
      HvCanvas::mes(rt, 227, tovra::new_byte_array_from(rt, reinterpret_cast<const uint8_t*>(count.data()), count.size()), 3);
      HvCanvas::MesBoxDraw(rt, 2, 40, 217, 0);
      break;
    }
    default: {
      const int32_t c = cur_no();
      const int32_t col = c % 5, row = c / 5;
      two_rects(rt, g, 8 + 16 * col, 144 + 24 * row, 15, 15, 9 + 16 * col, 145 + 24 * row, 13, 13);
      const int32_t e = cus_tip(rt, c);
      if (e > 0) {
        const int32_t t = chip_of(rt, e);
        tovra::games::set_rgb(rt, g, 0, 0, 0);
        HvCanvas::StrDraw(rt, Tip_name(rt, t), 2, 62);
        HvCanvas::TipAtkDraw(rt, t, 18, 77);
        HvCanvas::TipCodeDraw(rt, t, code_of(rt, e), 61, 88, 1);
        HvCanvas::TipElemDraw(rt, t, 57, 95);
        HvCanvas::TipMarkDraw(rt, t, 33, 123);
        HvCanvas::mes(rt, Tip_w3_b3(rt, t), 0, 4);
        HvCanvas::MesBoxDraw(rt, 2, 40, 217, 0);
      }
      break;
    }
  }
}

// Returns the unpicked chips to the folder and deals the same number of slots again. The chips go
// back first, so some may be drawn again, and the folder cannot run short. The remaining count is
// left to the caller; the debug key does not reduce it.
void redeal(DojaRuntime& rt) {
  const int32_t f = battle_folder(rt);
  for (int32_t i = 0; i < sf_app_HvCanvas_cus_draw; ++i) {
    // State 0 marks a picked chip. It keeps its slot, because sel_slot refers to chips by slot
    // number.
    if (cus_flg(rt, i) == 0) continue;
    // The use flag and the rest count must change together, since TipDeal relies on the count to
    // know that a clear flag exists.
    tovra::games::at(rt, Folder_use_flg(rt, f), folder_idx(rt, i)) = 0;
    Folder_rest_cnt(rt, f) += 1;
    cus_tip(rt, i) = -1;
  }
  // TipDeal resets the pick count, so it is saved here and put back afterwards.
  const int32_t s = sf_app_HvCanvas_cus_cnt;
  HvCanvas::TipDeal(rt, f, sf_app_HvCanvas_cus_draw);
  // Cancels the slide-in that TipDeal has just requested; the window is already in place.
  sf_app_HvCanvas_cas_cnt = 0;
  sf_app_HvCanvas_cus_cnt = s;  // the picked chips stay picked
  cur_mode() = 1;
}

// Closes the turn after CustomCommit: packs the remaining chips and sets up the sequences
// CustomMain plays next. Packing leaves the free slots at the end, where the next TipDeal fills
// them.
void hand_back(DojaRuntime& rt) {
  // The chips not picked move to the front in their order.
  for (int32_t i = 0; i < 8; ++i) {
    if (cus_tip(rt, i) >= 0) continue;
    for (int32_t j = i + 1; j < 8; ++j) {
      if (cus_tip(rt, j) < 0) continue;
      cus_tip(rt, i) = cus_tip(rt, j);
      folder_idx(rt, i) = folder_idx(rt, j);
      cus_flg(rt, i) = 1;
      cus_tip(rt, j) = -1;
      cus_flg(rt, j) = 0;
      break;
    }
  }
  // An active Soul loses one turn per commit. At zero the counter is set to 100, the value from
  // which soul_sequence plays the Soul's end.
  if (sf_app_HvCanvas_soul_form != 0) {
    sf_app_Delv_soul_cnt -= 1;
    if (sf_app_Delv_soul_cnt == 0) sf_app_HvCanvas_soul_cnt_cus = 100;
  }
  sf_app_HvCanvas_soul_no = 0;
  // Must follow the countdown above: a newly chosen Soul replaces a pending 100 with 1, so the
  // change is played and not the end.
  if (sf_app_HvCanvas_soul_tip != 0) {
    sf_app_HvCanvas_soul_no = Tip_elem(rt, tovra::games::at(rt, sf_app_HvCanvas_tip, sf_app_HvCanvas_soul_tip)) - 1;
    sf_app_HvCanvas_soul_cnt_cus = 1;
  }
  // Starts the exit banner, but CustomMain tests the Soul counter and the advance list first, so
  // those play before it.
  sf_app_HvCanvas_cas_cnt = 15;
  Delv_soul_once(rt, sf_app_HvCanvas_delv) = 1;
  sf_app_HvCanvas_key_press = 0;
}

// Handles one key per frame and clears it. It relies on the slot states draw_window has just
// stored.
void command_keys(DojaRuntime& rt, int32_t canvas) {
  int32_t& key = sf_app_HvCanvas_key_press;
  if (key == keys::kSoft1) {
    int32_t& n = sf_app_HvCanvas_cus_cnt;
    // Picks are taken back last first, which keeps sel_slot filled without gaps from 0 to n - 1.
    if (n > 0 && cur_mode() != 2) {
      n -= 1;
      cus_flg(rt, sel_slot(rt, n)) = 1;
      sel_slot(rt, n) = -1;
      if (n == 0) {
        // Without picks there is no rule left to bar a chip, so all states are reset.
        for (int32_t i = 0; i < 10; ++i) cus_flg(rt, i) = 1;
      }
    }
    // An empty pick also ends Soul mode and offers the button again. This covers cancelling Soul
    // mode before a chip was chosen.
    if (n == 0) {
      if (sf_app_HvCanvas_cus_flg != 0) sf_app_HvCanvas_soul_lock = 1;
      sf_app_HvCanvas_soul_sel = 0;
      sf_app_HvCanvas_soul_tip = 0;
    }
    key = 0;
  } else if (key == keys::kSelect && cur_mode() != 0) {
    HvCanvas::bgmPlay(rt, 1, 22);
    switch (cur_mode()) {
      case 1:
        // The commit must come first: it sets the used slots to -1, and hand_back packs by that
        // mark.
        HvCanvas::CustomCommit(rt, canvas);
        hand_back(rt);
        break;
      case 2:
        sf_app_HvCanvas_soul_sel = 1;
        cur_mode() = 0;
        cur_no() = 0;
        sf_app_HvCanvas_soul_tip = 0;
        break;
      case 3:
        redeal(rt);
        sf_app_HvCanvas_redeal_cnt -= 1;
        break;
      default: break;
    }
    key = 0;
  } else if (key == keys::kSelect) {
    const int32_t c = cur_no();
    int32_t& n = sf_app_HvCanvas_cus_cnt;
    // In Soul mode the first pick is the chip given up. It takes position 0 in sel_slot, which
    // TipSelCalc and pa_list skip, and starts the flash.
    if (sf_app_HvCanvas_soul_sel != 0 && n == 0 && cus_flg(rt, c) == 1) {
      sel_slot(rt, 0) = c;
      cus_flg(rt, c) = 0;
      n = 1;
      sf_app_HvCanvas_soul_tip = Tip_tid(rt, chip_of(rt, cus_tip(rt, c)));
      sf_app_HvCanvas_soul_flash = 1;
      HvCanvas::bgmPlay(rt, 1, 21);
    } else if (n < 5 && cus_flg(rt, c) == 1) {
      sel_slot(rt, n) = c;
      cus_flg(rt, c) = 0;
      n += 1;
      // A chip picked normally withdraws the Soul button for the turn.
      if (sf_app_HvCanvas_soul_sel == 0) sf_app_HvCanvas_soul_lock = 0;
      HvCanvas::bgmPlay(rt, 1, 22);
    } else {
      HvCanvas::bgmPlay(rt, 1, 23);
    }
    key = 0;
  } else if (key == keys::kSoft2) {
#if VYR_BUILD_EN
    HvCanvas::EnCustomPrompt(rt);
#else
    sf_app_HvCanvas_esc_mode = 1;
#endif
    // With nige_flg set no yes or no is offered: yes_no is not set to 2 here, and confirming the
    // finished message returns to the window unless yes_no is 1.
    if (sf_app_HvCanvas_nige_flg != 0) {
      HvCanvas::mes(rt, 152, 0, 3);
    } else {
      HvCanvas::mes(rt, 121, 0, 3);
      // The answer starts on no (2), so SELECT without moving does not attempt an escape.
      sf_app_HvCanvas_yes_no = 2;
    }
    key = 0;
  } else if (key == 2 && sf_app_HvCanvas_debug_flg != 0) {
    if (cur_mode() == 1) redeal(rt);
    key = 0;
  } else if (key == 256) {
    if (sf_app_HvCanvas_debug_flg != 0) sf_app_HvCanvas_scene = 0;
    key = 0;
  }
}

// Runs the steps in a fixed order: move the cursor, draw the window and refresh the slot states,
// then act on the key. A pick therefore shows on the next frame.
void selection_frame(DojaRuntime& rt, int32_t canvas) {
  soft_label(rt, 0) = 2;
  soft_label(rt, 1) = 3;
  int32_t& flash = sf_app_HvCanvas_soul_flash;
  if (flash > 0) {
    // The pick sets flash to 1. The window is drawn as usual up to 5, the screen is white from 6
    // to 11, and at 12 the field is drawn again, since the window alone would not cover the white.
    flash += 1;
    if (flash == 12) {
      flash = 0;
      field_rows(rt);
      HvCanvas::BattleDraw(rt, canvas, 0);
      HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
    } else if (flash >= 6) {
      tovra::games::set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 255);
      tovra::games::fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 0, 240, 240);
      // Keys are not handled during the white frames.
      return;
    }
  }
  cursor_keys();
  draw_window(rt, canvas);
  command_keys(rt, canvas);
}

void leave_by_escape(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_result_flg = 0;
  sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
  HvCanvas::SoulSet(rt, sf_app_HvCanvas_delv, -1);
  // Read before return_to_field, so the test below uses the value that held during the battle.
  const int32_t ev = sf_app_HvCanvas_back_menu == 3 ? sf_app_HvCanvas_ivent_flg : 0;
  return_to_field(rt, canvas);
  sf_app_HvCanvas_ev_btl_win = 1;
  // A negative value carries the HP left in this battle over to now_hp.
  if (ev < 0) {
    sf_app_HvCanvas_now_hp = sf_app_Delv_hp;
    assist_auto_full_hp(rt);
  }
  sf_app_HvCanvas_esc_mode = 0;
}

// Runs the escape as a small state machine: 1 asks, 2 announces the attempt, 3 reports success and
// 4 failure. SELECT moves it on once the message is done; in states 1, 3 and 4 an earlier press
// sets mes_cnt to 90 instead.
void escape_dialogue(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  int32_t& mode = sf_app_HvCanvas_esc_mode;
  if (mode > 1 || kEnBuild) {
    field_rows(rt);
    HvCanvas::BattleDraw(rt, canvas, 0);
  }
#if VYR_BUILD_EN
  // The English build keeps the whole window behind its question.
  if (mode == 1) HvCanvas::EnCustomWinDraw(rt, canvas);
#endif
  tovra::games::set_rgb(rt, g, 8, 104, 192);
  tovra::games::fill_rect(rt, g, 0, 160, 240, 80);
  tovra::games::set_rgb(rt, g, 72, 184, 240);
  tovra::games::fill_rect(rt, g, 1, 161, 238, 78);
  tovra::games::set_rgb(rt, g, 255, 255, 255);
  tovra::games::fill_rect(rt, g, 2, 162, 236, 76);
  HvCanvas::WinDraw(rt, 6);
  const bool done = HvCanvas::MesWinDraw(rt, 0) != 0;
  int32_t& key = sf_app_HvCanvas_key_press;
  if (sf_app_HvCanvas_yes_no != 0) {
    if (key == keys::kLeft) {
      sf_app_HvCanvas_yes_no = 1;
      key = 0;
    } else if (key == keys::kRight) {
      sf_app_HvCanvas_yes_no = 2;
      key = 0;
    }
  }
  // Returns without clearing the key, so only SELECT reaches the states below.
  if (key != keys::kSelect) return;
  switch (mode) {
    case 1:
      if (done) {
        if (sf_app_HvCanvas_yes_no == 1) {
          mode = 2;
          HvCanvas::mes(rt, 122, 0, 3);
          sf_app_Delv_tip_no = -1;  // the chip stack is given up for the attempt
          // The picks are given up as well, so all slots become pickable again.
          for (int32_t i = 0; i < 10; ++i) cus_flg(rt, i) = 1;
        } else {
          mode = 0;
          field_rows(rt);
          HvCanvas::BattleDraw(rt, canvas, 0);
        }
        sf_app_HvCanvas_yes_no = 0;
      } else {
        sf_app_HvCanvas_mes_cnt = 90;
      }
      break;
    case 2:
      if (done) {
        // The roll is made once, when the attempt message is confirmed, and its result picks both
        // the next message and the next state.
        const int32_t r = HvCanvas::EscCh(rt, canvas);
        HvCanvas::mes(rt, r != 0 ? 123 : 124, 0, 3);
        mode = r != 0 ? 3 : 4;
      }
      break;
    case 3:
      if (done) {
        leave_by_escape(rt, canvas);
        return;
      }
      sf_app_HvCanvas_mes_cnt = 90;
      break;
    case 4:
      if (done) {
        // A failed attempt leaves through the exit banner without hand_back, so the dealt chips
        // stay in their slots and an active Soul does not lose a turn.
        sf_app_HvCanvas_cas_cnt = 15;
        mode = 0;
      } else {
        sf_app_HvCanvas_mes_cnt = 90;
      }
      break;
    default: break;
  }
  key = 0;
}

}  // namespace

namespace battle {

void field_rows(DojaRuntime& rt) {
#if VYR_BUILD_EN
  HvCanvas::EnBgDraw(rt, 0);
#else
  tovra::games::draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back_img, 0, 40, 0, 40, 240, 160);
#endif
}

}  // namespace battle

namespace HvCanvas {

// Plays one frame, choosing the first sequence still pending. The order of the tests is the order
// on screen: after a commit comes the Soul change or end, then the advance list, then the exit
// banner. A finished sequence resets its own counter, which lets the next one start.
void CustomMain(DojaRuntime& rt, int32_t canvas) {
  custom_screen_touch_input(rt);
  soft_label(rt, 0) = soft_label(rt, 1) = 0;
  tovra::games::set_rgb(rt, sf_app_HvCanvas_scr_g, 0, 0, 0);
  tovra::games::fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 200, 240, 40);
  if (sf_app_HvCanvas_esc_mode != 0) {
    escape_dialogue(rt, canvas);
    // Answering no or failing to escape carries on within the same frame. A successful escape also
    // clears esc_mode, so the scene is tested too, to stop drawing a screen that has been left.
    if (sf_app_HvCanvas_esc_mode != 0 || sf_app_HvCanvas_scene != 2) return;
  }
  if (sf_app_HvCanvas_soul_cnt_cus > 0) {
    soul_sequence(rt, canvas);
  } else if (sf_app_HvCanvas_pa_disp > 0) {
    pa_list(rt, canvas);
  } else if (sf_app_HvCanvas_ev_btl_no > 0 && sf_app_HvCanvas_btl_cnt == 0) {
    start_banner(rt, canvas);
  } else if (sf_app_HvCanvas_cas_cnt < 0) {
    slide_in(rt, canvas);
  } else if (sf_app_HvCanvas_cas_cnt > 0) {
    exit_banner(rt, canvas);
  } else {
    selection_frame(rt, canvas);
  }
}

// The chance falls as the enemies' total HP rises. With max_hp 100 and enemies at 60 and 39 HP,
// sum is 100 and r must be below 30; at a sum of 30 the limit is 100.
int32_t EscCh(DojaRuntime& rt, int32_t) {
  if (assist_always_escape(rt)) return 1;
  // Starting at 1 keeps the division valid when no enemy is active.
  int32_t sum = 1;
  const int32_t r = draw(rt, 100);
  for (sf_app_HvCanvas_cnt_i = 0; sf_app_HvCanvas_cnt_i < 3; ++sf_app_HvCanvas_cnt_i) {
    const int32_t e = ene_at(rt, sf_app_HvCanvas_cnt_i);
    if (Ene_on(rt, e) != 0) sum += Ene_hp(rt, e);
  }
  return r < tovra::java::div_i32(sf_app_HvCanvas_max_hp * 30, sum) ? 1 : 0;
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
