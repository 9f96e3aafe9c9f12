// The first game's statics and methods as the assist hooks of
// assist/common/game_hooks.h reach them, for the build being compiled.
#pragma once
#include <cstdint>

#include "assist/common/game_hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::assist_binding {

#define QEB_ASSIST_REF(fn, expr) \
  static int32_t& fn() { return expr; }

struct Qeb {
  // Per net map: the chapter from which its wild boss may appear (99 none)
  // and the boss.
  static constexpr int32_t kRows = 12;
  static constexpr int32_t kWildBoss[kRows][2] = {{99, 0}, {2, 0},  {99, 0}, {4, 2},  {99, 0}, {6, 3},
                                                  {3, 1},  {99, 0}, {7, 9},  {99, 0}, {99, 0}, {8, 7}};
  QEB_ASSIST_REF(scene, TOVRA_SF(HvCanvas, scene))
  QEB_ASSIST_REF(map_no, TOVRA_SF(HvCanvas, map_no))
  QEB_ASSIST_REF(move_cnt, TOVRA_SF(HvCanvas, move_cnt))
  QEB_ASSIST_REF(chapter, TOVRA_SF(HvCanvas, chap_no))
  QEB_ASSIST_REF(teki_pt, TOVRA_SF(HvCanvas, teki_pt))
  QEB_ASSIST_REF(map_x, TOVRA_SF(HvCanvas, map_x))
  QEB_ASSIST_REF(map_y, TOVRA_SF(HvCanvas, map_y))
  QEB_ASSIST_REF(map_sp, TOVRA_SF(HvCanvas, map_sp))
  QEB_ASSIST_REF(mes_no, TOVRA_SF(HvCanvas, mes_no))
  QEB_ASSIST_REF(warp_cnt, TOVRA_SF(HvCanvas, warp_cnt))
  QEB_ASSIST_REF(warp_flg, TOVRA_SF(HvCanvas, warp_st))
  QEB_ASSIST_REF(warp_wait, TOVRA_SF(HvCanvas, ev_next))
  QEB_ASSIST_REF(hp, TOVRA_SF(Delv, hp))
  QEB_ASSIST_REF(now_hp, TOVRA_SF(HvCanvas, now_hp))
  QEB_ASSIST_REF(max_hp, TOVRA_SF(HvCanvas, max_hp))
  QEB_ASSIST_REF(over_flg, TOVRA_SF(HvCanvas, over_flg))
  QEB_ASSIST_REF(cus_gage, TOVRA_SF(HvCanvas, cus_gage))
  QEB_ASSIST_REF(cur_area, TOVRA_SF(HvCanvas, sel_mode))
  QEB_ASSIST_REF(cur_no, TOVRA_SF(HvCanvas, sel_pos))
  QEB_ASSIST_REF(key_bits, TOVRA_SF(HvCanvas, key_push))
  QEB_ASSIST_REF(max_sel, TOVRA_SF(HvCanvas, max_sel))
  QEB_ASSIST_REF(sel_cnt, TOVRA_SF(HvCanvas, sel_cnt))
  QEB_ASSIST_REF(rank_flag, TOVRA_SF(HvCanvas, rank_run))
  static int32_t ex_lv() { return TOVRA_SF(HvCanvas, ev_flg12); }
  static int32_t map_data() { return TOVRA_SF(HvCanvas, map_tile); }
  static int32_t data_table() { return TOVRA_SF(HvCanvas, sys_blk); }
  static int32_t move_chack(tovra::DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy) {
    return HvCanvas::MoveChack(rt, canvas, dx, dy);
  }
  static int32_t data_open(tovra::DojaRuntime& rt, int32_t block) { return HvCanvas::DataOpen(rt, block); }
  // The custom screen takes a tap only while no slide, dialogue, chip show or
  // message runs.
  static bool custom_idle() {
    return TOVRA_SF(HvCanvas, cas_cnt) == 0 && TOVRA_SF(HvCanvas, esc_mode) == 0 &&
           TOVRA_SF(HvCanvas, mes_cnt) == 0 && TOVRA_SF(HvCanvas, pa_st) == 0;
  }
  static bool selectable(tovra::DojaRuntime& rt, int32_t slot) {
    int32_t v = 0;
    return tovra::assist::int_element(rt, TOVRA_SF(HvCanvas, cus_flg), slot, v) && v == 1;
  }
  static bool lower_button() { return TOVRA_SF(HvCanvas, btn2_flg) != 0 && TOVRA_SF(HvCanvas, sel_cnt) == 0; }
  static bool third_button() { return false; }
};

#undef QEB_ASSIST_REF

using Hooks = tovra::assist::GameHooks<Qeb>;

}  // namespace qeb::QEB_NS::assist_binding
