// The fixed backdrops of the shop, the chip trader, the Viruruduri's list
// screen and the request board, painted once as each screen opens.
#include <array>

#include "games/common/jlib.h"
#include "games/qeb/menus/vod_common.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace {

// Paints the still parts of four screens from fixed coordinates, mixing filled rectangles with
// cells of sprite sheet 44. Later shapes cover earlier ones, so the order of calls forms the
// picture: borders and shadows are what still shows of a larger or shifted rectangle below.
// ShopDraw and NetListDraw share one frame routine with a colour set each, and ShopDraw and
// TraderDraw also prepare panels through sub_g. NetListDraw resets the list cursor and MachiBanner
// goes on to open the request board, so these two change state as well as pixels.
struct Fill {
  int32_t r, g, b, x, y, w, h;
};

void cell(DojaRuntime& rt, int32_t n, int32_t x, int32_t y) { SprDraw(rt, 44, n, x, y, 1); }
void fill(DojaRuntime& rt, int32_t g, const Fill& f) {
  set_rgb(rt, g, f.r, f.g, f.b);
  fill_rect(rt, g, f.x, f.y, f.w, f.h);
}

// The frame the shop and the list screen share, in their own colours.
void list_frame(DojaRuntime& rt, bool shop) {
  struct Step {
    int32_t x, y, w, h;
    std::array<int32_t, 3> shop, list;
  };
  // The steps run from back to front. The box of 215 by 126 on top of the one of 216 by 127 leaves
  // one black pixel along the right and bottom; the next box, shifted to 3,3, leaves one pixel of
  // the second colour along the left and top.
  static constexpr Step kSteps[] = {
      {0, 0, 240, 240, {0, 0, 0}, {0, 0, 0}},
      {2, 2, 236, 158, {168, 168, 168}, {72, 96, 120}},
      {2, 162, 236, 76, {255, 255, 255}, {255, 255, 255}},
      {2, 2, 216, 127, {0, 0, 0}, {0, 0, 0}},
      {2, 2, 215, 126, {168, 168, 168}, {240, 248, 248}},
      {3, 3, 214, 125, {112, 112, 112}, {120, 152, 216}},
      {3, 3, 213, 124, {136, 136, 136}, {200, 224, 248}},
      {7, 7, 205, 116, {248, 240, 200}, {120, 152, 216}},
  };
  const int32_t g = sf_app_HvCanvas_buf_g;
  for (const Step& s : kSteps) {
    const auto& c = shop ? s.shop : s.list;
    fill(rt, g, {c[0], c[1], c[2], s.x, s.y, s.w, s.h});
  }
  if (shop) {
    set_rgb(rt, g, 232, 224, 192);
    // The bands are 32 pixels apart, so they tint every second row of 16 pixels.
    for (int32_t y : {25, 57, 89}) fill_rect(rt, g, 7, y, 205, 16);
  }
  fill(rt, g, {240, 240, 248, 3, 130, 142, 29});
  fill(rt, g, {136, 136, 144, 4, 131, 140, 20});
  fill(rt, g, {96, 96, 104, 4, 151, 140, 7});
}

}  // namespace

void ShopDraw(DojaRuntime& rt) {
  list_frame(rt, true);
  const bool frags = sf_app_HvCanvas_shop_kind == 1;
  cell(rt, 112, 5, 133);
  cell(rt, 113, 76, 133);
  cell(rt, 111, 70, 152);
  cell(rt, 48, 147, 129);
  cell(rt, frags ? 51 : 50, 151, 132);
  if (!(kEnBuild && frags)) cell(rt, frags ? 43 : 42, 222, 146);
  const int32_t g = sf_app_HvCanvas_sub_g;
  // These two panels, 30 pixels apart, repeat the size and colours of the one list_frame paints at
  // 4,131.
  fill(rt, g, {136, 136, 144, 0, 0, 140, 20});
  fill(rt, g, {96, 96, 104, 0, 20, 140, 7});
  SprDrawClip(rt, 44, 117, 1, 2);
  SprDrawClip(rt, 44, 113, 72, 2);
  fill(rt, g, {136, 136, 144, 0, 30, 140, 20});
  fill(rt, g, {96, 96, 104, 0, 50, 140, 7});
}

void NetListDraw(DojaRuntime& rt) {
  list_frame(rt, false);
  cell(rt, 48, 147, 129);
  cell(rt, 51, 151, 132);
  if constexpr (!kEnBuild) cell(rt, 43, 222, 146);
  cell(rt, 113, 5, 132);
  // The five cells stand 26 pixels apart, from x 15 to 119. kind_picker places its marks with the
  // same spacing, so both must change together.
  for (int32_t i = 0; i < 5; ++i) cell(rt, 25 + i, 15 + 26 * i, 141);
  // The skill list uses the same cursor as the chip pack, and a position left from there could lie
  // past the end of this list.
  sf_app_HvCanvas_tip_cur = 0;
  sf_app_HvCanvas_tip_top = 0;
}

