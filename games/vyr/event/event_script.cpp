// The event script: HvCanvas.TblLoad loads one record of an event file and
// starts it, HvCanvas.EventRun runs it a frame at a time (EventCmd executes a
// word, EventEnd is the frame step of a yielding word).
#include "games/vyr/event/event.h"

#include <string>

#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"
#include "games/vyr/menus/vod.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {


// An operand of the current word. It is a reference because commands rewrite operands that the
// later frame steps and effects read.
int32_t& arg(DojaRuntime& rt, int32_t i) { return at(rt, sf_app_HvCanvas_evt_reg, i); }

// The owned count of a pack entry.
int32_t owned(DojaRuntime& rt, int32_t entry) { return (at(rt, sf_app_HvCanvas_tip_list, entry) >> 16) & 255; }

// Looks through the 30 slots of the first folder_cnt folders, so an entry in a folder beyond that
// count is not found.
bool in_folders(DojaRuntime& rt, int32_t entry) {
  for (int32_t f = 0; f < sf_app_HvCanvas_folder_cnt; ++f) {
    const int32_t slots = Folder_tip_ent(rt, at(rt, sf_app_HvCanvas_folder, f));
    for (int32_t s = 0; s < 30; ++s)
      if (at(rt, slots, s) == entry) return true;
  }
  return false;
}

// Test d with operand c, for sub-command 28. An unknown d is false, so the script then simply goes
// on to its next word.
bool condition(DojaRuntime& rt, int32_t d, int32_t c) {
  const int32_t cls = sf_app_HvCanvas_lib_cnt;
  switch (d) {
    case 0: return sf_app_HvCanvas_zenny >= c * 100;
    case 1: return at(rt, cls, 0) + at(rt, cls, 1) + at(rt, cls, 2) >= c;
    case 2: case 3: case 4: return at(rt, cls, d - 2) >= c;
    case 5: return sf_app_HvCanvas_piece_cnt >= c;
    // c packs two numbers: 205 asks whether evt_cnt[5] is still below 2.
    case 6: return at(rt, sf_app_HvCanvas_evt_cnt, c % 100) < c / 100;
    case 7: return sf_app_HvCanvas_ev_btl_win != 0;
    case 8: return owned(rt, c) > 0;
    case 9: return owned(rt, c) > 0 || in_folders(rt, c);
    case 10: return at(rt, sf_app_HvCanvas_lib_flg, c) != 0;
    // Odd d tests "at least", even d "equal", in pairs per slot: 13 and 14 both look at
    // scen_st[1], 17 and 18 at scen_st[3].
    case 11: case 13: case 15: case 17: return at(rt, sf_app_HvCanvas_scen_st, (d - 11) / 2) >= c;
    case 12: case 14: case 16: case 18: return at(rt, sf_app_HvCanvas_scen_st, (d - 12) / 2) == c;
    case 19: return sf_app_HvCanvas_scenario_no >= c;
    case 20: return sf_app_HvCanvas_scenario_no == c;
    case 21: return sf_app_HvCanvas_gi8_cnt != 0;
    case 22: return sys(rt, 63) != 0;
    default: return false;
  }
}

