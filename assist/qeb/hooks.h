// The first game's assist hooks for the build being compiled.
#pragma once

#include "games/qeb/build.h"

namespace qeb::QEB_NS {

// Fills in the assist entries of this build's table of hooks: the program
// that links the assists calls it before the game runs.
void install_assist_hooks();

}  // namespace qeb::QEB_NS
