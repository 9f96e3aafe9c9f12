// The static initialiser: the objects and tables the statics start with (the
// constant start values are in statics.def, and each array is made from its
// shape there by TOVRA_STATIC_ARRAY). The creation order is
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
  // The array takes its heap index before the strings, and the strings follow in row order.
  int32_t arr = tovra::new_ref_array(rt, static_cast<int32_t>(t.count));
  for (size_t i = 0; i < t.count; ++i) {
    // A null row makes no String and so uses no heap index; its element stays as the new array
    // left it. Turning a null row into text, or the reverse, moves the references of everything
    // created later.
    if (!t.rows[i]) continue;
    // The String is made before the element's address is taken, so no pointer into the heap is
    // held across an allocation.
    int32_t s = tovra::new_string_literal(rt, t.rows[i]);
    *tovra::iaload(rt, arr, static_cast<int32_t>(i)) = s;
  }
  return arr;
}

}  // namespace

namespace HvCanvas {

// Runs first within clinit, and most of the creation order is fixed here. Moving, adding or
// removing one creating line changes the reference of each object made after it, even when the
// objects have nothing to do with each other.
void initStrings(DojaRuntime& rt) {
  using namespace tovra;
  // The constant start values (statics.def), then the objects, arrays of
  // objects and tables in their fixed order.
  set_static_start_values();
  // The first object created here. The text differs by build, but either way it is one String, so
  // the choice does not shift what follows.
  sf_app_HvCanvas_url_dir = new_string_literal(rt, kEnBuild ? "/wp-json/qunqeb/" : "/i/");
  // The generator is a heap object too and keeps its place in the sequence, whether or not it has
  // been used yet.
  sf_app_HvCanvas_rnd = new_random(rt);
  sf_app_HvCanvas_ene = TOVRA_STATIC_ARRAY(rt, HvCanvas, ene);
  sf_app_HvCanvas_okimono = TOVRA_STATIC_ARRAY(rt, HvCanvas, okimono);
  sf_app_HvCanvas_panel = TOVRA_STATIC_ARRAY(rt, HvCanvas, panel);
  sf_app_HvCanvas_folder = TOVRA_STATIC_ARRAY(rt, HvCanvas, folder);
  sf_app_HvCanvas_tip = TOVRA_STATIC_ARRAY(rt, HvCanvas, tip);
  sf_app_HvCanvas_ata = TOVRA_STATIC_ARRAY(rt, HvCanvas, ata);
  sf_app_HvCanvas_tbl_d = TOVRA_STATIC_ARRAY(rt, HvCanvas, tbl_d);
  sf_app_HvCanvas_mail = TOVRA_STATIC_ARRAY(rt, HvCanvas, mail);
  sf_app_HvCanvas_part_name = TOVRA_STATIC_ARRAY(rt, HvCanvas, part_name);
  // Made in two steps: the object takes its index first, and anything init_object creates comes
  // after it.
  sf_app_HvCanvas_slot_obj = new_object(rt, kClass_SlotObj, 0, 0);
  tovra::games::init_object(rt, sf_app_HvCanvas_slot_obj);
  // Needs room for nine entries, as does map_img: main_loop::setup fills indices 0 to 8 of both,
  // with images here and their graphics objects there.
  sf_app_HvCanvas_net_bg = TOVRA_STATIC_ARRAY(rt, HvCanvas, net_bg);
  sf_app_HvCanvas_map_img = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_img);
  // Indexed by sprite set. The drawing helpers read the sheet from here at each draw, so an entry
  // must be filled before SprDraw or FlipDraw uses that set.
  sf_app_HvCanvas_spr_img = TOVRA_STATIC_ARRAY(rt, HvCanvas, spr_img);
  sf_app_HvCanvas_pal = TOVRA_STATIC_ARRAY(rt, HvCanvas, pal);
  // Handed to restart_music by each frame; separate from the effect presenters in se_audio.
  sf_app_HvCanvas_audio = TOVRA_STATIC_ARRAY(rt, HvCanvas, audio);

