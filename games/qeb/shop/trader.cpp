// The chip trader, scene 8: a number of pack chips go into the machine and
// one chip drawn by rarity from the trader table comes out.
#include "games/qeb/classes.h"
#include "games/common/jlib.h"
#include "games/qeb/menus/vod_common.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using namespace tovra::games::keys;
using tovra::DojaRuntime;
using tovra::JavaException;

namespace {

using vod::cell;
using vod::pressed;
using vod::wobble;

int32_t chip_record(DojaRuntime& rt, int32_t entry) {
  return at(rt, sf_app_HvCanvas_tip, (at(rt, sf_app_HvCanvas_tip_tbl, entry) >> 8) & 0xFF);
}
int32_t chip_code(DojaRuntime& rt, int32_t entry) { return at(rt, sf_app_HvCanvas_tip_tbl, entry) & 0xFF; }

// Overwrites ins_str with the required number, so a chip name kept there is lost; state 2 sets the
// name afresh after the draw.
int32_t need_insert(DojaRuntime& rt) {
  sf_app_HvCanvas_ins_str = vod::decimal(rt, sf_app_HvCanvas_trade_need);
  return vod::insert_of(rt, sf_app_HvCanvas_ins_str);
}

void resort_pack(DojaRuntime& rt, int32_t canvas) {
  // Sort key -1 followed by TipSort with 5 is the same pair that TraderTblLoad ends on for traders
  // 0 and 1.
  sf_app_HvCanvas_sort_key = -1;
  TipSort(rt, canvas, 5);
}

void result_panel(DojaRuntime& rt) {
  // tip_rnd is an index into tip_tbl, chosen in state 1 and kept until the panel shows it.
  const int32_t e = sf_app_HvCanvas_tip_rnd;
  const int32_t t = chip_record(rt, e);
  const int32_t c = (at(rt, sf_app_HvCanvas_tip_tbl, e) >> 8) & 0xFF;
  mes(rt, Tip_mes_no(rt, t), 0, 4);
  draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_sub_img, 44, 62, 0, 0, 150, 58);
  cell(rt, 65 + c / 125 + c / 177, 127, 75);
  TipCardDraw(rt, t, 173, 66, 1, 1);
  vod::colour(rt, 255, 255, 255);
  TipNameDraw(rt, t, 58, 99);
  TipAtkDrawR(rt, t, 90, 105);
  TipElemDraw(rt, t, 173, 103);
  TipCodeDraw(rt, t, chip_code(rt, e), 166, 99, 1);
}

void state_step(DojaRuntime& rt, int32_t canvas) {
  // Each state waits for select: 1 asks for confirmation, 2 hands over and saves, 3 shows the
  // chip, 4 leads to the question about another trade, and 5 answers it.
  if (!pressed(kSelect)) return;
  switch (sf_app_HvCanvas_mes_flg) {
    case 1:
      if (sf_app_HvCanvas_yes_no == 1) {
        sf_app_HvCanvas_mes_flg = 2;
        // TraderSwap already took these chips out of the pack one by one, so clearing the slots is
        // what uses them up.
        for (int32_t i = 0; i < 10; ++i) at(rt, sf_app_HvCanvas_trader_wk, i) = 0;
        // The division turns the chips needed into the draw's argument: 3 gives 0 and 10 gives 1.
        sf_app_HvCanvas_tip_rnd = TipRandom(rt, sf_app_HvCanvas_trade_need / 10);
        mes(rt, 106, 0, 3);
        sf_app_HvCanvas_trade_cnt = 0;
      } else {
        // Refusing returns just the last chip; the others stay in the machine, and the count falls
        // one below the need so a different chip can be chosen.
        TraderSwap(rt, 0);
        sf_app_HvCanvas_mes_flg = 0;
      }
      sf_app_HvCanvas_yes_no = 0;
      break;
    case 2:
      // The chip is handed over before Save, so the saved data includes it.
      GetItem(rt, canvas, 0, 0, sf_app_HvCanvas_tip_rnd);
      Save(rt, canvas, 0);
      sf_app_HvCanvas_ins_str = TipName(rt, canvas, 0, sf_app_HvCanvas_tip_rnd);
      bgmPlay(rt, 1, 11);
      if (sf_app_HvCanvas_io_st == 0) {
        sf_app_HvCanvas_mes_flg = 3;
      } else {
        // The chip is held but not stored: say so instead of the result.
        vod::show_save_failure(rt, canvas);
        sf_app_HvCanvas_mes_flg = 4;
      }
      break;
    case 3:
      sf_app_HvCanvas_mes_flg = 4;
      mes(rt, 0, vod::insert_of(rt, sf_app_HvCanvas_ins_str), 3);
      break;
    case 4:
      sf_app_HvCanvas_mes_flg = 5;
      mes(rt, 108, 0, 3);
      sf_app_HvCanvas_yes_no = 1;
      break;
    case 5:
      for (int32_t i = 0; i < 10; ++i) at(rt, sf_app_HvCanvas_trader_wk, i) = 0;
      if (sf_app_HvCanvas_yes_no == 1) {
        // A further trade lists the pack again, now with the chip just received; the cursor and
        // window reset below.
        resort_pack(rt, canvas);
      } else {
        PicLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
        sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
      }
      sf_app_HvCanvas_mes_flg = 0;
      sf_app_HvCanvas_tip_cur = 0;
      sf_app_HvCanvas_tip_top = 0;
      sf_app_HvCanvas_yes_no = 0;
      break;
    default: break;
  }
  sf_app_HvCanvas_key_push = 0;
}

}  // namespace

