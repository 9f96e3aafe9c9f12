// The second game's statics and methods as the assist hooks of
// assist/common/game_hooks.h reach them, for the build being compiled.
#pragma once
#include <cstdint>

#include "assist/common/game_hooks.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS::assist_binding {

#define VYR_ASSIST_REF(fn, name) \
  static int32_t& fn() { return name; }

struct Vyr {
  // Per net map: the chapter from which its wild boss may appear (99 none)
  // and the boss.
  static constexpr int32_t kRows = 16;
  static constexpr int32_t kWildBoss[kRows][2] = {{99, 0}, {2, 0}, {99, 0}, {3, 1},  {99, 0}, {5, 3},
                                                  {99, 0}, {99, 0}, {6, 5}, {7, 6},  {99, 0}, {9, 8},
                                                  {4, 2},  {99, 0}, {99, 0}, {8, 7}};
  VYR_ASSIST_REF(scene, sf_app_HvCanvas_scene)
  VYR_ASSIST_REF(map_no, sf_app_HvCanvas_map_no)
  VYR_ASSIST_REF(move_cnt, sf_app_HvCanvas_move_cnt)
  VYR_ASSIST_REF(chapter, sf_app_HvCanvas_episode_no)
  VYR_ASSIST_REF(teki_pt, sf_app_HvCanvas_teki_pt)
  VYR_ASSIST_REF(map_x, sf_app_HvCanvas_map_x)
  VYR_ASSIST_REF(map_y, sf_app_HvCanvas_map_y)
  VYR_ASSIST_REF(map_sp, sf_app_HvCanvas_map_sp)
  VYR_ASSIST_REF(mes_no, sf_app_HvCanvas_mes_no)
  VYR_ASSIST_REF(warp_cnt, sf_app_HvCanvas_warp_cnt)
  VYR_ASSIST_REF(warp_flg, sf_app_HvCanvas_warp_flg)
  VYR_ASSIST_REF(warp_wait, sf_app_HvCanvas_ivent_exit)
  VYR_ASSIST_REF(hp, sf_app_Delv_hp)
  VYR_ASSIST_REF(now_hp, sf_app_HvCanvas_now_hp)
  VYR_ASSIST_REF(max_hp, sf_app_HvCanvas_max_hp)
  VYR_ASSIST_REF(over_flg, sf_app_HvCanvas_over_flg)
  VYR_ASSIST_REF(cus_gage, sf_app_HvCanvas_cus_gage)
  VYR_ASSIST_REF(cur_area, sf_app_HvCanvas_cus_area)
  VYR_ASSIST_REF(cur_no, sf_app_HvCanvas_cus_cur)
  VYR_ASSIST_REF(key_bits, sf_app_HvCanvas_key_press)
  VYR_ASSIST_REF(max_sel, sf_app_HvCanvas_cus_draw)
  VYR_ASSIST_REF(sel_cnt, sf_app_HvCanvas_cus_cnt)
  static int32_t ex_lv() { return sf_app_HvCanvas_evt_cnt; }
  static int32_t map_data() { return sf_app_HvCanvas_map_dat; }
  static int32_t data_table() { return sf_app_HvCanvas_sys_data; }
  static int32_t move_chack(tovra::DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy) {
    return HvCanvas::MoveChack(rt, canvas, dx, dy);
  }
  static int32_t data_open(tovra::DojaRuntime& rt, int32_t block) { return HvCanvas::DataOpen(rt, block); }
  static bool custom_idle() {
    return sf_app_HvCanvas_cas_cnt == 0 && sf_app_HvCanvas_esc_mode == 0 && sf_app_HvCanvas_mes_cnt == 0;
  }
  // A hand slot can be picked while its state in cus_hand is 1.
  static bool selectable(tovra::DojaRuntime& rt, int32_t slot) {
    int32_t v = 0;
    return tovra::assist::int_element(rt, sf_app_HvCanvas_cus_hand, slot, v) && v == 1;
  }
  // Below OK: the Soul choice, offered while a Soul is at hand and not yet
  // locked out; in its place the re-deal while re-deals are left.
  static bool lower_button() {
    return sf_app_HvCanvas_cus_flg != 0 && sf_app_HvCanvas_soul_lock != 0 && sf_app_HvCanvas_soul_sel == 0;
  }
  static bool third_button() { return sf_app_HvCanvas_redeal_cnt > 0; }
};

#undef VYR_ASSIST_REF

using Hooks = tovra::assist::GameHooks<Vyr>;

}  // namespace vyr::VYR_NS::assist_binding
