// HvCanvas.initStrings and the static initialiser: every static's start value
// and every object, array and text table the game keeps in statics, in the
// order that hands out their heap references. Each array is made from its
// shape in statics.def (TOVRA_STATIC_ARRAY).
#include "games/common/jcall.h"
#include "games/common/jlib.h"
#include "games/common/object_init.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/shell/texts.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS {

using tovra::games::at;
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
    // The right side of the assignment is evaluated first, so the string is made before its slot
    // in the table is looked up. The same holds for the rows in jagged.
    if (t.rows[i]) at(rt, table, static_cast<int32_t>(i)) = tovra::new_string_literal(rt, t.rows[i]);
  }
  return table;
}

// int[][] given row by row (rows of any length): the outer array first.
int32_t jagged(DojaRuntime& rt, std::initializer_list<std::initializer_list<int32_t>> rows) {
  // The outer array takes its reference before any row does, and the rows follow from first to
  // last, each with its own length.
  int32_t outer = new_ref_array(rt, static_cast<int32_t>(rows.size()));
  int32_t i = 0;
  for (const auto& row : rows) at(rt, outer, i++) = new_int_array_of(rt, row);
  return outer;
}

}  // namespace

namespace HvCanvas {

// A new array or string put in the middle, or two lines swapped, changes the reference of
// everything made after it, so keep the sequence as it stands.
void initStrings(DojaRuntime& rt) {
  // Has to come first: the assignments further down then replace the start values of the same
  // statics, and not the other way round.
  set_static_start_values();  // the constants of the list; the objects follow in order
  // The path differs between the builds, but each makes exactly one string here, so this line
  // moves no later reference.
  sf_app_HvCanvas_svc_path = tovra::new_string_literal(rt, kEnBuild ? "/wp-json/qunvyr/" : "/i/");
  sf_app_HvCanvas_rnd = tovra::games::new_random(rt);
  // Allocation and constructor are two steps, as in a Java new expression. The reference is
  // already in its static when Delv_init runs on it.
  sf_app_HvCanvas_delv = tovra::new_object(rt, kClass_Delv, kFields_Delv, 0);
  tovra::games::Delv_init(rt, sf_app_HvCanvas_delv, Delv_parts);
  sf_app_HvCanvas_ene = TOVRA_STATIC_ARRAY(rt, HvCanvas, ene);
  sf_app_HvCanvas_okimono = TOVRA_STATIC_ARRAY(rt, HvCanvas, okimono);
  // Only the grid is made here. The canvas constructor, HvCanvas::init, later puts a BtPanel into
  // each place.
  sf_app_HvCanvas_panel = TOVRA_STATIC_ARRAY(rt, HvCanvas, panel);
  sf_app_HvCanvas_folder = TOVRA_STATIC_ARRAY(rt, HvCanvas, folder);
  sf_app_HvCanvas_tip = TOVRA_STATIC_ARRAY(rt, HvCanvas, tip);
  sf_app_HvCanvas_ata = TOVRA_STATIC_ARRAY(rt, HvCanvas, ata);
  sf_app_HvCanvas_waza = TOVRA_STATIC_ARRAY(rt, HvCanvas, waza);
  sf_app_HvCanvas_skill_rec = TOVRA_STATIC_ARRAY(rt, HvCanvas, skill_rec);
  sf_app_HvCanvas_plain_obj = tovra::new_object(rt, kClass_Object, kFields_Object, 0);
  tovra::games::init_object(rt, sf_app_HvCanvas_plain_obj);
  sf_app_HvCanvas_tip_dat_a = TOVRA_STATIC_ARRAY(rt, HvCanvas, tip_dat_a);
  sf_app_HvCanvas_tip_dat_b = TOVRA_STATIC_ARRAY(rt, HvCanvas, tip_dat_b);
  // Both page arrays are made here and filled by main_loop::setup, which creates nine images and
  // takes a Graphics from each.
  sf_app_HvCanvas_map_img = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_img);
  sf_app_HvCanvas_map_g = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_g);
  // The length of this array is what rejects a sheet number that is too large, because cell_rect
  // looks up the image before it touches any other table.
  sf_app_HvCanvas_spr_img = TOVRA_STATIC_ARRAY(rt, HvCanvas, spr_img);
  sf_app_HvCanvas_pal = TOVRA_STATIC_ARRAY(rt, HvCanvas, pal);
  sf_app_HvCanvas_audio = TOVRA_STATIC_ARRAY(rt, HvCanvas, audio);
  // Plain numbers take no heap reference, so the zero assignments between the arrays do not affect
  // the numbering.
  sf_app_HvCanvas_key_press = 0;
  sf_app_HvCanvas_rep_cnt = 0;
  sf_app_HvCanvas_tip_list = TOVRA_STATIC_ARRAY(rt, HvCanvas, tip_list);
  sf_app_HvCanvas_skill_cnt = TOVRA_STATIC_ARRAY(rt, HvCanvas, skill_cnt);
  sf_app_HvCanvas_sys_data = TOVRA_STATIC_ARRAY(rt, HvCanvas, sys_data);
  sf_app_HvCanvas_map_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_tbl);
  sf_app_HvCanvas_map_flg = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_flg);
  sf_app_HvCanvas_pa_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, pa_tbl);
  sf_app_HvCanvas_teki_pt = 0;
  sf_app_HvCanvas_teki_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, teki_tbl);
  sf_app_HvCanvas_btl_cfg = TOVRA_STATIC_ARRAY_OF(rt, HvCanvas, btl_cfg, 2, 100, 1);
  sf_app_HvCanvas_btl_side = TOVRA_STATIC_ARRAY(rt, HvCanvas, btl_side);
  sf_app_HvCanvas_cus_sel = TOVRA_STATIC_ARRAY(rt, HvCanvas, cus_sel);
  sf_app_HvCanvas_cus_tmp = TOVRA_STATIC_ARRAY(rt, HvCanvas, cus_tmp);
  sf_app_HvCanvas_cus_pa = TOVRA_STATIC_ARRAY(rt, HvCanvas, cus_pa);
  sf_app_HvCanvas_cus_hand = TOVRA_STATIC_ARRAY(rt, HvCanvas, cus_hand);
  // Thirty entries in which a number may repeat; 223, for instance, fills four of them. The list
  // is not a set, so repeats must not be merged.
  sf_app_HvCanvas_def_folder = TOVRA_STATIC_ARRAY_OF(rt, HvCanvas, def_folder,
      2, 2, 3, 3, 15, 15, 15, 24, 24, 24, 165, 165, 166, 166, 223, 223, 223, 223, 227, 227, 460, 429, 429, 431, 431,
      510, 510, 417, 417, 484);
  sf_app_HvCanvas_pa_sel = TOVRA_STATIC_ARRAY(rt, HvCanvas, pa_sel);
  // Rows of one cell until the sheet tables load.
  sf_app_HvCanvas_spr_sx = TOVRA_STATIC_ARRAY(rt, HvCanvas, spr_sx);
  // The six sheet tables are read together by sheet and cell, so whatever replaces their rows has
  // to keep them equally long.
  sf_app_HvCanvas_spr_sy = TOVRA_STATIC_ARRAY(rt, HvCanvas, spr_sy);
  sf_app_HvCanvas_spr_w = TOVRA_STATIC_ARRAY(rt, HvCanvas, spr_w);
  sf_app_HvCanvas_spr_h = TOVRA_STATIC_ARRAY(rt, HvCanvas, spr_h);
  // has_cell measures this table alone on behalf of all six. While a row holds one cell, only cell
  // 0 counts as present, and SprDraw shows the fallback cell for any higher number.
  sf_app_HvCanvas_spr_ox = TOVRA_STATIC_ARRAY(rt, HvCanvas, spr_ox);
  sf_app_HvCanvas_spr_oy = TOVRA_STATIC_ARRAY(rt, HvCanvas, spr_oy);
  // The three animation tables are indexed alike by character, animation and frame. AniPartDraw
  // reads both offsets before it looks at the cell, so the offset tables need an entry even where
  // the cell is negative.
  sf_app_HvCanvas_ani_cell = TOVRA_STATIC_ARRAY(rt, HvCanvas, ani_cell);
  sf_app_HvCanvas_ani_dx = TOVRA_STATIC_ARRAY(rt, HvCanvas, ani_dx);
  sf_app_HvCanvas_ani_dy = TOVRA_STATIC_ARRAY(rt, HvCanvas, ani_dy);
  sf_app_HvCanvas_pal_no = TOVRA_STATIC_ARRAY(rt, HvCanvas, pal_no);
  sf_app_HvCanvas_soul_get = TOVRA_STATIC_ARRAY(rt, HvCanvas, soul_get);
  sf_app_HvCanvas_hv_unread_225 = TOVRA_STATIC_ARRAY(rt, HvCanvas, hv_unread_225);
  // Holds the label number of each of the two soft keys, 0 and 1, which run_frame reads on every
  // frame.
  sf_app_HvCanvas_soft_no = TOVRA_STATIC_ARRAY(rt, HvCanvas, soft_no);
  sf_app_HvCanvas_map_str = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_str);
  sf_app_HvCanvas_machi_str = TOVRA_STATIC_ARRAY(rt, HvCanvas, machi_str);
  // This takes one reference for the table and one for each row that is not null. Adding a text
  // row therefore shifts the references of all that is made after it.
  sf_app_HvCanvas_title_str = literal_table(rt, texts::title_str());
  sf_app_HvCanvas_opt_str = literal_table(rt, texts::opt_str());
  sf_app_HvCanvas_str_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, str_tbl);
  // SoftLabelSet passes this table on together with soft_no, so the label numbers kept there must
  // fit its rows.
  sf_app_HvCanvas_soft_str = literal_table(rt, texts::soft_str());
  sf_app_HvCanvas_ene_tip_str = literal_table(rt, texts::ene_tip_str());
  sf_app_HvCanvas_text_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, text_tbl);
  sf_app_HvCanvas_text_ref = TOVRA_STATIC_ARRAY(rt, HvCanvas, text_ref);
  sf_app_HvCanvas_map_dat = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_dat);
  sf_app_HvCanvas_hv_unread_16 = TOVRA_STATIC_ARRAY(rt, HvCanvas, hv_unread_16);
  sf_app_HvCanvas_map_c = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_c);
  sf_app_HvCanvas_map_warp = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_warp);
  sf_app_HvCanvas_map_evt = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_evt);
  sf_app_HvCanvas_map_d = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_d);
  // EnNetBgDraw looks up the net colour here with bg_area as the index, so that static must stay
  // within the length of this table.
  sf_app_HvCanvas_bg_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, bg_tbl);
  sf_app_HvCanvas_map_obj = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_obj);
  sf_app_HvCanvas_mes_buf = TOVRA_STATIC_ARRAY(rt, HvCanvas, mes_buf);
  sf_app_HvCanvas_chap_map = TOVRA_STATIC_ARRAY(rt, HvCanvas, chap_map);
  sf_app_HvCanvas_machi_a = TOVRA_STATIC_ARRAY(rt, HvCanvas, machi_a);
  sf_app_HvCanvas_machi_b = TOVRA_STATIC_ARRAY(rt, HvCanvas, machi_b);
  sf_app_HvCanvas_area_a = TOVRA_STATIC_ARRAY(rt, HvCanvas, area_a);
  sf_app_HvCanvas_area_obj = TOVRA_STATIC_ARRAY(rt, HvCanvas, area_obj);
  sf_app_HvCanvas_area_b = TOVRA_STATIC_ARRAY(rt, HvCanvas, area_b);
  sf_app_HvCanvas_area_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, area_tbl);
  sf_app_HvCanvas_chap_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, chap_tbl);
  sf_app_HvCanvas_quest_a = TOVRA_STATIC_ARRAY(rt, HvCanvas, quest_a);
  sf_app_HvCanvas_quest_b = TOVRA_STATIC_ARRAY(rt, HvCanvas, quest_b);
  sf_app_HvCanvas_shop_kind = TOVRA_STATIC_ARRAY(rt, HvCanvas, shop_kind);
  sf_app_HvCanvas_shop_id = TOVRA_STATIC_ARRAY(rt, HvCanvas, shop_id);
  sf_app_HvCanvas_shop_price = TOVRA_STATIC_ARRAY(rt, HvCanvas, shop_price);
  sf_app_HvCanvas_shop_list = TOVRA_STATIC_ARRAY(rt, HvCanvas, shop_list);
  sf_app_HvCanvas_shop_stock = TOVRA_STATIC_ARRAY(rt, HvCanvas, shop_stock);
  sf_app_HvCanvas_trade_box = TOVRA_STATIC_ARRAY(rt, HvCanvas, trade_box);
  sf_app_HvCanvas_trader_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, trader_tbl);
  sf_app_HvCanvas_evt_reg = TOVRA_STATIC_ARRAY(rt, HvCanvas, evt_reg);
  sf_app_HvCanvas_evt_pos = TOVRA_STATIC_ARRAY(rt, HvCanvas, evt_pos);
  sf_app_HvCanvas_evt_cnt = TOVRA_STATIC_ARRAY(rt, HvCanvas, evt_cnt);
  sf_app_HvCanvas_evt_cur = TOVRA_STATIC_ARRAY(rt, HvCanvas, evt_cur);
  sf_app_HvCanvas_evt_a = TOVRA_STATIC_ARRAY(rt, HvCanvas, evt_a);
  sf_app_HvCanvas_evt_b = TOVRA_STATIC_ARRAY(rt, HvCanvas, evt_b);
  sf_app_HvCanvas_scen_st = TOVRA_STATIC_ARRAY(rt, HvCanvas, scen_st);
  sf_app_HvCanvas_evt_idx = TOVRA_STATIC_ARRAY(rt, HvCanvas, evt_idx);
  sf_app_HvCanvas_tbl_st = TOVRA_STATIC_ARRAY(rt, HvCanvas, tbl_st);
  sf_app_HvCanvas_evt_buf = TOVRA_STATIC_ARRAY(rt, HvCanvas, evt_buf);
  // The rows have 2, 2, 3 and 4 entries, so code that walks one must use that row's own length.
  // Five references are taken here: the outer array and its four rows.
  sf_app_HvCanvas_machi_tbl = jagged(rt, {{46, 0}, {46, 154}, {39, 100, 161}, {20, 73, 127, 182}});
  sf_app_HvCanvas_machi_pos = TOVRA_STATIC_ARRAY_OF(rt, HvCanvas, machi_pos, 0, 0, 61, 54);
  sf_app_HvCanvas_lib_tbl = TOVRA_STATIC_ARRAY_OF(rt, HvCanvas, lib_tbl, 164, 56, 6, 35, 228);
  sf_app_HvCanvas_lib_cnt = TOVRA_STATIC_ARRAY(rt, HvCanvas, lib_cnt);
  sf_app_HvCanvas_lib_flg = TOVRA_STATIC_ARRAY(rt, HvCanvas, lib_flg);
  sf_app_HvCanvas_pack = TOVRA_STATIC_ARRAY(rt, HvCanvas, pack);
  sf_app_HvCanvas_item_list = TOVRA_STATIC_ARRAY(rt, HvCanvas, item_list);
  sf_app_HvCanvas_quest_ref = TOVRA_STATIC_ARRAY(rt, HvCanvas, quest_ref);
  // The array takes its place in the numbering whether or not its values are read, so dropping it
  // would move the references of the objects that follow.
  sf_app_HvCanvas_hv_unread_8 = TOVRA_STATIC_ARRAY_OF(rt, HvCanvas, hv_unread_8, 756, 40, 40, 3312, 276, 1024, 3072, 5120);
  sf_app_HvCanvas_status = TOVRA_STATIC_ARRAY(rt, HvCanvas, status);
  sf_app_HvCanvas_pack_work = TOVRA_STATIC_ARRAY(rt, HvCanvas, pack_work);
  sf_app_HvCanvas_pack_tmp = TOVRA_STATIC_ARRAY(rt, HvCanvas, pack_tmp);
  sf_app_HvCanvas_disp_ani2 = 0;
  sf_app_HvCanvas_disp_cnt = 0;
  sf_app_HvCanvas_disp_ani = 0;
  sf_app_HvCanvas_disp_ch = 0;
  sf_app_HvCanvas_disp_rev = 0;
  sf_app_HvCanvas_disp_no = 0;
  sf_app_HvCanvas_soul_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, soul_tbl);
  sf_app_HvCanvas_img_ofs = TOVRA_STATIC_ARRAY(rt, HvCanvas, img_ofs);
  sf_app_HvCanvas_hv_unread_refs = TOVRA_STATIC_ARRAY(rt, HvCanvas, hv_unread_refs);
  sf_app_HvCanvas_pl_prm = TOVRA_STATIC_ARRAY(rt, HvCanvas, pl_prm);
  // ImgDraw compares its picture number with this array's length and draws nothing for one beyond
  // the end, so the length sets which numbers are accepted.
  sf_app_HvCanvas_gif_img = TOVRA_STATIC_ARRAY(rt, HvCanvas, gif_img);
  sf_app_HvCanvas_mld_audio = TOVRA_STATIC_ARRAY(rt, HvCanvas, mld_audio);
  sf_app_HvCanvas_se_audio = TOVRA_STATIC_ARRAY(rt, HvCanvas, se_audio);
  sf_app_HvCanvas_flag_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, flag_tbl);
  sf_app_HvCanvas_game_id = tovra::new_string_literal(rt, "4421");
