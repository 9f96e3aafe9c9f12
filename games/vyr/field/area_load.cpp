// HvCanvas.AreaLoad: a Real World town's record made current and the town
// view painted once into the back buffer; HvCanvas.AreaChrChk, the count of
// people present in it.
#include "games/vyr/data/data_common.h"
#include "games/vyr/shell/message_box.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {

// The town frame: sheet 63 cells as (cell, x, y, mirrored), in drawing order.
struct Piece {
  int8_t cell;
  uint8_t x, y, mirrored;
};
// Repeats of an edge cell are evenly spaced except the last, which is pulled in to fit the frame:
// cell 6 steps by 34 from 16 to 186, then sits at 190. Order matters where cells overlap.
constexpr Piece kFrame[58] = {
    {0, 4, 11, 0},    {1, 4, 34, 0},    {1, 4, 56, 0},    {1, 4, 78, 0},    {1, 4, 100, 0},   {1, 4, 120, 0},
    {2, 4, 142, 0},   {3, 224, 11, 0},  {4, 225, 34, 0},  {4, 225, 56, 0},  {4, 225, 78, 0},  {4, 225, 100, 0},
    {4, 225, 120, 0}, {5, 224, 142, 0}, {6, 16, 11, 0},   {6, 50, 11, 0},   {6, 84, 11, 0},   {6, 118, 11, 0},
    {6, 152, 11, 0},  {6, 186, 11, 0},  {6, 190, 11, 0},  {7, 16, 143, 0},  {9, 50, 149, 0},  {9, 84, 149, 0},
    {9, 118, 149, 0}, {9, 152, 149, 0}, {9, 156, 149, 0}, {8, 190, 143, 0}, {16, 26, 56, 0},  {17, 38, 56, 0},
    {18, 26, 69, 0},  {19, 48, 56, 0},  {19, 72, 56, 0},  {19, 96, 56, 0},  {19, 120, 56, 0}, {19, 144, 56, 0},
    {19, 168, 56, 0}, {20, 119, 56, 0}, {21, 26, 111, 0}, {22, 34, 112, 0}, {22, 58, 112, 0}, {22, 82, 112, 0},
    {22, 106, 112, 0}, {22, 130, 112, 0}, {22, 154, 112, 0}, {22, 178, 112, 0}, {22, 182, 112, 0}, {23, 119, 112, 0},
    {24, 26, 79, 0},  {24, 26, 95, 0},  {25, 26, 89, 0},  {16, 202, 56, 1}, {17, 192, 56, 1}, {18, 207, 69, 1},
    {21, 206, 111, 1}, {24, 207, 79, 1}, {24, 207, 95, 1}, {25, 207, 89, 1},
};

// Stages 1..6 of one stage group: bytes 3, 2, 1 of each of its two words.
void read_stages(DojaRuntime& rt, int32_t in, int32_t buf, int32_t table, int32_t slot) {
  for (int32_t half = 0; half < 2; ++half) {
    const int32_t w = read_be32(rt, in, buf);
    // The lowest byte comes first: a word 0x00030201 gives 1, 2, 3 for stages 1 to 3, the second
    // word stages 4 to 6. Column 0 is not written here.
    for (int32_t k = 0; k < 3; ++k) at(rt, table, slot, 1 + 3 * half + k) = (w >> (8 * k)) & 255;
  }
}

// A record is 64 bytes, read strictly in order: 4 of packed fields, 4 * 8 for area_obj, 3 * 8 for
// area_tbl and 4 for area_b.
void read_town(DojaRuntime& rt, int32_t canvas, int32_t no) {
  const int32_t in = SpBlockOpen(rt, 0);
  skip(rt, in, int64_t{64} * no);
  const int32_t buf = tovra::new_byte_array(rt, 4);
  const int32_t d = read_be32(rt, in, buf);
  for (int32_t k = 0; k < 5; ++k) at(rt, sf_app_HvCanvas_area_a, k) = (d >> (5 * k)) & 31;
  for (int32_t slot = 0; slot < 4; ++slot) read_stages(rt, in, buf, sf_app_HvCanvas_area_obj, slot);
  for (int32_t slot = 0; slot < 3; ++slot) read_stages(rt, in, buf, sf_app_HvCanvas_area_tbl, slot);
  // The file has no stage 0. AreaChrChk takes 50 as nobody there, so at stage 0 these slots are
  // empty.
  for (int32_t slot = 0; slot < 3; ++slot) at(rt, sf_app_HvCanvas_area_tbl, slot, 0) = 50;
  read_array(rt, in, buf);
  for (int32_t k = 0; k < 4; ++k) at(rt, sf_app_HvCanvas_area_b, k) = ubyte(rt, buf, 3 - k);
  close_input(rt, in);
  java_gc(rt);
  QuestDataLoad(rt, canvas, 2, no);
}

