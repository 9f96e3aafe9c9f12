// HvCanvas.MachiMain, the method of scene 5: the real-world town with its
// arrival, the battle fade, the wipe to and from the net, running events and
// the menus of the four command icons.
#include <string>

#include "games/common/jlib.h"
#include "games/qeb/field/frame_hold.h"
#include "games/common/keys.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::JavaException;
using tovra::iaload;
using namespace tovra::games::keys;

namespace {

// Equality, not a mask test: a key_push with two bits set matches no key. A handler consumes a
// press by writing 0, so later checks in the same frame no longer see it.
bool key(int32_t bit) { return sf_app_HvCanvas_key_push == bit; }

// The result serves as the column into pic_tbl and pic_chk for slot k of the current town.
int32_t slot_state(DojaRuntime& rt, int32_t k) { return at(rt, sf_app_HvCanvas_machi_ev, sf_app_HvCanvas_machi_no, k); }

// MachiMain zeroes both entries on every frame, so a state that wants labels must set them again
// each time it draws.
void soft(DojaRuntime& rt, int32_t left, int32_t right) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = left;
  at(rt, sf_app_HvCanvas_soft_no, 1) = right;
}

void town_name(DojaRuntime& rt, int32_t canvas, int32_t x, int32_t y) {
  TextBoxDraw(rt, canvas, at(rt, sf_app_HvCanvas_machi_name, sf_app_HvCanvas_machi_no), x, y);
}

void plate(DojaRuntime& rt, int32_t canvas, int32_t c) {
  SprDraw(rt, 48, c, 25, 5, 0);
  town_name(rt, canvas, 100, 5);
}

// The x offset runs 0, 1, 2 with two frames on each: frame_cnt 4 gives 2 and frame_cnt 6 is back
// at 0.
void pointer(DojaRuntime& rt, int32_t x, int32_t y) { SprDraw(rt, 44, 33, x + (sf_app_HvCanvas_frame_cnt / 2) % 3, y, 0); }

// WinDrawAnim's result is passed on because the talk list in menu_frame turns it into a row of
// box_x and box_w.
int32_t line_up(DojaRuntime& rt, int32_t canvas) {
  return WinDrawAnim(rt, canvas, 0, at(rt, sf_app_HvCanvas_pic_chk, 0, slot_state(rt, 0)), at(rt, sf_app_HvCanvas_pic_chk, 1, slot_state(rt, 1)),
                     at(rt, sf_app_HvCanvas_pic_chk, 2, slot_state(rt, 2)));
}

// Sets the text again on every frame. States 5 and 6 differ: their text is set once, in
// select_key, on the way in.
void help(DojaRuntime& rt, int32_t canvas, int32_t no) {
  mes(rt, no, 0, 3);
  MesWinDraw(rt, canvas, 1);
}

// The qualified call matters: the bare name would find this wrapper itself and recurse without
// end.
void draw_rect(DojaRuntime& rt, int32_t g, int32_t x, int32_t y, int32_t w, int32_t h) {
  tovra::games::draw_rect(rt, g, x, y, w, h);
}

// Leaves black as the current colour, so a caller that draws on afterwards must set its own.
void black(DojaRuntime& rt, int32_t x, int32_t y, int32_t w, int32_t h) {
  set_rgb(rt, sf_app_HvCanvas_scr_g, 0, 0, 0);
  fill_rect(rt, sf_app_HvCanvas_scr_g, x, y, w, h);
}

void message_box(DojaRuntime& rt) {
  set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 255);
  fill_rect(rt, sf_app_HvCanvas_scr_g, 2, 162, 236, 76);
}

// The list of travel destinations or jack-in points: names while the table
// names a real entry, the pointer at the cursor.
void list_rows(DojaRuntime& rt, int32_t canvas, int32_t count, bool towns) {
  for (int32_t i = 0; i < count; ++i) {
    if (towns) {
      // Travel entries start at index 0 of pic_no, and select_key reads the same index for the
      // chosen town. A value of 20 or more ends the list early.
      const int32_t t = at(rt, sf_app_HvCanvas_pic_no, i);
      if (t >= 20) break;
      TextBoxDraw(rt, canvas, at(rt, sf_app_HvCanvas_machi_name, t), 56, 47 + 22 * i);
    } else {
      // Row i takes its name from pic_pos entry i + 2, while MachiMain takes the row's map from
      // entry i. Row 1 therefore shows the name in entry 3 and loads the map in entry 1.
      const int32_t p = at(rt, sf_app_HvCanvas_pic_pos, i + 2);
      if (p >= 31) break;
      TextBoxDraw(rt, canvas, at(rt, sf_app_HvCanvas_obj_name, p), 56, 47 + 22 * i);
    }
  }
  // Rows are 22 pixels apart, so cursor 2 puts the pointer at y 93, beside the text at y 91.
  pointer(rt, 50, 49 + 22 * sf_app_HvCanvas_machi_w4);
}

