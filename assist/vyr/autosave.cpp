/*
 * Describes this game's state and methods to the shared save-slot code. make_binding stores
 * addresses of the live statics and wrappers around the game's methods in a SaveSlotBinding. The
 * include at the end is expanded inside the namespace and after make_binding, so its text can use
 * that function and this game's names; moving it up would put it ahead of what it can refer to.
 */
#include "assist/vyr/autosave.h"

#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "host/config/host_settings.h"
#include "runtime/doja_runtime.h"

namespace vyr::VYR_NS {

namespace {

// The stored addresses are those of statics, so they stay valid when the binding is returned and
// kept.
tovra::assist::SaveSlotBinding make_binding() {
  tovra::assist::SaveSlotBinding b;
  b.build = kBuildName;
  b.scene = &sf_app_HvCanvas_scene;
  b.back_menu = &sf_app_HvCanvas_back_menu;
  b.now_bgm = &sf_app_HvCanvas_now_bgm;
  b.map_bgm = &sf_app_HvCanvas_net_bgm;
  b.map_no = &sf_app_HvCanvas_map_no;
  b.machi_no = &sf_app_HvCanvas_machi_no;
  b.map_x = &sf_app_HvCanvas_map_x;
  b.map_y = &sf_app_HvCanvas_map_y;
  b.now_hp = &sf_app_HvCanvas_now_hp;
  b.max_hp = &sf_app_HvCanvas_max_hp;
  b.zenny = &sf_app_HvCanvas_zenny;
  // The field names are the shared code's, not this game's: its chapter is episode_no here, and
  // its chapter state is upd_st.
  b.chapter_no = &sf_app_HvCanvas_episode_no;
  b.chapter_state = &sf_app_HvCanvas_upd_st;
  b.over_flg = &sf_app_HvCanvas_over_flg;
  b.ivent_flg = &sf_app_HvCanvas_ivent_flg;
  b.mes_no = &sf_app_HvCanvas_mes_no;
  b.mes_flg = &sf_app_HvCanvas_mes_mode;
  b.fade_cnt = &sf_app_HvCanvas_fill_cnt;  // the battle-entry transition
  b.warp_cnt = &sf_app_HvCanvas_warp_cnt;
  b.warp_wait = &sf_app_HvCanvas_warp_flg;
  // Here the wipe fields match statics of the same name, and the fade has fill_cnt to itself. The
  // first game's binding takes its fade from wipe_cnt, so lines cannot be copied between the two.
  b.wipe_cnt = &sf_app_HvCanvas_wipe_cnt;
  b.wipe_mode = &sf_app_HvCanvas_wipe_mode;
  b.machi_wait = &sf_app_HvCanvas_load_cnt;
  b.menu_sel = &sf_app_HvCanvas_title_sel;
  b.sort_key = &sf_app_HvCanvas_tip_sel;
  b.net_area_names = &sf_app_HvCanvas_map_str;
  b.town_names = &sf_app_HvCanvas_machi_str;
  // The same statics as the first game's in the same order, less those this
  // game does not have (battle state and step, guard counter, ranking run);
  // its custom screen's escape dialogue is esc_mode, as in the first game.
  b.cleared_on_load = {
      {&sf_app_HvCanvas_over_flg, 0},   {&sf_app_HvCanvas_mes_mode, 0},  {&sf_app_HvCanvas_mes_no, 0},
      {&sf_app_HvCanvas_mes_cnt, 0},    {&sf_app_HvCanvas_ivent_flg, -1}, {&sf_app_HvCanvas_warp_flg, 0},
      {&sf_app_HvCanvas_warp_cnt, 0},   {&sf_app_HvCanvas_wipe_cnt, 0},  {&sf_app_HvCanvas_load_cnt, 0},
      {&sf_app_HvCanvas_wipe_mode, 0},  {&sf_app_HvCanvas_fill_cnt, 0},  {&sf_app_HvCanvas_cas_cnt, 0},
      {&sf_app_HvCanvas_esc_mode, 0},   {&sf_app_HvCanvas_cus_step, 0},   {&sf_app_HvCanvas_quest_step, 0}, {&sf_app_HvCanvas_vod_sel, 0},
      {&sf_app_HvCanvas_opt_flg, 0},    {&sf_app_HvCanvas_boss_flg, 0},  {&sf_app_HvCanvas_title_sel, 0},
      {&sf_app_HvCanvas_title_dlg, 0},  {&sf_app_HvCanvas_key_press, 0},
  };
  b.save = [](tovra::DojaRuntime& rt, int32_t canvas) { HvCanvas::Save(rt, canvas, 0); };
  b.load = [](tovra::DojaRuntime& rt, int32_t canvas) { HvCanvas::Load(rt, canvas, 0); };
  // The town loader is AreaLoad in this game and PicLoad in the first; the wrapper hides the
  // difference behind one signature.
  b.town_load = [](tovra::DojaRuntime& rt, int32_t canvas, int32_t town, int32_t flag) {
    HvCanvas::AreaLoad(rt, canvas, town, flag);
  };
  b.tip_sort = [](tovra::DojaRuntime& rt, int32_t canvas) { HvCanvas::TipSort(rt, canvas, 0); };
  b.item_list_make = [](tovra::DojaRuntime& rt) { HvCanvas::ItemListMake(rt, 0); };
  b.map_load = [](tovra::DojaRuntime& rt, int32_t canvas, int32_t map) { HvCanvas::MapLoad(rt, canvas, map, 0); };
  b.start_chapter_event = [](tovra::DojaRuntime& rt, int32_t canvas) { HvCanvas::TblLoad(rt, canvas, 1, 0); };
  b.bgm_play = [](tovra::DojaRuntime& rt, int32_t mode, int32_t n) { HvCanvas::bgmPlay(rt, mode, n); };
  return b;
}

}  // namespace

#include "assist/common/slot_functions_impl.inc"

}  // namespace vyr::VYR_NS
