// The read-only bracket of the online battle's renders: the copies a render
// takes before its first draw call and writes back after its last one, or
// when an exception leaves the render first.
#pragma once
#include <cstdint>

#include "games/vyr/hooks.h"
#include "games/vyr/statics.h"
#include "pvp/vyr/render.h"

namespace vyr::VYR_NS::pvp {

enum class BracketKind { CombatFrame, CustomBackdrop, OpponentHook };

// The copies a render takes before its first draw call. finish() writes them
// back at the render's end; when an exception leaves the render first, the
// destructor writes them back and the exception goes on.
class RenderBracket {
 public:
  RenderBracket(DojaRuntime& rt, PvpMatchState& m, BracketKind kind)
      : rt_(rt), m_(m), kind_(kind), suppress_(rt.suppress_side_effects), palette_(m.soul_palette_loaded),
        audio_(kind == BracketKind::OpponentHook ? own_audio_ : render_audio()),
        statics_(kind == BracketKind::OpponentHook ? own_statics_ : m.render_statics),
        heap_(kind == BracketKind::OpponentHook ? own_heap_ : m.render_heap), combat_(m.combat) {
    capture_audio_statics(rt, audio_);
    capture_game_statics(statics_);
    heap_.object_count = 0;
    tovra::pvp::capture_heap_image(rt, heap_, kind == BracketKind::CombatFrame ? m.heap_watermark : 1);
    // The renders draw even while a rollback resimulates; the hook draws as
    // the game's own draw found the flag.
    if (kind != BracketKind::OpponentHook) rt.suppress_side_effects = 0;
  }
  RenderBracket& operator=(const RenderBracket&) = delete;
  RenderBracket(const RenderBracket&) = delete;
  ~RenderBracket() {
    if (done_) return;
    try {
      put_back();
    } catch (...) {
      // Already leaving by an exception: the first one is the one to report.
    }
  }
  void finish() {
    done_ = true;
    put_back();
  }

 private:
  // One scratch for the renders' sound statics (renders do not nest; the
  // hook has its own).
  static VyrAudioStaticsSnapshot& render_audio() {
    static VyrAudioStaticsSnapshot audio;
    return audio;
  }
  void put_back() {
    pvp_draw_side = -1;
    m_.combat = std::move(combat_);
    m_.soul_palette_loaded = palette_;
    restore_game_statics(statics_);
    tovra::pvp::restore_heap_image(rt_, heap_);
    if (kind_ != BracketKind::CombatFrame && sf_app_HvCanvas_delv > 0) switch_soul_palette(rt_, sf_app_HvCanvas_soul_form);
    restore_audio_statics(rt_, audio_, true);
    rt_.suppress_side_effects = suppress_;
  }

  DojaRuntime& rt_;
  PvpMatchState& m_;
  BracketKind kind_;
  uint8_t suppress_;
  int32_t palette_;
  VyrAudioStaticsSnapshot own_audio_;
  tovra::StaticsSnapshot own_statics_;
  tovra::pvp::HeapImage own_heap_;
  VyrAudioStaticsSnapshot& audio_;
  tovra::StaticsSnapshot& statics_;
  tovra::pvp::HeapImage& heap_;
  VyrCombatState combat_;
  bool done_ = false;
};

}  // namespace vyr::VYR_NS::pvp
