// The shop (scene 7) and the chip trader (scene 8): one frame each over the
// background that the field painted before opening them, and the trader's
// move of one chip between the pack and its basket.
#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"
#include "games/vyr/menus/vod.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {

// Rows visible at once in the goods list, the pack and the basket.
constexpr int32_t kRows = 7;

int32_t& key() { return sf_app_HvCanvas_key_press; }
// Both screens use this as their dialog step: 0 is browsing the list, other values are the cases
// of shop_dialog and trader_dialog. It returns a reference, so assigning to it changes the game's
// static.
int32_t& state() { return sf_app_HvCanvas_dlg_st; }
bool pressed(int32_t bit) { return key() == bit; }

// An entry packs three values: the code in the low byte, the chip's index into the tip table in
// bits 8 to 15, and the number held in bits 16 to 23. 0x030502 is three of chip 5 with code 2.
int32_t entry_word(DojaRuntime& rt, int32_t e) { return at(rt, sf_app_HvCanvas_tip_list, e); }
int32_t chip_of(DojaRuntime& rt, int32_t e) { return at(rt, sf_app_HvCanvas_tip, (entry_word(rt, e) >> 8) & 255); }
int32_t code_of(DojaRuntime& rt, int32_t e) { return entry_word(rt, e) & 255; }
int32_t blink() { return (sf_app_HvCanvas_frame_cnt / 2) % 3; }

void colour(DojaRuntime& rt, int32_t r, int32_t g, int32_t b) { tovra::games::set_rgb(rt, sf_app_HvCanvas_scr_g, r, g, b); }
void message(DojaRuntime& rt, int32_t n, int32_t kind) { mes(rt, n, 0, kind); }
// The text in mes_ins goes into the message, so it has to be set before this is called.
void message_with_insert(DojaRuntime& rt, int32_t n) { mes(rt, n, tovra::games::get_bytes(rt, sf_app_HvCanvas_mes_ins), 3); }
int32_t number_text(DojaRuntime& rt, int32_t n) { return tovra::games::JavaStringBuffer(rt).lit("").num(n).to_string(); }

// The labels, and the held keys that count this frame: a held key repeats
// from the fourth frame after its press.
int32_t key_input(DojaRuntime& rt, int32_t canvas) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = 2;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
  return list_held_keys(rt, canvas);
}

// The list keys over n rows; true when one of them acted.
bool list_keys(int32_t held, int32_t n) {
  int32_t& top = sf_app_HvCanvas_list_top;
  int32_t& cur = sf_app_HvCanvas_list_cur;
  const auto acts = [&](int32_t bit) { return pressed(bit) || (held & bit) != 0; };
  if (acts(kUp)) {
    list_step(top, cur, n, -1);
  } else if (acts(kDown)) {
    list_step(top, cur, n, 1);
  } else if (acts(kKey1)) {
    list_page(top, cur, n, -1);
  } else if (acts(kKey4)) {
    list_page(top, cur, n, 1);
  } else {
    return false;
  }
  // shop_details reads this count and leaves out the description once it reaches 5. Clearing the
  // key keeps the same press from being handled again later in the frame.
  sf_app_HvCanvas_rep_cnt += 1;
  key() = 0;
  return true;
}

// The pointer of a yes/no question.
void answer_pointer(DojaRuntime& rt) {
  const int32_t yn = sf_app_HvCanvas_yes_no;
#if VYR_BUILD_EN
  SprDraw(rt, 58, 112, 55 + EnTabX(rt, yn - 1) + blink(), 207, 0);
#else
  // Gives 55 for answer 1 and 151 for answer 2, before the blink of 0 to 2 pixels.
  SprDraw(rt, 58, 112, 96 * yn + blink() - 41, 207, 0);
#endif
}

void next_arrow(DojaRuntime& rt) { SprDraw(rt, 58, 151, 225, (sf_app_HvCanvas_frame_cnt / 3) % 2 + 222, 0); }

