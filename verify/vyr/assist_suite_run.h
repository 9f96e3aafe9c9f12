// How the second game's assist and autosave suites end the process: a failed
// check or an exception out of the checks gives the suite's one failure line
// and exit code 1; only the whole pass gives 0.
#pragma once
#include <cstdio>
#include <exception>
#include <string>

#include "runtime/java_exception.h"

namespace tovra {
class DojaRuntime;
}

namespace vyr::VYR_NS::verify {

// The failure line `tag` + `text` on standard error, then exit code 1 at
// once, the runtime left as the failing check found it. Never returns.
[[noreturn]] void fail_suite_run(tovra::DojaRuntime& rt, const char* tag, const std::string& text);

// The failure text of a JavaException that left a suite's checks.
std::string uncaught_java_text(const tovra::JavaException& e);

// Runs `checks`; whatever leaves it as an exception is the run's failure
// (after `before_fail`), never a crash or a run without a verdict.
template <typename Checks, typename BeforeFail>
void guard_suite_checks(tovra::DojaRuntime& rt, const char* tag, Checks checks, BeforeFail before_fail) {
  std::string text;
  try {
    checks();
    return;
  } catch (const tovra::JavaException& e) {
    text = uncaught_java_text(e);
  } catch (const std::exception& e) {
    text = std::string("uncaught exception: ") + e.what();
  } catch (...) {
    text = "uncaught exception";
  }
  before_fail();
  fail_suite_run(rt, tag, text);
}

}  // namespace vyr::VYR_NS::verify
