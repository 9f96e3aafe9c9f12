// The skill board of the VOD menu: 12 cells in 3 columns, each installed
// skill taking as many consecutive cells as its size. The installed skills'
// colours decide the navi's skill colour.
#include "games/qeb/classes.h"
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace {

int32_t skill_size(DojaRuntime& rt, int32_t owned) { return NameRec_size(rt, at(rt, sf_app_HvCanvas_part_name, owned & 0xFF)); }
// An item_tbl entry packs the record number in bits 0 to 7, the colour in bits 8 to 15 and the
// count in stock in bits 16 to 23.
int32_t colour_of(int32_t owned) { return (owned >> 8) & 0xFF; }

}  // namespace

// Picks the colour that covers the most cells. Ties are settled on the cycle 1, 2, 3, 4, 1: a run
// of neighbours gives its last colour, while an opposite pair or a four-way tie, such as an empty
// board, gives 0.
int32_t SkillColCalc(DojaRuntime& rt) {
  int32_t t[5];
  for (int32_t c = 1; c <= 4; ++c) t[c] = at(rt, sf_app_HvCanvas_vod_slot_d, c);
  int32_t best = 1;
  for (int32_t c = 2; c <= 4; ++c)
    if (t[c] > t[best]) best = c;
  bool marked[5] = {};
  int32_t m = 0;
  for (int32_t c = 1; c <= 4; ++c) {
    marked[c] = t[c] == t[best];
    m += marked[c];
  }
  if (m == 1) return best;
  if (m == 4) return 0;
  // With one colour left out, the one just before it on the cycle wins: if 2 is unmarked, the run
  // is 3, 4, 1 and the result 1.
  if (m == 3) {
    int32_t u = 1;
    while (marked[u]) ++u;
    return u == 1 ? 4 : u - 1;
  }
  int32_t a = 1;
  while (!marked[a]) ++a;
  int32_t b = a + 1;
  while (!marked[b]) ++b;
  if (b == a + 1) return b;
  if (b == a + 2) return 0;
  return 1;  // 4 then 1 around the cycle
}

int32_t SkillSet(DojaRuntime& rt, int32_t index) {
  int32_t& e = at(rt, sf_app_HvCanvas_item_tbl, index);
  const int32_t size = skill_size(rt, e);
  // Refusing before the first write leaves the board and the stock untouched.
  if (sf_app_HvCanvas_vod_slot_max < size + sf_app_HvCanvas_vod_slot_use) return -1;
  at(rt, sf_app_HvCanvas_vod_slot_d, colour_of(e)) += size;
  int32_t slot = 0;
  for (int32_t k = 0; k < 12; ++k) {
    if (at(rt, sf_app_HvCanvas_vod_slot_c, k) == 0) {
      at(rt, sf_app_HvCanvas_vod_slot_c, k) = 1;
      slot = k;
      break;
    }
  }
  // The tag joins the item index with a serial number from vod_slot_c, so two copies of one skill
  // stay distinct: item 5 gives 261 with serial 0 and 517 with serial 1. The index must fit in the
  // low byte, from which SkillRemove reads it back.
  for (int32_t r = 0; r < size; ++r) at(rt, sf_app_HvCanvas_vod_slot_a, sf_app_HvCanvas_vod_slot_use + r) = index + 256 * (slot + 1);
  at(rt, sf_app_HvCanvas_vod_slot_b, sf_app_HvCanvas_vod_slot_cnt) = index;
  sf_app_HvCanvas_vod_slot_cnt += 1;
  sf_app_HvCanvas_vod_slot_use += size;
  e -= 65536;
  if (((e >> 16) & 0xFF) == 0) ItemListMake(rt, 1);
  sf_app_HvCanvas_vod_slot_col = SkillColCalc(rt);
  return sf_app_HvCanvas_vod_slot_col;
}

void SkillRemove(DojaRuntime& rt, int32_t cell) {
  const int32_t v = at(rt, sf_app_HvCanvas_vod_slot_a, cell);
  if (v < 1) return;
  at(rt, sf_app_HvCanvas_vod_slot_c, (v >> 8) - 1) = 0;
  // Counts the runs of equal tags before the removed one. Cells are filled in installation order,
  // so k is the skill's position in vod_slot_b: after runs of 2 and 3 cells, k is 2.
  int32_t k = 0;
  int32_t prev = -1;
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t a = at(rt, sf_app_HvCanvas_vod_slot_a, i);
    if (a == v) break;
    if (a != prev) {
      prev = a;
      k += 1;
    }
  }
  at(rt, sf_app_HvCanvas_vod_slot_b, k) = -1;
  int32_t n = 0;
  for (int32_t i = 0; i < 12; ++i) {
    if (at(rt, sf_app_HvCanvas_vod_slot_a, i) == v) {
      at(rt, sf_app_HvCanvas_vod_slot_a, i) = 0;
      n += 1;
    }
  }
  sf_app_HvCanvas_vod_slot_cnt -= 1;
  sf_app_HvCanvas_vod_slot_use -= n;
  int32_t& e = at(rt, sf_app_HvCanvas_item_tbl, v & 0xFF);
  at(rt, sf_app_HvCanvas_vod_slot_d, colour_of(e)) -= n;
  auto compact = [&](int32_t array, auto keep) {
    int32_t w = 0;
    for (int32_t i = 0; i < 12; ++i) {
      const int32_t x = at(rt, array, i);
      if (keep(x)) at(rt, array, w++) = x;
    }
    for (; w < 12; ++w) at(rt, array, w) = -1;
  };
  // Freed cells hold 0 here, but in vod_slot_b 0 is a valid item index, so the two tests differ.
  // Closing the gaps keeps the used cells at the front, where SkillSet appends.
  compact(sf_app_HvCanvas_vod_slot_a, [](int32_t x) { return x != 0; });
  compact(sf_app_HvCanvas_vod_slot_b, [](int32_t x) { return x >= 0; });
  e += 65536;
  // A count of 1 means the stock was 0 before, the same boundary at which SkillSet calls
  // ItemListMake.
  if (((e >> 16) & 0xFF) == 1) ItemListMake(rt, 1);
  sf_app_HvCanvas_vod_slot_col = SkillColCalc(rt);
}

void SkillListDraw(DojaRuntime& rt) {
  for (int32_t k = 0; k < sf_app_HvCanvas_vod_slot_use; ++k) {
    const int32_t e = at(rt, sf_app_HvCanvas_item_tbl, at(rt, sf_app_HvCanvas_vod_slot_a, k) & 0xFF);
    SprDraw(rt, 51 + colour_of(e), e & 0xFF, 16 + 19 * (k % 3), 52 + 20 * (k / 3), 0);
  }
}

// Marks the whole skill that covers the cell, in the colour already set on scr_g.
void SkillSlotDraw(DojaRuntime& rt, int32_t cell) {
  const int32_t v = at(rt, sf_app_HvCanvas_vod_slot_a, cell);
  if (v < 1) return;
  for (int32_t k = 0; k < 12; ++k)
    if (at(rt, sf_app_HvCanvas_vod_slot_a, k) == v) fill_rect(rt, sf_app_HvCanvas_scr_g, 14 + 19 * (k % 3), 50 + 20 * (k / 3), 18, 18);
}

}  // namespace qeb::QEB_NS::HvCanvas