#if VYR_BUILD_EN
  // These arrays exist in the EN build only and come last in this method, so they shift nothing
  // made before them here. The arrays that clinit makes afterwards do get later references.
  sf_app_HvCanvas_opt_help_tbl = TOVRA_STATIC_ARRAY_OF(rt, HvCanvas, opt_help_tbl, 193, 220, 194, 221, 217, 218, 219);
  // Needs the same twelve places as bg_col: EnFieldFade saves each colour here at the first
  // darkening step and takes it back at the first brightening step.
  sf_app_HvCanvas_bg_col_save = TOVRA_STATIC_ARRAY(rt, HvCanvas, bg_col_save);
  sf_app_HvCanvas_bg_col = TOVRA_STATIC_ARRAY(rt, HvCanvas, bg_col);
#endif
}

// Kept apart from initStrings because clinit calls it between two other arrays. Bit 28 is
// 0x10000000, so it is set in 0x172C7801 and clear in 0x072C5D14.
void KindAttrInit(DojaRuntime& rt) {
  // Only bit 28 is ever read (by the attack objects).
  sf_app_HvCanvas_kind_attr =
      TOVRA_STATIC_ARRAY_OF(rt, HvCanvas, kind_attr,
          0x0800E201, 0x072C5D14, 0x172C7801, 0x160C5905, 0x160C5B14, 0x141E2604, 0x144C5E0A, 0x144C5F0A, 0x13FF0614,
          0x0200270A, 0x0200270C, 0x0200270E, 0x172C410A, 0x13FE6F14, 0x08002601);
}

