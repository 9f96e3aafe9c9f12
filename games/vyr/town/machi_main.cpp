// HvCanvas.MachiMain: one frame of the Real World (scene 5): the town change,
// the battle entry, the wipes, a running event, and the command row with its
// move, talk and jack-in lists over the town view.
#include "games/vyr/data/data_common.h"
#include "games/vyr/field/net_view.h"
#include "games/vyr/menus/vod.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {



// The stage is held per town and slot. It picks the column in both slot tables below, so one
// change of stage switches a slot's event and its face together.
int32_t stage(DojaRuntime& rt, int32_t slot) {
  return at(rt, sf_app_HvCanvas_chap_map, sf_app_HvCanvas_machi_no, slot);
}
int32_t slot_event(DojaRuntime& rt, int32_t slot) { return at(rt, sf_app_HvCanvas_area_obj, slot, stage(rt, slot)); }
int32_t slot_chara(DojaRuntime& rt, int32_t slot) { return at(rt, sf_app_HvCanvas_area_tbl, slot, stage(rt, slot)); }
int32_t dest_cnt(DojaRuntime& rt) { return at(rt, sf_app_HvCanvas_machi_a, sf_app_HvCanvas_machi_no); }
int32_t net_cnt(DojaRuntime& rt) { return at(rt, sf_app_HvCanvas_machi_b, sf_app_HvCanvas_machi_no); }
// Animation steps taken from the frame counter: b3 flips between 0 and 1 every three frames, b2
// runs 0, 1, 2 with two frames a step. At frame 10, b3 is 3 % 2 = 1 and b2 is 5 % 3 = 2.
int32_t b3() { return (sf_app_HvCanvas_frame_cnt / 3) % 2; }
int32_t b2() { return (sf_app_HvCanvas_frame_cnt / 2) % 3; }

void town_name(DojaRuntime& rt, int32_t canvas, int32_t x, int32_t y) {
  PlaceNameDraw(rt, canvas, at(rt, sf_app_HvCanvas_machi_str, sf_app_HvCanvas_machi_no), x, y);
}

// The command row folded to the chosen command's icon.
void collapsed_row(DojaRuntime& rt, int32_t canvas, int32_t cell, int32_t shake) {
  SprDraw(rt, 63, 10, 17 + shake, 12, 0);
  SprDraw(rt, 63, cell, 17 + shake, 12, 0);
  SprDraw(rt, 63, 15, 17 + shake, 12, 0);
  town_name(rt, canvas, 95 + shake, 13);
}

// The talk list uses the returned value less 1 as an index for placing its cursor, so it has to be
// at least 1 there.
int32_t people_row(DojaRuntime& rt) {
  return FaceRowDraw(rt, 0, slot_chara(rt, 0), slot_chara(rt, 1), slot_chara(rt, 2));
}

void list_window(DojaRuntime& rt, int32_t message) {
  WinDraw(rt, 6);
  mes(rt, message, 0, 3);
  MesWinDraw(rt, 1);
}

void list_cursor(DojaRuntime& rt) { SprDraw(rt, 58, 112, 49 + b2(), 39 + 22 * sf_app_HvCanvas_vod_st, 0); }

void net_rows(DojaRuntime& rt, int32_t canvas) {
  // Each row uses two entries: r is the map that wipe() loads, r + 2 the index of the name drawn
  // here. Row 1 shows the name from entry 3 and leads to the map in entry 1. A name entry of 0
  // ends the list early.
  const int32_t net = sf_app_HvCanvas_area_b;
  for (int32_t r = 0; r < net_cnt(rt) && at(rt, net, r + 2) != 0; ++r)
    PlaceNameDraw(rt, canvas, at(rt, sf_app_HvCanvas_map_str, at(rt, net, r + 2)), 56, 37 + 22 * r);
  list_cursor(rt);
}

void soft_labels(DojaRuntime& rt, int32_t a, int32_t b) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = a;
  at(rt, sf_app_HvCanvas_soft_no, 1) = b;
}

