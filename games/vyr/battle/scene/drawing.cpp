// The battle's two picture layers: the field (colour and panels) in the
// back buffer with its fades, and the battle objects drawn over it row by
// row; and the navi's HP box.
#include "games/common/battle_limits.h"
#include "games/vyr/battle/battle_util.h"

namespace vyr::VYR_NS::HvCanvas {

using tovra::games::kAttackSlots;
using namespace battle;

namespace {
struct Channel {
  int32_t& c;
  int32_t& bak;
};
}  // namespace

void FieldDraw(DojaRuntime& rt, int32_t, int32_t up, int32_t step, int32_t linear) {
  Channel ch[3] = {{sf_app_HvCanvas_fld_r, sf_app_BtPanel_col_r_bak},
                   {sf_app_HvCanvas_fld_g, sf_app_BtPanel_col_g_bak},
                   {sf_app_HvCanvas_fld_b, sf_app_BtPanel_col_b_bak}};
  if (up != 0) {
    for (Channel& k : ch) {
      if (linear != 0) {
        k.c += tovra::java::div_i32(k.bak, 4);
      } else {
        k.c = tovra::java::div_i32(k.c * 45, 40);
      }
      if (k.c >= 256) k.c = 255;
    }
    // The factor steps do not undo each other: the last step puts the saved
    // colour back.
    if (step == 0) {
      for (Channel& k : ch) k.c = k.bak;
    }
  } else {
    if (step == 0) {
      for (Channel& k : ch) k.bak = k.c;
    }
    for (Channel& k : ch) {
      if (linear != 0) {
        k.c += tovra::java::div_i32(k.bak, -4);
        if (k.c < 0) k.c = 0;
      } else {
        k.c = tovra::java::div_i32(k.c * 4, 5);
      }
    }
  }
  const int32_t g = sf_app_HvCanvas_back_g;
#if VYR_BUILD_EN
  tovra::games::set_rgb(rt, g, 0, 255, 0);
#else
  tovra::games::set_rgb(rt, g, ch[0].c, ch[1].c, ch[2].c);
#endif
  tovra::games::fill_rect(rt, g, 0, 0, 240, 240);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 6; ++x) PanelDraw(rt, panel_at(rt, x, y), -1, 1);
  }
}

void BattleDraw(DojaRuntime& rt, int32_t, int32_t step) {
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 6; ++x) MarkDraw(rt, panel_at(rt, x, y));
  }
  // Lower rows overlap the rows above; within a row: enemies, the player,
  // field objects, attack objects.
  for (int32_t r = 0; r < 3; ++r) {
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t e = ene_at(rt, k);
      if (Ene_on(rt, e) != 0 && Ene_y(rt, e) == r) EneDraw(rt, e, step);
    }
    if (sf_app_Delv_delv_y == r) DelvDraw(rt, sf_app_HvCanvas_delv, step);
    for (int32_t k = 0; k < 6; ++k) {
      const int32_t o = oki_at(rt, k);
      if (Okimono_y(rt, o) == r) ObjDraw(rt, o, step);
    }
    for (int32_t k = 0; k < kAttackSlots; ++k) {
      const int32_t a = ata_at(rt, k);
      if (Ata_y(rt, a) == r) AtaDraw(rt, a, 1, step);
    }
  }
  for (int32_t k = 0; k < kAttackSlots; ++k) AtaDraw(rt, ata_at(rt, k), 2, step);
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t e = ene_at(rt, k);
    if (Ene_on(rt, e) != 0) DelvNumDraw(rt, e);
  }
  tovra::games::set_rgb(rt, sf_app_HvCanvas_scr_g, 0, 0, 0);
  tovra::games::fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 0, 240, 40);
}

}  // namespace vyr::VYR_NS::HvCanvas
