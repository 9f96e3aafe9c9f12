// The fixed parts of the shop and chip trader screens, painted once before
// the scene opens: the whole background into back_img, the boxes that the
// scenes lay over their panels into back2_img.
#include "games/vyr/data/data_common.h"
#include "games/vyr/shell/message_box.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {

struct Fill {
  int32_t r, g, b, x, y, w, h;
};

void fills(DojaRuntime& rt, int32_t gr, std::initializer_list<Fill> list) {
  for (const Fill& f : list) {
    tovra::games::set_rgb(rt, gr, f.r, f.g, f.b);
    tovra::games::fill_rect(rt, gr, f.x, f.y, f.w, f.h);
  }
}

// The right-hand column of the shop, in the background and in the overlay.
void shop_column(DojaRuntime& rt, int32_t gr, bool overlay) {
  fills(rt, gr, {{104, 216, 248, 189, 0, 50, 127}, {16, 136, 232, 190, 1, 49, 126}, {64, 192, 224, 190, 1, 48, 125}});
  if (overlay) {
    SprDrawClip(rt, 58, 94, 192, 14);
  } else {
    SprDraw(rt, 58, 94, 192, 14, 1);
  }
  fills(rt, gr, {{16, 80, 104, 193, 27, 43, 63}, {16, 80, 104, 193, 93, 43, 17}});
}

}  // namespace

void ShopBgDraw(DojaRuntime& rt, int32_t) {
  const int32_t g = sf_app_HvCanvas_back_g;
  message_box(rt, g);
  fills(rt, g,
        {{128, 176, 192, 0, 0, 240, 160},
         {40, 96, 136, 0, 0, 240, 128},
         {168, 208, 208, 1, 0, 188, 127},
         {88, 128, 168, 2, 126, 187, 1},
         {96, 160, 192, 2, 1, 187, 125},
         {208, 240, 248, 6, 8, 179, 112},
         {184, 224, 232, 6, 24, 179, 16},
         {184, 224, 232, 6, 56, 179, 16},
         {184, 224, 232, 6, 88, 179, 16}});
  shop_column(rt, g, false);
  SprDraw(rt, 58, 95, 195, 29, 1);
  SprDraw(rt, 58, 96, 195, 48, 1);
  SprDraw(rt, 58, 97, 195, 67, 1);
  SprDraw(rt, 58, 98, 195, 95, 1);
  fills(rt, g, {{255, 255, 255, 151, 130, 86, 28}, {0, 184, 72, 152, 131, 84, 9}, {16, 80, 104, 152, 140, 84, 17}});
  // The money box names the currency the goods are paid in.
  const bool pieces = sf_app_HvCanvas_shop_money == 1;
  SprDraw(rt, 58, pieces ? 21 : 20, 154, 133, 1);
  SprDraw(rt, 58, pieces ? 25 : 24, 225, 147, 1);
  shop_column(rt, sf_app_HvCanvas_back2_g, true);
}

void TraderBgDraw(DojaRuntime& rt, int32_t) {
  const int32_t g = sf_app_HvCanvas_back_g;
  message_box(rt, g);
  fills(rt, g, {{0, 120, 48, 0, 0, 240, 16}, {8, 184, 112, 0, 16, 240, 144}});
  SprDraw(rt, 58, 0, 136, 8, 1);
  SprDraw(rt, 58, 34, 7, 6, 1);
  FrameDraw(rt, 1, 0, 19, 240, 139, 1);
  fills(rt, g,
        {{64, 192, 224, 5, 24, 230, 129},
         {16, 80, 104, 6, 37, 175, 112},
         {104, 216, 248, 185, 41, 3, 104},
         {16, 80, 104, 185, 41, 2, 104}});
  tovra::games::set_rgb(rt, g, 255, 255, 255);
  StrDrawBuf(rt, at(rt, sf_app_HvCanvas_str_tbl, 7), 135, 34);
  SprDraw(rt, 58, 105, 159, 150, 1);
  SprDraw(rt, 58, 106, 176, 150, 1);
  fills(rt, g, {{255, 255, 255, 186, 19, 49, 15}, {16, 80, 104, 187, 20, 47, 13}, {16, 80, 104, 199, 37, 35, 112}});
  SprDraw(rt, 58, 145, 193, 89, 1);
  const int32_t o = sf_app_HvCanvas_back2_g;
  fills(rt, o, {{255, 255, 255, 45, 64, 150, 58}, {0, 120, 48, 47, 66, 146, 18}, {0, 184, 72, 47, 84, 146, 36}});
  SprDrawClip(rt, 58, 149, 50, 70);
  SprDrawClip(rt, 58, 98, 128, 70);
  SprDrawClip(rt, 58, 95, 50, 106);
  SprDrawClip(rt, 58, 97, 128, 106);
}

}  // namespace vyr::VYR_NS::HvCanvas
