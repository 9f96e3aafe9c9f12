// The rules every verification run of a single-game program keeps, whichever
// of the three self-test switches started it: the suite's entry runs at most
// once per process and always ends the process; its verdict alone decides
// the exit code (0 every check passed, 1 anything failed, whatever the
// count); and a run that ends any other way (the frame limit before the
// suite started, the window closed, the game returning, an escaped
// exception) ends non-zero with a line saying the suites did not run.
#pragma once

namespace tovra {

class DojaRuntime;

// The self-test switches the program was started with (more than one may
// be given); the program's entry sets them before the game starts.
struct SelfTestSwitches {
  bool pvp = false;
  bool assist = false;
  bool autosave = false;
};
void set_self_test_switches(const SelfTestSwitches& s);
const SelfTestSwitches& self_test_switches();

// Whether any self-test switch is set.
bool self_test_requested();

// Called by a suite's entry before its first check: true the first time in
// this process, false on every later call (the caller must not run again).
bool enter_self_test();

// The suite's verdict: prints nothing of its own (the suite has printed its
// pass or failure line), shuts the runtime down and ends the process with 0
// when `failures` is 0, else 1.
[[noreturn]] void finish_self_test(DojaRuntime& rt, int failures);

// The exit status of a process ending with `status` that was not the
// suite's verdict: unchanged without a self-test switch or once the verdict
// was given; otherwise the "did not run" line goes to standard error and
// the status becomes non-zero (1 in place of 0).
int self_test_exit_status(int status);

// Only for tests of these rules inside one process (the switches too).
void reset_self_test_run_for_tests();

}  // namespace tovra
