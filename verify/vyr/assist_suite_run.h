// How the second game's assist and autosave suites end the process on a
// failure: the suite's one failure line and exit code 1.
#pragma once
#include <string>

namespace tovra {
class DojaRuntime;
}

namespace vyr::VYR_NS::verify {

// The failure line `tag` + `text` on standard error, then exit code 1 at
// once, the runtime left as the failing check found it. Never returns.
[[noreturn]] void fail_suite_run(tovra::DojaRuntime& rt, const char* tag, const std::string& text);

}  // namespace vyr::VYR_NS::verify