  // Tables of the data and battle code.
  sf_app_HvCanvas_tip_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, tip_tbl);
  sf_app_HvCanvas_item_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, item_tbl);
  sf_app_HvCanvas_sys_blk = TOVRA_STATIC_ARRAY(rt, HvCanvas, sys_blk);
  sf_app_HvCanvas_ev_tbl_a = TOVRA_STATIC_ARRAY(rt, HvCanvas, ev_tbl_a);
  sf_app_HvCanvas_ev_tbl_b = TOVRA_STATIC_ARRAY(rt, HvCanvas, ev_tbl_b);
  sf_app_HvCanvas_ev_tbl_c = TOVRA_STATIC_ARRAY(rt, HvCanvas, ev_tbl_c);
  sf_app_HvCanvas_pa_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, pa_tbl);
  sf_app_HvCanvas_score_rec = TOVRA_STATIC_ARRAY(rt, HvCanvas, score_rec);
  // The _OF form lists the starting elements at the call, here 2, 100 and 1, so a change of length
  // or value is made on this line.
  sf_app_HvCanvas_ene_sum = TOVRA_STATIC_ARRAY_OF(rt, HvCanvas, ene_sum, 2, 100, 1);
  // One array under two names: a write through bt_wk is seen through wana_pow, and only one heap
  // index is used. Assigning a new array to just one of the names would end the sharing.
  sf_app_HvCanvas_bt_wk = TOVRA_STATIC_ARRAY(rt, HvCanvas, bt_wk);
  // The trap's two powers are this same array under the name the battle
  // code uses (the snapshot keeps it in the trap powers' slot).
  sf_app_HvCanvas_wana_pow = sf_app_HvCanvas_bt_wk;
  sf_app_HvCanvas_cus_tip = TOVRA_STATIC_ARRAY(rt, HvCanvas, cus_tip);
  sf_app_HvCanvas_cus_code = TOVRA_STATIC_ARRAY(rt, HvCanvas, cus_code);
  sf_app_HvCanvas_cus_sel = TOVRA_STATIC_ARRAY(rt, HvCanvas, cus_sel);
  sf_app_HvCanvas_cus_wk = TOVRA_STATIC_ARRAY(rt, HvCanvas, cus_wk);
  sf_app_HvCanvas_cus_flg = TOVRA_STATIC_ARRAY(rt, HvCanvas, cus_flg);
  // Thirty entries in which a number may repeat, one entry per repetition: 28 fills three of them
  // and 385 one. Adding an entry means removing another if the length is to stay thirty.
  sf_app_HvCanvas_def_folder = TOVRA_STATIC_ARRAY_OF(rt, HvCanvas, def_folder,
      2, 2, 3, 3, 28, 28, 28, 30, 30, 30, 36, 36, 152, 152, 152, 156, 156, 94, 94, 95, 95, 338, 338, 385, 347, 347,
      348, 348, 440, 440);
  sf_app_HvCanvas_cus_pa = TOVRA_STATIC_ARRAY(rt, HvCanvas, cus_pa);
  // The first of six parallel tables, from spr_sx to spr_oy, read with the same set and cell
  // numbers. SprDraw uses all six for one cell, so they must keep the same shape.
  sf_app_HvCanvas_spr_sx = TOVRA_STATIC_ARRAY(rt, HvCanvas, spr_sx);
  sf_app_HvCanvas_spr_sy = TOVRA_STATIC_ARRAY(rt, HvCanvas, spr_sy);
  sf_app_HvCanvas_spr_w = TOVRA_STATIC_ARRAY(rt, HvCanvas, spr_w);
  sf_app_HvCanvas_spr_h = TOVRA_STATIC_ARRAY(rt, HvCanvas, spr_h);
  sf_app_HvCanvas_spr_ox = TOVRA_STATIC_ARRAY(rt, HvCanvas, spr_ox);
  sf_app_HvCanvas_spr_oy = TOVRA_STATIC_ARRAY(rt, HvCanvas, spr_oy);
  // anm_cell, anm_x and anm_y are parallel as well, indexed by set, animation and frame. A
  // negative number in anm_cell marks a frame that draws nothing, yet AtaSprDraw still reads its
  // two offsets.
  sf_app_HvCanvas_anm_cell = TOVRA_STATIC_ARRAY(rt, HvCanvas, anm_cell);
  sf_app_HvCanvas_anm_x = TOVRA_STATIC_ARRAY(rt, HvCanvas, anm_x);
  sf_app_HvCanvas_anm_y = TOVRA_STATIC_ARRAY(rt, HvCanvas, anm_y);
  sf_app_HvCanvas_pal_no = TOVRA_STATIC_ARRAY(rt, HvCanvas, pal_no);
  sf_app_HvCanvas_pose_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, pose_tbl);
  sf_app_HvCanvas_navi_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, navi_tbl);
  sf_app_HvCanvas_ata_anm = TOVRA_STATIC_ARRAY(rt, HvCanvas, ata_anm);
  sf_app_HvCanvas_ata_anm2 = TOVRA_STATIC_ARRAY(rt, HvCanvas, ata_anm2);
  sf_app_HvCanvas_ene_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, ene_tbl);
  // Holds the current label number of the two soft keys, at indices 0 and 1. run_frame reads both
  // each time, so the array must have at least two elements.
  sf_app_HvCanvas_soft_no = TOVRA_STATIC_ARRAY(rt, HvCanvas, soft_no);

  // String tables (mail_from and mail_to come later, from initMailNames).
  sf_app_HvCanvas_area_name = string_table(rt, texts::area_name());
  // A string table uses one index for its array and one for each non-null row, so this one takes 1
  // + 4 = 5.
  sf_app_HvCanvas_title_str = string_table(rt, texts::title_str());
  // This table has 9 rows in the Japanese build and 11 in the English one, so it alone puts the
  // later objects two indices further on in the English build. References are therefore not
  // interchangeable between the builds.
  sf_app_HvCanvas_opt_str = string_table(rt, texts::opt_str());
  sf_app_HvCanvas_machi_name = string_table(rt, texts::machi_name());
  sf_app_HvCanvas_obj_name = string_table(rt, texts::obj_name());
  sf_app_HvCanvas_vod_str = string_table(rt, texts::vod_str());
  // Row 0 is null in both builds, so label number 0 has no text. The table goes to set_soft_label
  // together with soft_no.
  sf_app_HvCanvas_soft_label = string_table(rt, texts::soft_label());
  sf_app_HvCanvas_bt_name = string_table(rt, texts::bt_name());
  // The last of the nine string tables made here. Its rows are all non-null, so it adds 21
  // objects.
  sf_app_HvCanvas_rank_str = string_table(rt, texts::rank_str());

  // Field, town, quest, shop and ranking tables.
  sf_app_HvCanvas_txt_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, txt_tbl);
  sf_app_HvCanvas_txt_name = TOVRA_STATIC_ARRAY(rt, HvCanvas, txt_name);
  sf_app_HvCanvas_map_tile = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_tile);
  sf_app_HvCanvas_map_info = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_info);
  sf_app_HvCanvas_map_ev4 = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_ev4);
  sf_app_HvCanvas_map_ev5 = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_ev5);
  sf_app_HvCanvas_map_ev6 = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_ev6);
  sf_app_HvCanvas_map_enc = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_enc);
  sf_app_HvCanvas_net_bg_no = TOVRA_STATIC_ARRAY(rt, HvCanvas, net_bg_no);
  sf_app_HvCanvas_map_tbl3 = TOVRA_STATIC_ARRAY(rt, HvCanvas, map_tbl3);
  // Sized at the call and not from a shape in statics.def, so a change to its starting size
  // belongs here.
  sf_app_HvCanvas_mes_buf = new_byte_array_2d(rt, 3, 1);
  sf_app_HvCanvas_machi_ev = TOVRA_STATIC_ARRAY(rt, HvCanvas, machi_ev);
  sf_app_HvCanvas_machi_flg_a = TOVRA_STATIC_ARRAY(rt, HvCanvas, machi_flg_a);
  sf_app_HvCanvas_machi_flg_b = TOVRA_STATIC_ARRAY(rt, HvCanvas, machi_flg_b);
  sf_app_HvCanvas_pic_no = TOVRA_STATIC_ARRAY(rt, HvCanvas, pic_no);
  sf_app_HvCanvas_pic_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, pic_tbl);
  sf_app_HvCanvas_pic_pos = TOVRA_STATIC_ARRAY(rt, HvCanvas, pic_pos);
  sf_app_HvCanvas_pic_chk = TOVRA_STATIC_ARRAY(rt, HvCanvas, pic_chk);
  sf_app_HvCanvas_chap_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, chap_tbl);
  sf_app_HvCanvas_quest_flg = TOVRA_STATIC_ARRAY(rt, HvCanvas, quest_flg);
  sf_app_HvCanvas_quest_no = TOVRA_STATIC_ARRAY(rt, HvCanvas, quest_no);
  sf_app_HvCanvas_shop_a = TOVRA_STATIC_ARRAY(rt, HvCanvas, shop_a);
  sf_app_HvCanvas_shop_b = TOVRA_STATIC_ARRAY(rt, HvCanvas, shop_b);
  sf_app_HvCanvas_shop_c = TOVRA_STATIC_ARRAY(rt, HvCanvas, shop_c);
  sf_app_HvCanvas_shop_d = TOVRA_STATIC_ARRAY(rt, HvCanvas, shop_d);
  sf_app_HvCanvas_shop_goods = TOVRA_STATIC_ARRAY(rt, HvCanvas, shop_goods);
  sf_app_HvCanvas_trader_wk = TOVRA_STATIC_ARRAY(rt, HvCanvas, trader_wk);
  sf_app_HvCanvas_trader_tbl = TOVRA_STATIC_ARRAY(rt, HvCanvas, trader_tbl);
  sf_app_HvCanvas_rank_pos = TOVRA_STATIC_ARRAY(rt, HvCanvas, rank_pos);
  sf_app_HvCanvas_rank_score = TOVRA_STATIC_ARRAY(rt, HvCanvas, rank_score);
  sf_app_HvCanvas_rank_name = TOVRA_STATIC_ARRAY(rt, HvCanvas, rank_name);
  sf_app_HvCanvas_score_buf = TOVRA_STATIC_ARRAY(rt, HvCanvas, score_buf);
  sf_app_HvCanvas_score = TOVRA_STATIC_ARRAY(rt, HvCanvas, score);
  sf_app_HvCanvas_score_best = TOVRA_STATIC_ARRAY(rt, HvCanvas, score_best);
  sf_app_HvCanvas_rank_fol = TOVRA_STATIC_ARRAY(rt, HvCanvas, rank_fol);
  sf_app_HvCanvas_rank_bt_a = TOVRA_STATIC_ARRAY(rt, HvCanvas, rank_bt_a);
  sf_app_HvCanvas_rank_bt_b = TOVRA_STATIC_ARRAY(rt, HvCanvas, rank_bt_b);
  sf_app_HvCanvas_ev_reg = TOVRA_STATIC_ARRAY(rt, HvCanvas, ev_reg);
  sf_app_HvCanvas_ev_net = TOVRA_STATIC_ARRAY(rt, HvCanvas, ev_net);
  sf_app_HvCanvas_ev_flg12 = TOVRA_STATIC_ARRAY(rt, HvCanvas, ev_flg12);
  sf_app_HvCanvas_ev_tbl4 = TOVRA_STATIC_ARRAY(rt, HvCanvas, ev_tbl4);
  sf_app_HvCanvas_ev_a5 = TOVRA_STATIC_ARRAY(rt, HvCanvas, ev_a5);
  sf_app_HvCanvas_ev_b5 = TOVRA_STATIC_ARRAY(rt, HvCanvas, ev_b5);
  sf_app_HvCanvas_ev_code = TOVRA_STATIC_ARRAY(rt, HvCanvas, ev_code);
  sf_app_HvCanvas_ev_src = TOVRA_STATIC_ARRAY(rt, HvCanvas, ev_src);
  sf_app_HvCanvas_ev_cache = TOVRA_STATIC_ARRAY(rt, HvCanvas, ev_cache);
  {
    // box_x: the outer array, then each row made and filled in turn.
    int32_t box_x = new_ref_array(rt, 4);
    // The static is set before the rows exist, then rows 0 to 3 are created in order. Their
    // lengths differ (2, 2, 3 and 4), so code that walks a row cannot assume a common length.
    sf_app_HvCanvas_box_x = box_x;
    *iaload(rt, box_x, 0) = new_int_array_of(rt, {46, 0});
    *iaload(rt, box_x, 1) = new_int_array_of(rt, {46, 154});
    *iaload(rt, box_x, 2) = new_int_array_of(rt, {39, 100, 161});
    *iaload(rt, box_x, 3) = new_int_array_of(rt, {20, 73, 127, 182});
  }
  // Goes with box_x row by row. 61 is the step between the positions of row 2 (39, 100, 161), and
  // 54 the average step of row 3, (182 - 20) / 3. Changing one table without the other breaks that
  // spacing.
  sf_app_HvCanvas_box_w = TOVRA_STATIC_ARRAY_OF(rt, HvCanvas, box_w, 0, 0, 61, 54);
  sf_app_HvCanvas_lib_max = TOVRA_STATIC_ARRAY_OF(rt, HvCanvas, lib_max, 123, 52, 4, 28, 181);
  sf_app_HvCanvas_lib_cnt = TOVRA_STATIC_ARRAY(rt, HvCanvas, lib_cnt);
  sf_app_HvCanvas_lib_flg = TOVRA_STATIC_ARRAY(rt, HvCanvas, lib_flg);
  sf_app_HvCanvas_tip_list = TOVRA_STATIC_ARRAY(rt, HvCanvas, tip_list);
  sf_app_HvCanvas_item_list = TOVRA_STATIC_ARRAY(rt, HvCanvas, item_list);
  sf_app_HvCanvas_quest_buf = TOVRA_STATIC_ARRAY(rt, HvCanvas, quest_buf);
  sf_app_HvCanvas_quest_name = TOVRA_STATIC_ARRAY(rt, HvCanvas, quest_name);
  sf_app_HvCanvas_sp_blk_size = TOVRA_STATIC_ARRAY_OF(rt, HvCanvas, sp_blk_size, 756, 40, 40, 3312, 276, 1024, 3072, 5120);
  sf_app_HvCanvas_part_cnt = TOVRA_STATIC_ARRAY(rt, HvCanvas, part_cnt);
  sf_app_HvCanvas_fol_wk = TOVRA_STATIC_ARRAY(rt, HvCanvas, fol_wk);
  sf_app_HvCanvas_fol_cnt = TOVRA_STATIC_ARRAY(rt, HvCanvas, fol_cnt);
  sf_app_HvCanvas_img_ofs = TOVRA_STATIC_ARRAY(rt, HvCanvas, img_ofs);
  // The length of this array is the limit that ImgDraw checks, so enlarging it also widens the
  // range of picture numbers that reach the draw call.
  sf_app_HvCanvas_img = TOVRA_STATIC_ARRAY(rt, HvCanvas, img);
  sf_app_HvCanvas_m_audio = TOVRA_STATIC_ARRAY(rt, HvCanvas, m_audio);
  // SoundProc uses the elements from 1 up to ch_num - 1 and leaves element 0 alone, so the array
  // needs at least ch_num elements.
  sf_app_HvCanvas_se_audio = TOVRA_STATIC_ARRAY(rt, HvCanvas, se_audio);
  sf_app_HvCanvas_mld_flg = TOVRA_STATIC_ARRAY(rt, HvCanvas, mld_flg);
  // Kept as a String, so it takes a heap index like the others. The English build makes one more
  // array after it, which moves the objects clinit creates next by one.
  sf_app_HvCanvas_app_id = new_string_literal(rt, "4420");
