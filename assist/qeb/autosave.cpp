/*
 * Connects the shared save-slot code to this build of the game. make_binding collects the
 * addresses of the game's statics and small wrappers around its methods into one SaveSlotBinding,
 * and the short functions further down pass that binding to their namesakes in tovra::assist.
 * Because the binding holds addresses, the shared code works on the live game state and not on a
 * snapshot. autosave_frame_step is the per-frame entry and also registers save_progress with the
 * host.
 */
#include "assist/qeb/autosave.h"

#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "host/host_settings.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS {

namespace {

tovra::assist::SaveSlotBinding make_binding() {
  tovra::assist::SaveSlotBinding b;
  b.build = kBuildName;
  b.scene = &HV(scene);
  b.back_menu = &HV(back_menu);
  b.now_bgm = &HV(now_bgm);
  b.map_bgm = &HV(area_bgm);
  b.map_no = &HV(map_no);
  b.machi_no = &HV(machi_no);
  b.map_x = &HV(map_x);
  b.map_y = &HV(map_y);
  b.now_hp = &HV(now_hp);
  b.max_hp = &HV(max_hp);
  b.zenny = &HV(zenny);
  b.chapter_no = &HV(chap_no);
  b.chapter_state = &HV(chap_st);
  b.over_flg = &HV(over_flg);
  b.ivent_flg = &HV(ivent_flg);
  b.mes_no = &HV(mes_no);
  b.mes_flg = &HV(mes_flg);
  b.fade_cnt = &HV(wipe_cnt);  // the battle-entry transition
  b.warp_cnt = &HV(warp_cnt);
  b.warp_wait = &HV(warp_wait);
  // The names cross here: the static wipe_cnt is bound as fade_cnt above, while the binding's
  // wipe_cnt is machi_w1. Matching them by name would swap two different transitions.
  b.wipe_cnt = &HV(machi_w1);  // the town and net wipe's step
  b.wipe_mode = &HV(machi_w2);
  b.machi_wait = &HV(machi_cnt);
  b.menu_sel = &HV(menu_cur);
  b.sort_key = &HV(sort_key);
  b.net_area_names = &HV(area_name);
  b.town_names = &HV(machi_name);
  // Each entry pairs a static with a value. ivent_flg is the exception with -1 where the others
  // have 0.
  b.cleared_on_load = {
      {&HV(over_flg), 0},  {&HV(bt_state), 0},  {&HV(mes_flg), 0},   {&HV(mes_no), 0},   {&HV(mes_cnt), 0},
      {&HV(ivent_flg), -1}, {&HV(warp_wait), 0}, {&HV(warp_cnt), 0},  {&HV(machi_w1), 0}, {&HV(machi_cnt), 0},
      {&HV(machi_w2), 0},  {&HV(wipe_cnt), 0},  {&HV(cas_cnt), 0},   {&HV(esc_mode), 0}, {&HV(cus_step), 0},
      {&HV(menu_no), 0},   {&HV(vod_sel), 0},   {&HV(opt_st), 0},    {&HV(boss_flg), 0}, {&HV(bt_step), 0},
      {&HV(guard_cnt), 0}, {&HV(menu_cur), 0},  {&HV(title_step), 0}, {&HV(key_push), 0}, {&HV(rank_run), 0},
  };
  // The wrappers capture nothing: runtime and canvas arrive with each call, and the wrapper adds
  // the fixed trailing argument that the game's method takes.
  b.save = [](tovra::DojaRuntime& rt, int32_t canvas) { HvCanvas::Save(rt, canvas, 0); };
  b.load = [](tovra::DojaRuntime& rt, int32_t canvas) { HvCanvas::Load(rt, canvas, 0); };
  b.town_load = [](tovra::DojaRuntime& rt, int32_t canvas, int32_t town, int32_t flag) {
    HvCanvas::PicLoad(rt, canvas, town, flag);
  };
  b.tip_sort = [](tovra::DojaRuntime& rt, int32_t canvas) { HvCanvas::TipSort(rt, canvas, 0); };
  b.item_list_make = [](tovra::DojaRuntime& rt) { HvCanvas::ItemListMake(rt, 0); };
  b.map_load = [](tovra::DojaRuntime& rt, int32_t canvas, int32_t map) { HvCanvas::MapLoad(rt, canvas, map, 0); };
  b.start_chapter_event = [](tovra::DojaRuntime& rt, int32_t canvas) { HvCanvas::TblLoad(rt, canvas, 1, 0); };
  b.bgm_play = [](tovra::DojaRuntime& rt, int32_t mode, int32_t n) { HvCanvas::bgmPlay(rt, mode, n); };
  return b;
}

int32_t save_progress(tovra::DojaRuntime& rt) {
  return static_cast<int32_t>(tovra::assist::save_progress_now(rt, save_slot_binding()));
}

}  // namespace

tovra::assist::SaveSlotBinding& save_slot_binding() {
  // Built on the first call and kept until the program ends. Callers get a reference to this one
  // object, so a change made through it is seen by all later users.
  static tovra::assist::SaveSlotBinding b = make_binding();
  return b;
}

bool autosave_safe_point(tovra::DojaRuntime& rt) { return tovra::assist::autosave_safe_point(rt, save_slot_binding()); }
bool write_autosave(tovra::DojaRuntime& rt, int32_t canvas) {
  return tovra::assist::write_autosave(rt, save_slot_binding(), canvas);
}
void autosave_tick(tovra::DojaRuntime& rt, int32_t canvas) { tovra::assist::autosave_tick(rt, save_slot_binding(), canvas); }
void capture_location_names(tovra::DojaRuntime& rt) { tovra::assist::capture_location_names(rt, save_slot_binding()); }
bool load_save_slot(tovra::DojaRuntime& rt, int32_t canvas, int32_t slot) {
  return tovra::assist::load_save_slot(rt, save_slot_binding(), canvas, slot);
}
// Refers to the runtime's own string, so the result must not be kept longer than rt.
const std::string& get_autosave_path(tovra::DojaRuntime& rt) { return rt.autosave_path; }

void autosave_frame_step(tovra::DojaRuntime& rt, int32_t canvas) {
  // Set before the step on each frame, so the host's hook leads to this build's binding from its
  // first frame on.
  tovra::host_settings().save_progress_hook = &save_progress;
  tovra::assist::autosave_frame_step(rt, save_slot_binding(), canvas);
}

int32_t continue_slot(tovra::DojaRuntime& rt, int32_t) {
  return tovra::assist::choose_continue_slot(rt, save_slot_binding());
}

}  // namespace qeb::QEB_NS
