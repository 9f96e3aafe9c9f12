// The static initialiser: the objects and tables the statics start with (the
// constant start values are in statics.def). The creation order is
// fixed, because each object made takes the next free heap index and other
// code (snapshots, saved heap images) relies on the same references coming
// out of the same start-up.
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/shell/texts.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS {

using tovra::DojaRuntime;
using tovra::games::new_int_array_of;
using tovra::games::new_random;
using tovra::games::new_ref_array_2d;

namespace {

// A String table: the array first, then each row as a new String literal.
int32_t string_table(DojaRuntime& rt, const texts::Table& t) {
  int32_t arr = tovra::new_ref_array(rt, static_cast<int32_t>(t.count));
  for (size_t i = 0; i < t.count; ++i) {
    if (!t.rows[i]) continue;
    int32_t s = tovra::new_string_literal(rt, t.rows[i]);
    *tovra::iaload(rt, arr, static_cast<int32_t>(i)) = s;
  }
  return arr;
}

}  // namespace

namespace HvCanvas {

void initStrings(DojaRuntime& rt) {
  using namespace tovra;
  // The constant start values (statics.def), then the objects, arrays of
  // objects and tables in their fixed order.
  set_static_start_values();
  sf_app_HvCanvas_url_dir = new_string_literal(rt, kEnBuild ? "/wp-json/qunqeb/" : "/i/");
  sf_app_HvCanvas_rnd = new_random(rt);
  sf_app_HvCanvas_ene = new_ref_array(rt, 3);
  sf_app_HvCanvas_okimono = new_ref_array(rt, 6);
  sf_app_HvCanvas_panel = new_ref_array_2d(rt, 3, 6);
  sf_app_HvCanvas_folder = new_ref_array(rt, 4);
  sf_app_HvCanvas_tip = new_ref_array(rt, 213);
  sf_app_HvCanvas_ata = new_ref_array(rt, 30);
  sf_app_HvCanvas_tbl_d = new_ref_array(rt, 265);
  sf_app_HvCanvas_mail = new_ref_array(rt, 18);
  sf_app_HvCanvas_part_name = new_ref_array(rt, 29);
  sf_app_HvCanvas_slot_obj = new_object(rt, kClass_SlotObj, 0, 0);
  tovra::games::init_object(rt, sf_app_HvCanvas_slot_obj);
  sf_app_HvCanvas_net_bg = new_ref_array(rt, 9);
  sf_app_HvCanvas_map_img = new_ref_array(rt, 9);
  sf_app_HvCanvas_spr_img = new_ref_array(rt, 59);
  sf_app_HvCanvas_pal = new_ref_array(rt, 98);
  sf_app_HvCanvas_audio = new_ref_array(rt, 16);

  // Tables of the data and battle code.
  sf_app_HvCanvas_tip_tbl = new_int_array(rt, 512);
  sf_app_HvCanvas_item_tbl = new_int_array(rt, 148);
  sf_app_HvCanvas_sys_blk = new_int_array(rt, 75);
  sf_app_HvCanvas_ev_tbl_a = new_int_array_2d(rt, 72, 4);
  sf_app_HvCanvas_ev_tbl_b = new_int_array_2d(rt, 72, 2);
  sf_app_HvCanvas_ev_tbl_c = new_int_array_2d(rt, 72, 4);
  sf_app_HvCanvas_pa_tbl = new_int_array_2d(rt, 34, 9);
  sf_app_HvCanvas_score_rec = new_int_array_2d(rt, 2, 11);
  sf_app_HvCanvas_ene_sum = new_int_array_of(rt, {2, 100, 1});
  sf_app_HvCanvas_bt_wk = new_int_array(rt, 2);
  // The trap's two powers are this same array under the name the battle
  // code uses (the snapshot keeps it in the trap powers' slot).
  sf_app_HvCanvas_wana_pow = sf_app_HvCanvas_bt_wk;
  sf_app_HvCanvas_cus_tip = new_int_array(rt, 10);
  sf_app_HvCanvas_cus_code = new_int_array(rt, 10);
  sf_app_HvCanvas_cus_sel = new_int_array(rt, 5);
  sf_app_HvCanvas_cus_wk = new_int_array(rt, 5);
  sf_app_HvCanvas_cus_flg = new_int_array(rt, 10);
  sf_app_HvCanvas_def_folder = new_int_array_of(rt, {2,   2,   3,   3,   28,  28,  28,  30,  30,  30,  36,  36,  152, 152, 152,
                                         156, 156, 94,  94,  95,  95,  338, 338, 385, 347, 347, 348, 348, 440, 440});
  sf_app_HvCanvas_cus_pa = new_int_array(rt, 5);
  sf_app_HvCanvas_spr_sx = new_int_array_2d(rt, 56, 1);
  sf_app_HvCanvas_spr_sy = new_int_array_2d(rt, 56, 1);
  sf_app_HvCanvas_spr_w = new_int_array_2d(rt, 56, 1);
  sf_app_HvCanvas_spr_h = new_int_array_2d(rt, 56, 1);
  sf_app_HvCanvas_spr_ox = new_int_array_2d(rt, 56, 1);
  sf_app_HvCanvas_spr_oy = new_int_array_2d(rt, 56, 1);
  sf_app_HvCanvas_anm_cell = new_int_array_3d(rt, 42, 1, 1);
  sf_app_HvCanvas_anm_x = new_int_array_3d(rt, 42, 1, 1);
  sf_app_HvCanvas_anm_y = new_int_array_3d(rt, 42, 1, 1);
  sf_app_HvCanvas_pal_no = new_int_array(rt, 98);
  sf_app_HvCanvas_pose_tbl = new_int_array(rt, 225);
  sf_app_HvCanvas_navi_tbl = new_int_array(rt, 132);
  sf_app_HvCanvas_ata_anm = new_int_array(rt, 444);
  sf_app_HvCanvas_ata_anm2 = new_int_array(rt, 148);
  sf_app_HvCanvas_ene_tbl = new_int_array(rt, 88);
  sf_app_HvCanvas_soft_no = new_int_array(rt, 4);

  // String tables (mail_from and mail_to come later, from initMailNames).
  sf_app_HvCanvas_area_name = string_table(rt, texts::area_name());
  sf_app_HvCanvas_title_str = string_table(rt, texts::title_str());
  sf_app_HvCanvas_opt_str = string_table(rt, texts::opt_str());
  sf_app_HvCanvas_machi_name = string_table(rt, texts::machi_name());
  sf_app_HvCanvas_obj_name = string_table(rt, texts::obj_name());
  sf_app_HvCanvas_vod_str = string_table(rt, texts::vod_str());
  sf_app_HvCanvas_soft_label = string_table(rt, texts::soft_label());
  sf_app_HvCanvas_bt_name = string_table(rt, texts::bt_name());
  sf_app_HvCanvas_rank_str = string_table(rt, texts::rank_str());

  // Field, town, quest, shop and ranking tables.
  sf_app_HvCanvas_txt_tbl = new_int_array_2d(rt, 136, 5);
  sf_app_HvCanvas_txt_name = new_ref_array(rt, 3);
  sf_app_HvCanvas_map_tile = new_int_array(rt, 457);
  sf_app_HvCanvas_map_info = new_int_array(rt, 4);
  sf_app_HvCanvas_map_ev4 = new_int_array_2d(rt, 4, 4);
  sf_app_HvCanvas_map_ev5 = new_int_array_2d(rt, 2, 5);
  sf_app_HvCanvas_map_ev6 = new_int_array_2d(rt, 4, 6);
  sf_app_HvCanvas_map_enc = new_int_array(rt, 69);
  sf_app_HvCanvas_net_bg_no = new_int_array(rt, 14);
  sf_app_HvCanvas_map_tbl3 = new_int_array_2d(rt, 69, 3);
  sf_app_HvCanvas_mes_buf = new_byte_array_2d(rt, 3, 1);
  sf_app_HvCanvas_machi_ev = new_int_array_2d(rt, 21, 4);
  sf_app_HvCanvas_machi_flg_a = new_int_array(rt, 20);
  sf_app_HvCanvas_machi_flg_b = new_int_array(rt, 20);
  sf_app_HvCanvas_pic_no = new_int_array(rt, 5);
  sf_app_HvCanvas_pic_tbl = new_int_array_2d(rt, 4, 5);
  sf_app_HvCanvas_pic_pos = new_int_array(rt, 4);
  sf_app_HvCanvas_pic_chk = new_int_array_2d(rt, 3, 5);
  sf_app_HvCanvas_chap_tbl = new_int_array(rt, 17);
  sf_app_HvCanvas_quest_flg = new_int_array(rt, 2);
  sf_app_HvCanvas_quest_no = new_int_array(rt, 10);
  sf_app_HvCanvas_shop_a = new_int_array(rt, 175);
  sf_app_HvCanvas_shop_b = new_int_array(rt, 175);
  sf_app_HvCanvas_shop_c = new_int_array(rt, 175);
  sf_app_HvCanvas_shop_d = new_int_array(rt, 175);
  sf_app_HvCanvas_shop_goods = new_int_array_2d(rt, 8, 12);
  sf_app_HvCanvas_trader_wk = new_int_array(rt, 10);
  sf_app_HvCanvas_trader_tbl = new_int_array(rt, 283);
  sf_app_HvCanvas_rank_pos = new_ref_array(rt, 10);
  sf_app_HvCanvas_rank_score = new_int_array(rt, 10);
  sf_app_HvCanvas_rank_name = new_ref_array(rt, 10);
  sf_app_HvCanvas_score_buf = new_int_array(rt, 100);
  sf_app_HvCanvas_score = new_int_array(rt, 7);
  sf_app_HvCanvas_score_best = new_int_array(rt, 7);
  sf_app_HvCanvas_rank_fol = new_int_array(rt, 30);
  sf_app_HvCanvas_rank_bt_a = new_int_array_2d(rt, 10, 3);
  sf_app_HvCanvas_rank_bt_b = new_int_array_2d(rt, 10, 3);
  sf_app_HvCanvas_ev_reg = new_int_array(rt, 4);
  sf_app_HvCanvas_ev_net = new_int_array(rt, 3);
  sf_app_HvCanvas_ev_flg12 = new_int_array(rt, 12);
  sf_app_HvCanvas_ev_tbl4 = new_int_array(rt, 4);
  sf_app_HvCanvas_ev_a5 = new_int_array(rt, 5);
  sf_app_HvCanvas_ev_b5 = new_int_array(rt, 5);
  sf_app_HvCanvas_ev_code = new_int_array(rt, 256);
  sf_app_HvCanvas_ev_src = new_int_array(rt, 4);
  sf_app_HvCanvas_ev_cache = new_int_array_2d(rt, 4, 256);
  {
    // box_x: the outer array, then each row made and filled in turn.
    int32_t box_x = new_ref_array(rt, 4);
    sf_app_HvCanvas_box_x = box_x;
    *iaload(rt, box_x, 0) = new_int_array_of(rt, {46, 0});
    *iaload(rt, box_x, 1) = new_int_array_of(rt, {46, 154});
    *iaload(rt, box_x, 2) = new_int_array_of(rt, {39, 100, 161});
    *iaload(rt, box_x, 3) = new_int_array_of(rt, {20, 73, 127, 182});
  }
  sf_app_HvCanvas_box_w = new_int_array_of(rt, {0, 0, 61, 54});
  sf_app_HvCanvas_lib_max = new_int_array_of(rt, {123, 52, 4, 28, 181});
  sf_app_HvCanvas_lib_cnt = new_int_array(rt, 4);
  sf_app_HvCanvas_lib_flg = new_int_array(rt, 224);
  sf_app_HvCanvas_tip_list = new_int_array(rt, 510);
  sf_app_HvCanvas_item_list = new_int_array(rt, 145);
  sf_app_HvCanvas_quest_buf = new_byte_array(rt, 160);
  sf_app_HvCanvas_quest_name = new_ref_array(rt, 10);
  sf_app_HvCanvas_sp_blk_size = new_int_array_of(rt, {756, 40, 40, 3312, 276, 1024, 3072, 5120});
  sf_app_HvCanvas_part_cnt = new_int_array(rt, 29);
  sf_app_HvCanvas_fol_wk = new_int_array(rt, 30);
  sf_app_HvCanvas_fol_cnt = new_int_array(rt, 511);
  sf_app_HvCanvas_img_ofs = new_int_array(rt, 22);
  sf_app_HvCanvas_img = new_ref_array(rt, 10);
  sf_app_HvCanvas_m_audio = new_ref_array(rt, 30);
  sf_app_HvCanvas_se_audio = new_ref_array(rt, 4);
  sf_app_HvCanvas_mld_flg = new_int_array(rt, 255);
  sf_app_HvCanvas_app_id = new_string_literal(rt, "4420");
#if QEB_BUILD_EN
  // Help message of each row of the EN options menu.
  sf_app_HvCanvas_opt_mes = new_int_array_of(rt, {194, 93, 94, 71, 76, 82});
#endif
}

void initMailNames(DojaRuntime& rt) {
  sf_app_HvCanvas_mail_from = string_table(rt, texts::mail_from());
  sf_app_HvCanvas_mail_to = string_table(rt, texts::mail_to());
}

void initHitFlags(DojaRuntime& rt) {
  sf_app_HvCanvas_hit_flags = new_int_array_of(rt, {537011713, 481781268, 481764869, 1346823684, 1348920836, 1350493700,
                                        1362110474, 1362126858, 134440712, 134440714, 134440716, 134440718,
                                        1208002620, 134358529});
}

void clinit(DojaRuntime& rt) {
  using namespace tovra;
  initStrings(rt);
  sf_app_HvCanvas_vod_slot_a = new_int_array(rt, 12);
  sf_app_HvCanvas_vod_slot_b = new_int_array(rt, 12);
  sf_app_HvCanvas_vod_slot_c = new_int_array(rt, 12);
  sf_app_HvCanvas_vod_slot_d = new_int_array(rt, 5);
  sf_app_HvCanvas_ata_pose = new_int_array_2d(rt, 22, 5);
  initMailNames(rt);
  initHitFlags(rt);
  sf_app_HvCanvas_work30 = new_int_array(rt, 30);
  // The navi's pose and bonus tables are Delv statics that the canvas's
  // initialiser allocates.
  sf_app_Delv_atk_bonus = new_int_array(rt, 4);
  sf_app_Delv_delv_pose_a = new_int_array(rt, 2);
  sf_app_Delv_delv_pose_b = new_int_array(rt, 2);
  sf_app_Delv_delv_pose = new_int_array_2d(rt, 22, 7);
  sf_app_HvCanvas_tbl_c = new_int_array(rt, 681);
}

}  // namespace HvCanvas

}  // namespace qeb::QEB_NS