void yes_no_keys() {
  if (pressed(kLeft)) {
    sf_app_HvCanvas_yes_no = 1;
    key() = 0;
  } else if (pressed(kRight)) {
    sf_app_HvCanvas_yes_no = 2;
    key() = 0;
  }
}

// Back to the field the screen was opened from; its graphics were painted
// over by the screen's background.
void leave(DojaRuntime& rt, int32_t canvas) {
  AreaLoad(rt, canvas, sf_app_HvCanvas_machi_no, 0);
  sf_app_HvCanvas_scene = sf_app_HvCanvas_back_menu;
}

// ---- shop ----

int32_t goods(DojaRuntime& rt, int32_t row) { return at(rt, sf_app_HvCanvas_shop_list, row); }
int32_t kind_of(DojaRuntime& rt, int32_t e) { return at(rt, sf_app_HvCanvas_shop_kind, e); }
int32_t id_of(DojaRuntime& rt, int32_t e) { return at(rt, sf_app_HvCanvas_shop_id, e); }
bool pays_pieces() { return sf_app_HvCanvas_shop_money == 1; }

// The text row of goods that are neither chips nor items.
int32_t other_goods_text(int32_t kind) {
  // These are the same text rows that TipName uses for kinds 4, 6 and 8. For -1, shop_row draws no
  // name, only the price.
  switch (kind) {
    case 4: return 2;
    case 6: return 25;
    case 8: return 5;
    default: return -1;
  }
}

void shop_row(DojaRuntime& rt, int32_t i, int32_t e) {
  const int32_t y = 16 * i + 22;
  // What id means depends on the kind: for kind 0 it is an entry of tip_list, for kind 3 an index
  // into skill_rec that is also the sprite number.
  const int32_t kind = kind_of(rt, e), id = id_of(rt, e);
  if (kind == 0) {
    const int32_t t = chip_of(rt, id);
    TipCardDraw(rt, t, 11, 16 * i + 9, 1, 1);
    colour(rt, 0, 0, 0);
    TipNameDraw(rt, t, 28, y);
    TipCodeDraw(rt, t, code_of(rt, id), kEnBuild ? 120 : 132, y, 1);
  } else if (kind == 3) {
    SprDraw(rt, 66, id, 11, 16 * i + 10, 0);
    StrDraw(rt, NameRec_name(rt, at(rt, sf_app_HvCanvas_skill_rec, id)), 28, y);
  } else if (const int32_t s = other_goods_text(kind); s >= 0) {
    StrDraw(rt, at(rt, sf_app_HvCanvas_str_tbl, s), 28, y);
  }
  tovra::games::JavaStringBuffer price(rt);
  price.num(at(rt, sf_app_HvCanvas_shop_price, e));
  if (!pays_pieces()) {
    price.lit("z");
  } else if constexpr (!kEnBuild) {
    price.lit("ｺ");
  }
  const int32_t text = price.to_string();
  // Prices are aligned by their measured width to end at x = 182: a text 30 pixels wide starts at
  // 152.
  StrDraw(rt, text, 182 - tovra::games::string_width(rt, sf_app_HvCanvas_font, text), y);
}

// The panel on the right for the goods under the cursor, with its
// description while the cursor is not running under a held key.
void shop_details(DojaRuntime& rt, int32_t e) {
  // Outside state 0 the message page belongs to the dialog, and loading a description would
  // replace its question.
  const bool describe = state() == 0 && sf_app_HvCanvas_rep_cnt < 5;
  const int32_t kind = kind_of(rt, e), id = id_of(rt, e);
  if (kind == 0) {
    const int32_t t = chip_of(rt, id);
    TipAtkDrawR(rt, t, 210, 36);
    TipElemDraw(rt, t, 220, 74);
    colour(rt, 255, 255, 255);
    TipCodeDraw(rt, t, code_of(rt, id), 226, 65, 1);
    TipMarkDraw(rt, t, 195, 103);
    if (describe) {
      message(rt, vyr::Tip_w3_b3(rt, t), 4);
      MesWinDraw2(rt, t);
    }
    return;
  }
  const int32_t other = kind == 4 ? 223 : kind == 6 ? 222 : kind == 8 ? 228 : -1;
  if (kind != 3 && other < 0) return;
  // The background has the chip labels painted in. For other goods this copies the plain column
  // from back2_img over them before anything else is drawn there.
  tovra::games::draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back2_img, 189, 0, 189, 0, 50, 127);
  if (kind == 3) {
    SprDraw(rt, 58, 99, 195, 29, 0);
    NumDraw(rt, NameRec_cells(rt, at(rt, sf_app_HvCanvas_skill_rec, id)), 218, 36, 16, 1, 1);
    if (describe) {
      message(rt, id, 5);
      MesWinDraw(rt, 2);
    }
  } else if (describe) {
    message(rt, other, 3);
    MesWinDraw(rt, 1);
  }
}

