// The EN build's own layout helpers: measured column steps, right-aligned
// text, and the two values of its options menu with the Raradu ZAV Udad row.
#include "games/qeb/build.h"

#if QEB_BUILD_EN
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"


namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;

int32_t StrWidth(DojaRuntime& rt, int32_t n) {
  int32_t space = tovra::new_string(rt, " ");
  return n * 13 * string_width(rt, sf_app_HvCanvas_font, space);
}

void StrDrawRight(DojaRuntime& rt, int32_t text, int32_t x, int32_t y) {
  int32_t w = string_width(rt, sf_app_HvCanvas_font, text);
  StrDraw(rt, text, x - w, y);
}

void OptValueDraw(DojaRuntime& rt) {
  StrDraw(rt, *iaload(rt, sf_app_HvCanvas_opt_str, sf_app_HvCanvas_snd_lv + 6), 158, 63);
  StrDraw(rt, *iaload(rt, sf_app_HvCanvas_opt_str, sf_app_HvCanvas_bas_max_flg + 9), 158, 42);
}

int32_t BusterMaxToggle(DojaRuntime& rt) {
  if (sf_app_HvCanvas_menu_cur != 0) return sf_app_HvCanvas_menu_cur - 1;
  sf_app_HvCanvas_bas_max_flg = 1 - sf_app_HvCanvas_bas_max_flg;
  *iaload(rt, sf_app_HvCanvas_sys_blk, 70) = sf_app_HvCanvas_bas_max_flg;
  SysSave(rt);
  return 1;
}

}  // namespace qeb::QEB_NS::HvCanvas
#endif
