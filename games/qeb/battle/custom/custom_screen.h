// The custom screen's timed presentations, played by its frame dispatch
// (CustomMain) one step a frame; their progress lives in the screen's statics.
#pragma once
#include <cstdint>

#include "games/qeb/build.h"

namespace tovra {
class DojaRuntime;
}

namespace qeb::QEB_NS::custom_screen {

// cas_cnt -3..-1: the window slides in from the left.
void opening_slide(tovra::DojaRuntime& rt, int32_t canvas);
// cas_cnt 15..1: the banner that hands back to the fight.
void closing_banner(tovra::DojaRuntime& rt, int32_t canvas);
// cas_cnt 0..13 on the first turn of a chained battle: the battle's number.
void chain_banner(tovra::DojaRuntime& rt, int32_t canvas);
// pa_anm 1..63: the selection merging into its program advance.
void advance_show(tovra::DojaRuntime& rt, int32_t canvas);

}  // namespace qeb::QEB_NS::custom_screen
