/*
 * Hands the verdict on as 0 or 1; finish_self_test must not return, because end_suite_run is
 * noreturn.
 */
#include "games/qeb/build.h"
#include "verify/qeb/suite_end.h"

#include "runtime/self_test_run.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::verify {

void end_suite_run(tovra::DojaRuntime& rt, bool passed) { tovra::finish_self_test(rt, passed ? 0 : 1); }

}  // namespace qeb::QEB_NS::verify
