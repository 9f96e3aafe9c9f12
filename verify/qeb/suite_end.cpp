#include "games/qeb/build.h"
#include "verify/qeb/suite_end.h"

#include "runtime/self_test_run.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_exception.h"

namespace qeb::QEB_NS::verify {

void end_suite_run(tovra::DojaRuntime& rt, bool passed) { tovra::finish_self_test(rt, passed ? 0 : 1); }

std::string uncaught_java_text(const tovra::JavaException& e) {
  return "Uncaught JavaException(ref=" + std::to_string(e.ref) + ", where=" + (e.where ? e.where : "?") +
         ", a=" + std::to_string(e.index) + ", b=" + std::to_string(e.length) + ")";
}

}  // namespace qeb::QEB_NS::verify