// Sub-command 1: the state of an object of map b and, on the current map,
// its tile.
void object_state(DojaRuntime& rt, int32_t b, int32_t c, int32_t d) {
  if (c < 10)
    at(rt, sf_app_HvCanvas_map_flg, b, c) = d;
  else
    at(rt, sf_app_HvCanvas_map_tbl, b, c - 10) = d;
  // The tile map in memory belongs to the current map, so for another map just the stored state
  // changes.
  if (b == sf_app_HvCanvas_map_no) {
    const int32_t rec = c < 10 ? at(rt, sf_app_HvCanvas_map_evt, c) : at(rt, sf_app_HvCanvas_map_warp, c - 10);
    // Turns the record's position back into a tile, the inverse of 30 * column + 120 and 30 * row
    // + 124. Position (210, 184) is column 3, row 2, so cell 24 * 2 + 3 = 51.
    const int32_t x = (at(rt, rec, c < 10 ? 6 : 2) - 120) / 30;
    const int32_t y = (at(rt, rec, c < 10 ? 7 : 3) - 124) / 30;
    at(rt, sf_app_HvCanvas_map_dat, 24 * y + x) = d == 0 ? 1 : (c < 10 ? 128 + c : 32 + (c - 10));
  }
  if (sf_app_HvCanvas_debug_flg != 0) {
    const char* label;
    int32_t n;
    if (c <= 3) {
      label = kEnBuild ? " Item:" : " アイテム:";
      n = c;
    } else if (c <= 5) {
      label = kEnBuild ? " Door:" : " 扉:";
      n = c - 4;
    } else {
      label = kEnBuild ? " Char:" : " キャラ:";
      n = c - 6;
    }
    std::string line = kEnBuild ? "  |Map Flag Change| " : "  |マップフラグ変化| ";
    line += text(rt, at(rt, sf_app_HvCanvas_map_str, b));
    line += label + std::to_string(n) + "  flg:" + std::to_string(d) + " cnt:" + std::to_string(sf_app_HvCanvas_frame_cnt);
    java_println(rt, line);
  }
}