// States 1 and 3: the travel or jack-in list under its plate.
void list_state(DojaRuntime& rt, int32_t canvas, int32_t plate_no, bool towns, int32_t help_no) {
  soft(rt, 2, 0);
  plate(rt, canvas, plate_no);
  // This is the same per-town count that cursor_keys wraps at, so the rows drawn and the cursor
  // range must change together.
  list_rows(rt, canvas, at(rt, towns ? sf_app_HvCanvas_machi_flg_a : sf_app_HvCanvas_machi_flg_b, sf_app_HvCanvas_machi_no), towns);
  WinDraw(rt, canvas, 6);
  help(rt, canvas, help_no);
}

// Moves the cursor of the current menu state: machi_w3 over the four icons in state 0, machi_w4
// over the lists in states 1 to 3. A direction is consumed even where it does nothing, while other
// keys stay in key_push for menu_frame.
void cursor_keys(DojaRuntime& rt) {
  const int32_t mode = sf_app_HvCanvas_machi_w2;
  // hito_ex extends the range past the pictured people: pic_cnt 2 with hito_ex 1 gives cursor
  // positions 0 to 2.
  const int32_t last_person = sf_app_HvCanvas_pic_cnt - 1 + sf_app_HvCanvas_hito_ex;
  int32_t& cur = sf_app_HvCanvas_machi_w4;
  if (key(kLeft)) {
    if (mode == 0 && --sf_app_HvCanvas_machi_w3 < 0) sf_app_HvCanvas_machi_w3 = 3;
    if (mode == 2 && --cur < 0) cur = last_person;
  } else if (key(kRight)) {
    if (mode == 0 && ++sf_app_HvCanvas_machi_w3 > 3) sf_app_HvCanvas_machi_w3 = 0;
    if (mode == 2 && ++cur > last_person) cur = 0;
  } else if (key(kUp)) {
    if (mode == 1 && --cur < 0) cur = at(rt, sf_app_HvCanvas_machi_flg_a, sf_app_HvCanvas_machi_no) - 1;
    // The talk list runs sideways, so up is free to lead back to the icon row.
    if (mode == 2) {
      sf_app_HvCanvas_machi_w2 = 0;
      cur = 0;
    }
    if (mode == 3 && --cur < 0) cur = at(rt, sf_app_HvCanvas_machi_flg_b, sf_app_HvCanvas_machi_no) - 1;
  } else if (key(kDown)) {
    if (mode == 1 && ++cur > at(rt, sf_app_HvCanvas_machi_flg_a, sf_app_HvCanvas_machi_no) - 1) cur = 0;
    if (mode == 3 && ++cur > at(rt, sf_app_HvCanvas_machi_flg_b, sf_app_HvCanvas_machi_no) - 1) cur = 0;
  } else {
    return;
  }
  sf_app_HvCanvas_key_push = 0;
}

// Key bits 2, 4, 8 and 16 step the states of slots 0 to 3 through 0 to 4 and round again. PicChk
// must run afterwards, since the cursor range and talk depend on pic_cnt.
void debug_keys(DojaRuntime& rt) {
  for (int32_t k = 0; k < 4; ++k) {
    if (!key(2 << k)) continue;
    int32_t& s = at(rt, sf_app_HvCanvas_machi_ev, sf_app_HvCanvas_machi_no, k);
    if (++s > 4) s = 0;
    sf_app_HvCanvas_pic_cnt = PicChk(rt);
    sf_app_HvCanvas_key_push = 0;
    return;
  }
}