// The town screen of the current state over the town view.
void draw_state(DojaRuntime& rt, int32_t canvas) {
  draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back_img, 0, 0);
  // Outside a wipe the mode is the command state: 0 the row, 1 to 3 its open lists, 5 a message, 6
  // the jack-in question. Modes 5 and 6 set no soft labels, so the zeros MachiMain wrote stay.
  switch (sf_app_HvCanvas_wipe_mode) {
    case 0:
      soft_labels(rt, 2, 4);
      for (int32_t i = 0; i < 4; ++i) {
        const int32_t x = 52 * i + 17, y = i == sf_app_HvCanvas_menu_x ? 18 + b3() : 12;
        SprDraw(rt, 63, 10, x, y, 0);
        SprDraw(rt, 63, 11 + i, x, y, 0);
      }
      SprDraw(rt, 63, 15, 52 * sf_app_HvCanvas_menu_x + 17, 18 + b3(), 0);
      town_name(rt, canvas, 95, 52);
      people_row(rt);
      mes(rt, 208 + sf_app_HvCanvas_menu_x, 0, 3);
      MesWinDraw(rt, 1);
      break;
    case 1: {
      soft_labels(rt, 2, 0);
      collapsed_row(rt, canvas, 11, 0);
      const int32_t dest = sf_app_HvCanvas_area_a;
      for (int32_t r = 0; r < dest_cnt(rt) && at(rt, dest, r) <= 21; ++r)
        PlaceNameDraw(rt, canvas, at(rt, sf_app_HvCanvas_machi_str, at(rt, dest, r)), 56, 37 + 22 * r);
      list_cursor(rt);
      list_window(rt, 212);
      break;
    }
    case 2: {
      soft_labels(rt, 2, 0);
      collapsed_row(rt, canvas, 12, 0);
      const int32_t n = people_row(rt);
      const int32_t x = at(rt, sf_app_HvCanvas_machi_tbl, n - 1, 1) - 10 +
                        at(rt, sf_app_HvCanvas_machi_pos, n - 1) * sf_app_HvCanvas_vod_st + b2();
      SprDraw(rt, 58, 112, x, 124, 0);
      list_window(rt, 213);
      break;
    }
    case 3:
      soft_labels(rt, 2, 0);
      collapsed_row(rt, canvas, 13, 0);
      net_rows(rt, canvas);
      list_window(rt, 214);
      break;
    case 5:
      collapsed_row(rt, canvas, 12, 0);
      FaceRowDraw(rt, 0, 50, 50, 50);
      WinDraw(rt, 6);
      MesWinDraw(rt, 1);
      break;
    case 6:
      collapsed_row(rt, canvas, 13, 0);
      net_rows(rt, canvas);
      // The message window is left to confirm_jack_in, which needs the result of the call that
      // draws it.
      WinDraw(rt, 0);
      break;
    default: break;
  }
}

void debug_overlay(DojaRuntime& rt) {
  set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 0, 0);
  for (int32_t k = 0; k < 4; ++k) {
    const std::string line = std::to_string(slot_event(rt, k)) + " : " + std::to_string(stage(rt, k));
    StrDraw(rt, tovra::new_string(rt, line), 5, 55 + 15 * k);
  }
}

void battle_entry(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_fill_cnt += 1;
  FillDraw(rt, sf_app_HvCanvas_fill_cnt);
  if (sf_app_HvCanvas_fill_cnt > 8) {
    BattleInit(rt, canvas, sf_app_HvCanvas_teki_pt);
    MoveCntSet(rt, canvas);
    sf_app_HvCanvas_scene = 1;
    sf_app_HvCanvas_fill_cnt -= 1;
    // The battle opens by counting its own wipe down from where the bars stopped.
    sf_app_HvCanvas_wipe_cnt = sf_app_HvCanvas_fill_cnt;
    sf_app_HvCanvas_key_press = 0;
  }
}