// Command 2: a picks the sub-command, b to d are its operands. EventCmd has cleared ivent_flg, so
// a case that leaves it alone lets the next word run in the same frame; one that sets it to 1
// gives up the frame, and EventEnd then clears it.
void state_and_flow(DojaRuntime& rt, int32_t canvas, int32_t a, int32_t b, int32_t c, int32_t d) {
  switch (a) {
    case 0: {
      int32_t& s = at(rt, sf_app_HvCanvas_chap_map, b, c);
      // d = 10 means one step on; other values are stored as they are. A result outside 0..6
      // becomes 0, so a step from 6 wraps, and the value stays a valid stage column for the town
      // tables.
      s = d == 10 ? s + 1 : d;
      if (s > 6 || s < 0) s = 0;
      // The stage decides who is present in the town, so the count is taken again.
      sf_app_HvCanvas_talk_cnt = AreaChrChk(rt);
      break;
    }
    case 1: object_state(rt, b, c, d); break;
    case 3: at(rt, c != 0 ? sf_app_HvCanvas_machi_b : sf_app_HvCanvas_machi_a, b) = d; break;
    case 4:
      at(rt, sf_app_HvCanvas_evt_pos, 0) = b;
      at(rt, sf_app_HvCanvas_evt_pos, 1) = c;
      at(rt, sf_app_HvCanvas_evt_pos, 2) = d;
      if (sf_app_HvCanvas_evt_src == 1) {
        at(rt, sf_app_HvCanvas_evt_pos, 1) = c + 100;
        at(rt, sf_app_HvCanvas_evt_pos, 2) = d + 100;
      }
      break;
    case 5:
#if VYR_BUILD_EN
      EnChoiceOpen(rt);
#else
      sf_app_HvCanvas_yes_no = 1;
      // Kept until SELECT closes the page; message_step loads this record if the answer is then 1.
      ivent_jump() = c;
#endif
      break;
    case 6: case 7: case 8: case 9:
      // The amount of sub-command 7 is in hundreds: c = 15 passes 1500. The other three pass c
      // unchanged.
      if (a == 7) arg(rt, 2) = c * 100;
      GetItem(rt, a - 6, b, arg(rt, 2));
      break;
    case 10:
      // An object on tile (b, c) stands at 30 * b + 120, 30 * c + 124, so this scroll puts that
      // tile at 105, 116 on the screen.
      sf_app_HvCanvas_map_x = 30 * b + 15;
      sf_app_HvCanvas_map_y = 30 * c + 8;
      sf_app_HvCanvas_net_dir = d;
      break;
    case 11:
      TblLoad(rt, canvas, c, sf_app_HvCanvas_evt_src);
      // Must follow TblLoad, which clears the flag. The new record then starts on the next frame,
      // not within this one.
      sf_app_HvCanvas_ivent_flg = 1;
      break;
    case 12: GetItem(rt, 5, 0, b); break;
    case 14: {
      int32_t& f = at(rt, sf_app_HvCanvas_evt_cnt, b);
      if (f < 3) f += 1;
      break;
    }
    case 15: sf_app_HvCanvas_story_flg = 1; break;
    case 16: GetItem(rt, 6, 0, 0); break;
    case 17: GetItem(rt, 7, 0, 0); break;
    case 18:
      if (sf_app_HvCanvas_folder_cnt < 3) sf_app_HvCanvas_folder_cnt += 1;
      break;
    case 19: sf_app_HvCanvas_quest_st = 1; break;
    case 20: sf_app_HvCanvas_upd_st = 1; break;
    case 21:
      sf_app_HvCanvas_warp_flg = 1;
      sf_app_HvCanvas_warp_cnt = 1;
      break;
    case 22: case 23: case 24: case 25:
      // Places one of four slots, 0 to 3, on a tile. TblLoad clears evt_cur for these four; slot 4
      // of evt_a and evt_b belongs to effects 13 and 15.
      at(rt, sf_app_HvCanvas_evt_cur, a - 22) = b;
      at(rt, sf_app_HvCanvas_evt_a, a - 22) = 30 * c + 120;
      at(rt, sf_app_HvCanvas_evt_b, a - 22) = 30 * d + 124;
      break;
    case 26:
      sf_app_HvCanvas_fill_cnt = 1;
      sf_app_HvCanvas_teki_pt = c;
      // From 300 up, c is a base to which a counter is added: c = 300 with evt_cnt[b] = 2 gives
      // 302. Sub-command 14 raises such a counter no further than 3.
      if (c >= 300) sf_app_HvCanvas_teki_pt += at(rt, sf_app_HvCanvas_evt_cnt, b);
      sf_app_HvCanvas_ev_btl_flg = d;
      sf_app_HvCanvas_ev_btl_hp = sf_app_HvCanvas_now_hp;
      sf_app_HvCanvas_ivent_flg = 1;
      break;
    case 27:
      sf_app_HvCanvas_ev_btl_no = 1;
      sf_app_HvCanvas_ev_btl_set = b;
      sf_app_HvCanvas_fill_cnt = 1;
      // Takes column 0 of row b, which sub-command 32 can fill beforehand.
      sf_app_HvCanvas_teki_pt = at(rt, sf_app_HvCanvas_teki_tbl, b, 0);
      sf_app_HvCanvas_ev_btl_flg = d;
      sf_app_HvCanvas_ev_btl_hp = sf_app_HvCanvas_now_hp;
      sf_app_HvCanvas_ivent_flg = 1;
      break;
    case 28:
      // When the test holds, TblLoad sets the position and flag to 0, so EventRun goes on in this
      // same frame with the first word of record b. When it fails, or b is below 1, the current
      // record continues.
      if (condition(rt, d, c)) TblLoad(rt, canvas, b, sf_app_HvCanvas_evt_src);
      break;
    case 29:
      if (c == 0) {
        // Set before AreaLoad, which takes the town's images and stages from machi_no. AreaLoad
        // also ends this script with -1, unless the town's stage names a record to load; then that
        // record runs on at once.
        sf_app_HvCanvas_machi_no = b;
        AreaLoad(rt, canvas, b, 1);
      } else {
        sf_app_HvCanvas_place_no = -1;
        if (b < 31) {
          ImgLoad(rt, b);
          AreaLoad(rt, canvas, b, 0);
          // AreaLoad with flag 0 just repaints but still sets ivent_flg to -1; without this reset
          // the script would end here.
          sf_app_HvCanvas_ivent_flg = 0;
          sf_app_HvCanvas_place_no = b;
        }
      }
      break;
    case 30: {
      int32_t& f = at(rt, sf_app_HvCanvas_scen_st, b);
      if (c == 0)
        f += 1;
      else if (c == 1)
        f -= 1;
      else if (c == 2)
        f = d;
      break;
    }
    case 31:
      if (b == 0)
        sf_app_HvCanvas_scenario_no += 1;
      else if (b == 1)
        sf_app_HvCanvas_scenario_no -= 1;
      else if (b == 2)
        sf_app_HvCanvas_scenario_no = c;
      break;
    case 32:
      // The entry after the new one is zeroed, so filling a row in rising order of d leaves a 0
      // behind its last value.
      at(rt, sf_app_HvCanvas_teki_tbl, b, d) = c;
      at(rt, sf_app_HvCanvas_teki_tbl, b, d + 1) = 0;
      break;
    case 34:
      sf_app_HvCanvas_cus_flg = 1;
      at(rt, sf_app_HvCanvas_soul_get, b) = 1;
      break;
    default: break;
  }
}

