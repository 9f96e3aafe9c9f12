/*
 * Ends a failing suite: the line is printed first, because nothing after finish_self_test would
 * run in this noreturn function.
 */
#include "games/vyr/build.h"
#include "verify/vyr/assist_suite_run.h"

#include <cstdio>

#include "runtime/self_test_run.h"
#include "runtime/doja_runtime.h"

namespace vyr::VYR_NS::verify {

void fail_suite_run(tovra::DojaRuntime& rt, const char* tag, const std::string& text) {
  std::fprintf(stderr, "%s%s\n", tag, text.c_str());
  tovra::finish_self_test(rt, 1);
}

}  // namespace vyr::VYR_NS::verify