void wipe(DojaRuntime& rt, int32_t canvas) {
  // During a wipe the mode is a direction, not a command: 0 leaves for the net, any other value
  // arrives in the town. A result of 0 means the wipe still runs, so the count goes up by one a
  // frame until it ends.
  if (Wipe(rt, canvas, sf_app_HvCanvas_wipe_cnt, sf_app_HvCanvas_wipe_mode) == 0) {
    sf_app_HvCanvas_wipe_cnt += 1;
    return;
  }
  if (sf_app_HvCanvas_wipe_mode == 0) {
    sf_app_HvCanvas_scene = 3;
    // vod_st still holds the row chosen in the jack-in list, so nothing between that choice and
    // this line may reset it.
    sf_app_HvCanvas_map_no = at(rt, sf_app_HvCanvas_area_b, sf_app_HvCanvas_vod_st);
    MapLoad(rt, canvas, sf_app_HvCanvas_map_no, 0);
    sf_app_HvCanvas_wipe_mode = 1;
    sf_app_HvCanvas_wipe_cnt = 1;
    hold_frame(rt, 1000);
    bgmPlay(rt, 1, sf_app_HvCanvas_net_bgm);
  } else {
    sf_app_HvCanvas_wipe_mode = 0;
    sf_app_HvCanvas_wipe_cnt = 0;
    // An event that begins with a melody command plays its own.
    const bool own_melody =
        sf_app_HvCanvas_ivent_flg >= 0 && ((at(rt, sf_app_HvCanvas_evt_idx, 0, 0) >> 10) & 0x3FF) == 11;
    // The command number is in bits 10 to 19 of the event's first word: 11264, which is 11 << 10,
    // reads as command 11 and skips this call. The table is looked at only when an event is
    // pending.
    if (!own_melody) bgmPlay(rt, 1, 3);
  }
  sf_app_HvCanvas_key_press = 0;
}

void event_icons(DojaRuntime& rt) {
  if (sf_app_HvCanvas_eff_no != 0) return;
  const int32_t f = sf_app_HvCanvas_evt_pos;
  FaceRowDraw(rt, at(rt, f, 0), at(rt, f, 1), at(rt, f, 2), 50);
}

void event_frame(DojaRuntime& rt, int32_t canvas) {
  draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back_img, sf_app_HvCanvas_shake_x, 0);
  collapsed_row(rt, canvas, 12, sf_app_HvCanvas_shake_x);
  if (EventRun(rt, canvas) >= 0) {
    event_icons(rt);
    return;
  }
  // The exit value becomes the mode, so it is copied before it is cleared below. Here 3 and 4 send
  // the player to another scene instead of opening a list.
  sf_app_HvCanvas_wipe_mode = sf_app_HvCanvas_ivent_exit;
  sf_app_HvCanvas_menu_x = 0;
  sf_app_HvCanvas_wipe_cnt = 0;
  sf_app_HvCanvas_talk_cnt = AreaChrChk(rt);
  sf_app_HvCanvas_ivent_exit = 0;
  sf_app_HvCanvas_back_menu = sf_app_HvCanvas_scene;
  sf_app_HvCanvas_key_press = 0;
  if (sf_app_HvCanvas_wipe_mode == 3) {
    fill_screen(rt, 0, 0, 0, 0, 0, 240, 240);
    sf_app_HvCanvas_quest_step = 0;
    if (sf_app_HvCanvas_scenario_no >= 8) {
      if (sys(rt, 58) == 0) {
        sys(rt, 58) = 1;
        SysSave(rt);
        sf_app_HvCanvas_upd_st = 1;
        sf_app_HvCanvas_now_bgm = 0;
        fill_screen(rt, 0, 0, 0, 0, 0, 240, 240);
      }
      Save(rt, canvas, 0);
    }
    if (sf_app_HvCanvas_scenario_no == 9) sf_app_HvCanvas_wipe_mode = 0;
    sf_app_HvCanvas_scene = -2;
    ImgLoad(rt, 0);
    bgmPlay(rt, 1, 0);
    sf_app_HvCanvas_key_press = 0;
    return;
  }
  if (sf_app_HvCanvas_wipe_mode == 4) {
    sf_app_HvCanvas_scene = 7;
    return;
  }
  event_icons(rt);
}

void direction_keys(DojaRuntime& rt) {
  int32_t& key = sf_app_HvCanvas_key_press;
  int32_t& mode = sf_app_HvCanvas_wipe_mode;
  int32_t& x = sf_app_HvCanvas_menu_x;
  int32_t& y = sf_app_HvCanvas_vod_st;
  // A set talk_flg adds a choice after the counted people: with a count of 2 and a flag of 1 the
  // last row is 2, giving three choices.
  const int32_t talk_last = sf_app_HvCanvas_talk_cnt - 1 + sf_app_HvCanvas_talk_flg;
  if (key == kLeft) {
    if (mode == 0 && --x < 0) x = 3;
    if (mode == 2 && --y < 0) y = talk_last;
  } else if (key == kRight) {
    if (mode == 0 && ++x > 3) x = 0;
    if (mode == 2 && ++y > talk_last) y = 0;
  } else if (key == kUp) {
    if (mode == 1 && --y < 0) y = dest_cnt(rt) - 1;
    if (mode == 2) {
      mode = 0;
      y = 0;
    }
    if (mode == 3 && --y < 0) y = net_cnt(rt) - 1;
  } else if (key == kDown) {
    if (mode == 1 && ++y > dest_cnt(rt) - 1) y = 0;
    if (mode == 3 && ++y > net_cnt(rt) - 1) y = 0;
  } else {
    return;
  }
  key = 0;
}

