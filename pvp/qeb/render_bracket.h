// The read-only bracket of the online arena's renders: the copies a render
// takes before its first draw call (of the heap's records: before the first
// use of each) and writes back after its last one.
#pragma once
#include <cstdint>

#include "games/qeb/hooks.h"
#include "games/qeb/statics.h"
#include "pvp/common/heap_image.h"
#include "pvp/qeb/engine.h"
#include "pvp/qeb/render.h"

namespace qeb::QEB_NS::pvp {

// The copies a render takes before its first draw call; a heap record is
// copied when the runtime first hands it to the render. put_back() writes
// them back at the render's end; when an exception leaves the render first,
// the destructor writes them back and the exception goes on.
class RenderBracket {
 public:
  RenderBracket(DojaRuntime& rt, PvpMatchState& m, uint64_t heap_start) : rt_(rt), m_(m), suppress_(rt.suppress_side_effects) {
    capture_audio_statics(rt, audio_scratch());
    combat_ = m.combat;
    capture_game_statics(m.render_statics);
    // The heap is copied record by record as the render reaches it; inside
    // another watch (nothing nests renders today) it is captured whole.
    if (!heap_scratch().begin(rt, heap_start)) {
      whole_heap_ = true;
      m.render_heap.object_count = 0;
      tovra::pvp::capture_heap_image(rt, m.render_heap, heap_start);
    }
  }
  RenderBracket(const RenderBracket&) = delete;
  RenderBracket& operator=(const RenderBracket&) = delete;
  ~RenderBracket() {
    if (done_) return;
    try {
      restore_state();
      finish();
    } catch (...) {
      // Already leaving by an exception: the first one is the one to report.
    }
  }

  // The renders' normal end. `palette_after`: the restored navi's palette is
  // applied between the heap and the audio statics (the custom backdrop).
  void put_back(bool palette_after) {
    done_ = true;
    restore_state();
    if (palette_after && sf_app_HvCanvas_delv > 0) apply_fighter_palette(rt_, sf_app_Delv_charge_kind_now);
    finish();
  }
  // The suppress flag the render leaves: cleared, or what it found.
  void leave_suppress_cleared() { suppress_ = 0; }
  // The records the last watched render copied (the benchmark replays them).
  static const tovra::pvp::HeapImage& last_heap_copies() { return heap_scratch().image(); }

 private:
  // One scratch for the audio statics, reused by every render (renders do
  // not nest).
  static AudioStaticsSnapshot& audio_scratch() {
    static AudioStaticsSnapshot audio;
    return audio;
  }
  static tovra::pvp::WatchedHeapImage& heap_scratch() {
    static tovra::pvp::WatchedHeapImage heap;
    return heap;
  }
  void restore_state() {
    pvp_draw_side = -1;
    m_.combat = combat_;
    restore_game_statics(m_.render_statics);
    if (whole_heap_) tovra::pvp::restore_heap_image(rt_, m_.render_heap);
    else heap_scratch().restore();
  }
  void finish() {
    restore_audio_statics(rt_, audio_scratch());
    rt_.suppress_side_effects = suppress_;
  }

  DojaRuntime& rt_;
  PvpMatchState& m_;
  CombatState combat_;
  uint8_t suppress_;
  bool whole_heap_ = false;
  bool done_ = false;
};

}  // namespace qeb::QEB_NS::pvp
