// The inventory's single grant routine, the chip library, the pack list with
// its sort keys, the labels of goods and the skill list.
#include <algorithm>
#include <vector>

#include "games/qeb/classes.h"
#include "games/common/jlib.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"


namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;

namespace {

// Hands goods to the player and takes them back through GetItem, which picks a rule by kind. Chips
// and skills live in tables of packed words whose bits 16 to 23 count copies; beside each table a
// list holds the row numbers that have a copy, and the two must change together. give_chip and
// take_chip keep the pack list in step, TipSort rebuilds it from the table, and ItemListMake does
// the same for skills. A chip grant also passes through TipCollect, which enters a new chip in the
// library and saves when its class is full.
constexpr int32_t kMaxBalance = 9999999;

// The count fills one byte, so code changes it by adding or subtracting 1 << 16 and the low 16
// bits stay as they were: 0x00020501 holds 2 copies, 0x00030501 holds 3.
int32_t copies(int32_t word) { return (word >> 16) & 255; }

// A Tip record's int field by tip number.
int32_t tip_field(DojaRuntime& rt, int32_t tip_no, int32_t& (*field)(DojaRuntime&, int32_t)) {
  return field(rt, *iaload(rt, sf_app_HvCanvas_tip, tip_no));
}

// Encodes one code point as one, two or three bytes. TipName passes 64 + code: code 1 gives 65,
// the single byte of A, and code 255 gives 319, the two bytes C4 BF.
std::string utf8_of(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | ((cp >> 12) & 0x0F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

int32_t give_chip(DojaRuntime& rt, int32_t v) {
  int32_t w = *iaload(rt, sf_app_HvCanvas_tip_tbl, v);
  // Runs before the limit test, so a chip refused at 99 copies is still entered in the library.
  TipCollect(rt, (w >> 8) & 255);
  if (copies(w) >= 99) return -1;
  w += 1 << 16;
  *iaload(rt, sf_app_HvCanvas_tip_tbl, v) = w;
  if (copies(w) == 1) {
    const int32_t old = sf_app_HvCanvas_tip_num;
    sf_app_HvCanvas_tip_num += 1;
    if (sf_app_HvCanvas_scene != 4) {
      for (int32_t i = old; i > 0; --i) *iaload(rt, sf_app_HvCanvas_tip_list, i) = *iaload(rt, sf_app_HvCanvas_tip_list, i - 1);
      *iaload(rt, sf_app_HvCanvas_tip_list, 0) = v;
    } else {
      *iaload(rt, sf_app_HvCanvas_tip_list, old) = v;  // the VOD menu keeps its rows and adds at the end
    }
  }
  return 0;
}

// Returns -1 when no copy is held, 0 while copies remain, 1 when the entry left the list and
// others are still there, and 0 again when the pack is now empty. The folder moves correct their
// list window on 1 alone.
int32_t take_chip(DojaRuntime& rt, int32_t v) {
  int32_t w = *iaload(rt, sf_app_HvCanvas_tip_tbl, v);
  if (copies(w) == 0) return -1;
  w -= 1 << 16;
  *iaload(rt, sf_app_HvCanvas_tip_tbl, v) = w;
  if (copies(w) != 0) return 0;
  sf_app_HvCanvas_tip_num -= 1;
  int32_t n = 0;
  // Closes the gap by copying forward the rows that still have copies, in their order. Slots from
  // n on keep old values, so tip_num marks where the list ends.
  for (int32_t i = 0; i < 510; ++i) {
    int32_t e = *iaload(rt, sf_app_HvCanvas_tip_list, i);
    if (copies(*iaload(rt, sf_app_HvCanvas_tip_tbl, e)) != 0) *iaload(rt, sf_app_HvCanvas_tip_list, n++) = e;
  }
  return sf_app_HvCanvas_tip_num != 0 ? 1 : 0;
}

}  // namespace

int32_t GetItem(DojaRuntime& rt, int32_t canvas, int32_t kind, int32_t dir, int32_t val) {
  (void)canvas;
  const int32_t v = assist_scale_item_zenny(rt, kind, dir, val);
  const int32_t s = 1 - 2 * dir;
  switch (kind) {
    case 0:
      if (v == 0) return 0;
      return s > 0 ? give_chip(rt, v) : take_chip(rt, v);
    case 1:
    case 2: {
      int32_t& balance = kind == 1 ? sf_app_HvCanvas_zenny : sf_app_HvCanvas_money2;
      // The balance may end below zero: taking 150 from 100 stores -50 and returns -1. The
      // negative value stays, so a caller that goes on after a refusal must put the old balance
      // back, as the skill exchange does.
      balance = balance + s * v;
      if (balance > kMaxBalance) balance = kMaxBalance;
      return balance < 0 ? -1 : 0;
    }
    case 3: {
      int32_t* w = iaload(rt, sf_app_HvCanvas_item_tbl, v);
      int32_t result = 0;
      if (s > 0) {
        if (copies(*w) < 99) *w += 1 << 16;
      } else if (copies(*w) == 0) {
        result = -1;
      } else {
        *w -= 1 << 16;
      }
      ItemListMake(rt, 0);
      return result;
    }
    case 4:
      sf_app_HvCanvas_get4_cnt += s;
      if (sf_app_HvCanvas_get4_cnt > 9) {
        sf_app_HvCanvas_get4_cnt = 9;
        return 1;
      }
      return 0;
    case 5:
      sf_app_HvCanvas_get5_val += v;
      return 0;
    case 6: {
      // Works back to the base value: the bonuses of parts 23 to 28 come off, and the rest is
      // doubled when part_cnt[22] is set, since the gain is halved then too. With max_hp 250, that
      // part and no bonuses, b is 500, step is 20 and the net rise is 20 - 10 = 10. A base above
      // 980 gives step 0.
      int32_t b = sf_app_HvCanvas_max_hp;
      for (int32_t h = 23; h <= 28; ++h) {
        b -= *iaload(rt, sf_app_HvCanvas_part_cnt, h) * NameRec_hp_bonus(rt, *iaload(rt, sf_app_HvCanvas_part_name, h));
      }
      const bool halved = *iaload(rt, sf_app_HvCanvas_part_cnt, 22) != 0;
      if (halved) b = 2 * b;
      const int32_t step = b + 20 > 1000 ? 0 : 20;
      sf_app_HvCanvas_max_hp += step;
      sf_app_HvCanvas_now_hp += step;
      if (halved) {
        sf_app_HvCanvas_max_hp -= step / 2;
        sf_app_HvCanvas_now_hp -= step / 2;
      }
      if (sf_app_HvCanvas_max_hp > 2000) sf_app_HvCanvas_max_hp = 2000;
      return 0;
    }
    case 7:
      sf_app_HvCanvas_vod_slot_max += 3;
      if (sf_app_HvCanvas_vod_slot_max > 12) sf_app_HvCanvas_vod_slot_max = 12;
      return 0;
    default:
      return 0;
  }
}

void TipCollect(DojaRuntime& rt, int32_t tip) {
  if (tip < 2 || *iaload(rt, sf_app_HvCanvas_lib_flg, tip) != 0) return;
  *iaload(rt, sf_app_HvCanvas_lib_flg, tip) = 1;
  const int32_t t = tip < 125 ? 0 : tip <= 176 ? 1 : tip <= 180 ? 2 : 3;
  int32_t* have = iaload(rt, sf_app_HvCanvas_lib_cnt, t);
  *have += 1;
  if (t == 0) {
    // Class 0 is counted afresh from its flags, which replaces the increment above.
    int32_t n = 0;
    for (int32_t i = 2; i <= 124; ++i) n += *iaload(rt, sf_app_HvCanvas_lib_flg, i) != 0 ? 1 : 0;
    *iaload(rt, sf_app_HvCanvas_lib_cnt, 0) = n;
  }
  const int32_t size = *iaload(rt, sf_app_HvCanvas_lib_max, t);
  if (*iaload(rt, sf_app_HvCanvas_lib_cnt, t) >= size) {
    *iaload(rt, sf_app_HvCanvas_lib_cnt, t) = size;
    *iaload(rt, sf_app_HvCanvas_sys_blk, 59 + t) = 1;
    SysSave(rt);
  }
}

void TipSort(DojaRuntime& rt, int32_t canvas, int32_t key) {
  (void)canvas;
  std::vector<int32_t> rows;
  for (int32_t e = 2; e <= 508; ++e) {
    if (copies(*iaload(rt, sf_app_HvCanvas_tip_tbl, e)) != 0) rows.push_back(e);
  }
  const bool again = key == sf_app_HvCanvas_sort_key;
  // Sort value of an entry and whether larger values come first.
  auto value = [&](int32_t e) -> int32_t {
    const int32_t w = *iaload(rt, sf_app_HvCanvas_tip_tbl, e);
    const int32_t tip_no = (w >> 8) & 255;
    switch (key) {
      // The code is inverted so that a falling sort still lists the codes of one chip upwards:
      // chip 5 gives 1534 for code 1 and 1533 for code 2.
      case 0: return tip_no * 256 + (255 - (w & 255));
      case 1: return tip_field(rt, tip_no, Tip_rank);
      case 2: return w & 255;
      case 3: return tip_field(rt, tip_no, Tip_power);
      case 4: return (tip_field(rt, tip_no, Tip_elem) + 4) % 5;
      case 5: return copies(w);
      default: return tip_field(rt, tip_no, Tip_mb);
    }
  };
  bool sort = key >= 1 && key <= 6;
  bool falling = false;
  if (key == 0 && again) {
    sort = true;
    falling = true;
  } else if (sort) {
    // Keys 3 and 5 begin with the largest value, the others with the smallest; a repeated key
    // turns the direction round.
    const bool falls_first = key == 3 || key == 5;
    falling = falls_first != again;
  }
  if (sort && !rows.empty()) {
    std::vector<std::pair<int32_t, int32_t>> keyed;
    keyed.reserve(rows.size());
    for (int32_t e : rows) keyed.emplace_back(value(e), e);
    std::stable_sort(keyed.begin(), keyed.end(), [falling](const auto& a, const auto& b) {
      return falling ? a.first > b.first : a.first < b.first;
    });
    for (size_t i = 0; i < keyed.size(); ++i) rows[i] = keyed[i].second;
  }
  for (size_t i = 0; i < rows.size(); ++i) *iaload(rt, sf_app_HvCanvas_tip_list, static_cast<int32_t>(i)) = rows[i];
  // After a repeated key -1 is stored, so a third pick in a row counts as a first one and sorts
  // forwards again.
  sf_app_HvCanvas_sort_key = again ? -1 : key;
  sf_app_HvCanvas_sort_cur = key;
  sf_app_HvCanvas_tip_num = static_cast<int32_t>(rows.size());
}

int32_t TipName(DojaRuntime& rt, int32_t canvas, int32_t kind, int32_t val) {
  (void)canvas;
  auto word = [&](int32_t i) { return text(rt, *iaload(rt, sf_app_HvCanvas_vod_str, i)); };
  const std::string number = std::to_string(val);
  std::string label;
  switch (kind) {
    case 0: {
      const int32_t w = *iaload(rt, sf_app_HvCanvas_tip_tbl, val);
      const int32_t code = w & 255;
      label = text(rt, tip_field(rt, (w >> 8) & 255, Tip_name)) + " " +
              (code == 100 ? std::string("*") : utf8_of(static_cast<uint32_t>(64 + code)));
      break;
    }
    case 1: label = number + word(20); break;
    case 2: label = kEnBuild ? number + word(31) : word(30) + number + word(31); break;
    // val indexes part_name here, whereas kind 3 of GetItem takes an item_tbl row.
    case 3: label = text(rt, NameRec_name(rt, *iaload(rt, sf_app_HvCanvas_part_name, val))); break;
    case 4: label = word(2); break;
    case 5: label = word(26) + number; break;
    case 6: label = word(25); break;
    case 7: label = word(27); break;
    default: label = "*"; break;
  }
  return tovra::new_string(rt, std::move(label));
}

void ItemListMake(DojaRuntime& rt, int32_t adjust) {
  int32_t n = 0;
  for (int32_t s = 0; s <= 144; ++s) {
    if (copies(*iaload(rt, sf_app_HvCanvas_item_tbl, s)) != 0) *iaload(rt, sf_app_HvCanvas_item_list, n++) = s;
  }
  sf_app_HvCanvas_item_val = n;
  if (adjust == 0 || n == 0) return;
  // Seven rows are on screen. If 10 rows with the top at 3 shrink to 9, only 6 remain from the top
  // down, so top and cursor both step up one. A single step is enough because one call follows the
  // loss of at most one row.
  if (n >= 7 && n - sf_app_HvCanvas_item_top < 7) {
    sf_app_HvCanvas_item_top -= 1;
    sf_app_HvCanvas_lv_sel -= 1;
  }
  if (sf_app_HvCanvas_lv_sel >= n) sf_app_HvCanvas_lv_sel -= 1;
}

}  // namespace qeb::QEB_NS::HvCanvas
