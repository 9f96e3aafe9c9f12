// What the battle scene's files share: the key bits, the drawing calls the
// battle makes beyond the helper layer, and the phases of BattleMain that
// live in their own files.
#pragma once
#include <cstdint>

#include "games/common/jlib.h"
#include "games/common/keys.h"
#include "games/vyr/battle/battle_util.h"

namespace vyr::VYR_NS::battle {

namespace keys = tovra::games::keys;

// The banner heights of the victory and defeat banners, frame by frame.
inline constexpr int32_t kBannerHeights[15] = {4, 9, 16, 18, 16, 16, 16, 16, 16, 16, 16, 16, 16, 9, 4};

inline void draw_scaled(DojaRuntime& rt, int32_t g, int32_t image, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                        int32_t sy, int32_t sw, int32_t sh) {
  tovra::games::draw_scaled_image(rt, g, image, dx, dy, dw, dh, sx, sy, sw, sh);
}
inline void draw_rect(DojaRuntime& rt, int32_t g, int32_t x, int32_t y, int32_t w, int32_t h) {
  tovra::games::draw_rect(rt, g, x, y, w, h);
}
inline int32_t img(DojaRuntime& rt, int32_t n) { return tovra::games::at(rt, sf_app_HvCanvas_spr_img, n); }
// The black bars above and below the battle area.
inline void black_bars(DojaRuntime& rt) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  tovra::games::set_rgb(rt, g, 0, 0, 0);
  tovra::games::fill_rect(rt, g, 0, 0, 240, 40);
  tovra::games::fill_rect(rt, g, 0, 200, 240, 40);
}
// The field picture on the screen: the back buffer, or the English build's
// own background.
inline void field_picture(DojaRuntime& rt, int32_t mode) {
#if VYR_BUILD_EN
  HvCanvas::EnBgDraw(rt, mode);
#else
  (void)mode;
  tovra::games::draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back_img, 0, 0);
#endif
}
// Waits on the runtime's clock (a fast-forward run does not wait in real
// time) until ms have passed since the victory melody began.
inline void wait_since_end(DojaRuntime& rt, int64_t ms) {
  while (tovra::games::java_current_time_millis(rt) - sf_app_HvCanvas_end_time < ms) {
  }
}
// The whole field picture on the screen through the off-screen copy that
// holds a standing picture, or the English build's background.
inline void field_through_copy(DojaRuntime& rt) {
#if VYR_BUILD_EN
  HvCanvas::EnBgDraw(rt, 0);
#else
  tovra::games::draw_image(rt, sf_app_HvCanvas_back2_g, sf_app_HvCanvas_back_img, 0, 0);
  tovra::games::draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back2_img, 0, 0);
#endif
}
// One step of the field's fades (the English build dims its own background).
inline void field_fade(DojaRuntime& rt, int32_t canvas, int32_t up, int32_t step, int32_t linear) {
#if VYR_BUILD_EN
  HvCanvas::EnFieldFade(rt, canvas, up, step, linear);
#else
  HvCanvas::FieldDraw(rt, canvas, up, step, linear);
#endif
}
// The folder in use.
inline int32_t battle_folder(DojaRuntime& rt) { return tovra::games::at(rt, sf_app_HvCanvas_folder, sf_app_HvCanvas_fol_no); }

// The custom window: chip entry, folder slot and state of each window slot,
// the picked slots in order, and an entry's chip record and code.
inline int32_t& cus_tip(DojaRuntime& rt, int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_cus_sel, i); }
inline int32_t& folder_idx(DojaRuntime& rt, int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_cus_tmp, i); }
inline int32_t& cus_flg(DojaRuntime& rt, int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_cus_hand, i); }
inline int32_t& sel_slot(DojaRuntime& rt, int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_cus_pa, i); }
inline int32_t chip_id(DojaRuntime& rt, int32_t e) { return (tovra::games::at(rt, sf_app_HvCanvas_tip_list, e) >> 8) & 255; }
inline int32_t chip_code(DojaRuntime& rt, int32_t e) { return tovra::games::at(rt, sf_app_HvCanvas_tip_list, e) & 255; }
inline int32_t tip_rec(DojaRuntime& rt, int32_t id) { return tovra::games::at(rt, sf_app_HvCanvas_tip, id); }
inline int32_t chip_of(DojaRuntime& rt, int32_t e) { return tip_rec(rt, chip_id(rt, e)); }

// Phases of BattleMain after the fighting (battle_end.cpp).
void victory_frame(DojaRuntime& rt, int32_t canvas);
void result_frame(DojaRuntime& rt, int32_t canvas);
void game_over_frame(DojaRuntime& rt, int32_t canvas);
void defeat_frame(DojaRuntime& rt, int32_t canvas);
// Back on the field scene in back_menu after a battle (music, town reload).
void return_to_field(DojaRuntime& rt, int32_t canvas);

}  // namespace vyr::VYR_NS::battle
