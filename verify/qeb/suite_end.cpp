#include "games/qeb/build.h"
#include "verify/qeb/suite_end.h"

#include <cstdio>
#include <cstdlib>

#include "host/game_host.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_exception.h"

namespace qeb::QEB_NS::verify {

void end_suite_run(tovra::DojaRuntime& rt, bool passed) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Headless: exit_program never saves controls.cfg here.
  if (passed) tovra::exit_program(rt, false, 0);
  std::exit(1);
}

std::string uncaught_java_text(const tovra::JavaException& e) {
  return "Uncaught JavaException(ref=" + std::to_string(e.ref) + ", where=" + (e.where ? e.where : "?") +
         ", a=" + std::to_string(e.index) + ", b=" + std::to_string(e.length) + ")";
}

}  // namespace qeb::QEB_NS::verify