void TraderDraw(DojaRuntime& rt) {
  const int32_t g = sf_app_HvCanvas_buf_g;
  cell(rt, 0, 0, 0);
  cell(rt, 91, 8, 8);
  fill(rt, g, {120, 152, 216, 4, 20, 232, 136});
  cell(rt, 1, 4, 28);
  cell(rt, 2, 150, 28);
  fill(rt, g, {200, 224, 248, 7, 37, 224, 112});
  cell(rt, 4, 97, 21);
  cell(rt, 5, 105, 21);
  cell(rt, 5, 156, 21);
  cell(rt, 6, 225, 21);
  fill(rt, g, {255, 255, 255, 181, 21, 43, 15});
  fill(rt, g, {120, 152, 216, 182, 22, 41, 13});
  fill(rt, g, {120, 152, 216, 10, 38, 160, 112});
  fill(rt, g, {120, 152, 216, 186, 38, 35, 112});
  cell(rt, 3, 170, 37);
  cell(rt, 68, 170, 26);
  cell(rt, 69, 170, 144);
  // The word is drawn twice: the darker copy, one pixel to the right, comes first and shows as a
  // shadow.
  set_rgb(rt, g, 32, 40, 81);
  StrDrawBuf(rt, vod::word(rt, 7), 110, 35);
  set_rgb(rt, g, 68, 80, 138);
  StrDrawBuf(rt, vod::word(rt, 7), 109, 35);
  fill(rt, g, {255, 255, 255, 2, 162, 236, 76});
  cell(rt, 107, 181, 90);
  const int32_t g2 = sf_app_HvCanvas_sub_g;
  // The dark box lies two pixels right and down of the light one that follows, which leaves a
  // shadow on the right and bottom edges.
  fill(rt, g2, {40, 40, 40, 2, 2, 150, 58});
  fill(rt, g2, {240, 248, 248, 0, 0, 150, 58});
  fill(rt, g2, {96, 96, 104, 2, 2, 146, 18});
  fill(rt, g2, {136, 136, 144, 2, 20, 146, 36});
  SprDrawClip(rt, 44, 110, 5, 6);
  SprDrawClip(rt, 44, 111, 83, 6);
  SprDrawClip(rt, 44, 112, 3, 41);
  SprDrawClip(rt, 44, 113, 81, 41);
}

void MachiBanner(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_buf_g;
  cell(rt, 0, 0, 0);
  fill(rt, g, {120, 152, 216, 4, 20, 232, 119});
  set_rgb(rt, g, 96, 112, 192);
  for (int32_t i = 0; i < 3; ++i) fill_rect(rt, g, 4, 37 + 34 * i, 232, 17);
  set_rgb(rt, g, 255, 240, 0);
  StrDrawBuf(rt, at(rt, sf_app_HvCanvas_obj_name, 30), 8, 17);
  fill(rt, g, {240, 248, 248, 228, 20, 1, 122});
  fill(rt, g, {200, 224, 248, 4, 139, 232, 17});
  fill(rt, g, {200, 224, 248, 229, 20, 7, 122});
  fill(rt, g, {255, 255, 255, 2, 162, 236, 76});
  cell(rt, 3, 228, 27);
  cell(rt, 68, 229, 15);
  cell(rt, 69, 229, 143);
  sf_app_HvCanvas_yes_no = 0;
  sf_app_HvCanvas_quest_mode = 1;
  // With quest_act set and quest_clr not 1 this block is skipped and quest_cnt stays as it is.
  // Inside it mes_flg becomes 1 and keeps that value on both early returns; only the path to the
  // end of the method sets it to 0.
  if (sf_app_HvCanvas_quest_act == 0 || sf_app_HvCanvas_quest_clr == 1) {
    sf_app_HvCanvas_quest_cur = 0;
    sf_app_HvCanvas_quest_top = 0;
    sf_app_HvCanvas_quest_cnt = 0;
    sf_app_HvCanvas_mes_flg = 1;
    // A completed request is saved by the refresh; a save that fails must
    // not pass unseen.
    sf_app_HvCanvas_io_st = 0;
    QuestSet(rt, canvas);
    if (sf_app_HvCanvas_io_st != 0) {
      vod::show_save_failure(rt, canvas);
      sf_app_HvCanvas_quest_st = 1;
      return;
    }
    if (sf_app_HvCanvas_quest_cnt == 0) {
      mes(rt, 66, 0, 3);
      sf_app_HvCanvas_quest_st = 1;
      return;
    }
  }
  QuestNameLoad(rt, canvas);
  mes(rt, 54, 0, 3);
  // Set again here because the block above may have been skipped, and the cursor would then keep
  // its old place.
  sf_app_HvCanvas_quest_cur = 0;
  sf_app_HvCanvas_quest_top = 0;
  sf_app_HvCanvas_mes_flg = 0;
  sf_app_HvCanvas_quest_st = 3;
}

// The names the event script and the town use for the same painters.
void ShopFrameDraw(DojaRuntime& rt, int32_t) { ShopDraw(rt); }
void TraderFrameDraw(DojaRuntime& rt, int32_t) { TraderDraw(rt); }
void ListFrameDraw(DojaRuntime& rt, int32_t) { NetListDraw(rt); }
void QuestMenuOpen(DojaRuntime& rt, int32_t canvas) { MachiBanner(rt, canvas); }

}  // namespace qeb::QEB_NS::HvCanvas