// Command 1: a is the effect number, b its start count. Sub-commands 10 (a plain wait) and 11
// (sound) leave the running effect number in place. The cases that set ivent_flg make the script
// wait on evt_reg[1], which holds b; after the others the next word runs at once while the effect
// goes on being drawn.
void effect_command(DojaRuntime& rt, int32_t a, int32_t b, int32_t c, int32_t d) {
  sf_app_HvCanvas_shake_x = 0;
  if (a != 10 && a != 11) {
    sf_app_HvCanvas_eff_no = a;
    sf_app_HvCanvas_eff_cnt = b;
  }
  switch (a) {
    case 6: case 7: case 8: case 10: sf_app_HvCanvas_ivent_flg = 1; break;
    case 11:
      bgmPlay(rt, b, c);
      sf_app_HvCanvas_eff_cnt = 0;
      break;
    case 12: bgmPlay(rt, 1, 24); break;
    case 13:
      // Replaces the tile operands by map positions, which explosions reads from evt_reg[2] and
      // evt_reg[3]. The second burst starts 5 to the right and 6 below the first.
      arg(rt, 3) = 30 * c + 124;
      arg(rt, 2) = 30 * b + 120;
      at(rt, sf_app_HvCanvas_evt_a, 4) = 30 * b + 125;
      at(rt, sf_app_HvCanvas_evt_b, 4) = 30 * c + 130;
      sf_app_HvCanvas_eff_cnt = 0;
      sf_app_HvCanvas_ivent_flg = 1;
      break;
    case 14:
      mes(rt, c, 0, d);
      sf_app_HvCanvas_eff_cnt = b;
      sf_app_HvCanvas_ivent_flg = 1;
      break;
    case 15:
      at(rt, sf_app_HvCanvas_evt_a, 4) = 30 * b + 125;
      at(rt, sf_app_HvCanvas_evt_b, 4) = 30 * c + 130;
      sf_app_HvCanvas_eff_cnt = 0;
      break;
    default: break;
  }
}

void end_command(DojaRuntime& rt, int32_t canvas, int32_t a, int32_t b) {
  switch (a) {
    // The exit code is b, except that 1 becomes 2; the other cases below use codes 4 to 7.
    case 0: sf_app_HvCanvas_ivent_exit = b == 1 ? 2 : b; break;
    case 1:
      ShopLoad(rt, canvas, b);
      ShopBgDraw(rt, canvas);
      sf_app_HvCanvas_ivent_exit = 4;
      break;
    case 2:
      TraderBgDraw(rt, canvas);
      TraderTblLoad(rt, canvas, b);
      sf_app_HvCanvas_ivent_exit = 5;
      break;
    case 3: {
      TraderTblLoad(rt, canvas, 2);
      // TipRandom draws from trader_tbl, so the table is loaded first. Its result can be 0 if no
      // entry fits.
      sf_app_HvCanvas_tip_get = TipRandom(rt, 2);
      GetItem(rt, 0, 0, sf_app_HvCanvas_tip_get);
      Save(rt, canvas, 0);
      sf_app_HvCanvas_mes_ins = TipName(rt, 0, sf_app_HvCanvas_tip_get);
      // A non-null insert also keeps mes from returning early when this page is already the
      // current one.
      mes(rt, 0, tovra::games::get_bytes(rt, sf_app_HvCanvas_mes_ins), 3);
      bgmPlay(rt, 1, 22);
      sf_app_HvCanvas_ivent_exit = 7;
      break;
    }
    case 4: sf_app_HvCanvas_ivent_exit = 6; break;
    default: break;
  }
  // -1 stops EventRun's loop, and EventEnd passes it on without drawing a frame.
  sf_app_HvCanvas_ivent_flg = -1;
}

