// The autosave and save-slot functions of this build of the second game,
// bound to its own statics and methods (the rules are in
// assist/common/autosave.h).
#pragma once
#include <cstdint>
#include <string>

#include "assist/common/autosave.h"
#include "games/vyr/build.h"

namespace vyr::VYR_NS {

// This build's statics and methods, and its process-wide baseline.
tovra::assist::SaveSlotBinding& save_slot_binding();

bool autosave_safe_point(tovra::DojaRuntime& rt);
bool write_autosave(tovra::DojaRuntime& rt, int32_t canvas);
void autosave_tick(tovra::DojaRuntime& rt, int32_t canvas);
void capture_location_names(tovra::DojaRuntime& rt);
bool load_save_slot(tovra::DojaRuntime& rt, int32_t canvas, int32_t slot);
const std::string& get_autosave_path(tovra::DojaRuntime& rt);
// The per-frame slot work: a pending slot load, then the autosave tick.
void autosave_frame_step(tovra::DojaRuntime& rt, int32_t canvas);
// The slot a continue from the title reads (choose_continue_slot of the
// game's hooks): 0 stay on the title, 1 the game's own save, 2 the autosave.
int32_t continue_slot(tovra::DojaRuntime& rt, int32_t canvas);

}  // namespace vyr::VYR_NS
