// HvCanvas.initStrings and the static initialiser: every static's start value
// and every object, array and text table the game keeps in statics, in the
// order that hands out their heap references.
#include "games/common/jcall.h"
#include "games/common/object_init.h"
#include "games/vyr/classes.h"
#include "games/vyr/jl.h"
#include "games/vyr/methods.h"
#include "games/vyr/shell/texts.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS {

using jl::at;
using tovra::games::new_int_array_of;
using tovra::DojaRuntime;
using tovra::new_int_array;
using tovra::new_int_array_2d;
using tovra::new_int_array_3d;
using tovra::new_ref_array;

namespace {

// A String table from literals; a null row stays null.
int32_t literal_table(DojaRuntime& rt, const texts::Table& t) {
  int32_t table = new_ref_array(rt, static_cast<int32_t>(t.count));
  for (size_t i = 0; i < t.count; ++i) {
    if (t.rows[i]) at(rt, table, static_cast<int32_t>(i)) = tovra::new_string_literal(rt, t.rows[i]);
  }
  return table;
}

// int[][] given row by row (rows of any length): the outer array first.
int32_t jagged(DojaRuntime& rt, std::initializer_list<std::initializer_list<int32_t>> rows) {
  int32_t outer = new_ref_array(rt, static_cast<int32_t>(rows.size()));
  int32_t i = 0;
  for (const auto& row : rows) at(rt, outer, i++) = new_int_array_of(rt, row);
  return outer;
}

}  // namespace