void EventCmd(DojaRuntime& rt, int32_t canvas, int32_t cmd) {
  // Advanced before the word runs: a command that calls TblLoad resets the position to 0, and a
  // later increment would skip the new record's first word.
  sf_app_HvCanvas_ivent_pos += 1;
  sf_app_HvCanvas_ivent_flg = 0;
  // Copies, so that a command can overwrite evt_reg, as effect 13 does, and still use the operands
  // it was given.
  const int32_t a = arg(rt, 0), b = arg(rt, 1), c = arg(rt, 2), d = arg(rt, 3);
  switch (cmd) {
    case 0:
      mes(rt, c, 0, b);
      // Written back to evt_reg because message_step passes it to WinDraw in each frame of the
      // page. In a record of kind 1, a = 30 becomes 130, the same shift that FaceRowDraw gives its
      // fourth face.
      if (sf_app_HvCanvas_evt_src == 1 && a > 25) arg(rt, 0) = a + 100;
      sf_app_HvCanvas_ivent_flg = 1;
      break;
    case 1: effect_command(rt, a, b, c, d); break;
    case 2: state_and_flow(rt, canvas, a, b, c, d); break;
    case 3: end_command(rt, canvas, a, b); break;
    default: break;
  }
}

// The frame step of a message page: the page, its choice keys and SELECT.
int32_t message_step(DojaRuntime& rt, int32_t canvas) {
  WinDraw(rt, arg(rt, 0));
  const int32_t done = MesWinDraw(rt, 0);
  int32_t& key = sf_app_HvCanvas_key_press;
#if VYR_BUILD_EN
  if (EnChoiceKey(rt) != 0) return 1;
#else
  if (key == kLeft || key == kRight) {
    // Left picks answer 1 and right answer 2, but just while a prompt is open. The key is used up
    // either way.
    if (sf_app_HvCanvas_yes_no != 0) sf_app_HvCanvas_yes_no = key == kLeft ? 1 : 2;
    key = 0;
    return 1;
  }
#endif
  if (key != kSelect) return 1;
  key = 0;
  // SELECT on an unfinished page moves its counter to 90 and stays; a further SELECT, once
  // MesWinDraw reports the page done, leaves it.
  if (done == 0) {
    sf_app_HvCanvas_mes_cnt = 90;
    return 1;
  }
#if VYR_BUILD_EN
  if (sf_app_HvCanvas_yes_no != 0) EnChoiceJump(rt, canvas);
#else
  if (sf_app_HvCanvas_yes_no == 1) {
    // Answer 2 loads nothing, so the script falls through to the word after the page. Answer 1
    // restarts at the first word of the chosen record, in the next frame.
    TblLoad(rt, canvas, ivent_jump(), sf_app_HvCanvas_evt_src);
    ivent_jump() = 0;
  }
#endif
  sf_app_HvCanvas_yes_no = 0;
  return 0;
}

