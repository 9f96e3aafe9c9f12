// The lists the shop, chip list and chip trader screens work on:
// HvCanvas.ShopLoad (a shop's goods and first stock, or the chip list) and
// HvCanvas.TraderTblLoad (a trader table with each chip's rank).
#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

void ShopLoad(DojaRuntime& rt, int32_t canvas, int32_t n) {
  sf_app_HvCanvas_shop_no = n;
  const int32_t buf = tovra::new_byte_array(rt, 4);
  try {
    if (n < 9) {
      sf_app_HvCanvas_shop_money = n / 7;
      const int32_t in = DataOpen(rt, 34);
      if (at(rt, sf_app_HvCanvas_shop_stock, 0, 0) == 0) {
        // The start stock, set once: later loads keep what was bought.
        for (int32_t s = 0; s < 9; ++s)
          for (int32_t g = 0; g < 3; ++g) {
            read_array(rt, in, buf);
            for (int32_t k = 0; k < 4; ++k) at(rt, sf_app_HvCanvas_shop_stock, s, 4 * g + k) = tovra::baload(rt, buf, 3 - k);
          }
      } else {
        skip(rt, in, 108);
      }
      skip(rt, in, int64_t{48} * n);
      for (int32_t k = 0; k < 12; ++k) {
        const int32_t w = read_be32(rt, in, buf);
        at(rt, sf_app_HvCanvas_shop_kind, k) = w & 15;
        at(rt, sf_app_HvCanvas_shop_id, k) = (w >> 4) & 1023;
        at(rt, sf_app_HvCanvas_shop_price, k) = (w >> 14) & 0xFFFF;
      }
      close_input(rt, in);
    } else {
      sf_app_HvCanvas_shop_money = 2;
      const int32_t in = DataOpen(rt, 16);
      for (int32_t k = 0; k < 226; ++k) {
        const int32_t w = read_be32(rt, in, buf);
        at(rt, sf_app_HvCanvas_shop_kind, k) = 0;
        at(rt, sf_app_HvCanvas_shop_id, k) = w & 0xFFFF;
        at(rt, sf_app_HvCanvas_shop_price, k) = (w >> 16) & 0xFFFF;
      }
      close_input(rt, in);
    }
    java_gc(rt);
  } catch (const JavaException&) {
    // The lists keep what was read.
  }
  sf_app_HvCanvas_list_top = 0;
  sf_app_HvCanvas_list_cur = 0;
  ShopListMake(rt, canvas);
}

void TraderTblLoad(DojaRuntime& rt, int32_t canvas, int32_t n) {
  sf_app_HvCanvas_trade_need = n == 1 ? 10 : 3;
  try {
    const int32_t in = DataOpen(rt, 17);
    const int32_t buf = tovra::new_byte_array(rt, 4);
    skip(rt, in, int64_t{2176} * n);
    for (int32_t i = 0; i < 544; ++i) {
      const int32_t w = read_be32(rt, in, buf);
      const int32_t c = (at(rt, sf_app_HvCanvas_tip_list, w) >> 8) & 255;
      at(rt, sf_app_HvCanvas_trader_tbl, i) = (vyr::Tip_icon(rt, at(rt, sf_app_HvCanvas_tip, c)) << 16) + w;
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
    // The table keeps what was read.
  }
  sf_app_HvCanvas_list_top = 0;
  sf_app_HvCanvas_tip_sel = -1;
  sf_app_HvCanvas_list_cur = 0;
  if (n < 2) TipSort(rt, canvas, 5);
}

}  // namespace vyr::VYR_NS::HvCanvas
