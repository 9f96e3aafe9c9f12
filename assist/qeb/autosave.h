// The autosave and save-slot functions of this build of the first game,
// bound to its own statics and methods (the rules are in
// assist/common/autosave.h).
#pragma once
#include <cstdint>
#include <string>

#include "assist/common/autosave.h"
#include "games/qeb/build.h"

namespace qeb::QEB_NS {

#include "assist/common/slot_functions.inc"

}  // namespace qeb::QEB_NS
