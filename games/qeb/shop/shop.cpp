// The shop, scene 7: eight stocked shops priced in zenny or fragments, and
// the chip order list of every chip in the library.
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

// Returns a reference into the table, so ShopLoad can fill it and purchase can count it down
// through the same helper.
int32_t& stock(DojaRuntime& rt, int32_t shop, int32_t slot) { return at(rt, sf_app_HvCanvas_shop_goods, shop, slot); }
int32_t goods_kind(DojaRuntime& rt, int32_t e) { return at(rt, sf_app_HvCanvas_shop_a, e); }
int32_t goods_id(DojaRuntime& rt, int32_t e) { return at(rt, sf_app_HvCanvas_shop_b, e); }
int32_t chip_record(DojaRuntime& rt, int32_t entry) {
  // A tip_tbl entry packs the code in its low byte and the chip number in the next: 0x0503 is chip
  // 5 with code 3.
  return at(rt, sf_app_HvCanvas_tip, (at(rt, sf_app_HvCanvas_tip_tbl, entry) >> 8) & 0xFF);
}
// Skill ids run in groups of five that share one record: id 17 uses record 3, and its remainder 2
// picks the picture in goods_details.
int32_t skill_record(DojaRuntime& rt, int32_t id) { return at(rt, sf_app_HvCanvas_part_name, id / 5); }

void receipt(DojaRuntime& rt) {
  sf_app_HvCanvas_mes_flg = 2;
  // ins_str was filled by ShopMain when the question opened, so it has to survive until the
  // receipt.
  mes(rt, 0, get_bytes(rt, sf_app_HvCanvas_ins_str), 3);
  bgmPlay(rt, 1, 11);
}

// Takes the price and hands the goods over; a refusal puts both purses back.
void purchase(DojaRuntime& rt, int32_t canvas, int32_t e) {
  // Only kind 1 shops charge fragments; the order list pays in zenny like the ordinary shops.
  const int32_t currency = sf_app_HvCanvas_shop_kind == 1 ? 2 : 1;
  const int32_t zenny = sf_app_HvCanvas_zenny;
  const int32_t frags = sf_app_HvCanvas_money2;
  int32_t next = 0;
  // The price is taken before the goods are given, and any nonzero result counts as a refusal.
  // States 3 and 4 keep apart a failed payment and goods that could not be taken.
  if (GetItem(rt, canvas, currency, 1, at(rt, sf_app_HvCanvas_shop_c, e)) != 0) {
    next = 3;
    mes(rt, sf_app_HvCanvas_shop_kind == 1 ? 109 : 104, 0, 3);
  } else if (GetItem(rt, canvas, goods_kind(rt, e), 0, goods_id(rt, e)) != 0) {
    next = 4;
    mes(rt, 112, 0, 3);
  }
  if (next != 0) {
    // The price may already be gone when the goods are refused, so both balances return to the
    // values saved on entry.
    sf_app_HvCanvas_zenny = zenny;
    sf_app_HvCanvas_money2 = frags;
    sf_app_HvCanvas_mes_flg = next;
    return;
  }
  // Orders have no stock to count down, and their shop_no is 8 or more while ShopLoad fills stock
  // rows 0 to 7. This branch must therefore return before the stock line. Messages 5 and 6 come
  // before the receipt.
  if (sf_app_HvCanvas_shop_kind == 2) {
    sf_app_HvCanvas_mes_flg = 5;
    WinDraw(rt, canvas, 9);
    mes(rt, 102, 0, 3);
    return;
  }
  // A stock of 100 or more never runs down; 3 becomes 2, and an entry that reaches 0 drops out at
  // the next ShopListMake.
  if (stock(rt, sf_app_HvCanvas_shop_no, e) < 100) stock(rt, sf_app_HvCanvas_shop_no, e) -= 1;
  receipt(rt);
}

