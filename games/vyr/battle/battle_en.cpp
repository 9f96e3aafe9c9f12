// The English build's own steps of the battle and the custom screen.
#include "games/vyr/battle/battle_scene.h"

#if VYR_BUILD_EN
namespace vyr::VYR_NS::HvCanvas {

using namespace battle;

void EnMarkDraw(Rt& rt) {
  if (sf_app_HvCanvas_btl_cnt <= 1) SprDraw(rt, 57, 44, 4, 143, 0);
}

// A time record counts only for a version-3 navi fought without an attack
// bonus chip.
int32_t EnBossRecChk(Rt& rt, int32_t r) {
  return r >= 0 && r < 9 && Ene_lv(rt, ene_at(rt, 0)) == 3 && sf_app_HvCanvas_ata_add == 0 ? 1 : 0;
}

// The result window, drawn into the back buffer at its screen place.
void EnResultWinDraw(Rt& rt) {
  jl::draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back_img, 24, 63, 24, 63, 190, 129);
}

}  // namespace vyr::VYR_NS::HvCanvas
#endif
