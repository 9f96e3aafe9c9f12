// Shorthands of the second game's data code: the helper layer and the
// system block's entries.
#pragma once
#include <cstdint>

#include "games/common/jlib.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "runtime/doja_runtime.h"

namespace vyr::VYR_NS::data {

using tovra::games::at;
using tovra::DojaRuntime;
using tovra::JavaException;
using namespace tovra::games;

inline int32_t& sys(DojaRuntime& rt, int32_t i) { return at(rt, sf_app_HvCanvas_sys_data, i); }

}  // namespace vyr::VYR_NS::data
