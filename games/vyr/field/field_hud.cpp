// The field scenes' shared pieces: the map name plate, the place-name box,
// the portrait row, the HP box and the rarity-weighted random chip.
#include "games/vyr/data/data_common.h"
#include "games/common/jlib.h"
#include "games/vyr/field/net_view.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {


int32_t next_int(DojaRuntime& rt) { return tovra::games::random_next_int(rt, sf_app_HvCanvas_rnd); }

}  // namespace

void MapNameDraw(DojaRuntime& rt) {
  fill_screen(rt, 0, 0, 0, 69, 1, 169, 18);
  // Sets no colour of its own and so depends on what the fill above left in scr_g.
  fill_rect(rt, sf_app_HvCanvas_scr_g, 70, 2, 169, 18);
  fill_screen(rt, 255, 255, 255, 70, 2, 167, 16);
  set_rgb(rt, sf_app_HvCanvas_scr_g, 0, 0, 0);
  const int32_t name = at(rt, sf_app_HvCanvas_map_str, sf_app_HvCanvas_map_no);
  const int32_t w = string_width(rt, sf_app_HvCanvas_font, name);
  // Centres the name in 167 pixels: a width of 67 starts at 71 + 50 = 121.
  StrDraw(rt, name, 71 + (167 - w) / 2, 16);
}

void PlaceNameDraw(DojaRuntime& rt, int32_t, int32_t name, int32_t x, int32_t y) {
  fill_screen(rt, 0, 0, 0, x + 5, y, 118, 18);
  fill_screen(rt, 119, 125, 124, x + 5, y + 1, 118, 16);
  fill_screen(rt, 255, 255, 255, x + 5, y + 2, 118, 14);
  set_rgb(rt, sf_app_HvCanvas_scr_g, 0, 0, 0);
  const int32_t w = string_width(rt, sf_app_HvCanvas_font, name);
  StrDraw(rt, name, x + (128 - w) / 2, y + 15);
  // The end caps are drawn last and cover the ends of the bars; the right one is the same cell
  // flipped.
  SprDraw(rt, 63, 26, x, y, 0);
  FlipSprDrawBuf(rt, 63, 26, x + 118, y, 0, 1);
}

int32_t FaceRowDraw(DojaRuntime& rt, int32_t face0, int32_t face1, int32_t face2, int32_t face3) {
  int32_t v[4] = {face0, face1, face2, face3};
  int32_t n = 0;
  for (int32_t i = 0; i < 4; ++i) {
    // 50, 150 and so on mark an empty place. Faces are packed to the front, so 3, 50, 30, 50
    // becomes 3, 30 with n = 2; n does not pass i, so no unread value is overwritten.
    if (v[i] % 100 == 50) continue;
    v[n] = v[i];
    if (i == 3 && v[n] > 25) v[n] += 100;
    n += 1;
  }
  // Row n - 1 of machi_tbl holds the positions for n faces. Drawing backwards leaves the first
  // face on top, and with n = 0 the loop does not run, so row -1 is not read.
  for (int32_t h = n - 1; h >= 0; --h) WinDraw2(rt, v[h], at(rt, sf_app_HvCanvas_machi_tbl, n - 1, h), 110);
  return n;
}

int32_t TipRandom(DojaRuntime& rt, int32_t table) {
  static constexpr int32_t kThreshold[3][4] = {{34, 54, 63, 64}, {8, 26, 51, 63}, {0, 12, 37, 62}};
  // r is 0 to 63, and the rank is 1 plus the thresholds it has reached. In row 0, r = 60 passes 34
  // and 54 and gives rank 3; the 64 there rules out rank 5, and the 0 in row 2 rules out rank 1.
  const int32_t r = (next_int(rt) >> 1) & 0x3F;
  int32_t rank = 1;
  for (int32_t t : kThreshold[table]) rank += t <= r ? 1 : 0;
  const int32_t tbl = sf_app_HvCanvas_trader_tbl;
  int32_t list[283];
  int32_t count = 0;
  // A table without an entry of the drawn rank or any lower one gives no
  // chip instead of searching for ever.
  for (; rank > 0 && count == 0; --rank)
    for (int32_t j = 0; j < 283; ++j) {
      const int32_t v = at(rt, tbl, j);
      // Bits 16-19 hold the rank and the low 16 bits the chip; an entry with a chip of 0 is empty.
      if (((v >> 16) & 0xF) == rank && (v & 0xFFFF) != 0) list[count++] = j;
    }
  if (count == 0) return 0;
  // The shift clears the sign bit, so the index lies in 0..count - 1.
  const int32_t k = tovra::java::rem_i32(tovra::java::iushr(next_int(rt), 1), count);
  return at(rt, tbl, list[k]) & 0xFFFF;
}

void HpBoxDraw(DojaRuntime& rt, int32_t hp, int32_t x, int32_t y) {
  if (hp < 0) hp = 0;
  fill_screen(rt, 255, 255, 255, x, y + 42, 40, 20);
  // The box turns red at a quarter of the maximum or less: with max_hp 100, 26 is still normal and
  // 25 is red.
  if (sf_app_HvCanvas_max_hp < 4 * hp)
    fill_screen(rt, 56, 80, 104, x + 2, y + 44, 36, 16);
  else
    fill_screen(rt, 204, 0, 0, x + 2, y + 44, 36, 16);
  NumDraw(rt, hp, x + 4, y + 47, 32, 1, 1);
}

}  // namespace vyr::VYR_NS::HvCanvas
