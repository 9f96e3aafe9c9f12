// The skill kind exchange, scene 10 (only in the Viruruduri): one held skill
// is exchanged for the same skill of another kind, for fragments.
#include "games/qeb/classes.h"
#include "games/qeb/menus/vod_common.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using namespace tovra::games::keys;
using tovra::DojaRuntime;

namespace {

using vod::cell;
using vod::pressed;
using vod::wobble;

// Runs one frame of the exchange screen per call of NetListMain: take the keys, act, draw. mes_flg
// holds the step: 0 is the list, 1 the choice of kind, 2 the question about the price, 3 a pause,
// and higher values report the result until kSelect returns to the list. Skill and held kind are
// read again each frame from the item_tbl word under the cursor, with the skill in the low byte,
// the kind in the next and the copies in the third. state_step pays and swaps through GetItem,
// which also rebuilds the list.
int32_t skill_record(DojaRuntime& rt, int32_t no) { return at(rt, sf_app_HvCanvas_part_name, no); }

// Marks the held kind k with cell 128 and the current choice with the moving hand, both 9 pixels
// left of the cells NetListDraw painted.
void kind_picker(DojaRuntime& rt, int32_t k) {
  cell(rt, 128, 26 * k + 6, 141);
  cell(rt, 33, 26 * sf_app_HvCanvas_lv_sel + 6 + wobble(), 141);
}

// The kind choice opens with the skill's name in its message.
void choose_kind(DojaRuntime& rt, int32_t s) {
  // lv_sel is left alone, so a player who declines the price comes back to the kind chosen before.
  sf_app_HvCanvas_mes_flg = 1;
  sf_app_HvCanvas_ins_str = NameRec_name(rt, skill_record(rt, s));
  mes(rt, 182, vod::insert_of(rt, sf_app_HvCanvas_ins_str), 3);
}

// LEFT and RIGHT of the kind choice skip the held kind.
void step_kind(int32_t k, int32_t d) {
  int32_t& sel = sf_app_HvCanvas_lv_sel;
  // Adding 5 keeps the remainder from going negative: LEFT from 0 gives (0 - 1 + 5) % 5 = 4. If
  // kind 4 is the held one, the second step goes on to 3.
  sel = (sel + d + 5) % 5;
  if (sel == k) sel = (sel + d + 5) % 5;
}

void state_step(DojaRuntime& rt, int32_t canvas, int32_t s, int32_t k) {
  const int32_t price = 50 * NameRec_size(rt, skill_record(rt, s));
  switch (sf_app_HvCanvas_mes_flg) {
    case 1:
      if (pressed(kLeft) || pressed(kRight)) {
        step_kind(k, pressed(kLeft) ? -1 : 1);
        sf_app_HvCanvas_key_push = 0;
      } else if (pressed(kSelect)) {
        sf_app_HvCanvas_mes_flg = 2;
        sf_app_HvCanvas_ins_str = vod::decimal(rt, price);
        mes(rt, 183, vod::insert_of(rt, sf_app_HvCanvas_ins_str), 3);
        sf_app_HvCanvas_yes_no = 1;
        sf_app_HvCanvas_key_push = 0;
      } else if (pressed(kSoft1)) {
        sf_app_HvCanvas_mes_flg = 0;
        // The key is used up here; with mes_flg now 0, the kSoft1 test at the end of NetListMain
        // would otherwise leave the screen in the same frame.
        sf_app_HvCanvas_key_push = 0;
      }
      if (sf_app_HvCanvas_mes_flg == 1) kind_picker(rt, k);
      break;
    case 2:
      if (pressed(kSelect)) {
        if (sf_app_HvCanvas_yes_no == 1) {
          // GetItem leaves the balance below zero when the price is too high, so the old amount is
          // kept and written back on failure.
          const int32_t frags = sf_app_HvCanvas_money2;
          if (GetItem(rt, canvas, 2, 1, price) != 0) {
            sf_app_HvCanvas_money2 = frags;
            sf_app_HvCanvas_mes_flg = 5;
          } else if (GetItem(rt, canvas, 3, 0, 5 * s + sf_app_HvCanvas_lv_sel) != 0) {
            sf_app_HvCanvas_money2 = frags;
            sf_app_HvCanvas_mes_flg = 6;
          } else {
            // An item_tbl row is five times the skill plus the kind: skill 4 of kind 2 is row 22.
            // The old copy goes last, once payment and grant have gone through.
            GetItem(rt, canvas, 3, 1, 5 * s + k);
            sf_app_HvCanvas_mes_flg = 3;
            mes(rt, 184, 0, 3);
          }
        } else {
          choose_kind(rt, s);
        }
        sf_app_HvCanvas_yes_no = 0;
        sf_app_HvCanvas_key_push = 0;
      } else if (pressed(kSoft1)) {
        choose_kind(rt, s);
        sf_app_HvCanvas_yes_no = 0;
        sf_app_HvCanvas_key_push = 0;
      }
      if (sf_app_HvCanvas_mes_flg == 2) kind_picker(rt, k);
      break;
    // Entered a frame after the swap, so message 184 has been drawn before the wait holds up the
    // loop. The time runs from mill, not from the start of this step.
    case 3:
      // A pause of half a second before the exchange is reported done.
      while (java_current_time_millis(rt) - sf_app_HvCanvas_mill < 500) {
      }
      sf_app_HvCanvas_mes_flg = 4;
      bgmPlay(rt, 1, 11);
      break;
    case 4:
      mes(rt, 185, 0, 3);
      cell(rt, 108, 225, 222 + (sf_app_HvCanvas_frame_cnt / 3) % 2);
      [[fallthrough]];
    default:
      if (sf_app_HvCanvas_mes_flg == 5) mes(rt, 187, 0, 3);
      if (sf_app_HvCanvas_mes_flg == 6) mes(rt, 186, 0, 3);
      if (pressed(kSelect)) {
        sf_app_HvCanvas_mes_flg = 0;
        sf_app_HvCanvas_key_push = 0;
      }
      break;
  }
}

}  // namespace

