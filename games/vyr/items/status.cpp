// HvCanvas.StatusCalc: the installed skills turned into the player's status,
// then every owned folder checked against the new class limits.
#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {
int32_t& flag(DojaRuntime& rt, int32_t k) { return at(rt, sf_app_HvCanvas_status, k); }
int32_t amount(DojaRuntime& rt, int32_t k) { return NameRec_value(rt, at(rt, sf_app_HvCanvas_skill_rec, k)); }
}  // namespace

// Mode 0 leaves the status without skills, other modes apply the installed list. Mode 2 skips the
// undo step, so max_hp must then hold the base value.
int32_t StatusCalc(DojaRuntime& rt, int32_t mode) {
  int32_t& max_hp = sf_app_HvCanvas_max_hp;
  int32_t& ata = sf_app_HvCanvas_ata_lv;
  int32_t& chg = sf_app_HvCanvas_stat_lv;
  int32_t& mega = sf_app_HvCanvas_stat_c;
  int32_t& giga = sf_app_HvCanvas_stat_b;
  if (mode != 2) {
    // Must run before the flags are cleared, and undoes the later steps in reverse. Base 500 with
    // kind 18 and a bonus of 100 became 250 + 100 = 350; here 350 - 100 = 250, doubled to 500.
    for (int32_t k = 25; k <= 30; ++k) max_hp -= flag(rt, k) * amount(rt, k);
    if (flag(rt, 18) != 0) max_hp *= 2;
  }
  ata = 1;
  chg = 1;
  mega = 5;
  giga = 1;
  for (int32_t k = 0; k <= 30; ++k) flag(rt, k) = 0;
  if (mode != 0) {
    for (int32_t i = 0; i < sf_app_HvCanvas_skill_num; ++i) flag(rt, at(rt, sf_app_HvCanvas_skill_list, i)) += 1;
    if (flag(rt, 18) != 0) {
      max_hp = max_hp / 2;
      flag(rt, 0) += 1;
      flag(rt, 6) = 1;
      mega += 1;
      // Set before the test of flag 10 below, which spreads it to 5, 7, 8 and 9.
      flag(rt, 10) = 1;
      flag(rt, 24) += 1;
    }
    if (flag(rt, 23) != 0) {
      ata += 3;
      chg += 3;
    }
    if (flag(rt, 10) != 0) flag(rt, 5) = flag(rt, 7) = flag(rt, 8) = flag(rt, 9) = 1;
    mega += flag(rt, 2) + 2 * flag(rt, 3);
    giga += flag(rt, 4);
    ata += flag(rt, 19);
    chg += flag(rt, 20);
    if (flag(rt, 21) != 0) ata = 5;
    if (flag(rt, 22) != 0) chg = 5;
    if (ata > 5) ata = 5;
    if (chg > 5) chg = 5;
    for (int32_t k = 25; k <= 30; ++k) max_hp += flag(rt, k) * amount(rt, k);
  }
  // HP is refilled unless back_menu is 3, where it is only cut to the new maximum.
  if (sf_app_HvCanvas_back_menu != 3 || sf_app_HvCanvas_now_hp > max_hp) sf_app_HvCanvas_now_hp = max_hp;
  for (int32_t f = 0; f < sf_app_HvCanvas_folder_cnt; ++f) {
    // FolderChk reads the limits set above; the first failing folder's code is returned.
    const int32_t r = FolderChk(rt, at(rt, sf_app_HvCanvas_folder, f));
    if (r > 0) return r;
  }
  return 0;
}

}  // namespace vyr::VYR_NS::HvCanvas
