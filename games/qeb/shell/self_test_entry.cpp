// The frame opening's way into the verification suites (verify/qeb/).
#include "games/common/pass_through.h"
#include "games/qeb/hooks.h"

namespace qeb::QEB_NS {

#include "games/common/self_test_entry.inc"

}  // namespace qeb::QEB_NS
