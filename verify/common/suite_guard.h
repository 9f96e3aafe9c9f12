// How the assist and autosave suites meet what escapes their checks: the
// run ends with its failure line, never a crash or a run without a verdict.
#pragma once
#include <exception>
#include <string>

#include "runtime/java_exception.h"

namespace tovra::verify {

// The failure text of a JavaException that left a suite's checks.
inline std::string uncaught_java_text(const JavaException& e) {
  return "Uncaught JavaException(ref=" + std::to_string(e.ref) + ", where=" + (e.where ? e.where : "?") +
         ", a=" + std::to_string(e.index) + ", b=" + std::to_string(e.length) + ")";
}

// Runs `checks`; whatever leaves it as an exception is handed as its text to
// `fail`, which ends the run.
template <typename Checks, typename Fail>
void guard_suite_checks(Checks checks, Fail fail) {
  std::string text;
  try {
    checks();
    return;
  } catch (const JavaException& e) {
    text = uncaught_java_text(e);
  } catch (const std::exception& e) {
    text = std::string("uncaught exception: ") + e.what();
  } catch (...) {
    text = "uncaught exception";
  }
  fail(text);
}

}  // namespace tovra::verify