void purchase(DojaRuntime& rt) {
  const int32_t e = goods(rt, sf_app_HvCanvas_list_cur);
  const int32_t zenny = sf_app_HvCanvas_zenny, pieces = sf_app_HvCanvas_piece_cnt;
  // The price is taken first and the goods are handed over second, and a result other than 0 means
  // the step failed. If the goods are refused (state 4), the payment has already been made, which
  // is why both balances were saved above.
  if (GetItem(rt, pays_pieces() ? 2 : 1, 1, at(rt, sf_app_HvCanvas_shop_price, e)) != 0) {
    state() = 3;
    message(rt, pays_pieces() ? 109 : 104, 3);
  } else if (GetItem(rt, kind_of(rt, e), 0, id_of(rt, e)) != 0) {
    state() = 4;
    message(rt, 112, 3);
  } else if (sf_app_HvCanvas_shop_money == 2) {
    state() = 5;
    message(rt, 102, 3);
  } else {
    state() = 2;
    int32_t& stock = at(rt, sf_app_HvCanvas_shop_stock, sf_app_HvCanvas_shop_no, e);
    // A stock of 100 or more does not run down; below that each sale takes one off.
    if (stock < 100) stock -= 1;
    // The kind doubles as the message number, and mes_ins still holds the goods' name that
    // ShopMain set for the question.
    message_with_insert(rt, kind_of(rt, e));
    bgmPlay(rt, 1, 22);
  }
  if (state() == 3 || state() == 4) {
    // Nothing is paid for goods not received.
    sf_app_HvCanvas_zenny = zenny;
    sf_app_HvCanvas_piece_cnt = pieces;
  }
}

// Runs one step of the dialog per frame. A yes leads from 1 through purchase to 2, 3, 4 or 5; 5
// and 6 are extra messages that end in 2, while 2, 3 and 4 return to the list. Steps that are
// still waiting return early and leave the key for ShopMain's soft key test.
void shop_dialog(DojaRuntime& rt, int32_t canvas) {
  const bool select = pressed(kSelect);
  switch (state()) {
    case 1:
      WinDraw(rt, 6);
      yes_no_keys();
      if (!pressed(kSelect)) return;
      if (sf_app_HvCanvas_yes_no == 1) {
        purchase(rt);
      } else {
        state() = 0;
      }
      // With 0 here ShopMain stops drawing the answer pointer on the messages that follow.
      sf_app_HvCanvas_yes_no = 0;
      break;
    case 2:
      next_arrow(rt);
      if (!select) return;
      // Rebuilds the list after the sale, since the stock may have changed.
      ShopListMake(rt, canvas);
      state() = 0;
      break;
    case 3:
    case 4:
      WinDraw(rt, 6);
      next_arrow(rt);
      if (!select) return;
      state() = 0;
      break;
    case 5:
      WinDraw(rt, 16);
      next_arrow(rt);
      if (!select) return;
      state() = 6;
      message(rt, 103, 3);
      break;
    case 6:
      next_arrow(rt);
      if (!select) return;
      state() = 2;
      message_with_insert(rt, 0);
      bgmPlay(rt, 1, 22);
      break;
    default: return;
  }
  key() = 0;
}

// ---- trader ----

