// The autosave and save-slot functions of this build of the second game,
// bound to its own statics and methods (the rules are in
// assist/common/autosave.h).
#pragma once
#include <cstdint>
#include <string>

#include "assist/common/autosave.h"
#include "games/vyr/build.h"

namespace vyr::VYR_NS {

#include "assist/common/slot_functions.inc"

}  // namespace vyr::VYR_NS
