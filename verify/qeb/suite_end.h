// How the assist and autosave suites end the process: the one place that
// turns a suite's verdict into the exit code.
#pragma once
#include <string>

namespace tovra {
class DojaRuntime;
class JavaException;
}

namespace qeb::QEB_NS::verify {

// Passed: the runtime shut down, exit code 0. Failed: exit code 1 at once,
// the runtime left as the failing check found it. Never returns.
[[noreturn]] void end_suite_run(tovra::DojaRuntime& rt, bool passed);

// The failure text of a JavaException that left a suite's checks.
std::string uncaught_java_text(const tovra::JavaException& e);

}  // namespace qeb::QEB_NS::verify