int32_t pack_entry(DojaRuntime& rt, int32_t row) { return at(rt, sf_app_HvCanvas_pack, row); }

void pack_row(DojaRuntime& rt, int32_t i, int32_t e) {
  const int32_t t = chip_of(rt, e);
  const int32_t y = 15 * i + 54;
  TipCardDraw(rt, t, 9, 15 * i + 41, 1, 1);
  colour(rt, 255, 255, 255);
  TipNameDraw(rt, t, 25, y);
  TipElemDraw(rt, t, 124, 15 * i + 41);
  TipCodeDraw(rt, t, code_of(rt, e), 141, y, 1);
  TipMbDraw(rt, t, 151, 15 * i + 41);
  const int32_t count = (entry_word(rt, e) >> 16) & 255;
  const int32_t text = number_text(rt, count);
#if VYR_BUILD_EN
  EnStrDrawRight(rt, text, 181, y);
#else
  // Starts one-digit counts 6 pixels further right, so that the units of 9 and 10 share a column.
  StrDraw(rt, text, count > 9 ? 169 : 175, y);
#endif
}

void basket_row(DojaRuntime& rt, int32_t j) {
  const int32_t n = sf_app_HvCanvas_trade_cnt;
  // From seven chips on, the latest seven are shown: with 9 in the basket, rows 0 to 6 read
  // entries 2 to 8.
  const int32_t e = at(rt, sf_app_HvCanvas_trade_box, n >= kRows ? j + n - kRows : j);
  const int32_t t = chip_of(rt, e);
  TipCardDraw(rt, t, 204, 15 * j + 40, 1, 1);
  colour(rt, 255, 255, 255);
  TipCodeDraw(rt, t, code_of(rt, e), 222, 15 * j + 53, 1);
}

// The card of the chip just drawn, over the box painted into back2_img.
void new_chip_panel(DojaRuntime& rt) {
  const int32_t e = sf_app_HvCanvas_tip_get;
  const int32_t t = chip_of(rt, e);
  // Only loads the text; TraderMain draws it afterwards, as a two-line page for state 3.
  message(rt, vyr::Tip_w3_b3(rt, t), 4);
  tovra::games::draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back2_img, 45, 64, 45, 64, 150, 58);
  TipMarkDraw(rt, t, 128, 77);
  TipCardDraw(rt, t, 174, 68, 1, 1);
  colour(rt, 255, 255, 255);
  TipNameDraw(rt, t, 59, 101);
  TipAtkDrawR(rt, t, 91, 107);
  TipElemDraw(rt, t, 174, 105);
  TipCodeDraw(rt, t, code_of(rt, e), 167, 101, 1);
}

// The drawn chip goes into the pack and the game is saved at once, so the
// trade cannot be undone by quitting.
void receive_drawn_chip(DojaRuntime& rt, int32_t canvas) {
  GetItem(rt, 0, 0, sf_app_HvCanvas_tip_get);
  const bool saved = Save(rt, canvas, 0) == 1;
  // Set whether or not the save worked; after a good save, state 3 puts this name into its closing
  // message.
  sf_app_HvCanvas_mes_ins = TipName(rt, 0, sf_app_HvCanvas_tip_get);
  if (saved) {
    state() = 3;
    bgmPlay(rt, 1, 22);
  } else {
    // Not written: say so in place of the chip's presentation.
    state() = 4;
    message_text(rt, kSaveFailed);
    bgmPlay(rt, 1, 23);
  }
}

