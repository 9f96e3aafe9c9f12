// HvCanvas.ValInit: the values every run needs, and with 0 those of a new game.
#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {
// Both ends are included: 0 to 287 clears 288 elements.
void clear(DojaRuntime& rt, int32_t array, int32_t from, int32_t to) {
  for (int32_t i = from; i <= to; ++i) at(rt, array, i) = 0;
}
}  // namespace

void ValInit(DojaRuntime& rt, int32_t canvas, int32_t n) {
  sf_app_HvCanvas_cus_draw = 5;
  sf_app_HvCanvas_ivent_flg = -1;
  ChapterTblLoad(rt, canvas);
  // Any other n stops here, leaving the player's progress as it is.
  if (n != 0) return;
  sf_app_HvCanvas_play_sec = 0;
  ChapterMapLoad(rt, canvas, 0, 0);
  ChapterMapLoad(rt, canvas, 1, 0);

  sf_app_HvCanvas_map_no = 0;
  sf_app_HvCanvas_map_x = 40;
  sf_app_HvCanvas_map_y = 60;
  // Load takes a 0 in this field's place of the record (int 3) for an empty save, so it must not
  // be 0 when a new game is saved.
  sf_app_HvCanvas_max_hp = 100;
  sf_app_HvCanvas_now_hp = 100;
  sf_app_HvCanvas_zenny = 0;
  sf_app_HvCanvas_gi8_cnt = 0;
  sf_app_HvCanvas_piece_cnt = 0;
  sf_app_HvCanvas_gi4_cnt = 1;
  sf_app_HvCanvas_fol_no = 0;
  sf_app_HvCanvas_folder_cnt = 1;
  sf_app_HvCanvas_gi5_cnt = 4;
  sf_app_HvCanvas_pack_cnt = 0;
  clear(rt, sf_app_HvCanvas_lib_cnt, 0, 3);
  sf_app_HvCanvas_back_menu = 5;
  sf_app_HvCanvas_now_bgm = -1;
  sf_app_HvCanvas_item_num = 0;
  sf_app_HvCanvas_cus_flg = 0;
  clear(rt, sf_app_HvCanvas_soul_get, 0, 5);
  // 288 flags, the 9 * 32 bits that the record packs into nine ints.
  clear(rt, sf_app_HvCanvas_lib_flg, 0, 287);

  for (int32_t f = 0; f < 4; ++f) {
    const int32_t fo = at(rt, sf_app_HvCanvas_folder, f);
    // The 30 slots are emptied before TipAdd fills them from def_folder; all four folders get the
    // same contents.
    clear(rt, Folder_tip_ent(rt, fo), 0, 29);
    for (int32_t j = 0; j < 30; ++j) TipAdd(rt, at(rt, sf_app_HvCanvas_folder, f), j, at(rt, sf_app_HvCanvas_def_folder, j));
    FolderReset(rt, fo);
    Folder_reg_no(rt, fo) = 0;
    Folder_reg_flg(rt, fo) = 0;
    java_gc(rt);
  }
  // Keeps the low 16 bits of each entry and drops the count above them: 0x00030012 becomes 0x0012.
  for (int32_t e = 0; e < 585; ++e) at(rt, sf_app_HvCanvas_tip_list, e) &= 0xFFFF;
  clear(rt, sf_app_HvCanvas_skill_cnt, 0, 30);
  clear(rt, sf_app_HvCanvas_skill_cell, 0, 11);
  clear(rt, sf_app_HvCanvas_skill_list, 0, 11);
  clear(rt, sf_app_HvCanvas_skill_used, 0, 11);
  sf_app_HvCanvas_skill_num = 0;
  sf_app_HvCanvas_slot_used = 0;
  sf_app_HvCanvas_gi7_cnt = 3;

  sf_app_HvCanvas_quest_st = 0;
  sf_app_HvCanvas_machi_no = 0;
  sf_app_HvCanvas_episode_no = 1;
  sf_app_HvCanvas_upd_st = -1;
  sf_app_HvCanvas_story_flg = 0;
  clear(rt, sf_app_HvCanvas_scen_st, 0, 3);
  sf_app_HvCanvas_scenario_no = 0;
  at(rt, sf_app_HvCanvas_tbl_st, 0) = 0;
  at(rt, sf_app_HvCanvas_tbl_st, 1) = 0;
  sf_app_HvCanvas_quest_no = 0;
  sf_app_HvCanvas_quest_cnt = 0;
  // The same seven entries that the record carries.
  clear(rt, sf_app_HvCanvas_quest_b, 0, 6);
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t i = 0; i < 11; ++i) at(rt, sf_app_HvCanvas_teki_tbl, r, i) = 0;
  clear(rt, sf_app_HvCanvas_evt_cnt, 0, 11);
  // Copies the slots of folder 0, so it has to come after the loop that fills the folders.
  const int32_t first = Folder_tip_ent(rt, at(rt, sf_app_HvCanvas_folder, 0));
  for (int32_t i = 29; i >= 0; --i) at(rt, sf_app_HvCanvas_pack_work, i) = at(rt, first, i);
  clear(rt, sf_app_HvCanvas_pl_prm, 0, 9);
  for (int32_t i = 0; i < 271; ++i) TipLvCalc(rt, at(rt, sf_app_HvCanvas_tip, i));
  // The six sys values that the record packs into int 483.
  clear(rt, sf_app_HvCanvas_sys_data, 58, 63);
  at(rt, sf_app_HvCanvas_shop_stock, 0, 0) = 0;
  clear(rt, sf_app_HvCanvas_quest_a, 0, 1);
  // Comes last, once the values set above are in place.
  StatusCalc(rt, 0);
}

}  // namespace vyr::VYR_NS::HvCanvas
