// What the event script and the field scenes share beyond the translated
// methods.
#pragma once
#include <cstdint>

#include "games/vyr/methods.h"

namespace vyr::VYR_NS::HvCanvas {

#if !VYR_BUILD_EN
// The record that the first answer of a yes/no prompt loads.
int32_t& ivent_jump();
#endif

}  // namespace vyr::VYR_NS::HvCanvas