void NetListMain(DojaRuntime& rt, int32_t canvas) {
  ListKeys keys = vod::shop_frame_start(rt, canvas);
  const int32_t n = sf_app_HvCanvas_item_val;
  // With no rows the word is 0 and the lists are not read. It is taken before the list keys may
  // move the cursor, but kSelect is not acted on when shop_list_keys returns true.
  const int32_t cur_word = n > 0 ? at(rt, sf_app_HvCanvas_item_tbl, at(rt, sf_app_HvCanvas_item_list, sf_app_HvCanvas_tip_cur)) : 0;
  const int32_t s = cur_word & 0xFF;
  const int32_t k = (cur_word >> 8) & 0xFF;
  if (sf_app_HvCanvas_mes_flg == 0 && !vod::shop_list_keys(keys, sf_app_HvCanvas_tip_cur, sf_app_HvCanvas_tip_top, n) && pressed(kSelect)) {
    if (n > 0) {
      // Starts on the first kind that is not held, as the held one is no valid choice.
      sf_app_HvCanvas_lv_sel = k == 0 ? 1 : 0;
      choose_kind(rt, s);
    } else {
      sf_app_HvCanvas_scene = 3;
    }
    sf_app_HvCanvas_key_push = 0;
  }
  const int32_t name_x = kEnBuild ? 46 : 40;
  for (int32_t r = 6; r >= 0; --r) {
    if (sf_app_HvCanvas_tip_top + r >= n) continue;
    const int32_t t = at(rt, sf_app_HvCanvas_item_tbl, at(rt, sf_app_HvCanvas_item_list, sf_app_HvCanvas_tip_top + r));
    const int32_t rec = skill_record(rt, t & 0xFF);
    const int32_t top = 16 * r + 10;
    const int32_t base = 16 * r + 23;
    SprDraw(rt, 51 + ((t >> 8) & 0xFF), t & 0xFF, 11, top, 0);
    vod::colour(rt, 255, 255, 255);
    StrDraw(rt, NameRec_name(rt, rec), name_x, base);
    vod::colour(rt, 255, 234, 0);
    JavaStringBuffer size(rt);
    StrDraw(rt, size.lit("x").num(NameRec_size(rt, rec)).to_string(), 26, base);
    vod::colour(rt, 255, 255, 255);
    JavaStringBuffer price(rt);
    const int32_t p = price.num(50 * NameRec_size(rt, rec)).lit("ｺ").to_string();
    StrDraw(rt, p, 206 - string_width(rt, sf_app_HvCanvas_font, p), base);
    StrDraw(rt, vod::decimal(rt, (t >> 16) & 0xFF), 138, base);
  }
  if (sf_app_HvCanvas_tip_top > 0) cell(rt, 115, 105, 5);
  if (sf_app_HvCanvas_tip_top + 7 < n) cell(rt, 114, 105, 120);
  const int32_t hand_y = 16 * (sf_app_HvCanvas_tip_cur - sf_app_HvCanvas_tip_top) + 10;
  if (sf_app_HvCanvas_mes_flg == 0) {
    if (n > 0) {
      mes(rt, 181, 0, 3);
      cell(rt, 33, 1 + wobble(), hand_y);
    } else {
      mes(rt, 190, 0, 3);
    }
    MesWinDraw(rt, canvas, 1);
  } else {
    cell(rt, 128, 1, hand_y);
    // yes_no is 0 during the kind choice, so LEFT and RIGHT pass on to step_kind there; during the
    // price question they are used up here before state_step runs.
    if (sf_app_HvCanvas_yes_no != 0 && (pressed(kLeft) || pressed(kRight))) {
      sf_app_HvCanvas_yes_no = pressed(kLeft) ? 1 : 2;
      sf_app_HvCanvas_key_push = 0;
    }
    state_step(rt, canvas, s, k);
    MesWinDraw(rt, canvas, 1);
    // Tested after state_step, which sets yes_no to 0 once an answer is given, and drawn after the
    // window so that the hand lies on top.
    if (sf_app_HvCanvas_yes_no != 0) cell(rt, 33, vod::choice_x(rt, sf_app_HvCanvas_yes_no) + wobble(), 207);
  }
  NumDraw(rt, sf_app_HvCanvas_money2, kEnBuild ? 167 : 158, 143, 63, 1, 1);
  // Outside the list the key is only used up; the steps that react to it have already done so in
  // state_step.
  if (pressed(kSoft1)) {
    if (sf_app_HvCanvas_mes_flg == 0) sf_app_HvCanvas_scene = 3;
    sf_app_HvCanvas_key_push = 0;
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
