// The English build's own steps of the battle and the custom screen.
#include "games/vyr/battle/scene/scene_steps.h"

#if VYR_BUILD_EN
namespace vyr::VYR_NS::HvCanvas {

using namespace battle;

void EnMarkDraw(DojaRuntime& rt) {
  if (sf_app_HvCanvas_btl_cnt <= 1) SprDraw(rt, 57, 44, 4, 143, 0);
}

// A time record counts only for a version-3 navi fought without an attack
// bonus chip.
int32_t EnBossRecChk(DojaRuntime& rt, int32_t r) {
  return r >= 0 && r < 9 && Ene_lv(rt, ene_at(rt, 0)) == 3 && sf_app_HvCanvas_ata_add == 0 ? 1 : 0;
}

namespace {

// The frame count at the escape prompt: the window behind the question keeps
// the cursor colour of that frame. It only picks a drawing colour, so it is
// no static of the game's snapshot.
int32_t prompt_frame = 0;

}  // namespace

void EnCustomPrompt(DojaRuntime&) {
  sf_app_HvCanvas_esc_mode = 1;
  prompt_frame = sf_app_HvCanvas_frame_cnt;
}

// The whole chip window as the escape question shows it behind itself: the
// hand, the chips picked, the marks and the cursor with its chip's details.
void EnCustomWinDraw(DojaRuntime& rt, int32_t) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  SprDraw(rt, 57, 2, 0, 40, 0);
  HpDraw(rt, sf_app_HvCanvas_delv, 120, 0);
  tovra::games::set_rgb(rt, g, 255, 255, 255);
  const bool opening = sf_app_HvCanvas_btl_cnt < 2;
  if (opening) {
    for (int32_t i = 0; i < sf_app_HvCanvas_ene_cnt; ++i) {
      const int32_t name = tovra::games::at(rt, sf_app_HvCanvas_text_ref, i);
      StrDraw(rt, name, 240 - tovra::games::string_width(rt, sf_app_HvCanvas_font, name) - 5, 13 + 13 * i);
    }
  }
  for (int32_t slot = 0; slot < 5; ++slot) {
    const int32_t e = cus_tip(rt, slot);
    if (e >= 0 && cus_flg(rt, slot) != 0) TipCardDraw(rt, chip_of(rt, e), 16 * slot + 10, 146, 2, TipSelChk(rt, e));
  }
  for (int32_t k = 0; k < sf_app_HvCanvas_cus_cnt; ++k)
    TipCardDraw(rt, chip_of(rt, cus_tip(rt, sel_slot(rt, k))), 98, 66 + 16 * k, 2, 1);
  if (sf_app_HvCanvas_soul_sel != 0) TipCardDraw(rt, tovra::games::at(rt, sf_app_HvCanvas_tip, 263), 98, 66, 2, 1);
  const int32_t f = battle_folder(rt);
  if (Folder_reg_flg(rt, f) != 0 && cus_tip(rt, 0) == tovra::games::at(rt, Folder_tip_ent(rt, f), Folder_reg_no(rt, f)) && opening)
    SprDraw(rt, 57, 44, 4, 143, 0);
  const int32_t p = tovra::java::rem_i32(tovra::java::div_i32(prompt_frame, 3), 2) * 208;
  if (sf_app_HvCanvas_soul_lock != 0) {
    tovra::games::set_rgb(rt, g, p, 255, p);
  } else {
    tovra::games::set_rgb(rt, g, 255, p, 0);
  }
  const int32_t c = sf_app_HvCanvas_cus_cur;
  if (sf_app_HvCanvas_cus_area == 0 && c < 5) {
    draw_rect(rt, g, 16 * c + 8, 144, 15, 15);
    draw_rect(rt, g, 16 * c + 9, 145, 13, 13);
    const int32_t e = cus_tip(rt, c);
    if (e >= 1) {
      const int32_t t = chip_of(rt, e);
      tovra::games::set_rgb(rt, g, 0, 0, 0);
      StrDraw(rt, Tip_name(rt, t), 2, 62);
      TipAtkDraw(rt, t, 18, 77);
      TipCodeDraw(rt, t, chip_code(rt, e), 61, 88, 1);
      TipElemDraw(rt, t, 57, 95);
      TipMarkDraw(rt, t, 33, 123);
    }
    return;
  }
  if (sf_app_HvCanvas_cus_area == 1) {
    draw_rect(rt, g, 90, 151, 26, 21);
    draw_rect(rt, g, 89, 150, 28, 23);
  }
}

// The program advance's name on its row of the commit's list; pa_row is
// pa_len.
void EnPaNameDraw(DojaRuntime& rt, int32_t row) {
  StrDraw(rt, Tip_name(rt, tovra::games::at(rt, sf_app_HvCanvas_tip, sf_app_HvCanvas_pa_no)), 20,
          95 + 18 * (sf_app_HvCanvas_pa_len - row));
}

// The result window, drawn into the back buffer at its screen place.
void EnResultWinDraw(DojaRuntime& rt) {
  tovra::games::draw_region(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back_img, 24, 63, 24, 63, 190, 129);
}

}  // namespace vyr::VYR_NS::HvCanvas
#endif