// Uses machi_no, not the record number given to AreaLoad, so machi_no has to be set before a town
// is loaded.
int32_t stage(DojaRuntime& rt, int32_t slot) {
  return at(rt, sf_app_HvCanvas_chap_map, sf_app_HvCanvas_machi_no, slot);
}

}  // namespace

// Slots 0 and 1 are counted in the result; slot 2 just sets talk_flg. Slot 2 is taken modulo 100,
// so 120 counts as present and 150 as absent.
int32_t AreaChrChk(DojaRuntime& rt) {
  sf_app_HvCanvas_talk_flg = 0;
  int32_t n = 0;
  for (int32_t slot = 0; slot < 2; ++slot)
    if (at(rt, sf_app_HvCanvas_area_tbl, slot, stage(rt, slot)) < 50) ++n;
  if (at(rt, sf_app_HvCanvas_area_tbl, 2, stage(rt, 2)) % 100 < 50) sf_app_HvCanvas_talk_flg = 1;
  return n;
}

int32_t AreaLoad(DojaRuntime& rt, int32_t canvas, int32_t no, int32_t flag) {
  // Set before TblLoad, which turns it to 0 when it starts a record. With flag 0, or a record
  // number below 1, it stays -1 and no event runs.
  sf_app_HvCanvas_ivent_flg = -1;
  if (flag != 0) {
    // A record that cannot be read leaves the statics as far as they got;
    // the town is still shown.
    try {
      read_town(rt, canvas, no);
    } catch (const JavaException&) {
    }
    ImgLoad(rt, sf_app_HvCanvas_machi_no + 2);
    // Slot 3 of area_obj holds event record numbers by stage, so the town's current stage picks
    // the event that starts on entry.
    TblLoad(rt, canvas, at(rt, sf_app_HvCanvas_area_obj, 3, stage(rt, 3)), 0);
  }

  const int32_t g = sf_app_HvCanvas_back_g;
  message_box(rt, g);
  set_rgb(rt, g, 36, 159, 244);
  fill_rect(rt, g, 0, 0, 240, 160);
  set_rgb(rt, g, 123, 195, 251);
  // Grid lines over the blue ground: columns at 15, 31, up to 239, rows at 15, 30, up to 150. The
  // image and frame then go on top.
  for (int32_t i = 0; i < 15; ++i) fill_rect(rt, g, 15 + 16 * i, 0, 1, 160);
  for (int32_t i = 0; i < 10; ++i) fill_rect(rt, g, 0, 15 + 15 * i, 240, 1);
  draw_image(rt, g, at(rt, sf_app_HvCanvas_spr_img, 70), 33, 64);
  for (const Piece& p : kFrame) {
    // The flip mode stays on the graphics object, so it is switched back after a mirrored piece;
    // otherwise the pieces after it would be mirrored too.
    if (p.mirrored) set_flip_mode(rt, g, 1);
    SprDraw(rt, 63, p.cell, p.x, p.y, 1);
    if (p.mirrored) set_flip_mode(rt, g, 0);
  }

  // Counted after the load, so that it uses the new town's table.
  sf_app_HvCanvas_talk_cnt = AreaChrChk(rt);
  sf_app_HvCanvas_vod_st = 0;
  sf_app_HvCanvas_menu_x = 0;
  sf_app_HvCanvas_wipe_mode = 0;
  sf_app_HvCanvas_wipe_cnt = 0;
  sf_app_HvCanvas_key_press = 0;
  return 0;
}

}  // namespace vyr::VYR_NS::HvCanvas
