#include "games/vyr/build.h"
#include "verify/vyr/assist_suite_run.h"

#include "runtime/self_test_run.h"
#include "runtime/doja_runtime.h"

namespace vyr::VYR_NS::verify {

void fail_suite_run(tovra::DojaRuntime& rt, const char* tag, const std::string& text) {
  std::fprintf(stderr, "%s%s\n", tag, text.c_str());
  tovra::finish_self_test(rt, 1);
}

std::string uncaught_java_text(const tovra::JavaException& e) {
  return "Uncaught JavaException(ref=" + std::to_string(e.ref) + ", where=" + (e.where ? e.where : "?") +
         ", a=" + std::to_string(e.index) + ", b=" + std::to_string(e.length) + ")";
}

}  // namespace vyr::VYR_NS::verify
