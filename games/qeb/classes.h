// The first game's translated classes (generated from classes.def by the
// registry machinery): class ids, field counts, named field accessors and
// the class and field tables; shared by both builds.
#pragma once
#include <cstdint>

#include "games/common/registry.h"

namespace qeb {

#define TOVRA_REGISTRY_CLASSES "games/qeb/classes.def"
#include "games/common/registry_classes.inc"

}  // namespace qeb