void state_step(DojaRuntime& rt, int32_t canvas) {
  // State 1 is the yes/no question, the one state that reads left and right. The others wait for
  // select: 2, 3 and 4 lead back to the list, while 5 goes to 6 and 6 to the receipt.
  if (sf_app_HvCanvas_mes_flg == 1) {
    if (pressed(kLeft)) {
      sf_app_HvCanvas_yes_no = 1;
      sf_app_HvCanvas_key_push = 0;
    } else if (pressed(kRight)) {
      sf_app_HvCanvas_yes_no = 2;
      sf_app_HvCanvas_key_push = 0;
    } else if (pressed(kSelect)) {
      if (sf_app_HvCanvas_yes_no == 1) {
        // shop_d turns the cursor's list position into the entry index that the price and stock
        // tables use.
        purchase(rt, canvas, at(rt, sf_app_HvCanvas_shop_d, sf_app_HvCanvas_tip_cur));
      } else {
        sf_app_HvCanvas_mes_flg = 0;
      }
      sf_app_HvCanvas_yes_no = 0;
      sf_app_HvCanvas_key_push = 0;
    }
    return;
  }
  if (!pressed(kSelect)) return;
  switch (sf_app_HvCanvas_mes_flg) {
    case 2:
      // The list is rebuilt when the receipt is dismissed, so a sold-out row stays on screen until
      // then and the cursor still points at it.
      ShopListMake(rt, canvas);
      sf_app_HvCanvas_mes_flg = 0;
      break;
    case 5:
      sf_app_HvCanvas_mes_flg = 6;
      mes(rt, 103, 0, 3);
      break;
    case 6: receipt(rt); break;
    default: sf_app_HvCanvas_mes_flg = 0; break;
  }
  sf_app_HvCanvas_key_push = 0;
}

void goods_row(DojaRuntime& rt, int32_t e, int32_t n) {
  // Row n counts from the top of the window, 16 pixels apart: row 2 has its icon at 42 and its
  // text baseline at 54.
  const int32_t top = 16 * n + 10;
  const int32_t base = 16 * n + 22;
  const int32_t kind = goods_kind(rt, e);
  const int32_t id = goods_id(rt, e);
  if (kind == 0) {
    const int32_t t = chip_record(rt, id);
    TipCardDraw(rt, t, 11, top, 1, 1);
    vod::colour(rt, 0, 0, 0);
    TipNameDraw(rt, t, 28, base);
    TipCodeDraw(rt, t, at(rt, sf_app_HvCanvas_tip_tbl, id) & 0xFF, 136, base, 1);
  } else if (kind == 3) {
    const int32_t owned = at(rt, sf_app_HvCanvas_item_tbl, id);
    // The second byte of the item entry picks the sheet, counted from 51, and the low byte picks
    // the cell.
    SprDraw(rt, 51 + ((owned >> 8) & 0xFF), owned & 0xFF, 11, top, 0);
    StrDraw(rt, NameRec_name(rt, skill_record(rt, id)), 28, base);
  } else if (kind == 4 || kind == 6) {
    StrDraw(rt, vod::word(rt, kind == 4 ? 2 : 25), 28, base);
  }
  JavaStringBuffer sb(rt);
  sb.num(at(rt, sf_app_HvCanvas_shop_c, e));
  if (sf_app_HvCanvas_shop_kind != 1) {
    sb.lit("z");
  } else if constexpr (!kEnBuild) {
    sb.lit("ｺ");
  }
  const int32_t price = sb.to_string();
  // Prices are right-aligned to x 206, so one that is 30 wide starts at 176.
  StrDraw(rt, price, 206 - string_width(rt, sf_app_HvCanvas_font, price), base);
}

void goods_details(DojaRuntime& rt, int32_t e) {
  const int32_t kind = goods_kind(rt, e);
  const int32_t id = goods_id(rt, e);
  // shop_list_keys raises step_cnt on every key it accepts, so once it reaches 5 the description
  // is left out. The picture and numbers are still drawn.
  const bool describe = sf_app_HvCanvas_mes_flg == 0 && sf_app_HvCanvas_step_cnt < 5;
  if (kind == 0) {
    const int32_t t = chip_record(rt, id);
    const int32_t c = (at(rt, sf_app_HvCanvas_tip_tbl, id) >> 8) & 0xFF;
    TipAtkDrawR(rt, t, 50, 137);
    TipElemDraw(rt, t, 123, 135);
    // Integer division sorts chip numbers into bands: 100 gives cell 65, 130 gives 66 and 200
    // gives 67.
    cell(rt, 65 + c / 125 + c / 177, 102, 152);
    if (describe) {
      mes(rt, Tip_mes_no(rt, t), 0, 4);
      MesWinDraw2(rt, t);
    }
  } else if (kind == 3) {
    draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_sub_img, 4, 131, 0, 0, 140, 27);
    NumDraw(rt, NameRec_size(rt, skill_record(rt, id)), 50, 137, 16, 1, 1);
    cell(rt, 25 + id % 5, 123, 135);
    if (describe) {
      mes(rt, id / 5, 0, 5);
      MesWinDraw(rt, 0, 2);
    }
  } else if (kind == 4 || kind == 6) {
    draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_sub_img, 4, 131, 0, 30, 140, 27);
    if (describe) {
      mes(rt, kind == 4 ? 111 : 110, 0, 3);
      MesWinDraw(rt, 0, 1);
    }
  }
}

}  // namespace