void TraderTblLoad(DojaRuntime& rt, int32_t canvas, int32_t n) {
  sf_app_HvCanvas_trade_need = n == 1 ? 10 : 3;
  try {
    const int32_t in = DataOpen(rt, 17);
    const int32_t buf = tovra::new_byte_array(rt, 4);
    // Each trader's table has 283 entries of four bytes, 1132 in all, so trader 1 starts after the
    // first 1132.
    skip(rt, in, static_cast<int64_t>(n) * 1132);
    for (int32_t i = 0; i < 283; ++i) {
      read_array(rt, in, buf);
      const int32_t w = be32(rt, buf);
      // The low half keeps the tip_tbl index and the high half the chip's icon value: index 40
      // with icon 2 is stored as 131112.
      at(rt, sf_app_HvCanvas_trader_tbl, i) = w + Tip_icon(rt, chip_record(rt, w)) * 65536;
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
    // The entries read so far stay.
  }
  sf_app_HvCanvas_tip_cur = 0;
  sf_app_HvCanvas_tip_top = 0;
  sf_app_HvCanvas_sort_key = -1;
  if (n < 2) TipSort(rt, canvas, 5);
}

void TraderSwap(DojaRuntime& rt, int32_t dir) {
  if (dir == 0) {
    // Chips come back in reverse order of insertion. trade_cnt must be at least 1 here: TraderMain
    // checks it, and state 1 is entered only with a full machine.
    sf_app_HvCanvas_trade_cnt -= 1;
    GetItem(rt, 0, 0, 0, at(rt, sf_app_HvCanvas_trader_wk, sf_app_HvCanvas_trade_cnt));
    at(rt, sf_app_HvCanvas_trader_wk, sf_app_HvCanvas_trade_cnt) = 0;
    return;
  }
  // The chip goes into the first free slot before the count rises, and it must be read before
  // GetItem can change the list under the cursor.
  at(rt, sf_app_HvCanvas_trader_wk, sf_app_HvCanvas_trade_cnt) = at(rt, sf_app_HvCanvas_tip_list, sf_app_HvCanvas_tip_cur);
  // A result of 1 is handled as the list having lost a row: the window and cursor step back as in
  // ShopListMake, against the tip_num read after the call.
  if (GetItem(rt, 0, 0, 1, at(rt, sf_app_HvCanvas_trader_wk, sf_app_HvCanvas_trade_cnt)) == 1) {
    if (sf_app_HvCanvas_tip_num > 6 && sf_app_HvCanvas_tip_num - sf_app_HvCanvas_tip_top < 7) {
      sf_app_HvCanvas_tip_cur -= 1;
      sf_app_HvCanvas_tip_top -= 1;
    }
    if (sf_app_HvCanvas_tip_cur >= sf_app_HvCanvas_tip_num) sf_app_HvCanvas_tip_cur -= 1;
  }
  sf_app_HvCanvas_trade_cnt += 1;
}

void TraderMain(DojaRuntime& rt, int32_t canvas) {
  ListKeys keys = vod::shop_frame_start(rt, canvas);
  const int32_t n = sf_app_HvCanvas_tip_num;
  if (sf_app_HvCanvas_mes_flg == 0 && !vod::shop_list_keys(keys, sf_app_HvCanvas_tip_cur, sf_app_HvCanvas_tip_top, n) && pressed(kSelect)) {
    if (n > 0) {
      bgmPlay(rt, 1, 11);
      TraderSwap(rt, 1);
      // The question opens as soon as the last needed chip goes in, with yes preselected.
      if (sf_app_HvCanvas_trade_cnt == sf_app_HvCanvas_trade_need) {
        sf_app_HvCanvas_mes_flg = 1;
        sf_app_HvCanvas_yes_no = 1;
        mes(rt, 105, need_insert(rt), 3);
      }
    } else {
      bgmPlay(rt, 1, 12);
    }
    sf_app_HvCanvas_key_push = 0;
  }
  // The scroll mark travels 92 pixels: 30 chips with top 10 give 920 / 23 = 40, so y is 83. Lists
  // under 8 keep it at 43 and avoid dividing by zero at 7.
  cell(rt, 34, 171, sf_app_HvCanvas_tip_num < 8 ? 43 : 43 + tovra::java::div_i32(sf_app_HvCanvas_tip_top * 92, sf_app_HvCanvas_tip_num - 7));
  for (int32_t i = 6; i >= 0; --i) {
    if (i >= sf_app_HvCanvas_tip_num) continue;
    const int32_t e = at(rt, sf_app_HvCanvas_tip_list, sf_app_HvCanvas_tip_top + i);
    const int32_t t = chip_record(rt, e);
    const int32_t top = 15 * i + 41;
    const int32_t base = 15 * i + 54;
    TipCardDraw(rt, t, 12, top, 1, 1);
    vod::colour(rt, 255, 255, 255);
    TipNameDraw(rt, t, 28, base);
    TipElemDraw(rt, t, 127, top);
    TipCodeDraw(rt, t, chip_code(rt, e), 143, base, 1);
    // The third byte of the entry is the number of copies: 0x020503 means two.
    const int32_t c = (at(rt, sf_app_HvCanvas_tip_tbl, e) >> 16) & 0xFF;
    const int32_t copies = vod::decimal(rt, c);
#if QEB_BUILD_EN
    StrDrawRight(rt, copies, 169, base);
#else
    StrDraw(rt, copies, c >= 10 ? 157 : 163, base);
#endif
  }
  for (int32_t j = 6; j >= 0; --j) {
    if (j >= sf_app_HvCanvas_trade_cnt) continue;
    // With seven or more chips inserted the column shows the latest seven: at 9 chips, rows 0 to 6
    // show slots 2 to 8.
    const int32_t f = sf_app_HvCanvas_trade_cnt >= 7 ? j + sf_app_HvCanvas_trade_cnt - 7 : j;
    const int32_t e = at(rt, sf_app_HvCanvas_trader_wk, f);
    const int32_t t = chip_record(rt, e);
    TipCardDraw(rt, t, 191, 15 * j + 41, 1, 1);
    vod::colour(rt, 255, 255, 255);
    TipCodeDraw(rt, t, chip_code(rt, e), 209, 15 * j + 54, 1);
  }
  if (sf_app_HvCanvas_mes_flg != 0) {
    // Left and right are handled here because state_step reads only select; yes_no is nonzero just
    // in the two question states, 1 and 5.
    if (sf_app_HvCanvas_yes_no != 0 && pressed(kLeft)) {
      sf_app_HvCanvas_yes_no = 1;
      sf_app_HvCanvas_key_push = 0;
    } else if (sf_app_HvCanvas_yes_no != 0 && pressed(kRight)) {
      sf_app_HvCanvas_yes_no = 2;
      sf_app_HvCanvas_key_push = 0;
    }
    state_step(rt, canvas);
    if (sf_app_HvCanvas_mes_flg == 1) WinDraw(rt, canvas, 6);
    if (sf_app_HvCanvas_mes_flg == 3) result_panel(rt);
    MesWinDraw(rt, canvas, sf_app_HvCanvas_mes_flg == 3 || sf_app_HvCanvas_mes_flg == 4 ? 2 : 1);
    if (sf_app_HvCanvas_yes_no != 0) {
      cell(rt, 33, vod::choice_x(rt, sf_app_HvCanvas_yes_no) + wobble(), 207);
    } else if (sf_app_HvCanvas_mes_flg != 0) {
      cell(rt, 108, 225, 222 + (sf_app_HvCanvas_frame_cnt / 3) % 2);
    }
  } else {
    mes(rt, 137, need_insert(rt), 3);
    MesWinDraw(rt, canvas, 1);
    cell(rt, 33, 1 + wobble(), 15 * (sf_app_HvCanvas_tip_cur - sf_app_HvCanvas_tip_top) + 41);
  }
  NumDraw(rt, sf_app_HvCanvas_trade_cnt, 184, 23, 16, 1, 1);
  NumDraw(rt, sf_app_HvCanvas_trade_need, 208, 23, 16, 1, 1);
  cell(rt, 64, 200, 23);
  if (pressed(kSoft1)) {
    if (sf_app_HvCanvas_mes_flg == 0) {
      // The key gives back one chip per press and leaves the scene only once the machine is empty,
      // so no inserted chip is left behind.
      if (sf_app_HvCanvas_trade_cnt > 0) {
        TraderSwap(rt, 0);
      } else {
        PicLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
        sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
      }
    }
    sf_app_HvCanvas_key_push = 0;
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