void debug_stage_keys(DojaRuntime& rt) {
  for (int32_t k = 1; k <= 4; ++k) {
    // Key values 2, 4, 8 and 16 stand for slots 0 to 3. The reference writes into the stage table
    // itself, stage 6 goes round to 0, and the talk count is taken again after the change.
    if (sf_app_HvCanvas_key_press != 1 << k) continue;
    int32_t& s = at(rt, sf_app_HvCanvas_chap_map, sf_app_HvCanvas_machi_no, k - 1);
    if (++s > 6) s = 0;
    sf_app_HvCanvas_talk_cnt = AreaChrChk(rt);
    sf_app_HvCanvas_key_press = 0;
    return;
  }
}

// The jack-in confirmation; the frame ends here.
void confirm_jack_in(DojaRuntime& rt) {
  // While this returns 0, select moves the message count to 90 instead of answering. A select
  // after that starts the leaving wipe, with mode 0 and count 1.
  const int32_t done = MesWinDraw(rt, 0);
  if (sf_app_HvCanvas_key_press != kSelect) return;
  if (done == 0) {
    sf_app_HvCanvas_mes_cnt = 90;
    sf_app_HvCanvas_key_press = 0;
    return;
  }
  bgmPlay(rt, 0, 0);
  sf_app_HvCanvas_wipe_mode = 0;
  sf_app_HvCanvas_wipe_cnt = 1;
  bgmPlay(rt, 1, 25);
}

// The fourth command: the event of the first progress entry that is set.
void fourth_command(DojaRuntime& rt, int32_t canvas) {
  int32_t e = 0;
  // All four entries 0: no event (the row has no further entries to scan).
  for (int32_t j = 0; j < 4; ++j) {
    // The first entry that is not 0 wins, and each entry has its own group of six in chap_tbl: j =
    // 2 with s = 3 reads index 15.
    const int32_t s = at(rt, sf_app_HvCanvas_chap_map, 22, j);
    if (s != 0) {
      e = at(rt, sf_app_HvCanvas_chap_tbl, 6 * j + s);
      break;
    }
  }
  sf_app_HvCanvas_wipe_mode = 0;
  TblLoad(rt, canvas, e, 0);
}

void select_key(DojaRuntime& rt, int32_t canvas) {
  int32_t& mode = sf_app_HvCanvas_wipe_mode;
  int32_t& y = sf_app_HvCanvas_vod_st;
  switch (mode) {
    case 0:
      // Icons 0 to 3 become modes 1 to 4. A list with no rows turns into a message in mode 5, so a
      // list opened here has a row for the cursor. Mode 4 does not last, as fourth_command sets
      // the mode back to 0.
      mode = sf_app_HvCanvas_menu_x + 1;
      y = 0;
      if (mode == 1 && dest_cnt(rt) == 0) {
        mes(rt, 35, 0, 3);
        mode = 5;
      } else if (mode == 2 && sf_app_HvCanvas_talk_cnt + sf_app_HvCanvas_talk_flg == 0) {
        mes(rt, 34, 0, 3);
        mode = 5;
      } else if (mode == 3 && net_cnt(rt) == 0) {
        mes(rt, 65, 0, 3);
        mode = 5;
      } else if (mode == 4) {
        fourth_command(rt, canvas);
      }
      break;
    case 1:
      // MachiMain covers the screen for two frames and loads the area in the second, when this
      // count reaches 0.
      sf_app_HvCanvas_load_cnt = 2;
      sf_app_HvCanvas_machi_no = at(rt, sf_app_HvCanvas_area_a, y);
      break;
    case 2:
      if (y < sf_app_HvCanvas_talk_cnt) {
        int32_t e = slot_event(rt, y);
        // A row whose slot has event 0 takes slot 1's event instead. The row past the counted
        // people is the talk_flg choice and uses slot 2.
        if (e == 0) e = slot_event(rt, 1);
        TblLoad(rt, canvas, e, 0);
      } else {
        TblLoad(rt, canvas, slot_event(rt, 2), 1);
      }
      break;
    case 3:
      // In town 4 the rows open other scenes instead of the jack-in question. The mode stays 3 and
      // back_menu records this scene.
      if (sf_app_HvCanvas_machi_no == 4) {
        sf_app_HvCanvas_back_menu = sf_app_HvCanvas_scene;
        if (y == 0) {
          QuestMenuOpen(rt, canvas);
          sf_app_HvCanvas_scene = 6;
        } else {
          TraderBgDraw(rt, canvas);
          TraderTblLoad(rt, canvas, 0);
          sf_app_HvCanvas_scene = 8;
        }
      } else {
        mode = 6;
        mes(rt, 36, 0, 3);
      }
      break;
    case 5:
      mode = 0;
      y = 0;
      break;
    default: break;
  }
  sf_app_HvCanvas_key_press = 0;
}