void main_icons(DojaRuntime& rt, int32_t canvas, bool highlight) {
  // Changes between 0 and 1 every three frames, so the chosen icon hops between y 8 and 9 while
  // the others rest at 5.
  const int32_t b = (sf_app_HvCanvas_frame_cnt / 3) % 2;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t y = highlight && i == sf_app_HvCanvas_machi_w3 ? 8 + b : 5;
    SprDraw(rt, 48, i, 25 + 49 * i, y, 0);
  }
  if (highlight) {
    const int32_t g = sf_app_HvCanvas_scr_g;
    set_rgb(rt, g, 255, 0, 0);
    // The inner frame lies one pixel inside the outer one, and both use b so that they move with
    // the icon. For icon 2 the outer frame starts at x 123.
    draw_rect(rt, g, 49 * sf_app_HvCanvas_machi_w3 + 26, 9 + b, 37, 29);
    draw_rect(rt, g, 49 * sf_app_HvCanvas_machi_w3 + 25, 8 + b, 39, 31);
  }
  town_name(rt, canvas, 100, 47);
  line_up(rt, canvas);
}

void mail_notice(DojaRuntime& rt, int32_t canvas) {
  main_icons(rt, canvas, false);
  // mail_cnt is 0 only on the notice's first frame, so the tune and the text start once and are
  // not restarted by later frames.
  if (sf_app_HvCanvas_mail_cnt == 0) {
    bgmPlay(rt, 1, 13);
    mes(rt, 37, 0, 3);
    sf_app_HvCanvas_mail_cnt += 1;
  }
  SprDraw(rt, 44, 109, 5 + (sf_app_HvCanvas_frame_cnt / 2) % 3, 5, 0);
  WinDraw(rt, canvas, 6);
  const int32_t done = MesWinDraw(rt, canvas, 0);
  if (key(kSelect)) {
    // SELECT closes the notice only once MesWinDraw reports the text as done; an earlier press
    // just moves mes_cnt to 90 and the notice stays.
    if (done != 0) {
      sf_app_HvCanvas_machi_cur = 0;
    } else {
      sf_app_HvCanvas_mes_cnt = 90;
    }
    sf_app_HvCanvas_key_push = 0;
  }
}

// State 6: the jack-in question, answered only by SELECT.
void jack_in_question(DojaRuntime& rt, int32_t canvas) {
  plate(rt, canvas, 2);
  list_rows(rt, canvas, at(rt, sf_app_HvCanvas_machi_flg_b, sf_app_HvCanvas_machi_no), false);
  WinDraw(rt, canvas, 0);
  const int32_t done = MesWinDraw(rt, canvas, 0);
  if (!key(kSelect)) return;
  // machi_w1 = 1 starts the wipe in MachiMain and machi_w2 = 0 marks it as the one into the net.
  // machi_w4 must keep its value, because it picks the map when the wipe ends. The press is left
  // in key_push and cleared there.
  if (done != 0) {
    bgmPlay(rt, 0, 0);
    sf_app_HvCanvas_machi_w2 = 0;
    sf_app_HvCanvas_machi_w1 = 1;
    bgmPlay(rt, 1, 14);
  } else {
    sf_app_HvCanvas_mes_cnt = 90;
    sf_app_HvCanvas_key_push = 0;
  }
}

void debug_text(DojaRuntime& rt) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t s = slot_state(rt, i);
    set_rgb(rt, g, 255, 0, 0);
    const std::string t = std::to_string(at(rt, sf_app_HvCanvas_pic_tbl, i, s)) + " : " + std::to_string(s);
    StrDraw(rt, tovra::new_string(rt, t), 5, 55 + 15 * i);
  }
}

void talk(DojaRuntime& rt, int32_t canvas) {
  const int32_t cur = sf_app_HvCanvas_machi_w4;
  // Positions below pic_cnt are slots with a picture. The extra position after them always uses
  // slot 2 and passes 1 as the last argument.
  if (cur < sf_app_HvCanvas_pic_cnt) {
    int32_t record = at(rt, sf_app_HvCanvas_pic_tbl, cur, slot_state(rt, cur));
    // An empty record falls back to slot 1, so cursor 0 still reaches someone when slot 0 has no
    // record.
    if (record == 0) record = at(rt, sf_app_HvCanvas_pic_tbl, 1, slot_state(rt, 1));
    TblLoad(rt, canvas, record, 0);
  } else {
    TblLoad(rt, canvas, at(rt, sf_app_HvCanvas_pic_tbl, 2, slot_state(rt, 2)), 1);
  }
}