namespace HvCanvas {

void initStrings(DojaRuntime& rt) {
  using tovra::games::jcall;
  set_static_start_values();  // the constants of the list; the objects follow in order
  sf_app_HvCanvas_svc_path = tovra::new_string_literal(rt, kEnBuild ? "/wp-json/qunvyr/" : "/i/");
  sf_app_HvCanvas_rnd = tovra::games::new_random(rt);
  sf_app_HvCanvas_delv = tovra::new_object(rt, kClass_Delv, kFields_Delv, 0);
  tovra::games::Delv_init(rt, sf_app_HvCanvas_delv, Delv_parts);
  sf_app_HvCanvas_ene = new_ref_array(rt, 3);
  sf_app_HvCanvas_okimono = new_ref_array(rt, 6);
  sf_app_HvCanvas_panel = tovra::games::new_ref_array_2d(rt, 3, 6);
  sf_app_HvCanvas_folder = new_ref_array(rt, 4);
  sf_app_HvCanvas_tip = new_ref_array(rt, 271);
  sf_app_HvCanvas_ata = new_ref_array(rt, 30);
  sf_app_HvCanvas_waza = new_ref_array(rt, 367);
  sf_app_HvCanvas_skill_rec = new_ref_array(rt, 31);
  sf_app_HvCanvas_plain_obj = tovra::new_object(rt, kClass_Object, kFields_Object, 0);
  jcall(rt, "java/lang/Object", "<init>", "()V", sf_app_HvCanvas_plain_obj);
  sf_app_HvCanvas_tip_dat_a = new_int_array(rt, 975);
  sf_app_HvCanvas_tip_dat_b = new_int_array(rt, 370);
  sf_app_HvCanvas_map_img = new_ref_array(rt, 9);
  sf_app_HvCanvas_map_g = new_ref_array(rt, 9);
  sf_app_HvCanvas_spr_img = new_ref_array(rt, 71);
  sf_app_HvCanvas_pal = new_ref_array(rt, 91);
  sf_app_HvCanvas_audio = new_ref_array(rt, 28);
  sf_app_HvCanvas_key_press = 0;
  sf_app_HvCanvas_rep_cnt = 0;
  sf_app_HvCanvas_tip_list = new_int_array(rt, 588);
  sf_app_HvCanvas_skill_cnt = new_int_array(rt, 31);
  sf_app_HvCanvas_sys_data = new_int_array(rt, 100);
  sf_app_HvCanvas_map_tbl = new_int_array_2d(rt, 88, 4);
  sf_app_HvCanvas_map_flg = new_int_array_2d(rt, 84, 10);
  sf_app_HvCanvas_pa_tbl = new_int_array_2d(rt, 41, 9);
  sf_app_HvCanvas_teki_pt = 0;
  sf_app_HvCanvas_teki_tbl = new_int_array_2d(rt, 2, 11);
  sf_app_HvCanvas_btl_cfg = new_int_array_of(rt, {2, 100, 1});
  sf_app_HvCanvas_btl_side = new_int_array(rt, 3);
  sf_app_HvCanvas_cus_sel = new_int_array(rt, 8);
  sf_app_HvCanvas_cus_tmp = new_int_array(rt, 8);
  sf_app_HvCanvas_cus_pa = new_int_array(rt, 5);
  sf_app_HvCanvas_cus_hand = new_int_array(rt, 10);
  sf_app_HvCanvas_def_folder = new_int_array_of(rt, {2,   2,   3,   3,   15,  15,  15,  24,  24,  24,  165, 165, 166, 166, 223,
                                             223, 223, 223, 227, 227, 460, 429, 429, 431, 431, 510, 510, 417, 417, 484});
  sf_app_HvCanvas_pa_sel = new_int_array(rt, 5);
  // Rows of one cell until the sheet tables load.
  sf_app_HvCanvas_spr_sx = new_int_array_2d(rt, 78, 1);
  sf_app_HvCanvas_spr_sy = new_int_array_2d(rt, 78, 1);
  sf_app_HvCanvas_spr_w = new_int_array_2d(rt, 78, 1);
  sf_app_HvCanvas_spr_h = new_int_array_2d(rt, 78, 1);
  sf_app_HvCanvas_spr_ox = new_int_array_2d(rt, 78, 1);
  sf_app_HvCanvas_spr_oy = new_int_array_2d(rt, 78, 1);
  sf_app_HvCanvas_ani_cell = new_int_array_3d(rt, 56, 1, 1);
  sf_app_HvCanvas_ani_dx = new_int_array_3d(rt, 56, 1, 1);
  sf_app_HvCanvas_ani_dy = new_int_array_3d(rt, 56, 1, 1);
  sf_app_HvCanvas_pal_no = new_int_array(rt, 91);
  sf_app_HvCanvas_soul_get = new_int_array(rt, 6);
  sf_app_HvCanvas_hv_unread_225 = new_int_array(rt, 225);
  sf_app_HvCanvas_soft_no = new_int_array(rt, 4);
  sf_app_HvCanvas_map_str = new_ref_array(rt, 123);
  sf_app_HvCanvas_machi_str = new_ref_array(rt, 22);
  sf_app_HvCanvas_title_str = literal_table(rt, texts::title_str());
  sf_app_HvCanvas_opt_str = literal_table(rt, texts::opt_str());
  sf_app_HvCanvas_str_tbl = new_ref_array(rt, 43);
  sf_app_HvCanvas_soft_str = literal_table(rt, texts::soft_str());
  sf_app_HvCanvas_ene_tip_str = literal_table(rt, texts::ene_tip_str());
  sf_app_HvCanvas_text_tbl = new_int_array_2d(rt, 128, 6);
  sf_app_HvCanvas_text_ref = new_ref_array(rt, 3);
  sf_app_HvCanvas_map_dat = new_int_array(rt, 457);
  sf_app_HvCanvas_hv_unread_16 = new_int_array(rt, 16);
  sf_app_HvCanvas_map_c = new_int_array(rt, 4);
  sf_app_HvCanvas_map_warp = new_int_array_2d(rt, 4, 4);
  sf_app_HvCanvas_map_evt = new_int_array_2d(rt, 10, 8);
  sf_app_HvCanvas_map_d = new_int_array(rt, 82);
  sf_app_HvCanvas_bg_tbl = new_int_array(rt, 15);
  sf_app_HvCanvas_map_obj = new_int_array_2d(rt, 82, 3);
  sf_app_HvCanvas_mes_buf = tovra::new_byte_array_2d(rt, 3, 1);
  sf_app_HvCanvas_chap_map = new_int_array_2d(rt, 23, 4);
  sf_app_HvCanvas_machi_a = new_int_array(rt, 24);
  sf_app_HvCanvas_machi_b = new_int_array(rt, 24);
  sf_app_HvCanvas_area_a = new_int_array(rt, 5);
  sf_app_HvCanvas_area_obj = new_int_array_2d(rt, 4, 7);
  sf_app_HvCanvas_area_b = new_int_array(rt, 4);
  sf_app_HvCanvas_area_tbl = new_int_array_2d(rt, 3, 7);
  sf_app_HvCanvas_chap_tbl = new_int_array(rt, 25);
  sf_app_HvCanvas_quest_a = new_int_array(rt, 2);
  sf_app_HvCanvas_quest_b = new_int_array(rt, 7);
  sf_app_HvCanvas_shop_kind = new_int_array(rt, 226);
  sf_app_HvCanvas_shop_id = new_int_array(rt, 226);
  sf_app_HvCanvas_shop_price = new_int_array(rt, 226);
  sf_app_HvCanvas_shop_list = new_int_array(rt, 226);
  sf_app_HvCanvas_shop_stock = new_int_array_2d(rt, 9, 12);
  sf_app_HvCanvas_trade_box = new_int_array(rt, 10);
  sf_app_HvCanvas_trader_tbl = new_int_array(rt, 545);
  sf_app_HvCanvas_evt_reg = new_int_array(rt, 4);
  sf_app_HvCanvas_evt_pos = new_int_array(rt, 3);
  sf_app_HvCanvas_evt_cnt = new_int_array(rt, 12);
  sf_app_HvCanvas_evt_cur = new_int_array(rt, 4);
  sf_app_HvCanvas_evt_a = new_int_array(rt, 5);
  sf_app_HvCanvas_evt_b = new_int_array(rt, 5);
  sf_app_HvCanvas_scen_st = new_int_array(rt, 4);
  sf_app_HvCanvas_evt_idx = new_int_array_2d(rt, 256, 2);
  sf_app_HvCanvas_tbl_st = new_int_array(rt, 4);
  sf_app_HvCanvas_evt_buf = new_int_array_2d(rt, 4, 256);
  sf_app_HvCanvas_machi_tbl = jagged(rt, {{46, 0}, {46, 154}, {39, 100, 161}, {20, 73, 127, 182}});
  sf_app_HvCanvas_machi_pos = new_int_array_of(rt, {0, 0, 61, 54});
  sf_app_HvCanvas_lib_tbl = new_int_array_of(rt, {164, 56, 6, 35, 228});
  sf_app_HvCanvas_lib_cnt = new_int_array(rt, 4);
  sf_app_HvCanvas_lib_flg = new_int_array(rt, 288);
  sf_app_HvCanvas_pack = new_int_array(rt, 585);
  sf_app_HvCanvas_item_list = new_int_array(rt, 31);
  sf_app_HvCanvas_quest_ref = new_ref_array(rt, 7);
  sf_app_HvCanvas_hv_unread_8 = new_int_array_of(rt, {756, 40, 40, 3312, 276, 1024, 3072, 5120});
  sf_app_HvCanvas_status = new_int_array(rt, 31);
  sf_app_HvCanvas_pack_work = new_int_array(rt, 30);
  sf_app_HvCanvas_pack_tmp = new_int_array(rt, 587);
  sf_app_HvCanvas_disp_ani2 = 0;
  sf_app_HvCanvas_disp_cnt = 0;
  sf_app_HvCanvas_disp_ani = 0;
  sf_app_HvCanvas_disp_ch = 0;
  sf_app_HvCanvas_disp_rev = 0;
  sf_app_HvCanvas_disp_no = 0;
  sf_app_HvCanvas_soul_tbl = new_int_array(rt, 6);
  sf_app_HvCanvas_img_ofs = new_int_array(rt, 24);
  sf_app_HvCanvas_hv_unread_refs = new_ref_array(rt, 70);
  sf_app_HvCanvas_pl_prm = new_int_array(rt, 10);
  sf_app_HvCanvas_gif_img = new_ref_array(rt, 10);
  sf_app_HvCanvas_mld_audio = new_ref_array(rt, 28);
  sf_app_HvCanvas_se_audio = new_ref_array(rt, 4);
  sf_app_HvCanvas_flag_tbl = new_int_array(rt, 255);
  sf_app_HvCanvas_game_id = tovra::new_string_literal(rt, "4421");
#if VYR_BUILD_EN
  sf_app_HvCanvas_opt_help_tbl = new_int_array_of(rt, {193, 220, 194, 221, 217, 218, 219});
  sf_app_HvCanvas_bg_col_save = new_int_array(rt, 12);
  sf_app_HvCanvas_bg_col = new_int_array(rt, 12);
#endif
}

void KindAttrInit(DojaRuntime& rt) {
  // Only bit 28 is ever read (by the attack objects).
  sf_app_HvCanvas_kind_attr =
      new_int_array_of(rt, {0x0800E201, 0x072C5D14, 0x172C7801, 0x160C5905, 0x160C5B14, 0x141E2604, 0x144C5E0A, 0x144C5F0A,
                    0x13FF0614, 0x0200270A, 0x0200270C, 0x0200270E, 0x172C410A, 0x13FE6F14, 0x08002601});
}

void clinit(DojaRuntime& rt) {
  initStrings(rt);
  sf_app_HvCanvas_skill_cell = new_int_array(rt, 12);
  sf_app_HvCanvas_skill_list = new_int_array(rt, 12);
  sf_app_HvCanvas_skill_used = new_int_array(rt, 12);
  sf_app_HvCanvas_tip_work = new_int_array(rt, 600);
  sf_app_HvCanvas_spare_tbl = new_int_array(rt, 228);
  KindAttrInit(rt);
  sf_app_HvCanvas_btl_work = new_int_array(rt, 30);
  sf_app_HvCanvas_tip_st = new_int_array(rt, 4);
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