namespace vod {
// Moves the cursor in a window of seven rows, for both the shop and the trader. The result is true
// when a list key was used, even if the cursor was already at the end, and callers then skip their
// select handling.
bool shop_list_keys(ListKeys& keys, int32_t& cur, int32_t& top, int32_t cnt) {
  if (keys.counts(kUp)) {
    if (cur >= 1) {
      // The window scrolls only when the cursor is on its first row; cur is at least 1 here, so
      // top cannot go below 0.
      if (top >= cur) top -= 1;
      cur -= 1;
    }
  } else if (keys.counts(kDown)) {
    if (cur < cnt - 1) {
      if (cur - top == 6) top += 1;
      cur += 1;
    }
  } else if (keys.counts(kKey1)) {
    page_up(cur, top);
  } else if (keys.counts(kKey4)) {
    page_down(cur, top, cnt - 7);
  } else {
    return false;
  }
  sf_app_HvCanvas_step_cnt += 1;
  sf_app_HvCanvas_key_push = 0;
  return true;
}

ListKeys shop_frame_start(DojaRuntime& rt, int32_t canvas) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = 2;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
  ListKeys keys(keypad_state(rt, canvas));
  draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_buf_img, 0, 0);
  return keys;
}
}  // namespace vod

void ShopLoad(DojaRuntime& rt, int32_t canvas, int32_t n) {
  sf_app_HvCanvas_shop_no = n;
  const int32_t buf = tovra::new_byte_array(rt, 4);
  auto word = [&](int32_t in) {
    read_array(rt, in, buf);
    return be32(rt, buf);
  };
  try {
    int32_t in = 0;
    if (n < 8) {
      // Shops 0 to 5 give kind 0 (zenny), 6 and 7 give kind 1 (fragments).
      sf_app_HvCanvas_shop_kind = n / 6;
      in = DataOpen(rt, 34);
      if (stock(rt, 0, 0) != 0) {
        // The stock block is 8 shops of 3 groups of 4 bytes, 96 in all. Both branches leave the
        // stream at the start of the goods records.
        skip(rt, in, 96);
      } else {
        for (int32_t s = 0; s < 8; ++s) {
          for (int32_t g = 0; g < 3; ++g) {
            read_array(rt, in, buf);
            // Each group of four is stored in reverse.
            for (int32_t k = 0; k < 4; ++k) stock(rt, s, 4 * g + k) = tovra::baload(rt, buf, 3 - k);
          }
        }
      }
      // Twelve records of four bytes make 48 per shop, so shop 2 skips 96.
      skip(rt, in, static_cast<int64_t>(n) * 48);
      for (int32_t i = 0; i < 12; ++i) {
        const int32_t w = word(in);
        // One word holds the kind in 4 bits, the id in 10 and the price in 16: 1638483 is kind 3,
        // id 5, price 100.
        at(rt, sf_app_HvCanvas_shop_a, i) = w & 15;
        at(rt, sf_app_HvCanvas_shop_b, i) = (w >> 4) & 1023;
        at(rt, sf_app_HvCanvas_shop_c, i) = (w >> 14) & 65535;
      }
    } else {
      sf_app_HvCanvas_shop_kind = 2;
      in = DataOpen(rt, 16);
      for (int32_t i = 0; i < 175; ++i) {
        const int32_t w = word(in);
        at(rt, sf_app_HvCanvas_shop_a, i) = 0;
        at(rt, sf_app_HvCanvas_shop_b, i) = w & 65535;
        // The mask drops the sign bits of the shift, so prices above 32767 stay positive.
        at(rt, sf_app_HvCanvas_shop_c, i) = (w >> 16) & 65535;
      }
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
    // What was read stays; the list is built from it.
  }
  // The cursor is reset before ShopListMake, which reads and may correct it.
  sf_app_HvCanvas_tip_cur = 0;
  sf_app_HvCanvas_tip_top = 0;
  ShopListMake(rt, canvas);
}

void ShopListMake(DojaRuntime& rt, int32_t) {
  const bool order = sf_app_HvCanvas_shop_kind == 2;
  const int32_t slots = order ? 175 : 12;
  int32_t cnt = 0;
  for (int32_t i = 0; i < slots; ++i) {
    // cnt never exceeds i, so clearing slot i cannot wipe an entry already written to the list.
    at(rt, sf_app_HvCanvas_shop_d, i) = 0;
    const bool offered = order ? at(rt, sf_app_HvCanvas_lib_flg, i + 2) > 0 : stock(rt, sf_app_HvCanvas_shop_no, i) > 0;
    if (offered) at(rt, sf_app_HvCanvas_shop_d, cnt++) = i;
  }
  sf_app_HvCanvas_goods_cnt = cnt;
  // Keeps the seven-row window full after a sale: with 8 goods, top 1 and cursor 7, one selling
  // out gives 7 - 1 < 7, so top becomes 0 and the cursor 6.
  if (cnt > 6 && cnt - sf_app_HvCanvas_tip_top < 7) {
    sf_app_HvCanvas_tip_cur -= 1;
    sf_app_HvCanvas_tip_top -= 1;
  }
  // Covers the last row selling out in a short list. With nothing on offer the cursor becomes -1,
  // so ShopMain checks the count before it uses the cursor as an index.
  if (sf_app_HvCanvas_tip_cur >= cnt) sf_app_HvCanvas_tip_cur -= 1;
}

void ShopMain(DojaRuntime& rt, int32_t canvas) {
  ListKeys keys = vod::shop_frame_start(rt, canvas);
  int32_t& cur = sf_app_HvCanvas_tip_cur;
  int32_t& top = sf_app_HvCanvas_tip_top;
  const int32_t cnt = sf_app_HvCanvas_goods_cnt;
  if (sf_app_HvCanvas_mes_flg == 0) {
    if (vod::shop_list_keys(keys, cur, top, cnt)) {
    } else if (pressed(kSelect) && cnt > 0) {
      const int32_t e = at(rt, sf_app_HvCanvas_shop_d, cur);
      const int32_t kind = goods_kind(rt, e);
      sf_app_HvCanvas_mes_flg = 1;
      sf_app_HvCanvas_yes_no = 1;
      sf_app_HvCanvas_ins_str = TipName(rt, canvas, kind, kind == 3 ? goods_id(rt, e) / 5 : goods_id(rt, e));
      mes(rt, 100, get_bytes(rt, sf_app_HvCanvas_ins_str), 3);
      sf_app_HvCanvas_key_push = 0;
    }
  }
  for (int32_t n = 6; n >= 0; --n) {
    if (top + n < cnt) goods_row(rt, at(rt, sf_app_HvCanvas_shop_d, top + n), n);
  }
  if (cnt >= 1) goods_details(rt, at(rt, sf_app_HvCanvas_shop_d, cur));
  if (top > 0) cell(rt, 115, 105, 5);
  if (top + 7 < cnt) cell(rt, 114, 105, 120);
  if (sf_app_HvCanvas_mes_flg == 0) {
    cell(rt, 33, 1 + wobble(), 16 * (cur - top) + 10);
  } else {
    state_step(rt, canvas);
    // Read again after state_step, so the face and the prompt match the state just entered.
    const int32_t st = sf_app_HvCanvas_mes_flg;
    if (st == 1 || st == 3 || st == 4) WinDraw(rt, canvas, 6);
    if (st == 5) WinDraw(rt, canvas, 9);
    MesWinDraw(rt, canvas, 1);
    if (sf_app_HvCanvas_yes_no != 0) {
      cell(rt, 33, vod::choice_x(rt, sf_app_HvCanvas_yes_no) + wobble(), 207);
    }
    if (st >= 2) cell(rt, 108, 225, 222 + (sf_app_HvCanvas_frame_cnt / 3) % 2);
  }
  const bool frags = sf_app_HvCanvas_shop_kind == 1;
  NumDraw(rt, frags ? sf_app_HvCanvas_money2 : sf_app_HvCanvas_zenny, kEnBuild && frags ? 167 : 158, 143, 63, 1, 1);
  if (pressed(kSoft1)) {
    // Leaving works only from the plain list, but the key is used up either way, so a press during
    // a message does not act later.
    if (sf_app_HvCanvas_mes_flg == 0) {
      PicLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
      sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
    }
    sf_app_HvCanvas_key_push = 0;
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
