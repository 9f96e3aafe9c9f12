// HvCanvas.ValInit: the state of a new game. The values follow the order of
// the save record.
#include "games/common/jcall.h"
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::HvCanvas {

using tovra::DojaRuntime;
using tovra::iaload;

// Puts the game's statics into the state of a new game. The first part runs for any flag; a
// nonzero flag stops there and leaves the player's progress alone. With flag 0 the order matters
// in places: the folders are dealt from def_folder before folder 0 is copied to fol_wk, and max_hp
// and back_menu are set before StatusCalc reads them. Nothing is written to storage here; Load
// calls Save afterwards.
void ValInit(DojaRuntime& rt, int32_t canvas, int32_t flag) {
  // Reset by every call. max_sel is the number of chips dealt to the custom
  // window (called cus_num where the new-game values are described).
  sf_app_HvCanvas_max_sel = 5;
  sf_app_HvCanvas_ivent_flg = -1;
  sf_app_HvCanvas_bg_r = 155;
  sf_app_HvCanvas_bg_g = 255;
  sf_app_HvCanvas_bg_b = 210;
  ChapterTblLoad(rt, canvas);
  if (flag != 0) return;

  ChapterMapLoad(rt, canvas, 0);
  ChapterMapLoad(rt, canvas, 1);
  sf_app_HvCanvas_map_no = 0;
  sf_app_HvCanvas_map_x = 40;
  sf_app_HvCanvas_map_y = 60;
  sf_app_HvCanvas_max_hp = 100;
  sf_app_HvCanvas_now_hp = 100;
  sf_app_HvCanvas_zenny = 0;
  sf_app_HvCanvas_money2 = 0;
  sf_app_HvCanvas_get4_cnt = 1;
  sf_app_HvCanvas_now_fol = 0;
  sf_app_HvCanvas_fol_num = 1;
  sf_app_HvCanvas_get5_val = 4;
  sf_app_HvCanvas_tip_num = 0;
  for (int32_t i = 0; i < 4; ++i) *iaload(rt, sf_app_HvCanvas_lib_cnt, i) = 0;
  sf_app_HvCanvas_ev_val_a = 0;
  sf_app_HvCanvas_back_menu = 5;  // the first menu exit returns to the real world
  sf_app_HvCanvas_vod_val = 0;
  sf_app_HvCanvas_now_bgm = -1;
  sf_app_HvCanvas_item_val = 0;
  for (int32_t i = 0; i < 224; ++i) *iaload(rt, sf_app_HvCanvas_lib_flg, i) = 0;

  // All four folders get the default chips although fol_num is 1, so the ones not yet counted hold
  // valid entries too.
  for (int32_t f = 0; f < 4; ++f) {
    int32_t folder = *iaload(rt, sf_app_HvCanvas_folder, f);
    int32_t entries = Folder_ent(rt, folder);
    // Entries of an earlier game are cleared before TipAdd puts in the thirty default ones.
    for (int32_t j = 0; j < 30; ++j) *iaload(rt, entries, j) = 0;
    for (int32_t j = 0; j < 30; ++j) {
      int32_t entry = *iaload(rt, sf_app_HvCanvas_def_folder, j);
      TipAdd(rt, folder, j, entry);
    }
    FolderReset(rt, folder);
    Folder_regu_pos(rt, folder) = 0;
    Folder_regu(rt, folder) = 0;
    tovra::games::java_gc(rt);
  }

  // Owned counts go; chip ids and codes stay.
  for (int32_t i = 0; i < 512; ++i) *iaload(rt, sf_app_HvCanvas_tip_tbl, i) &= 0xFFFF;
  // The count sits in the upper 16 bits: 0x00030012 becomes 0x00000012. The low byte, which
  // StatusCalc uses as the part's number, survives.
  for (int32_t i = 0; i < 148; ++i) *iaload(rt, sf_app_HvCanvas_item_tbl, i) &= 0xFFFF;

  for (int32_t i = 0; i < 12; ++i) {
    *iaload(rt, sf_app_HvCanvas_vod_slot_a, i) = 0;
    *iaload(rt, sf_app_HvCanvas_vod_slot_b, i) = 0;
    *iaload(rt, sf_app_HvCanvas_vod_slot_c, i) = 0;
  }
  // With n = 0 the slots are not read, so it does not matter that vod_slot_cnt is cleared later.
  // Since back_menu is 5 by now, the call also sets now_hp to max_hp.
  StatusCalc(rt, canvas, 0);
  for (int32_t i = 0; i < 5; ++i) *iaload(rt, sf_app_HvCanvas_vod_slot_d, i) = 0;

  sf_app_HvCanvas_vod_slot_col = 0;
  sf_app_HvCanvas_vod_slot_cnt = 0;
  sf_app_HvCanvas_vod_slot_use = 0;
  sf_app_HvCanvas_vod_slot_max = 3;
  sf_app_HvCanvas_quest_clr = 0;
  sf_app_HvCanvas_machi_no = 0;
  sf_app_HvCanvas_chap_no = 1;
  sf_app_HvCanvas_chap_st = -1;
  sf_app_HvCanvas_ev_val_b = 0;
  sf_app_HvCanvas_ev_cnt_a = 0;
  sf_app_HvCanvas_ev_cnt_b = 0;
  // Sources 0 and 1 are read again when next needed.
  *iaload(rt, sf_app_HvCanvas_ev_src, 0) = 0;
  *iaload(rt, sf_app_HvCanvas_ev_src, 1) = 0;
  sf_app_HvCanvas_quest_act = 0;
  sf_app_HvCanvas_quest_cnt = 0;
  for (int32_t i = 0; i < 10; ++i) *iaload(rt, sf_app_HvCanvas_quest_no, i) = 0;
  sf_app_HvCanvas_svc_date = 0;
  sf_app_HvCanvas_quest_date = 0;
  for (int32_t r = 0; r < 2; ++r) {
    int32_t row = *iaload(rt, sf_app_HvCanvas_score_rec, r);
    for (int32_t i = 0; i < 11; ++i) *iaload(rt, row, i) = 0;
  }
  for (int32_t i = 0; i < 12; ++i) *iaload(rt, sf_app_HvCanvas_ev_flg12, i) = 0;
  {
    int32_t folder0 = *iaload(rt, sf_app_HvCanvas_folder, 0);
    // fol_wk becomes a copy of folder 0, so this has to follow the dealing above. The entries are
    // independent, and the downward order has no effect.
    for (int32_t i = 29; i >= 0; --i) {
      int32_t entries = Folder_ent(rt, folder0);
      int32_t v = *iaload(rt, entries, i);
      *iaload(rt, sf_app_HvCanvas_fol_wk, i) = v;
    }
  }
  sf_app_HvCanvas_rank_val = 0;
  // Words outside 58 to 63 of sys_blk are not cleared by this loop, so a new game does not wipe
  // the whole block.
  for (int32_t i = 58; i <= 63; ++i) *iaload(rt, sf_app_HvCanvas_sys_blk, i) = 0;
  *iaload(rt, *iaload(rt, sf_app_HvCanvas_shop_goods, 0), 0) = 0;
  *iaload(rt, sf_app_HvCanvas_quest_flg, 0) = 0;
  *iaload(rt, sf_app_HvCanvas_quest_flg, 1) = 0;
}

}  // namespace qeb::QEB_NS::HvCanvas