void select_key(DojaRuntime& rt, int32_t canvas) {
  switch (sf_app_HvCanvas_machi_w2) {
    case 0: {
      // Icons 0 to 3 become states 1 to 4. State 4 never lasts beyond this call: it starts its
      // record, if there is one, and returns to 0.
      sf_app_HvCanvas_machi_w2 = sf_app_HvCanvas_machi_w3 + 1;
      sf_app_HvCanvas_machi_w4 = 0;
      // With nothing to list, state 5 shows a message in place of the list until SELECT or SOFT1
      // leads back to the icons.
      if (sf_app_HvCanvas_machi_w2 == 1 && at(rt, sf_app_HvCanvas_machi_flg_a, sf_app_HvCanvas_machi_no) == 0) {
        mes(rt, 180, 0, 3);
        sf_app_HvCanvas_machi_w2 = 5;
      } else if (sf_app_HvCanvas_machi_w2 == 2 && sf_app_HvCanvas_pic_cnt + sf_app_HvCanvas_hito_ex == 0) {
        mes(rt, 34, 0, 3);
        sf_app_HvCanvas_machi_w2 = 5;
      } else if (sf_app_HvCanvas_machi_w2 == 4) {
        // Row 20 of machi_ev is read here as progress, not as a town. The first nonzero entry
        // wins: k = 1 with v = 2 reads chap_tbl entry 6.
        int32_t record = 0;
        for (int32_t k = 0; k < 4; ++k) {
          const int32_t v = at(rt, sf_app_HvCanvas_machi_ev, 20, k);
          if (v != 0) {
            record = at(rt, sf_app_HvCanvas_chap_tbl, 4 * k + v);
            break;
          }
        }
        if (record != 0) TblLoad(rt, canvas, record, 0);
        sf_app_HvCanvas_machi_w2 = 0;
      }
      break;
    }
    case 1:
      // Gives two black frames in MachiMain; the second loads the pictures of the town set here.
      sf_app_HvCanvas_machi_cnt = 2;
      sf_app_HvCanvas_machi_no = at(rt, sf_app_HvCanvas_pic_no, sf_app_HvCanvas_machi_w4);
      break;
    case 2: talk(rt, canvas); break;
    case 3:
      // In town 4 the two list entries open scenes 6 and 8 directly. Everywhere else the choice
      // leads to the question of state 6.
      if (sf_app_HvCanvas_machi_no == 4) {
        sf_app_HvCanvas_back_menu = sf_app_HvCanvas_scene;
        if (sf_app_HvCanvas_machi_w4 == 0) {
          MachiBanner(rt, canvas);
          sf_app_HvCanvas_scene = 6;
        } else if (sf_app_HvCanvas_machi_w4 == 1) {
          TraderFrameDraw(rt, canvas);
          TraderTblLoad(rt, canvas, 0);
          sf_app_HvCanvas_scene = 8;
        }
      } else {
        mes(rt, 36, 0, 3);
        sf_app_HvCanvas_machi_w2 = 6;
      }
      break;
    case 5:
      sf_app_HvCanvas_machi_w2 = 0;
      sf_app_HvCanvas_machi_w4 = 0;
      break;
    default: break;
  }
}

