/*
 * Generates the storage tables for the game's statics from a registry list and then checks the
 * resulting layout while compiling. The slots form two consecutive blocks, HvCanvas first and Delv
 * after it, so a static added to the first block moves the whole second one. The EN build has four
 * more HvCanvas slots, which is why totals depend on the build and Delv slots are checked relative
 * to their block. Nothing here runs in the game: a registry edit that moves a checked slot stops
 * the build.
 */
#include "games/qeb/statics.h"

#include <cstddef>

namespace qeb::QEB_NS {

// Both macros are inputs to the include that follows, so they must be defined before it: one names
// the registry list, the other passes on which build is compiled.
#define TOVRA_REGISTRY_STATICS "games/qeb/statics.def"
#define TOVRA_REGISTRY_EN QEB_BUILD_EN
#include "games/common/registry_statics_impl.inc"

// The layout that the online battle, the autosave and the verification code
// rely on: the slot count, the three longs and the slots other code names.
static_assert(kStaticSlotCount == (kEnBuild ? 457 : 453));
// The block sizes add up to the total above: 385 + 68 = 453 for JP and 389 + 68 = 457 for EN.
static_assert(kHvCanvasStaticCount == (kEnBuild ? 389 : 385));
// The Delv block has the same size in both builds; the four extra EN statics all lie in the
// HvCanvas block.
static_assert(kDelvStaticCount == 68);

// Being constexpr, the count is worked out by the compiler and can feed the static_assert below.
// 'J' is the Java type letter for long.
constexpr int count_longs() {
  int n = 0;
  for (char k : kStaticSlotKind) n += k == 'J';
  return n;
}
// With the three position checks that follow, this pins down every long: a fourth one, or one that
// changed type, fails here even if no slot moved.
static_assert(count_longs() == 3);
// This slot has the same number in both builds, so the extra EN statics all come after it.
static_assert(kStaticSlotKind[56] == 'J' && slot_HvCanvas_hv_long_056 == 56);
// The distance between the builds grows along the block: one slot here, three at mill and four at
// its end. A new slot number for EN therefore cannot be had by adding 4 to every JP number.
static_assert(slot_HvCanvas_win_mill == (kEnBuild ? 106 : 105) && kStaticSlotKind[slot_HvCanvas_win_mill] == 'J');
static_assert(slot_HvCanvas_mill == (kEnBuild ? 211 : 208) && kStaticSlotKind[slot_HvCanvas_mill] == 'J');
// charge_kind is the fifth Delv slot, 389 in JP and 393 in EN.
static_assert(slot_Delv_charge_kind == kHvCanvasStaticCount + 4);

#if !QEB_BUILD_EN
// Known slots of the JP build (the EN build shifts them by its four statics).
static_assert(slot_HvCanvas_ata == 51);
static_assert(slot_HvCanvas_ata_lv == 53);
static_assert(slot_HvCanvas_back_menu == 58);
static_assert(slot_HvCanvas_boss_flg == 62);
static_assert(slot_HvCanvas_cas_cnt == 64);
static_assert(slot_HvCanvas_cus_gage == 74);
static_assert(slot_HvCanvas_ene == 96);
static_assert(slot_HvCanvas_ivent_flg == 149);
static_assert(slot_HvCanvas_machi_no == 181);
static_assert(slot_HvCanvas_map_no == 189);
static_assert(slot_HvCanvas_map_sp == 190);
static_assert(slot_HvCanvas_map_x == 192);
static_assert(slot_HvCanvas_map_y == 193);
static_assert(slot_HvCanvas_max_hp == 194);
static_assert(slot_HvCanvas_max_sel == 195);
static_assert(slot_HvCanvas_mes_no == 207);
static_assert(slot_HvCanvas_mill == 208);
static_assert(slot_HvCanvas_move_cnt == 211);
static_assert(slot_HvCanvas_now_bgm == 217);
static_assert(slot_HvCanvas_now_hp == 220);
static_assert(slot_HvCanvas_okimono == 230);
static_assert(slot_HvCanvas_over_flg == 233);
static_assert(slot_HvCanvas_panel == 248);
static_assert(slot_HvCanvas_rnd == 278);
// This slot belongs to the HvCanvas block despite its name; the Delv block starts only at 385.
static_assert(slot_HvCanvas_delv == 290);
static_assert(slot_HvCanvas_scene == 295);
static_assert(slot_HvCanvas_stop_cnt == 335);
static_assert(slot_HvCanvas_stop_len == 337);
static_assert(slot_HvCanvas_teki_pt == 350);
static_assert(slot_HvCanvas_stop_tip == 371);
static_assert(slot_HvCanvas_warp_cnt == 373);
// The last slot of the HvCanvas block in JP, one below its count of 385.
static_assert(slot_HvCanvas_zenny == 384);
// From here the checks start again from low numbers and fill gaps in the run above, such as 52
// between ata and ata_lv, so the list as a whole is not in slot order.
static_assert(slot_HvCanvas_ata_cnt == 52);
static_assert(slot_HvCanvas_charge_lv == 68);
static_assert(slot_HvCanvas_show_flg == 70);
static_assert(slot_HvCanvas_btl_sw == 71);
static_assert(slot_HvCanvas_show_wait == 72);
static_assert(slot_HvCanvas_cus_step == 75);
static_assert(slot_HvCanvas_folder == 108);
static_assert(slot_HvCanvas_frame_cnt == 118);
static_assert(slot_HvCanvas_key_push == 156);
static_assert(slot_HvCanvas_step_cnt == 158);
static_assert(slot_HvCanvas_flinch_done == 232);
static_assert(slot_HvCanvas_pa_no == 244);
static_assert(slot_HvCanvas_regu_flg == 285);
static_assert(slot_HvCanvas_ata_sw == 289);
static_assert(slot_HvCanvas_se_pri == 300);
static_assert(slot_HvCanvas_se_no == 301);
static_assert(slot_HvCanvas_sec_cha == 302);
static_assert(slot_HvCanvas_part_cnt == 325);
static_assert(slot_HvCanvas_cus_ok == 328);
static_assert(slot_HvCanvas_tip_tbl == 353);
static_assert(slot_HvCanvas_wana_pow == 372);
static_assert(slot_HvCanvas_tbl_d == 375);
#endif
// Known slots of the Delv block, counted from its first slot (385 in the JP build).
static_assert(slot_Delv_charge_kind - kHvCanvasStaticCount == 4);  // slot 389
// Offsets hold for both builds, while the slot numbers in the trailing comments are those of JP;
// EN is four higher, so air_flg is 403 there. Offsets 5 to 13 are not checked by name.
static_assert(slot_Delv_air_flg - kHvCanvasStaticCount == 14);  // slot 399
static_assert(slot_Delv_frm - kHvCanvasStaticCount == 15);  // slot 400
static_assert(slot_Delv_delv_spare - kHvCanvasStaticCount == 16);  // slot 401
static_assert(slot_Delv_delv_pose_a - kHvCanvasStaticCount == 17);  // slot 402
static_assert(slot_Delv_ani_flg - kHvCanvasStaticCount == 18);  // slot 403
static_assert(slot_Delv_charge_on - kHvCanvasStaticCount == 19);  // slot 404
static_assert(slot_Delv_delv_pose_b - kHvCanvasStaticCount == 20);  // slot 405
static_assert(slot_Delv_charge_wait - kHvCanvasStaticCount == 21);  // slot 406
static_assert(slot_Delv_bari - kHvCanvasStaticCount == 22);  // slot 407
static_assert(slot_Delv_bari_no - kHvCanvasStaticCount == 23);  // slot 408
static_assert(slot_Delv_ata_no - kHvCanvasStaticCount == 24);  // slot 409
static_assert(slot_Delv_ata_flg - kHvCanvasStaticCount == 25);  // slot 410
// Coordinate pairs keep x directly before y, here and at offsets 45 and 59.
static_assert(slot_Delv_ofs_x - kHvCanvasStaticCount == 26);  // slot 411
static_assert(slot_Delv_ofs_y - kHvCanvasStaticCount == 27);  // slot 412
static_assert(slot_Delv_hold - kHvCanvasStaticCount == 28);  // slot 413
static_assert(slot_Delv_guard - kHvCanvasStaticCount == 29);  // slot 414
static_assert(slot_Delv_guard_no - kHvCanvasStaticCount == 30);  // slot 415
static_assert(slot_Delv_hide - kHvCanvasStaticCount == 31);  // slot 416
static_assert(slot_Delv_hp - kHvCanvasStaticCount == 32);  // slot 417
static_assert(slot_Delv_pose - kHvCanvasStaticCount == 33);  // slot 418
static_assert(slot_Delv_ata_no2 - kHvCanvasStaticCount == 34);  // slot 419
static_assert(slot_Delv_delv_pose - kHvCanvasStaticCount == 35);  // slot 420
static_assert(slot_Delv_step_cnt - kHvCanvasStaticCount == 36);  // slot 421
static_assert(slot_Delv_move_flg - kHvCanvasStaticCount == 37);  // slot 422
static_assert(slot_Delv_muteki - kHvCanvasStaticCount == 38);  // slot 423
static_assert(slot_Delv_next_tip - kHvCanvasStaticCount == 39);  // slot 424
static_assert(slot_Delv_hit_cnt - kHvCanvasStaticCount == 40);  // slot 425
static_assert(slot_Delv_lock - kHvCanvasStaticCount == 41);  // slot 426
static_assert(slot_Delv_stun_cnt - kHvCanvasStaticCount == 42);  // slot 427
static_assert(slot_Delv_bind - kHvCanvasStaticCount == 43);  // slot 428
static_assert(slot_Delv_panel_jou - kHvCanvasStaticCount == 44);  // slot 429
static_assert(slot_Delv_pos_x - kHvCanvasStaticCount == 45);  // slot 430
static_assert(slot_Delv_pos_y - kHvCanvasStaticCount == 46);  // slot 431
static_assert(slot_Delv_atk_bonus - kHvCanvasStaticCount == 47);  // slot 432
static_assert(slot_Delv_loop_s - kHvCanvasStaticCount == 48);  // slot 433
static_assert(slot_Delv_loop_e - kHvCanvasStaticCount == 49);  // slot 434
static_assert(slot_Delv_loop - kHvCanvasStaticCount == 50);  // slot 435
static_assert(slot_Delv_delay - kHvCanvasStaticCount == 51);  // slot 436
static_assert(slot_Delv_down_cnt - kHvCanvasStaticCount == 52);  // slot 437
// Offset 53 is passed over, so a swap of that slot with another unchecked one, such as 65 or 66,
// would go unnoticed here.
static_assert(slot_Delv_tip_no - kHvCanvasStaticCount == 54);  // slot 439
static_assert(slot_Delv_charge_copy - kHvCanvasStaticCount == 55);  // slot 440
static_assert(slot_Delv_tip_req - kHvCanvasStaticCount == 56);  // slot 441
static_assert(slot_Delv_tip_used - kHvCanvasStaticCount == 57);  // slot 442
static_assert(slot_Delv_tmp_muteki_cnt - kHvCanvasStaticCount == 58);  // slot 443
static_assert(slot_Delv_old_x - kHvCanvasStaticCount == 59);  // slot 444
static_assert(slot_Delv_old_y - kHvCanvasStaticCount == 60);  // slot 445
static_assert(slot_Delv_wana - kHvCanvasStaticCount == 61);  // slot 446
static_assert(slot_Delv_tip_id - kHvCanvasStaticCount == 62);  // slot 447
static_assert(slot_Delv_tip_wait - kHvCanvasStaticCount == 63);  // slot 448
static_assert(slot_Delv_charge_kind_now - kHvCanvasStaticCount == 64);  // slot 449
// Offset 67 is the last of the 68 Delv slots and so the last slot of all: 385 + 67 = 452 in JP and
// 456 in EN. A static added at the end leaves this line true but fails the count checks.
static_assert(slot_Delv_waza_mark - kHvCanvasStaticCount == 67);  // slot 452

}  // namespace qeb::QEB_NS