void command_keys(DojaRuntime& rt, int32_t canvas) {
  int32_t& key = sf_app_HvCanvas_key_press;
  if (key == kSelect) {
    select_key(rt, canvas);
  } else if (key == kSoft1) {
    // This test must come before the mode is set to 0 below, or soft key 1 would also leave the
    // town from an open list in debug.
    if (sf_app_HvCanvas_debug_flg != 0 && sf_app_HvCanvas_wipe_mode == 0) sf_app_HvCanvas_scene = 0;
    // An event can end in mode 2 with menu_x at 0, so the highlight is put on the talk command
    // whose list is closing.
    if (sf_app_HvCanvas_wipe_mode == 2) sf_app_HvCanvas_menu_x = 1;
    sf_app_HvCanvas_wipe_mode = 0;
    sf_app_HvCanvas_vod_st = 0;
    key = 0;
  } else if (key == kSoft2) {
    if (sf_app_HvCanvas_wipe_mode == 0) {
      sf_app_HvCanvas_back_menu = sf_app_HvCanvas_scene;
      sf_app_HvCanvas_vod_page = 0;
      sf_app_HvCanvas_vod_st = -1;
      mes(rt, 200, 0, 3);
      sf_app_HvCanvas_scene = 4;
      sf_app_HvCanvas_vod_sel = 0;
    }
    key = 0;
  }
}

}  // namespace

// A pending load, battle entry, wipe or event takes the whole frame, in that order, so an event
// waits for the wipe before it to finish and the commands run when none is pending. HP is put back
// to its maximum on every frame spent here.
void MachiMain(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_now_hp = sf_app_HvCanvas_max_hp;
  soft_labels(rt, 0, 0);
  if (sf_app_HvCanvas_load_cnt > 0) {
    fill_screen(rt, 0, 0, 0, 0, 0, 240, 160);
    fill_screen(rt, 255, 255, 255, 2, 162, 236, 76);
    if (--sf_app_HvCanvas_load_cnt == 0) {
      AreaLoad(rt, canvas, sf_app_HvCanvas_machi_no, 1);
      hold_frame(rt, 500);
    }
    sf_app_HvCanvas_key_press = 0;
    return;
  }
  if (sf_app_HvCanvas_fill_cnt > 0) {
    battle_entry(rt, canvas);
    return;
  }
  if (sf_app_HvCanvas_wipe_cnt > 0) {
    wipe(rt, canvas);
    return;
  }
  if (sf_app_HvCanvas_ivent_flg >= 0) {
    event_frame(rt, canvas);
    return;
  }
  // Directions are handled before drawing, so the cursor moves in the same frame. command_keys
  // runs after it, so a mode chosen there is first drawn in a later frame.
  direction_keys(rt);
  if (sf_app_HvCanvas_debug_flg != 0) debug_stage_keys(rt);
  draw_state(rt, canvas);
  if (sf_app_HvCanvas_wipe_mode == 6) {
    confirm_jack_in(rt);
    return;
  }
  if (sf_app_HvCanvas_debug_flg != 0) debug_overlay(rt);
  command_keys(rt, canvas);
}

}  // namespace vyr::VYR_NS::HvCanvas