void menu_frame(DojaRuntime& rt, int32_t canvas) {
  const bool mail = sf_app_HvCanvas_machi_cur != 0;
  if (!mail) cursor_keys(rt);
  if (sf_app_HvCanvas_debug_flg != 0 && !mail) debug_keys(rt);
  // The stored background goes down first on each frame, which erases the previous frame's pointer
  // and windows.
  draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_buf_img, 0, 0);
  if (mail) {
    mail_notice(rt, canvas);
    if (sf_app_HvCanvas_debug_flg != 0) debug_text(rt);
    return;
  }
  // Read after cursor_keys, which may have just left the talk list, so the frame drawn matches the
  // new state.
  const int32_t mode = sf_app_HvCanvas_machi_w2;
  switch (mode) {
    case 0:
      soft(rt, 2, 4);
      main_icons(rt, canvas, true);
      help(rt, canvas, 28 + sf_app_HvCanvas_machi_w3);
      break;
    case 1: list_state(rt, canvas, 0, true, 32); break;
    case 2: {
      soft(rt, 2, 0);
      plate(rt, canvas, 1);
      const int32_t n = line_up(rt, canvas);
      // The talk list opens only with someone present, so the line-up holds
      // the navi and at least one person.
      const int32_t row = n - 1;
      // Starts 10 pixels left of the second box in the row and moves one box width per cursor
      // step, skipping the first box.
      pointer(rt, at(rt, sf_app_HvCanvas_box_x, row, 1) - 10 + sf_app_HvCanvas_machi_w4 * at(rt, sf_app_HvCanvas_box_w, row), 124);
      WinDraw(rt, canvas, 6);
      help(rt, canvas, 33);
      break;
    }
    case 3: list_state(rt, canvas, 2, false, 35); break;
    case 5:
      plate(rt, canvas, 1);
      WinDrawAnim(rt, canvas, 0, 31, 31, 31);
      WinDraw(rt, canvas, 6);
      MesWinDraw(rt, canvas, 1);
      break;
    // Must return here: an accepted question leaves SELECT in key_push with machi_w2 at 0, and
    // falling through would make select_key open an icon's state at once.
    case 6: jack_in_question(rt, canvas); return;
    default: break;
  }
  if (sf_app_HvCanvas_debug_flg != 0) debug_text(rt);
  const bool action = key(kSelect) || key(kSoft1) || key(kSoft2);
  if (key(kSelect)) {
    select_key(rt, canvas);
  } else if (key(kSoft1)) {
    sf_app_HvCanvas_machi_w2 = 0;
    sf_app_HvCanvas_machi_w4 = 0;
  } else if (key(kSoft2)) {
    // Only the icon row opens scene 4, but the press is consumed in the other states too.
    if (mode == 0) {
      sf_app_HvCanvas_back_menu = sf_app_HvCanvas_scene;
      sf_app_HvCanvas_vod_d = 0;
      sf_app_HvCanvas_machi_w4 = -1;
      mes(rt, 5, 0, 3);
      sf_app_HvCanvas_scene = 4;
      sf_app_HvCanvas_vod_e = 0;
    }
  }
  if (action) sf_app_HvCanvas_key_push = 0;
  if (sf_app_HvCanvas_debug_flg != 0 && key(1 << 8)) {
    sf_app_HvCanvas_scene = 0;
    sf_app_HvCanvas_key_push = 0;
  }
}

void ending(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  // Entry 58 is set on the first pass, so later endings skip the saving and the message and go
  // straight to the timed pictures.
  if (sys(rt, 58) == 0) {
    Load(rt, canvas, 0);
    sys(rt, 58) = 1;
    SysSave(rt);
    Save(rt, canvas, 0);
    sf_app_HvCanvas_now_bgm = 0;
    black(rt, 0, 160, 240, 80);
    message_box(rt);
    mes(rt, 163, 0, 3);
    MesWinDraw(rt, canvas, 1);
    SprDraw(rt, 44, 108, 225, 222, 0);
    FlushWait(rt, canvas, 0);
    // Drops a press made before the message appeared, which would otherwise end the wait at once.
    sf_app_HvCanvas_key_push = 0;
    // Every turn is a waiting frame, so a frame limit also ends this wait.
    while (sf_app_HvCanvas_key_push == 0) rt.idle_frame();
    sf_app_HvCanvas_key_push = 0;
    black(rt, 0, 0, 240, 240);
  }
  FlushWait(rt, canvas, 800);
  ImgDraw(rt, 0, 12, 99);
  unlock(rt, g);
  FlushWait(rt, canvas, 1500);
  sf_app_HvCanvas_machi_w2 = 0;
}

void back_to_title(DojaRuntime& rt, int32_t canvas) {
  black(rt, 0, 0, 240, 240);
  sf_app_HvCanvas_menu_cur = 0;
  // The ending runs to its end inside this call, waits included, before the scene changes to the
  // title.
  if (sf_app_HvCanvas_chap_no == 8) ending(rt, canvas);
  sf_app_HvCanvas_scene = -2;
  ImgLoad(rt, canvas, 20);
  bgmPlay(rt, 1, 0);
  sf_app_HvCanvas_key_push = 0;
}

void event_line_up(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_HvCanvas_ivent_mode == 0) {
    WinDrawAnim(rt, canvas, at(rt, sf_app_HvCanvas_ev_net, 0), at(rt, sf_app_HvCanvas_ev_net, 1), at(rt, sf_app_HvCanvas_ev_net, 2), 31);
  }
}

