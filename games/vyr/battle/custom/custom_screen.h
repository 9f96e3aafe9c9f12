// The custom screen's timed sequences (custom_sequences.cpp), played by the
// custom screen's frame dispatch, and the field rows it redraws.
#pragma once
#include <cstdint>

#include "games/vyr/battle/battle_util.h"

namespace vyr::VYR_NS::battle {

void slide_in(DojaRuntime& rt, int32_t canvas);
void exit_banner(DojaRuntime& rt, int32_t canvas);
void start_banner(DojaRuntime& rt, int32_t canvas);
void soul_sequence(DojaRuntime& rt, int32_t canvas);
void pa_list(DojaRuntime& rt, int32_t canvas);
// The field rows (y 40..199) of the field picture on the screen.
void field_rows(DojaRuntime& rt);

}  // namespace vyr::VYR_NS::battle
