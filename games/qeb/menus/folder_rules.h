// What the folder editor's page shares with the folder moves.
#pragma once
#include <cstdint>

#include "games/qeb/build.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::HvCanvas {

// Loads the refusal message of folder rule code 1 to 5 (none for others).
void rule_message(tovra::DojaRuntime& rt, int32_t code);

}  // namespace qeb::QEB_NS::HvCanvas