// ev_next decides what follows the event. Values 3, 4 and 10 leave the town here, so 3 does not
// mean the jack-in list; other values become the menu state. PicChk runs again because the event
// may have changed who is present.
void event_ended(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_machi_w2 = sf_app_HvCanvas_ev_next;
  sf_app_HvCanvas_machi_w3 = 0;
  sf_app_HvCanvas_machi_w1 = 0;
  sf_app_HvCanvas_pic_cnt = PicChk(rt);
  sf_app_HvCanvas_ev_next = 0;
  // Stored before the switch below changes scene, so it holds the scene being left.
  sf_app_HvCanvas_back_menu = sf_app_HvCanvas_scene;
  sf_app_HvCanvas_key_push = 0;
  switch (sf_app_HvCanvas_machi_w2) {
    case 3: back_to_title(rt, canvas); return;
    case 4: sf_app_HvCanvas_scene = 7; return;
    case 10:
      sf_app_HvCanvas_machi_w2 = 0;
      sf_app_HvCanvas_scene = 9;
      sf_app_HvCanvas_rank_mode = -1;
      sf_app_HvCanvas_rank_sel = 0;
      sf_app_HvCanvas_rank_st = 0;
      ScoreDraw(rt, canvas, 0);
      break;
    default: break;
  }
  event_line_up(rt, canvas);
}

}  // namespace

// Handles one frame. The phases are tested in a fixed order, arrival, battle fade, wipe, event,
// menu, and each returns, so a pending one holds back all those after it. Hit points are refilled
// on each call.
void MachiMain(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  sf_app_HvCanvas_now_hp = sf_app_HvCanvas_max_hp;
  soft(rt, 0, 0);
  if (sf_app_HvCanvas_machi_cnt > 0) {
    black(rt, 0, 0, 240, 160);
    message_box(rt);
    if (--sf_app_HvCanvas_machi_cnt == 0) {
      PicLoad(rt, canvas, sf_app_HvCanvas_machi_no, 1);
      hold_frame(rt, 500);
    }
    sf_app_HvCanvas_key_push = 0;
    return;
  }
  if (sf_app_HvCanvas_wipe_cnt > 0) {
    sf_app_HvCanvas_wipe_cnt += 1;
    FillDraw(rt, canvas, sf_app_HvCanvas_wipe_cnt);
    // A count that starts at 1 draws steps 2 to 9, and the battle is set up on the last. The count
    // is left at 8, not 0.
    if (sf_app_HvCanvas_wipe_cnt > 8) {
      BattleInit(rt, canvas, sf_app_HvCanvas_teki_pt);
      MoveCntSet(rt, canvas);
      sf_app_HvCanvas_scene = 1;
      sf_app_HvCanvas_wipe_cnt -= 1;
      sf_app_HvCanvas_key_push = 0;
    }
    return;
  }
  if (sf_app_HvCanvas_machi_w1 > 0) {
    // Zero means the wipe is still running; machi_w1 is its step and machi_w2 its direction.
    if (Wipe(rt, canvas, sf_app_HvCanvas_machi_w1, sf_app_HvCanvas_machi_w2) == 0) {
      sf_app_HvCanvas_machi_w1 += 1;
      return;
    }
    if (sf_app_HvCanvas_machi_w2 == 0) {
      sf_app_HvCanvas_scene = 3;
      sf_app_HvCanvas_map_no = at(rt, sf_app_HvCanvas_pic_pos, sf_app_HvCanvas_machi_w4);
      MapLoad(rt, canvas, sf_app_HvCanvas_map_no, 0);
      // Arms the opposite wipe from its first step; when that one completes here, the other branch
      // returns to the icon row.
      sf_app_HvCanvas_machi_w2 = 1;
      sf_app_HvCanvas_machi_w1 = 1;
      hold_frame(rt, 1000);
      bgmPlay(rt, 1, sf_app_HvCanvas_net_bgm);
    } else {
      sf_app_HvCanvas_machi_w2 = 0;
      sf_app_HvCanvas_machi_w1 = 0;
      bgmPlay(rt, 1, 3);
    }
    sf_app_HvCanvas_key_push = 0;
    return;
  }
  if (sf_app_HvCanvas_ivent_flg >= 0) {
    // The same offset goes to the background, the icon and the name, so the whole view shakes as
    // one.
    const int32_t x = sf_app_HvCanvas_quake_x;
    draw_image(rt, g, sf_app_HvCanvas_buf_img, x, 0);
    SprDraw(rt, 48, 1, 25 + x, 5, 0);
    town_name(rt, canvas, 100 + x, 5);
    if (EventRun(rt, canvas) >= 0) {
      event_line_up(rt, canvas);
    } else {
      event_ended(rt, canvas);
    }
    return;
  }
  menu_frame(rt, canvas);
}

}  // namespace qeb::QEB_NS::HvCanvas
