// The first game's statics and methods as the assist hooks of
// assist/common/game_hooks.h reach them, for the build being compiled.
#pragma once
#include <cstdint>

#include "assist/common/game_hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::assist_binding {

// The accessor returns a reference, so shared code can write the game's static as well as read it.
#define QEB_ASSIST_REF(fn, expr) \
  static int32_t& fn() { return expr; }

// Used as a type argument only: its members are static, so GameHooks reaches the game through Qeb
// without an object.
struct Qeb {
  // Per net map: the chapter from which its wild boss may appear (99 none)
  // and the boss.
  static constexpr int32_t kRows = 12;
  // Row 1 is {2, 0}: boss 0 from chapter 2. Boss 0 is therefore a real value, and a row without a
  // boss is recognised by its 99, not by its second number.
  static constexpr int32_t kWildBoss[kRows][2] = {{99, 0}, {2, 0},  {99, 0}, {4, 2},  {99, 0}, {6, 3},
                                                  {3, 1},  {99, 0}, {7, 9},  {99, 0}, {99, 0}, {8, 7}};
  QEB_ASSIST_REF(scene, sf_app_HvCanvas_scene)
  QEB_ASSIST_REF(map_no, sf_app_HvCanvas_map_no)
  QEB_ASSIST_REF(move_cnt, sf_app_HvCanvas_move_cnt)
  QEB_ASSIST_REF(chapter, sf_app_HvCanvas_chap_no)
  QEB_ASSIST_REF(teki_pt, sf_app_HvCanvas_teki_pt)
  QEB_ASSIST_REF(map_x, sf_app_HvCanvas_map_x)
  QEB_ASSIST_REF(map_y, sf_app_HvCanvas_map_y)
  QEB_ASSIST_REF(map_sp, sf_app_HvCanvas_map_sp)
  QEB_ASSIST_REF(mes_no, sf_app_HvCanvas_mes_no)
  QEB_ASSIST_REF(warp_cnt, sf_app_HvCanvas_warp_cnt)
  QEB_ASSIST_REF(warp_flg, sf_app_HvCanvas_warp_st)
  QEB_ASSIST_REF(warp_wait, sf_app_HvCanvas_ev_next)
  QEB_ASSIST_REF(hp, sf_app_Delv_hp)
  QEB_ASSIST_REF(now_hp, sf_app_HvCanvas_now_hp)
  QEB_ASSIST_REF(max_hp, sf_app_HvCanvas_max_hp)
  QEB_ASSIST_REF(over_flg, sf_app_HvCanvas_over_flg)
  QEB_ASSIST_REF(cus_gage, sf_app_HvCanvas_cus_gage)
  QEB_ASSIST_REF(cur_area, sf_app_HvCanvas_sel_mode)
  QEB_ASSIST_REF(cur_no, sf_app_HvCanvas_sel_pos)
  QEB_ASSIST_REF(key_bits, sf_app_HvCanvas_key_push)
  QEB_ASSIST_REF(max_sel, sf_app_HvCanvas_max_sel)
  QEB_ASSIST_REF(sel_cnt, sf_app_HvCanvas_sel_cnt)
  QEB_ASSIST_REF(rank_flag, sf_app_HvCanvas_rank_run)
  static int32_t ex_lv() { return sf_app_HvCanvas_ev_flg12; }
  // Returned by value, unlike the macro's accessors, so a caller can read this but not replace the
  // static.
  static int32_t map_data() { return sf_app_HvCanvas_map_tile; }
  static int32_t data_table() { return sf_app_HvCanvas_sys_blk; }
  static int32_t move_chack(tovra::DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy) {
    return HvCanvas::MoveChack(rt, canvas, dx, dy);
  }
  static int32_t data_open(tovra::DojaRuntime& rt, int32_t block) { return HvCanvas::DataOpen(rt, block); }
  // The custom screen takes a tap only while no slide, dialogue, chip show or
  // message runs.
  static bool custom_idle() {
    // All four must be 0 at once; a single one still running blocks the tap.
    return sf_app_HvCanvas_cas_cnt == 0 && sf_app_HvCanvas_esc_mode == 0 &&
           sf_app_HvCanvas_mes_cnt == 0 && sf_app_HvCanvas_pa_st == 0;
  }
  static bool selectable(tovra::DojaRuntime& rt, int32_t slot) {
    // A failed element read makes the result false whatever v holds. After a good read only
    // exactly 1 counts, so another nonzero flag leaves the slot unselectable.
    int32_t v = 0;
    return tovra::assist::int_element(rt, sf_app_HvCanvas_cus_flg, slot, v) && v == 1;
  }
  // Picking a chip makes this false. In custom_tap, with third_button false as well, a tap on the
  // lower button's area then does nothing, instead of taking the last chip back.
  static bool lower_button() { return sf_app_HvCanvas_btn2_flg != 0 && sf_app_HvCanvas_sel_cnt == 0; }
  static bool third_button() { return false; }
};

#undef QEB_ASSIST_REF

using Hooks = tovra::assist::GameHooks<Qeb>;

}  // namespace qeb::QEB_NS::assist_binding
