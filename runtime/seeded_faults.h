// Faults that a verification run can seed on purpose, so that its tests can
// see each check fail. Nothing is armed unless a self-test entry arms it; an
// ordinary run never reads the list.
#pragma once
#include <string>

namespace tovra {

// Arms the comma-separated fault names of `list` (replacing any armed).
void arm_seeded_faults(const std::string& list);
// Whether the fault `name` is armed.
bool seeded_fault(const char* name);

// The suites a verification run is narrowed to (comma-separated names such
// as "SuiteA,SuiteE"), so that a test of one suite's seeded fault need not
// wait for every other suite. An empty list selects every suite.
void select_self_test_suites(const std::string& list);
bool self_test_suite_selected(const char* name);

}  // namespace tovra
