/*
 * Fixes the numbering of the game's static slots at compile time, for the JP and the EN build
 * alike. The registry include gets the same list and build flag as the header, and the assertions
 * after it compare slot numbers, kinds and counts with literal values, with kEnBuild choosing the
 * number where the builds differ. A slot that moves therefore stops the build, and the checks cost
 * nothing at run time. An entry added to the list shifts the slots after it, so one change there
 * can mean changing many numbers here together.
 */
#include "games/vyr/statics.h"

#include <cstddef>

namespace vyr::VYR_NS {

#define TOVRA_REGISTRY_STATICS "games/vyr/statics.def"
#define TOVRA_REGISTRY_EN VYR_BUILD_EN
#include "games/common/registry_statics_impl.inc"

// The layout that the online battle engine and the verification code rely
// on: the slot count, the five longs and the slots other code names. A name
// listed twice fails to compile as a redefinition.
static_assert(kStaticSlotCount == (kEnBuild ? 442 : 429));

constexpr int count_longs() {
  int n = 0;
  for (char k : kStaticSlotKind) n += k == 'J';
  return n;
}
// With the five position checks below, this count also proves that no other slot is a long: there
// are exactly five, and each is found at its own position.
static_assert(count_longs() == 5);

// Every pinned static is one of the slots asserted below.
constexpr int count_pinned() {
  // Each marked slot adds 1, so marking or unmarking one in the list fails the check until the
  // number is changed too.
  int n = 0;
  for (const auto& s : kStaticInfo) n += s.pinned;
  return n;
}
static_assert(count_pinned() == 33);
static_assert(kStaticSlotKind[kEnBuild ? 62 : 61] == 'J');
static_assert(kStaticSlotKind[kEnBuild ? 120 : 111] == 'J');
static_assert(kStaticSlotKind[kEnBuild ? 219 : 210] == 'J');
static_assert(kStaticSlotKind[kEnBuild ? 234 : 225] == 'J');
static_assert(kStaticSlotKind[kEnBuild ? 360 : 348] == 'J');

// The class ranges: BtPanel 0..14, HvCanvas 15..373 (JP), the rest after.
static_assert(slot_BtPanel_col_r_bak == 0 && slot_BtPanel_bt_unnamed_014 == 14);
static_assert(slot_HvCanvas_svc_url == 15);
static_assert(slot_HvCanvas_zenny + 1 == slot_NameRec_rec_idx);
static_assert(slot_Delv_delv_unnamed_428 == kStaticSlotCount - 1);

// The EN number less the JP one grows with the EN build's own slots: 0 at app_arg, 1 at ata, 9 at
// sys_data, 10 at over_flg, 12 at play_base and 13 at zenny, which matches 442 - 429.
static_assert(slot_HvCanvas_svc_url == (kEnBuild ? 15 : 15));
static_assert(slot_HvCanvas_app_arg == (kEnBuild ? 42 : 42));
static_assert(slot_HvCanvas_ata == (kEnBuild ? 57 : 56));
static_assert(slot_HvCanvas_ata_lv == (kEnBuild ? 59 : 58));
static_assert(slot_HvCanvas_end_time == (kEnBuild ? 62 : 61));
static_assert(slot_HvCanvas_back_menu == (kEnBuild ? 64 : 63));
static_assert(slot_HvCanvas_sys_data == (kEnBuild ? 96 : 87));
static_assert(slot_HvCanvas_font == (kEnBuild ? 117 : 108));
static_assert(slot_HvCanvas_hv_long_111 == (kEnBuild ? 120 : 111));
static_assert(slot_HvCanvas_scr_g == (kEnBuild ? 130 : 121));
static_assert(slot_HvCanvas_net_st == (kEnBuild ? 146 : 137));
static_assert(slot_HvCanvas_ivent_flg == (kEnBuild ? 166 : 157));
static_assert(slot_HvCanvas_key_press == (kEnBuild ? 173 : 164));
static_assert(slot_HvCanvas_machi_no == (kEnBuild ? 197 : 188));
static_assert(slot_HvCanvas_map_no == (kEnBuild ? 200 : 191));
static_assert(slot_HvCanvas_map_sp == (kEnBuild ? 201 : 192));
static_assert(slot_HvCanvas_map_x == (kEnBuild ? 203 : 194));
static_assert(slot_HvCanvas_map_y == (kEnBuild ? 204 : 195));
static_assert(slot_HvCanvas_mes_no == (kEnBuild ? 218 : 209));
static_assert(slot_HvCanvas_mill == (kEnBuild ? 219 : 210));
static_assert(slot_HvCanvas_move_cnt == (kEnBuild ? 222 : 213));
static_assert(slot_HvCanvas_now_bgm == (kEnBuild ? 228 : 219));
static_assert(slot_HvCanvas_now_time == (kEnBuild ? 234 : 225));
static_assert(slot_HvCanvas_over_flg == (kEnBuild ? 245 : 235));
static_assert(slot_HvCanvas_delv == (kEnBuild ? 287 : 277));
static_assert(slot_HvCanvas_scene == (kEnBuild ? 295 : 285));
static_assert(slot_HvCanvas_teki_pt == (kEnBuild ? 344 : 334));
static_assert(slot_HvCanvas_tip == (kEnBuild ? 346 : 336));
static_assert(slot_HvCanvas_play_base == (kEnBuild ? 360 : 348));
static_assert(slot_HvCanvas_src_url == (kEnBuild ? 365 : 353));
static_assert(slot_HvCanvas_warp_cnt == (kEnBuild ? 371 : 359));
static_assert(slot_HvCanvas_zenny == (kEnBuild ? 386 : 373));

#if VYR_BUILD_EN
// The EN build's own statics at their insert points.
static_assert(slot_HvCanvas_bas_max_flg == 50);
static_assert(slot_HvCanvas_bg_area == 68);
static_assert(slot_HvCanvas_bg_cnt == 70 && slot_HvCanvas_bg_tile_img == 76);
static_assert(slot_HvCanvas_opt_help_tbl == 236);
static_assert(slot_HvCanvas_choice_cnt == 352 && slot_HvCanvas_choice_rec == 353);
static_assert(slot_HvCanvas_bg_scx == 380);
#endif

}  // namespace vyr::VYR_NS
