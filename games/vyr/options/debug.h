// The developer switch of the second game's debug mode.
#pragma once

#include "games/vyr/methods.h"

namespace vyr::VYR_NS::HvCanvas {

// Sets debug_flg when the environment variable TOVRA_VYR_DEBUG is "1": the
// title's left soft key then opens the debug menu, whose display test and
// cheats the game otherwise never reaches.
void apply_developer_switch(DojaRuntime& rt);

}  // namespace vyr::VYR_NS::HvCanvas