void trader_dialog(DojaRuntime& rt, int32_t canvas) {
  const bool select = pressed(kSelect);
  switch (state()) {
    case 1:
      WinDraw(rt, 6);
      if (!select) return;
      if (sf_app_HvCanvas_yes_no == 1) {
        state() = 2;
        // The chips offered left the pack when TraderSwap moved them, so setting the count to 0
        // below is what uses them up. The draw is given a tenth of the number needed, so 10 passes
        // 1.
        sf_app_HvCanvas_tip_get = TipRandom(rt, sf_app_HvCanvas_trade_need / 10);
        message(rt, 106, 3);
        sf_app_HvCanvas_trade_cnt = 0;
      } else {
        // A no gives back only the last chip, leaving the basket one short so that another can be
        // chosen.
        TraderSwap(rt, canvas, 0);
        state() = 0;
      }
      sf_app_HvCanvas_yes_no = 0;
      break;
    case 2:
      if (!select) return;
      receive_drawn_chip(rt, canvas);
      break;
    case 3:
      new_chip_panel(rt);
      if (!select) return;
      state() = 4;
      message_with_insert(rt, 0);
      break;
    case 4:
      if (!select) return;
      state() = 5;
      message(rt, 108, 3);
      sf_app_HvCanvas_yes_no = 1;
      break;
    case 5:
      if (!select) return;
      // Yes starts another trade with the pack sorted again, no goes back to the field. Both reset
      // the list to its top, since the old cursor may no longer fit.
      if (sf_app_HvCanvas_yes_no == 1) {
        state() = 0;
        sf_app_HvCanvas_tip_sel = -1;
        TipSort(rt, canvas, 5);
      } else {
        leave(rt, canvas);
        state() = 0;
      }
      sf_app_HvCanvas_list_cur = sf_app_HvCanvas_list_top = 0;
      sf_app_HvCanvas_yes_no = 0;
      break;
    default: return;
  }
  key() = 0;
}

}  // namespace

void ShopMain(DojaRuntime& rt, int32_t canvas) {
  const int32_t held = key_input(rt, canvas);
  tovra::games::draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back_img, 0, 0);
  const int32_t n = sf_app_HvCanvas_shop_cnt;
  // list_keys runs first, and if it moved the cursor, select is not looked at in this frame.
  if (state() == 0 && !list_keys(held, n) && pressed(kSelect) && n > 0) {
    state() = 1;
    sf_app_HvCanvas_yes_no = 1;
    const int32_t e = goods(rt, sf_app_HvCanvas_list_cur);
    sf_app_HvCanvas_mes_ins = TipName(rt, kind_of(rt, e), id_of(rt, e));
    message_with_insert(rt, 100);
    // Without this, shop_dialog below would see the same press in state 1 and answer yes at once.
    key() = 0;
  }
  const int32_t top = sf_app_HvCanvas_list_top;
  // Rows that are not chips set no colour of their own and rely on this black.
  colour(rt, 0, 0, 0);
  for (int32_t i = kRows - 1; i >= 0; --i)
    if (top + i < n) shop_row(rt, i, goods(rt, top + i));
  if (n > 0) shop_details(rt, goods(rt, sf_app_HvCanvas_list_cur));
  if (top != 0) SprDraw(rt, 58, 108, 105, 5, 0);
  if (top + kRows < n) SprDraw(rt, 58, 109, 105, 120, 0);
  if (state() == 0) SprDraw(rt, 58, 112, blink() + 1, (sf_app_HvCanvas_list_cur - top) * 16 + 10, 0);
  // Called after the list so that its windows lie on top, and before the message page so that a
  // text loaded by a step shows in the same frame.
  shop_dialog(rt, canvas);
  if (state() != 0) {
    MesWinDraw(rt, 1);
    if (sf_app_HvCanvas_yes_no != 0) answer_pointer(rt);
  }
  const int32_t wallet_x = kEnBuild && pays_pieces() ? 170 : 158;
  NumDraw(rt, pays_pieces() ? sf_app_HvCanvas_piece_cnt : sf_app_HvCanvas_zenny, wallet_x, 143, 63, 1, 1);
  // Leaving works only from the list; during a dialog the key is used up without effect.
  if (pressed(kSoft1)) {
    if (state() == 0) leave(rt, canvas);
    key() = 0;
  }
}

