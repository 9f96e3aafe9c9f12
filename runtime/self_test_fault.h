// Faults that the verification suites' own tests seed into the code a suite
// checks, to see each check fail for the fault it is there for. They act only
// in a run of the assist or autosave suite, named by the environment variable
// TOVRA_SELF_TEST_FAULT; every other run never reads it.
#pragma once

namespace tovra {

// The faults, by the value of TOVRA_SELF_TEST_FAULT.
inline constexpr const char* kFaultRawDamage = "raw-damage";          // the damage hook scales nothing
inline constexpr const char* kFaultTaintNotKept = "taint-not-kept";    // the ranking taint does not latch
inline constexpr const char* kFaultNoRearm = "autosave-no-rearm";      // the first sighting saves at once
inline constexpr const char* kFaultNoChecksum = "autosave-no-crc";     // the .autosave payload checksum is not checked
inline constexpr const char* kFaultSuiteThrow = "suite-throw";         // a JavaException leaves the suite's first check

// True when this run is an assist or autosave suite run and `name` is one
// of the faults asked for (a comma-separated list).
bool self_test_fault(const char* name);

}  // namespace tovra
