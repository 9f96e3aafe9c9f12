// How the assist and autosave suites end the process: the one place that
// turns a suite's verdict into the exit code.
#pragma once
#include <string>

namespace tovra {
class DojaRuntime;
}

namespace qeb::QEB_NS::verify {

// Passed: the runtime shut down, exit code 0. Failed: exit code 1 at once,
// the runtime left as the failing check found it. Never returns.
[[noreturn]] void end_suite_run(tovra::DojaRuntime& rt, bool passed);

}  // namespace qeb::QEB_NS::verify