// This is the first function in the entry descriptor. It must have run before the canvas is built,
// since the constructor already writes into the panel grid.
void clinit(DojaRuntime& rt) {
  // Everything from initStrings gets its reference before the arrays below, which is why they are
  // made here and not mixed in with the others.
  initStrings(rt);
  sf_app_HvCanvas_skill_cell = TOVRA_STATIC_ARRAY(rt, HvCanvas, skill_cell);
  sf_app_HvCanvas_skill_list = TOVRA_STATIC_ARRAY(rt, HvCanvas, skill_list);
  sf_app_HvCanvas_skill_used = TOVRA_STATIC_ARRAY(rt, HvCanvas, skill_used);
  sf_app_HvCanvas_tip_work = TOVRA_STATIC_ARRAY(rt, HvCanvas, tip_work);
  sf_app_HvCanvas_spare_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, spare_tbl);
  // The call stands exactly here so that kind_attr gets its reference after spare_tbl and before
  // btl_work. Moving it would renumber its neighbours.
  KindAttrInit(rt);
  sf_app_HvCanvas_btl_work = TOVRA_STATIC_ARRAY(rt, HvCanvas, btl_work);
  sf_app_HvCanvas_tip_st = TOVRA_STATIC_ARRAY(rt, HvCanvas, tip_st);
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
