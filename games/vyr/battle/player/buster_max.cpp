// The EN build's Buster power product with its MAX option.
#include "games/vyr/battle/battle_util.h"
#include "runtime/online_battle.h"

#if VYR_BUILD_EN
namespace vyr::VYR_NS::HvCanvas {

int32_t BusterMaxMul(DojaRuntime& rt, int32_t kind, int32_t power, int32_t bonus) {
  const int32_t product = power * (sf_app_HvCanvas_ata_lv + sf_app_HvCanvas_ata_add + bonus);
  if (kind != 0 || sf_app_HvCanvas_bas_max_flg == 0) return product;
  // The Buster assist already multiplies this shot; MAX never stacks on it.
  if (!tovra::online_battle_owns_game() && assist_buster_mult(rt) > 1) return product;
  return product * 100;
}

}  // namespace vyr::VYR_NS::HvCanvas
#endif
