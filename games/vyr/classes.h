// Class ids, field counts and named field accessors of the second game's
// translated classes (generated from classes.def by the registry machinery);
// shared by both builds.
#pragma once
#include <cstdint>

#include "games/common/registry.h"

namespace vyr {

#define TOVRA_REGISTRY_CLASSES "games/vyr/classes.def"
#include "games/common/registry_classes.inc"

}  // namespace vyr