#if QEB_BUILD_EN
  // Help message of each row of the EN options menu.
  sf_app_HvCanvas_opt_mes = TOVRA_STATIC_ARRAY_OF(rt, HvCanvas, opt_mes, 194, 93, 94, 71, 76, 82);
#endif
}

// Kept apart from the other string tables because clinit calls it after the vod_slot and ata_pose
// arrays. Folding it into initStrings would change the references of those arrays and of the mail
// strings.
void initMailNames(DojaRuntime& rt) {
  sf_app_HvCanvas_mail_from = string_table(rt, texts::mail_from());
  sf_app_HvCanvas_mail_to = string_table(rt, texts::mail_to());
}

// Fourteen constants, each within the range of a signed 32-bit int. clinit runs this right after
// the mail names, so the array's reference depends on how many mail rows there are.
void initHitFlags(DojaRuntime& rt) {
  sf_app_HvCanvas_hit_flags = TOVRA_STATIC_ARRAY_OF(rt, HvCanvas, hit_flags,
      537011713, 481781268, 481764869, 1346823684, 1348920836, 1350493700, 1362110474, 1362126858, 134440712,
      134440714, 134440716, 134440718, 1208002620, 134358529);
}

// Must run before main_loop::setup, which stores into arrays made here. Calling it again would
// make new objects and leave references taken earlier pointing at the old ones.
void clinit(DojaRuntime& rt) {
  using namespace tovra;
  initStrings(rt);
  // These five arrays lie between the objects of initStrings and the mail strings; that position
  // is part of the fixed order.
  sf_app_HvCanvas_vod_slot_a = TOVRA_STATIC_ARRAY(rt, HvCanvas, vod_slot_a);
  sf_app_HvCanvas_vod_slot_b = TOVRA_STATIC_ARRAY(rt, HvCanvas, vod_slot_b);
  sf_app_HvCanvas_vod_slot_c = TOVRA_STATIC_ARRAY(rt, HvCanvas, vod_slot_c);
  sf_app_HvCanvas_vod_slot_d = TOVRA_STATIC_ARRAY(rt, HvCanvas, vod_slot_d);
  sf_app_HvCanvas_ata_pose = TOVRA_STATIC_ARRAY(rt, HvCanvas, ata_pose);
  initMailNames(rt);
  initHitFlags(rt);
  // Comes after the mail tables and hit_flags, so an added mail row moves this array and those
  // below it.
  sf_app_HvCanvas_work30 = TOVRA_STATIC_ARRAY(rt, HvCanvas, work30);
  // The navi's pose and bonus tables are Delv statics that the canvas's
  // initialiser allocates.
  sf_app_Delv_atk_bonus = TOVRA_STATIC_ARRAY(rt, Delv, atk_bonus);
  sf_app_Delv_delv_pose_a = TOVRA_STATIC_ARRAY(rt, Delv, delv_pose_a);
  sf_app_Delv_delv_pose_b = TOVRA_STATIC_ARRAY(rt, Delv, delv_pose_b);
  sf_app_Delv_delv_pose = TOVRA_STATIC_ARRAY(rt, Delv, delv_pose);
  // The last object of the static initialiser. An object appended after this line leaves the
  // references above unchanged, though it still moves whatever start-up creates next.
  sf_app_HvCanvas_tbl_c = TOVRA_STATIC_ARRAY(rt, HvCanvas, tbl_c);
}

}  // namespace HvCanvas

}  // namespace qeb::QEB_NS
