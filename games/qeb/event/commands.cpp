// HvCanvas.EventCmd: one command word of an event record (messages, screen
// effects and music, world state, and the ends of events).
#include <algorithm>

#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;

namespace {

// The reference points straight into ev_reg, so an assignment changes what later frames see:
// EventEnd counts slot 1 down, and EventEffect reads slots 2 and 3 as a position.
int32_t& prm(DojaRuntime& rt, int32_t i) { return at(rt, sf_app_HvCanvas_ev_reg, i); }

void message(DojaRuntime& rt, int32_t p0, int32_t p1, int32_t p2) {
  mes(rt, p2, 0, p1);
  // The raised value has to stay in the register because message_wait passes it to WinDraw every
  // frame. With ivent_src 1, a p0 of 20 becomes 120 while 19 stays 19.
  if (sf_app_HvCanvas_ivent_src == 1 && p0 > 19) prm(rt, 0) += 100;
  // A nonzero flag ends the decode loop in EventRun, so the page gets its wait step before the
  // next word is read.
  sf_app_HvCanvas_ivent_flg = 1;
}

// Stores the effect in ivent_mode and eff_cnt, which EventEffect draws from in every wait step.
// Kinds that do not raise ivent_flg take no wait of their own: the next word runs at once and the
// effect is drawn under whatever waits later.
void effect(DojaRuntime& rt, int32_t p0, int32_t p1, int32_t p2, int32_t p3) {
  sf_app_HvCanvas_quake_x = 0;
  // Kinds 10 and 11 leave the mode alone, so an effect that is already on stays visible through a
  // pause or a music change.
  if (p0 != 10 && p0 != 11) {
    sf_app_HvCanvas_ivent_mode = p0;
    sf_app_HvCanvas_eff_cnt = p1;
  }
  switch (p0) {
    case 11:
      bgmPlay(rt, p1, p2);
      sf_app_HvCanvas_eff_cnt = 0;
      break;
    case 10:
      // A wait of 0 frames ends in its first wait step rather than counting
      // below 0 for ever.
      if (p1 == 0) prm(rt, 1) = 1;
      break;
    case 12: bgmPlay(rt, 1, 13); break;
    case 13:
      // Both points use the 30-pixel cell and the 120/124 offset of the map records, the second
      // lying 5 right and 6 down. For p1 = 2 and p2 = 3 they are (180, 214) and (185, 220).
      prm(rt, 3) = 30 * p2 + 124;
      prm(rt, 2) = 30 * p1 + 120;
      at(rt, sf_app_HvCanvas_ev_a5, 4) = 30 * p1 + 125;
      at(rt, sf_app_HvCanvas_ev_b5, 4) = 30 * p2 + 130;
      sf_app_HvCanvas_eff_cnt = 0;
      break;
    case 14:
      sf_app_HvCanvas_ivent_mode = 14;
      mes(rt, p2, 0, p3);
      sf_app_HvCanvas_eff_cnt = p1;
      break;
    default: break;
  }
  switch (p0) {
    // Only these kinds suspend the script; the flag makes EventRun hand over to EventEnd, which
    // waits on register 1.
    case 6: case 7: case 8: case 10: case 13: case 14: sf_app_HvCanvas_ivent_flg = 1; break;
    default: break;
  }
}

// Whatever p0 is, the flag ends at -1, which stops the decode loop and makes EventEnd report the
// end. ev_next carries what follows, and an unknown p0 leaves it as it was.
void end_event(DojaRuntime& rt, int32_t canvas, int32_t p0, int32_t p1) {
  switch (p0) {
    case 0: sf_app_HvCanvas_ev_next = p1 == 1 ? 2 : p1; break;
    case 1:
      ShopLoad(rt, canvas, p1);
      ShopFrameDraw(rt, canvas);
      sf_app_HvCanvas_ev_next = 4;
      break;
    case 2:
      TraderFrameDraw(rt, canvas);
      TraderTblLoad(rt, canvas, p1);
      sf_app_HvCanvas_ev_next = 5;
      break;
    case 3: {
      TraderTblLoad(rt, canvas, 2);
      // One draw is kept and used for both the gift and the name in the message, so the two cannot
      // differ.
      sf_app_HvCanvas_tip_rnd = TipRandom(rt, 2);
      GetItem(rt, canvas, 0, 0, sf_app_HvCanvas_tip_rnd);
      // Saved after the chip is added: the saved game holds the gift.
      Save(rt, canvas, 0);
      sf_app_HvCanvas_ins_str = TipName(rt, canvas, 0, sf_app_HvCanvas_tip_rnd);
      const int32_t bytes = get_bytes(rt, sf_app_HvCanvas_ins_str);
      mes(rt, 0, bytes, 3);
      bgmPlay(rt, 1, 11);
      sf_app_HvCanvas_ev_next = 7;
      break;
    }
    case 4: sf_app_HvCanvas_ev_next = 10; break;
    case 5:
      ListFrameDraw(rt, canvas);
      sf_app_HvCanvas_ev_next = 6;
      break;
    default: break;
  }
  sf_app_HvCanvas_ivent_flg = -1;
}

// Rewrites the map cell under a thing of the current map from its drawing
// position.
void thing_cell(DojaRuntime& rt, int32_t x, int32_t y, int32_t value) {
  // Undoes the 30 * column + 120 and 30 * row + 124 that MapLoad stores. For (180, 214) the row is
  // 3 and the column 2, giving cell 74.
  const int32_t index = 24 * ((y - 124) / 30) + (x - 120) / 30;
  at(rt, sf_app_HvCanvas_map_tile, index) = value;
}

// One script number spans three flag tables: 0 to 3 in ev_tbl_a, 4 and 5 in ev_tbl_b, 6 and up in
// ev_tbl_c. The flag is stored for any map, but the grid and records hold just the loaded one, so
// the cell changes only there; for other maps MapLoad reads the flag and sets the mark.
void thing_state(DojaRuntime& rt, int32_t map, int32_t thing, int32_t value) {
  const bool here = map == sf_app_HvCanvas_map_no;
  if (thing < 4) {
    at(rt, sf_app_HvCanvas_ev_tbl_a, map, thing) = value;
    if (here) {
      const int32_t rec = at(rt, sf_app_HvCanvas_map_ev4, thing);
      // Zero turns the cell into floor. Otherwise bit 5 marks the kind of thing and the low bits
      // its record number, which MoveChack and the drawing code take back out with & 15.
      thing_cell(rt, at(rt, rec, 2), at(rt, rec, 3), value == 0 ? 1 : 32 + thing);
    }
  } else if (thing < 6) {
    at(rt, sf_app_HvCanvas_ev_tbl_b, map, thing - 4) = value;
    if (here) {
      const int32_t rec = at(rt, sf_app_HvCanvas_map_ev5, thing - 4);
      thing_cell(rt, at(rt, rec, 3), at(rt, rec, 4), value == 0 ? 1 : 64 + thing - 4);
    }
  } else {
    at(rt, sf_app_HvCanvas_ev_tbl_c, map, thing - 6) = value;
    if (here) {
      const int32_t rec = at(rt, sf_app_HvCanvas_map_ev6, thing - 6);
      thing_cell(rt, at(rt, rec, 4), at(rt, rec, 5), value == 0 ? 1 : 128 + thing - 6);
    }
  }
}

void counter(int32_t& v, int32_t p1, int32_t p2) {
  if (p1 == 0) v += 1;
  if (p1 == 1) v -= 1;
  if (p1 == 2) v = p2;
}

// p3 picks the test and p2 is its operand. An unknown p3 is false, so the script simply goes on
// with its next word.
bool condition(DojaRuntime& rt, int32_t p2, int32_t p3) {
  auto cls = [&](int32_t i) { return at(rt, sf_app_HvCanvas_lib_cnt, i); };
  switch (p3) {
    case 0: return sf_app_HvCanvas_zenny >= 100 * p2;
    case 1: return cls(0) + cls(1) + cls(2) >= p2;
    case 2: return cls(0) >= p2;
    case 3: return cls(1) >= p2;
    case 4: return cls(2) >= p2;
    case 5: return sf_app_HvCanvas_money2 >= p2;
    // p2 packs a level and an index: 205 asks whether entry 5 has reached level 2.
    case 6: return at(rt, sf_app_HvCanvas_ev_flg12, p2 % 100) >= p2 / 100;
    case 7: return sf_app_HvCanvas_bt_win != 0;
    case 8: return ((at(rt, sf_app_HvCanvas_tip_tbl, p2) >> 16) & 255) > 0;
    case 9: return sf_app_HvCanvas_ev_cnt_a >= p2;
    case 10: return sf_app_HvCanvas_ev_cnt_b >= p2;
    case 11: return sf_app_HvCanvas_ev_cnt_a == p2;
    case 12: return sf_app_HvCanvas_ev_cnt_b == p2;
    case 13: return sys(rt, 58) != 0;
    case 14: return sys(rt, 63) != 0;
    default: return false;
  }
}

// Starts the same flash as a random encounter. Since ivent_flg is not negative while the event
// runs, encounter_flash keeps this group instead of drawing one.
void battle_start(int32_t group, int32_t chain) {
  sf_app_HvCanvas_wipe_cnt = 1;
  sf_app_HvCanvas_teki_pt = group;
  sf_app_HvCanvas_chain_flg = chain;
  sf_app_HvCanvas_hp_bak = sf_app_HvCanvas_now_hp;
  sf_app_HvCanvas_ivent_flg = 1;
}

void world(DojaRuntime& rt, int32_t canvas, int32_t p0, int32_t p1, int32_t p2, int32_t p3) {
  switch (p0) {
    case 0: {
      int32_t& s = at(rt, sf_app_HvCanvas_machi_ev, p1, p2);
      // A p3 of 10 means one step up, other values are stored directly. Anything outside 0 to 4
      // falls back to 0, so stepping up from 4 wraps to 0.
      s = p3 == 10 ? s + 1 : p3;
      if (s > 4 || s < 0) s = 0;
      sf_app_HvCanvas_pic_cnt = PicChk(rt);
      break;
    }
    case 1: thing_state(rt, p1, p2, p3); break;
    case 3: {
      int32_t& n = at(rt, p2 == 0 ? sf_app_HvCanvas_machi_flg_a : sf_app_HvCanvas_machi_flg_b, p1);
      // The value can only rise, so repeating an earlier event does not take progress back.
      n = std::max(n, p3);
      break;
    }
    case 4:
      at(rt, sf_app_HvCanvas_ev_net, 0) = p1;
      at(rt, sf_app_HvCanvas_ev_net, 1) = p2 + (sf_app_HvCanvas_ivent_src == 1 ? 100 : 0);
      at(rt, sf_app_HvCanvas_ev_net, 2) = p3 + (sf_app_HvCanvas_ivent_src == 1 ? 100 : 0);
      break;
    case 5:
      // 1 both opens the question and puts the cursor on the first answer. The script does not
      // stop here: the next message page asks it, and message_wait loads record ev_yes if the
      // answer is still 1.
      sf_app_HvCanvas_yes_no = 1;
      sf_app_HvCanvas_ev_yes = p2;
      break;
    case 6: GetItem(rt, canvas, 0, p1, p2); break;
    case 7:
      prm(rt, 2) = 100 * p2;
      GetItem(rt, canvas, 1, p1, prm(rt, 2));
      break;
    case 8: GetItem(rt, canvas, 2, p1, p2); break;
    case 9:
      // The added 0 to 4 (for a sum that is not negative) is no random draw: the same dl_time and
      // ivent_no give the same result again.
      prm(rt, 2) = p2 + (sf_app_HvCanvas_dl_time + sf_app_HvCanvas_ivent_no) % 5;
      GetItem(rt, canvas, 3, p1, prm(rt, 2));
      break;
    case 10:
      // Puts the navi at the same spot within a cell as MapLoad does on arrival, 15 across and 8
      // down.
      sf_app_HvCanvas_map_x = 30 * p1 + 15;
      sf_app_HvCanvas_map_y = 30 * p2 + 8;
      sf_app_HvCanvas_muki = p3;
      break;
    case 11:
      TblLoad(rt, canvas, p2, sf_app_HvCanvas_ivent_src);
      // Ends this EventRun call after the load. EventEnd returns 0 for a world command, so the
      // next call goes on decoding.
      sf_app_HvCanvas_ivent_flg = 1;
      break;
    case 12: GetItem(rt, canvas, 5, 0, p1); break;
    case 13:
      sf_app_HvCanvas_ev_val_a = std::min(p1, 18);
      sf_app_HvCanvas_machi_cur = 1;
      sf_app_HvCanvas_mail_cnt = 0;
      break;
    case 14: {
      int32_t& lv = at(rt, sf_app_HvCanvas_ev_flg12, p1);
      // The limit of 3 matters to the group numbers: encounter_flash uses 300 + 4 * boss + level,
      // so a level of 4 would land on the next boss's first group.
      lv = std::min(lv + 1, 3);
      break;
    }
    case 15: sf_app_HvCanvas_ev_val_b = 1; break;
    case 16: GetItem(rt, canvas, 6, 0, 0); break;
    case 17: GetItem(rt, canvas, 7, 0, 0); break;
    case 18: sf_app_HvCanvas_fol_num = std::min(sf_app_HvCanvas_fol_num + 1, 3); break;
    case 19: sf_app_HvCanvas_quest_clr = 1; break;
    case 20: sf_app_HvCanvas_chap_st = 1; break;
    case 21:
      sf_app_HvCanvas_warp_st = 1;
      sf_app_HvCanvas_warp_cnt = 1;
      break;
    case 22: case 23: case 24: case 25: {
      // Fills slots 0 to 3 of the position tables; slot 4 belongs to effect 13.
      const int32_t k = p0 - 22;
      at(rt, sf_app_HvCanvas_ev_tbl4, k) = p1;
      at(rt, sf_app_HvCanvas_ev_a5, k) = 30 * p2 + 120;
      at(rt, sf_app_HvCanvas_ev_b5, k) = 30 * p3 + 124;
      break;
    }
    // Groups from 300 up are boss groups and get the level of entry p1 added: 308 at level 2
    // becomes 310. Below 300, p1 is not used.
    case 26: battle_start(p2 + (p2 >= 300 ? at(rt, sf_app_HvCanvas_ev_flg12, p1) : 0), p3); break;
    case 27:
      sf_app_HvCanvas_ren_idx = 1;
      sf_app_HvCanvas_ren_row = p1;
      battle_start(at(rt, sf_app_HvCanvas_score_rec, p1, 0), p3);
      break;
    case 28:
      if (condition(rt, p2, p3)) TblLoad(rt, canvas, p1, sf_app_HvCanvas_ivent_src);
      break;
    case 29:
      if (p2 == 0) {
        sf_app_HvCanvas_machi_no = p1;
        PicLoad(rt, canvas, p1, 1);
      } else {
        // Cleared first, so a p1 of 31 or more leaves no picture number set.
        sf_app_HvCanvas_ivent_pic = -1;
        if (p1 < 31) {
          ImgLoad(rt, canvas, p1);
          PicLoad(rt, canvas, p1, 0);
          sf_app_HvCanvas_ivent_flg = 0;
          sf_app_HvCanvas_ivent_pic = p1;
        }
      }
      break;
    case 30: counter(sf_app_HvCanvas_ev_cnt_a, p1, p2); break;
    case 31: counter(sf_app_HvCanvas_ev_cnt_b, p1, p2); break;
    case 32: {
      const int32_t row = at(rt, sf_app_HvCanvas_score_rec, p1);
      at(rt, row, p3) = p2;
      // The last entry of a row has no room for the end mark after it.
      if (p3 + 1 < tovra::array_length(rt, row)) at(rt, row, p3 + 1) = 0;
      break;
    }
    default: break;  // 2 and 33..63 do nothing
  }
}

}  // namespace

void EventCmd(DojaRuntime& rt, int32_t canvas, int32_t type) {
  // Advanced before the command runs, so a position set by the command itself is not moved
  // afterwards.
  sf_app_HvCanvas_ivent_pc += 1;
  sf_app_HvCanvas_ivent_flg = 0;
  // Copied out first because commands write back into these registers while they still need the
  // decoded values.
  const int32_t p0 = prm(rt, 0);
  const int32_t p1 = prm(rt, 1);
  const int32_t p2 = prm(rt, 2);
  const int32_t p3 = prm(rt, 3);
  switch (type) {
    case 0: message(rt, p0, p1, p2); break;
    case 1: effect(rt, p0, p1, p2, p3); break;
    case 2: world(rt, canvas, p0, p1, p2, p3); break;
    default: end_event(rt, canvas, p0, p1); break;
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
