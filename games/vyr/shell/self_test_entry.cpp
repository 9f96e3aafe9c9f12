// The frame opening's way into the verification suites (verify/vyr/).
#include "games/common/pass_through.h"
#include "games/vyr/hooks.h"

namespace vyr::VYR_NS {

#include "games/common/self_test_entry.inc"

}  // namespace vyr::VYR_NS
