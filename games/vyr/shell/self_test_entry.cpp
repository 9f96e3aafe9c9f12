// The frame opening's way into the verification suites, which live in their
// own library (verify/vyr/) that only the single-game programs link.
#include "games/common/unbuilt.h"
#include "games/vyr/hooks.h"

namespace vyr::VYR_NS {

SelfTestSuite assist_self_test_suite = nullptr;
SelfTestSuite autosave_self_test_suite = nullptr;

void run_assist_self_test(tovra::DojaRuntime& rt, int32_t canvas) {
  if (assist_self_test_suite) return assist_self_test_suite(rt, canvas);
  tovra::games::unbuilt_hook(kBuildName, "run_assist_self_test", 0);
}

void run_autosave_self_test(tovra::DojaRuntime& rt, int32_t canvas) {
  if (autosave_self_test_suite) return autosave_self_test_suite(rt, canvas);
  tovra::games::unbuilt_hook(kBuildName, "run_autosave_self_test", 0);
}

}  // namespace vyr::VYR_NS