// The result becomes ivent_flg: 0 lets the next frame read a new word, 1 repeats this step, -1
// means the event is over.
int32_t EventEnd(DojaRuntime& rt, int32_t canvas, int32_t cmd) {
  if (sf_app_HvCanvas_ivent_flg < 0) return -1;
  // Runs before the steps below, so a message page is drawn over the effect and a countdown set to
  // 1 here reaches 0 in the same frame.
  EventEffect(rt, canvas, sf_app_HvCanvas_eff_no);
  switch (cmd) {
    case 0: return message_step(rt, canvas);
    case 1: {
      int32_t& wait = arg(rt, 1);
      wait -= 1;
      // Tested against 0, not by sign: a count that starts at 0 goes to -1, -2 and so on, and
      // waits until an effect sets it to 1.
      return wait != 0 ? 1 : 0;
    }
    case 2: case 3: return 0;
    default: return 1;
  }
}

}  // namespace

#if !VYR_BUILD_EN
// The record that the first answer of a yes/no prompt loads. The EN build
// keeps it in choice_rec; the JP statics have no slot for it, and the
// autosave and the online engine never capture a frame inside an event, so
// it lives here.
int32_t& ivent_jump() {
  static int32_t value = 0;
  return value;
}
#endif

// Makes record no of the file for this kind the running event. Numbers start at 1; a smaller one
// returns before anything is touched, so the current event goes on.
int32_t TblLoad(DojaRuntime& rt, int32_t, int32_t no, int32_t kind) {
  if (no < 1) return 0;
  sf_app_HvCanvas_ivent_no = no;
  const int32_t buf = tovra::new_byte_array(rt, 4);
  sf_app_HvCanvas_evt_src = kind;
  sf_app_HvCanvas_eff_no = 0;
  sf_app_HvCanvas_place_no = -1;
  try {
    const int32_t in = kind == 1 ? SpBlockOpen(rt, 5) : kind == 3 ? DataOpen(rt, 15) : SpBlockOpen(rt, 7);
    int32_t& num = at(rt, sf_app_HvCanvas_tbl_st, kind);
    const int32_t sizes = at(rt, sf_app_HvCanvas_evt_buf, kind);
    // The file starts with a count and that many record sizes. They are kept per kind, so a later
    // load just skips them: for 50 records, 51 * 4 = 204 bytes.
    if (num == 0) {
      num = read_be32(rt, in, buf);
      for (int32_t i = 0; i < num; ++i) at(rt, sizes, i) = read_be32(rt, in, buf);
    } else {
      skip(rt, in, static_cast<int64_t>(num + 1) * 4);
    }
    // Sizes count words of 8 bytes. With sizes 3 and 5 ahead of it, record 3 starts 64 bytes
    // further on.
    int64_t before = 0;
    for (int32_t i = 0; i < no - 1; ++i) before += at(rt, sizes, i);
    skip(rt, in, before * 8);
    for (int32_t i = 0; i < at(rt, sizes, no - 1); ++i) {
      at(rt, sf_app_HvCanvas_evt_idx, i, 0) = read_be32(rt, in, buf);
      at(rt, sf_app_HvCanvas_evt_idx, i, 1) = read_be32(rt, in, buf);
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
    // The event starts with whatever the table holds.
  }
  // Done after the try block so that a failed read resets the run state too. Flag 0 and position 0
  // make EventRun start at the first word.
  for (int32_t i = 0; i < 4; ++i) at(rt, sf_app_HvCanvas_evt_cur, i) = 0;
  sf_app_HvCanvas_ivent_flg = 0;
  sf_app_HvCanvas_ivent_pos = 0;
  return 0;
}

// Reads words until one yields or ends the event, then does one frame step. While the flag is 1
// the loop is passed over and the step of the same word repeats.
int32_t EventRun(DojaRuntime& rt, int32_t canvas) {
  while (sf_app_HvCanvas_ivent_flg == 0) {
    const int32_t w0 = at(rt, sf_app_HvCanvas_evt_idx, sf_app_HvCanvas_ivent_pos, 0);
    const int32_t w1 = at(rt, sf_app_HvCanvas_evt_idx, sf_app_HvCanvas_ivent_pos, 1);
    // w0 holds the command in bits 0-9, a in 10-19 and b in 20-30; w1 holds c in bits 0-14 and d
    // in 15-30. So w0 = 5271554 is command 2, a = 28, b = 5. The masks drop bit 31 and the sign
    // bits shifted in.
    sf_app_HvCanvas_ivent_cmd = w0 & 0x3FF;
    arg(rt, 0) = (w0 >> 10) & 0x3FF;
    arg(rt, 1) = (w0 >> 20) & 0x7FF;
    arg(rt, 2) = w1 & 0x7FFF;
    arg(rt, 3) = (w1 >> 15) & 0xFFFF;
    EventCmd(rt, canvas, sf_app_HvCanvas_ivent_cmd);
  }
  sf_app_HvCanvas_ivent_flg = EventEnd(rt, canvas, sf_app_HvCanvas_ivent_cmd);
  return sf_app_HvCanvas_ivent_flg;
}

#if VYR_BUILD_EN
// Takes the number of choices and the first record from the operands, which still belong to this
// word. A count of 0 means the plain two-answer prompt.
void EnChoiceOpen(DojaRuntime& rt) {
  sf_app_HvCanvas_yes_no = 1;
  sf_app_HvCanvas_choice_cnt = arg(rt, 1);
  sf_app_HvCanvas_choice_rec = arg(rt, 2);
}

// Choices are numbered from 1, two to a row: 1 2, then 3 4. With three choices, right from 3 and
// down from 2 stay put, since there is no 4. A direction key is used up and gives 1 even with no
// prompt open; other keys are left for message_step.
int32_t EnChoiceKey(DojaRuntime&) {
  int32_t& c = sf_app_HvCanvas_yes_no;
  const int32_t n = sf_app_HvCanvas_choice_cnt != 0 ? sf_app_HvCanvas_choice_cnt : 2;
  switch (sf_app_HvCanvas_key_press) {
    case kLeft:
      if (c > 0) c = (c - 1) / 2 * 2 + 1;
      break;
    case kUp:
      if (c >= 3) c -= 2;
      break;
    case kRight:
      if (c != 0 && c < n) c = (c - 1) / 2 * 2 + 2;
      break;
    case kDown:
      if (c != 0 && c + 2 <= n) c += 2;
      break;
    default: return 0;
  }
  sf_app_HvCanvas_key_press = 0;
  return 1;
}

void EnChoiceCursor(DojaRuntime& rt) {
  const int32_t c = sf_app_HvCanvas_yes_no - 1;
  // Shifts the cursor by 0, 1 or 2, two frames at each place.
  const int32_t wobble = (sf_app_HvCanvas_frame_cnt / 2) % 3;
  if (sf_app_HvCanvas_choice_cnt == 0)
    SprDraw(rt, 58, 112, 55 + EnTabX(rt, c) + wobble, 207, 0);
  else
    SprDraw(rt, 58, 112, 55 + EnTabX(rt, c % 2) + wobble, 177 + 15 * (c / 2), 0);
}

void EnChoiceJump(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_HvCanvas_choice_cnt != 0) {
    // The records of the choices follow one another: choice 3 with a first record of 40 loads 42.
    // In the plain prompt below, just answer 1 loads a record.
    TblLoad(rt, canvas, sf_app_HvCanvas_choice_rec + sf_app_HvCanvas_yes_no - 1, sf_app_HvCanvas_evt_src);
    sf_app_HvCanvas_choice_cnt = 0;
    sf_app_HvCanvas_choice_rec = 0;
  } else if (sf_app_HvCanvas_yes_no == 1) {
    TblLoad(rt, canvas, sf_app_HvCanvas_choice_rec, sf_app_HvCanvas_evt_src);
    sf_app_HvCanvas_choice_rec = 0;
  }
}
#endif

}  // namespace vyr::VYR_NS::HvCanvas
