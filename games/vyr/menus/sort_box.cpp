// HvCanvas.SortBoxDraw: the folder editor's box of the seven sort keys,
// painted once into the overlay image when the box opens.
#include "games/vyr/data/data_common.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

void SortBoxDraw(DojaRuntime& rt, int32_t) {
  const int32_t g = sf_app_HvCanvas_back2_g;
  struct Fill {
    uint8_t r, gr, b, x, y, w, h;
  };
  static constexpr Fill kFills[5] = {{0, 0, 0, 0, 0, 128, 240},
                                     {96, 96, 96, 3, 27, 55, 123},
                                     {208, 208, 208, 4, 28, 53, 121},
                                     {96, 96, 104, 7, 30, 47, 9},
                                     {117, 117, 117, 7, 40, 47, 107}};
  for (const Fill& f : kFills) {
    set_rgb(rt, g, f.r, f.gr, f.b);
    fill_rect(rt, g, f.x, f.y, f.w, f.h);
  }
  SprDrawClip(rt, 58, 114, 11, 32);
  set_rgb(rt, g, 255, 255, 255);
  for (int32_t i = 0; i < 7; ++i)
    draw_string(rt, g, at(rt, sf_app_HvCanvas_str_tbl, 12 + i), 14,
                53 + 15 * i - font_descent(rt, sf_app_HvCanvas_font));
}

}  // namespace vyr::VYR_NS::HvCanvas
