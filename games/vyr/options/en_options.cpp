// The EN build's own options, kept in the system block: Raradu ZAV Udad
// (sys_data[99]), Sound (sys_data[53]) and Backgrounds (sys_data[98]). The
// options menu's cursor row is title_sel.
#include "games/vyr/data/data_common.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

#if VYR_BUILD_EN

void EnOptLoad(DojaRuntime& rt) {
  sf_app_HvCanvas_snd_vol = sys(rt, 53);
  sf_app_HvCanvas_bas_max_flg = sys(rt, 99);
  sf_app_HvCanvas_bg_off_flg = sys(rt, 98);
}

void EnOptReset(DojaRuntime& rt) {
  sf_app_HvCanvas_snd_vol = sys(rt, 53) = 2;
  sf_app_HvCanvas_bas_max_flg = sys(rt, 99) = 0;
  sf_app_HvCanvas_bg_off_flg = sys(rt, 98) = 0;
}

int32_t EnOptToggle(DojaRuntime& rt) {
  const int32_t row = sf_app_HvCanvas_title_sel;
  if (row == 0 || row == 2) {
    int32_t& flag = row == 0 ? sf_app_HvCanvas_bas_max_flg : sf_app_HvCanvas_bg_off_flg;
    flag ^= 1;
    sys(rt, row == 0 ? 99 : 98) = flag;
    SysSave(rt);
    return 1;
  }
  return row - 1;
}

void EnOptValDraw(DojaRuntime& rt) {
  const int32_t texts = sf_app_HvCanvas_opt_str;
  StrDraw(rt, at(rt, texts, 7 + 4 * sf_app_HvCanvas_bas_max_flg), 158, 41);
  StrDraw(rt, at(rt, texts, 7 + sf_app_HvCanvas_snd_vol), 158, 59);
  StrDraw(rt, at(rt, texts, 11 - 4 * sf_app_HvCanvas_bg_off_flg), 158, 77);
}

#endif

}  // namespace vyr::VYR_NS::HvCanvas