void TraderMain(DojaRuntime& rt, int32_t canvas) {
  const int32_t held = key_input(rt, canvas);
  tovra::games::draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back_img, 0, 0);
  if (state() == 0 && !list_keys(held, sf_app_HvCanvas_pack_cnt) && pressed(kSelect)) {
    if (sf_app_HvCanvas_pack_cnt > 0) {
      bgmPlay(rt, 1, 22);
      TraderSwap(rt, canvas, 1);
      // Tested right after each chip is added, so the question comes up as soon as the basket is
      // full, and no more can be added while it is open.
      if (sf_app_HvCanvas_trade_cnt == sf_app_HvCanvas_trade_need) {
        state() = 1;
        sf_app_HvCanvas_yes_no = 1;
        sf_app_HvCanvas_mes_ins = number_text(rt, sf_app_HvCanvas_trade_need);
        message_with_insert(rt, 105);
      }
    } else {
      bgmPlay(rt, 1, 23);
    }
    key() = 0;
  }
  const int32_t n = sf_app_HvCanvas_pack_cnt, top = sf_app_HvCanvas_list_top;
  // The scroll mark travels 99 pixels: with n = 10, top = 1 gives 37 + 33 = 70 and top = 3 gives
  // 136. The n >= 8 test also keeps the divisor above 0.
  SprDraw(rt, 58, 80, 182, n >= 8 ? 37 + tovra::java::div_i32(top * 99, n - kRows) : 37, 0);
  for (int32_t i = kRows - 1; i >= 0; --i)
    if (i < n) pack_row(rt, i, pack_entry(rt, top + i));
  for (int32_t j = kRows - 1; j >= 0; --j)
    if (j < sf_app_HvCanvas_trade_cnt) basket_row(rt, j);
  if (state() != 0) {
    // The arrows are read before the dialog, and only while a question is open.
    if (sf_app_HvCanvas_yes_no != 0) yes_no_keys();
    trader_dialog(rt, canvas);
    MesWinDraw(rt, state() == 3 ? 2 : 1);
    if (sf_app_HvCanvas_yes_no != 0) {
      answer_pointer(rt);
    } else {
      next_arrow(rt);
    }
  } else {
    sf_app_HvCanvas_mes_ins = number_text(rt, sf_app_HvCanvas_trade_need);
    message_with_insert(rt, 224);
    MesWinDraw(rt, 1);
    SprDraw(rt, 58, 112, blink() + 1, (sf_app_HvCanvas_list_cur - top) * 15 + 41, 0);
  }
  NumDraw(rt, sf_app_HvCanvas_trade_cnt, 192, 21, 16, 1, 1);
  NumDraw(rt, sf_app_HvCanvas_trade_need, 216, 21, 16, 1, 1);
  SprDraw(rt, 58, 91, 208, 21, 0);
  if (pressed(kSoft1)) {
    if (state() == 0) {
      // Each press hands back one chip, and the screen is left only once the basket is empty, so
      // chips on offer are not lost by leaving.
      if (sf_app_HvCanvas_trade_cnt > 0) {
        TraderSwap(rt, canvas, 0);
      } else {
        leave(rt, canvas);
      }
    }
    key() = 0;
  }
}

void TraderSwap(DojaRuntime& rt, int32_t, int32_t mode) {
  int32_t& n = sf_app_HvCanvas_trade_cnt;
  if (mode == 1) {
    const int32_t e = pack_entry(rt, sf_app_HvCanvas_list_cur);
    // The entry is copied into the basket before it is taken from the pack. If GetItem then
    // returns 1, the cursor and window are fitted to the pack's count again.
    at(rt, sf_app_HvCanvas_trade_box, n) = e;
    if (GetItem(rt, 0, 1, e) == 1) keep_window(sf_app_HvCanvas_pack_cnt, sf_app_HvCanvas_list_top, sf_app_HvCanvas_list_cur);
    n += 1;
  } else if (mode == 0) {
    // Takes back the chip added last. n must be above 0: the soft key tests this, and the refusal
    // in state 1 comes just after a chip was added.
    n -= 1;
    GetItem(rt, 0, 0, at(rt, sf_app_HvCanvas_trade_box, n));
    at(rt, sf_app_HvCanvas_trade_box, n) = 0;
  }
}

}  // namespace vyr::VYR_NS::HvCanvas
