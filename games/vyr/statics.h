// The second game's statics as globals of this build (generated from
// statics.def by the registry machinery), their snapshot slots, their start
// values, and capture and restore.
#pragma once
#include <cstdint>

#include "games/common/registry.h"
#include "games/common/statics_snapshot.h"
#include "games/vyr/build.h"

namespace vyr::VYR_NS {

#define TOVRA_REGISTRY_STATICS "games/vyr/statics.def"
#define TOVRA_REGISTRY_EN VYR_BUILD_EN
#include "games/common/registry_statics.inc"

}  // namespace vyr::VYR_NS
