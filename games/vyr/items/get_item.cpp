// HvCanvas.GetItem: every gain or loss of money, chips and items, with the
// pack list kept in step when a chip entry starts or stops being owned.
#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"
#include "games/vyr/hooks.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {

constexpr int32_t kMoneyMax = 9999999;
constexpr int32_t kPackLen = 585;

int32_t count_of(DojaRuntime& rt, int32_t entry) { return (at(rt, sf_app_HvCanvas_tip_list, entry) >> 16) & 255; }

int32_t money(int32_t& balance, int32_t delta) {
  // A payment larger than the balance is refused whole: not every caller
  // (an event's take) puts the balance back, and Save would store it below 0.
  if (balance + delta < 0) return -1;
  balance += delta;
  if (balance > kMoneyMax) balance = kMoneyMax;
  return 0;
}

int32_t give_chip(DojaRuntime& rt, int32_t v) {
  if (v == 0) return 0;
  int32_t& word = at(rt, sf_app_HvCanvas_tip_list, v);
  // Registered even when the pack count is full.
  TipCollect(rt, (word >> 8) & 255);
  if (count_of(rt, v) >= 99) return -1;
  word += 0x10000;
  if (count_of(rt, v) != 1) return 0;
  const int32_t old = sf_app_HvCanvas_pack_cnt;
  sf_app_HvCanvas_pack_cnt += 1;
  if (sf_app_HvCanvas_scene == 4) {
    // Put back in the VOD menu: at the end, so the list the player edits
    // does not shift under the cursor.
    at(rt, sf_app_HvCanvas_pack, old) = v;
  } else {
    for (int32_t i = old; i > 0; --i) at(rt, sf_app_HvCanvas_pack, i) = at(rt, sf_app_HvCanvas_pack, i - 1);
    at(rt, sf_app_HvCanvas_pack, 0) = v;
  }
  return 0;
}

int32_t take_chip(DojaRuntime& rt, int32_t v) {
  if (v == 0) return 0;
  int32_t& word = at(rt, sf_app_HvCanvas_tip_list, v);
  if (count_of(rt, v) == 0) return -1;
  word -= 0x10000;
  if (count_of(rt, v) > 0) return 0;
  sf_app_HvCanvas_pack_cnt -= 1;
  int32_t k = 0;
  for (int32_t t = 0; t < kPackLen; ++t) {
    const int32_t e = at(rt, sf_app_HvCanvas_pack, t);
    if (count_of(rt, e) > 0) at(rt, sf_app_HvCanvas_pack, k++) = e;
  }
  return sf_app_HvCanvas_pack_cnt > 0 ? 1 : 0;
}

void hp_gain(DojaRuntime& rt) {
  const int32_t eff = sf_app_HvCanvas_status;
  int32_t base = sf_app_HvCanvas_max_hp;
  for (int32_t r = 25; r <= 30; ++r) base -= at(rt, eff, r) * NameRec_value(rt, at(rt, sf_app_HvCanvas_skill_rec, r));
  const bool halved = at(rt, eff, 18) != 0;
  if (halved) base *= 2;
  const int32_t gain = base + 20 > 1000 ? 0 : 20;
  sf_app_HvCanvas_max_hp += gain;
  sf_app_HvCanvas_now_hp += gain;
  if (halved) {
    sf_app_HvCanvas_max_hp -= gain / 2;
    sf_app_HvCanvas_now_hp -= gain / 2;
  }
  if (sf_app_HvCanvas_max_hp > 2000) sf_app_HvCanvas_max_hp = 2000;
}

}  // namespace

int32_t GetItem(DojaRuntime& rt, int32_t kind, int32_t mode, int32_t value) {
  const int32_t v = assist_scale_item_zenny(rt, kind, mode, value);
  const int32_t s = 1 - 2 * mode;
  switch (kind) {
    case 0: return mode == 0 ? give_chip(rt, v) : take_chip(rt, v);
    case 1: return money(sf_app_HvCanvas_zenny, s * v);
    case 2: return money(sf_app_HvCanvas_piece_cnt, s * v);
    case 3: {
      int32_t& n = at(rt, sf_app_HvCanvas_skill_cnt, v);
      int32_t r = 0;
      if (mode == 0) {
        if (n < 99) n += 1;
      } else if (n <= 0) {
        r = -1;
      } else {
        n -= 1;
      }
      ItemListMake(rt, 0);
      return r;
    }
    case 4:
      sf_app_HvCanvas_recov_cnt += s;
      if (sf_app_HvCanvas_recov_cnt > 9) {
        sf_app_HvCanvas_recov_cnt = 9;
        return 1;
      }
      return 0;
    case 5: sf_app_HvCanvas_mem_max += v; return 0;
    case 6: hp_gain(rt); return 0;
    case 7:
      sf_app_HvCanvas_gi7_cnt += 3;
      if (sf_app_HvCanvas_gi7_cnt > 12) sf_app_HvCanvas_gi7_cnt = 12;
      return 0;
    case 8:
      sf_app_HvCanvas_gi8_cnt += 1;
      if (sf_app_HvCanvas_gi8_cnt > 99) sf_app_HvCanvas_gi8_cnt = 99;
      return 0;
    default: return 0;
  }
}

}  // namespace vyr::VYR_NS::HvCanvas
