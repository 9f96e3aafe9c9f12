/*
 * Decides when the running game may be saved, writes the autosave and loads either slot back,
 * working on the game's statics through a SaveSlotBinding. autosave_frame_step drives it per
 * frame: it serves a pending load request first, then lets autosave_tick compare the current place
 * with the baseline and write on a change. A completed load, or a slot picked for a continue,
 * rearms that baseline, so the place the player arrives in is recorded without being saved. Guards
 * undo the temporary runtime state on early exits.
 */
#include "assist/common/autosave.h"

#include "host/config/host_settings.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/compositor.h"
#include "runtime/online_battle.h"
#include "runtime/self_test_fault.h"
#include "runtime/self_test_run.h"

namespace tovra::assist {

namespace {

// An absent static reads as 0. That passes the tests for zero counters and flags but fails those
// on scene, HP and ivent_flg, so a build without these gets no safe point.
int32_t value(const int32_t* p) { return p ? *p : 0; }

// Puts the statics and the capture back however write_autosave leaves.
struct AutosaveRestore {
  DojaRuntime& rt;
  SaveSlotBinding& b;
  int32_t back_menu, now_bgm;
  // Runs after the return value is computed, so write_autosave_file still works inside the open
  // capture; it also runs when the game's save throws.
  ~AutosaveRestore() {
    *b.back_menu = back_menu;
    *b.now_bgm = now_bgm;
    rt.end_save_capture();
  }
};

struct DisarmOnExit {
  DojaRuntime& rt;
  ~DisarmOnExit() { rt.disarm_auto_slot_load(); }
};

}  // namespace

bool autosave_safe_point(const SaveSlotBinding& b) {
  if (online_battle_owns_game()) return false;
  const int32_t scene = value(b.scene);
  if (scene != 3 && scene != 5) return false;
  if (value(b.over_flg) != 0) return false;
  if (value(b.max_hp) < 1 || value(b.now_hp) < 1) return false;
  if (value(b.chapter_state) < 0) return false;
  // Unlike the flags around it, 0 already blocks here; a negative value is needed to pass.
  if (value(b.ivent_flg) >= 0) return false;
  if (value(b.mes_no) > 0 || value(b.mes_flg) != 0 || value(b.fade_cnt) > 0) return false;
  if (scene == 3 && (value(b.warp_cnt) != 0 || value(b.wipe_cnt) != 0 || value(b.warp_wait) != 0)) return false;
  if (scene == 5 && (value(b.machi_wait) != 0 || value(b.wipe_cnt) != 0 || value(b.wipe_mode) != 0)) return false;
  return true;
}

bool write_autosave(DojaRuntime& rt, SaveSlotBinding& b, int32_t canvas) {
  if (canvas < 1 || !autosave_safe_point(b)) return false;
  const int32_t s = *b.scene;
  AutosaveRestore restore{rt, b, *b.back_menu, *b.now_bgm};
  // The record names the field the player stands in, with its music.
  *b.back_menu = s;
  *b.now_bgm = s == 3 ? value(b.map_bgm) : 3;
  rt.begin_save_capture();
  b.save(rt, canvas);
  SaveSlotSummary summary;
  summary.valid = 1;
  summary.is_auto = 1;
  summary.chapter_no = value(b.chapter_no);
  summary.scene = s;
  summary.map_no = value(b.map_no);
  summary.machi_no = value(b.machi_no);
  summary.now_hp = value(b.now_hp);
  summary.max_hp = value(b.max_hp);
  summary.zenny = value(b.zenny);
  return write_autosave_file(rt, summary);
}

void autosave_tick(DojaRuntime& rt, SaveSlotBinding& b, int32_t canvas) {
  AutosaveBaseline& base = b.baseline;
  const int32_t scene = value(b.scene);
  if (scene <= 0) {
    base.rearm_now();
    return;
  }
  if (!autosave_safe_point(b)) return;
  const int32_t location = scene == 3 ? value(b.map_no) : value(b.machi_no);
  // The baseline counts once a safe point has been recorded since the last rearm. After a load
  // into scene 3, map 12, the first safe frame stores 3 and 12 and saves nothing; walking to map
  // 13 then differs from it and saves.
  const bool seen = (!base.rearm && (base.last_scene == 3 || base.last_scene == 5) && base.last_location >= 0) ||
                    self_test_fault(kFaultNoRearm);
  if (seen) {
    // Both are compared because map_no and machi_no are separate numberings: map 2 and town 2 are
    // different places.
    if (scene == base.last_scene && location == base.last_location) return;
    if (!autosave_enabled(rt)) {
      // Switched off, the baseline still follows the player: switching it
      // back on saves nothing until the next change of place.
      base.last_scene = scene;
      base.last_location = location;
      return;
    }
    // The baseline moves only once the place is saved: after a failed write
    // (full disk, folder gone) the next safe frame tries again.
    if (write_autosave(rt, b, canvas)) {
      base.last_scene = scene;
      base.last_location = location;
    } else {
      show_notice(rt, kNoticeAutosaveFailed, kSlotNoticeFrames);
    }
    return;
  }
  base.last_scene = scene;
  base.last_location = location;
  base.rearm = false;
}

void capture_location_names(DojaRuntime& rt, SaveSlotBinding& b) {
  if (b.names_captured) return;
  const int32_t net = value(b.net_area_names), town = value(b.town_names);
  auto ref_array = [&](int32_t ref) {
    return ref > 0 && static_cast<size_t>(ref) < rt.heap.size() &&
           rt.heap[static_cast<size_t>(ref)].kind == ObjectKind::RefArray;
  };
  if (!ref_array(net) || !ref_array(town)) return;
  std::vector<std::string> cyber, real;
  bool any = false;
  string_array_to_vector(rt, net, cyber, any);
  string_array_to_vector(rt, town, real, any);
  if (!any) return;  // tried again next time
  b.names_captured = true;
  rt.set_location_names(cyber, real);
}

bool load_save_slot(DojaRuntime& rt, SaveSlotBinding& b, int32_t canvas, int32_t slot) {
  if (online_battle_owns_game() || canvas <= 0) return false;
  if (slot == kAutoSaveSlot) {
    if (!rt.arm_auto_slot_load()) {
      show_notice(rt, kNoticeNoAutosave, kSlotNoticeFrames);
      return false;
    }
  } else if (slot == kManualSaveSlot) {
    if (!manual_slot_valid(rt)) {
      show_notice(rt, kNoticeNoManualSave, kSlotNoticeFrames);
      return false;
    }
  } else {
    return false;
  }
  // Set up once the slot has been accepted; it disarms the autosave if a game method throws before
  // the explicit call below.
  DisarmOnExit disarm{rt};
  b.bgm_play(rt, 0, 0);
  for (auto& [p, v] : b.cleared_on_load)
    if (p) *p = v;
  b.load(rt, canvas);
  // Disarmed as soon as the load is done, ahead of the game methods below, so the arming covers
  // that one load.
  rt.disarm_auto_slot_load();
  b.town_load(rt, canvas, *b.machi_no, 0);
  if (b.sort_key) *b.sort_key = -1;
  b.tip_sort(rt, canvas);
  b.item_list_make(rt);
  *b.scene = (*b.back_menu == 3 || *b.back_menu == 5) ? *b.back_menu : 5;
  if (*b.scene == 5) b.town_load(rt, canvas, *b.machi_no, 1);
  // The position from the save is put back after map_load, whatever that call leaves in map_x and
  // map_y.
  const int32_t keep_x = *b.map_x, keep_y = *b.map_y;
  if (b.menu_sel) *b.menu_sel = 0;
  b.map_load(rt, canvas, *b.map_no);
  *b.map_x = keep_x;
  *b.map_y = keep_y;
  *b.now_bgm = *b.scene == 3 ? value(b.map_bgm) : 3;
  if (value(b.chapter_state) < 0) {
    // A chapter whose opening has not run starts it instead of the music.
    b.start_chapter_event(rt, canvas);
    *b.now_bgm = -1;
    *b.chapter_state = 0;
  } else {
    b.bgm_play(rt, 1, *b.now_bgm);
  }
  reset_draw_commands();
  b.baseline.rearm_now();
  show_notice(rt, slot == kAutoSaveSlot ? kNoticeLoadedAutosave : kNoticeLoadedManualSave, kSlotNoticeFrames);
  return true;
}

int32_t choose_continue_slot(DojaRuntime& rt, SaveSlotBinding& b) {
  capture_location_names(rt, b);
  // These runs take the manual slot without reading the autosave file or opening the chooser.
  if (online_battle_owns_game() || self_test_switches().assist || self_test_switches().autosave || rt.headless) {
    b.baseline.rearm_now();
    return kManualSaveSlot;
  }
  read_autosave_file(rt);
  const SaveSlotSummary autosave = read_auto_slot_summary(rt);
  const SaveSlotSummary manual = read_manual_slot_summary(rt);
  if (!autosave.valid) {
    b.baseline.rearm_now();
    return kManualSaveSlot;
  }
  if (!manual.valid) {
    rt.arm_auto_slot_load();
    b.baseline.rearm_now();
    return kAutoSaveSlot;
  }
  const int32_t r = choose_save_slot(rt, autosave, manual);
  // Cancelling leaves both the arming and the baseline as they were.
  if (r == kNoSaveSlot) return kNoSaveSlot;
  if (r == kAutoSaveSlot) rt.arm_auto_slot_load();
  b.baseline.rearm_now();
  return r;
}

void autosave_frame_step(DojaRuntime& rt, SaveSlotBinding& b, int32_t canvas) {
  if (online_battle_owns_game()) return;
  b.last_canvas = canvas;
  capture_location_names(rt, b);
  // Taken before the tick, so a load has rearmed the baseline by then and the tick in this frame
  // can record the loaded place but not save it.
  if (const int32_t req = rt.take_load_request(); req != 0) load_save_slot(rt, b, canvas, req);
  autosave_tick(rt, b, canvas);
}

ProgressSave save_progress_now(DojaRuntime& rt, SaveSlotBinding& b) {
  // Tested here as well as in write_autosave, whose false does not tell an unsafe moment from a
  // failed write. autosave_enabled is not consulted, so this save works with autosaving switched
  // off.
  if (!autosave_safe_point(b) || b.last_canvas < 1) return ProgressSave::NotSafe;
  if (!write_autosave(rt, b, b.last_canvas)) return ProgressSave::Failed;
  // The place just saved counts as seen: walking on saves the next one.
  const int32_t scene = *b.scene;
  b.baseline.rearm = false;
  b.baseline.last_scene = scene;
  b.baseline.last_location = scene == 3 ? *b.map_no : *b.machi_no;
  return ProgressSave::Written;
}

}  // namespace tovra::assist
