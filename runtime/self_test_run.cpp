/*
 * Holds a self-test run's switches and two flags, entered and verdict reached, and derives the
 * exit status from them. finish_self_test ends the run with 0 or 1. A run that was requested or
 * entered but reached no verdict cannot exit with 0 through self_test_exit_status.
 */
#include "runtime/self_test_run.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "runtime/doja_runtime.h"

namespace tovra {

namespace {

SelfTestSwitches g_switches;
std::atomic<bool> g_entered{false};
std::atomic<bool> g_verdict{false};

const char* switch_name() {
  if (g_switches.pvp) return "--pvp-self-test";
  if (g_switches.assist) return "--assist-self-test";
  return "--autosave-self-test";
}

}  // namespace

void set_self_test_switches(const SelfTestSwitches& s) { g_switches = s; }
const SelfTestSwitches& self_test_switches() { return g_switches; }

bool self_test_requested() { return g_switches.pvp || g_switches.assist || g_switches.autosave; }

// exchange returns the old value, so one caller gets true, even among threads.
bool enter_self_test() { return !g_entered.exchange(true); }

void finish_self_test(DojaRuntime& rt, int failures) {
  // Set before end_run, so that self_test_exit_status passes the status through from here on.
  g_verdict = true;
  std::fflush(stdout);
  std::fflush(stderr);
  rt.host().end_run(rt, failures == 0 ? 0 : 1);
  std::abort();  // end_run does not return
}

int self_test_exit_status(int status) {
  if (g_verdict || (!self_test_requested() && !g_entered)) return status;
  std::fflush(stdout);
  std::fprintf(stderr, "[SELF-TEST NOT RUN] %s: the suites did not run to their verdict (the program ended first)\n",
               switch_name());
  std::fflush(stderr);
  // A status that already tells of a failure is kept: 3 stays 3.
  return status == 0 ? 1 : status;
}

void reset_self_test_run_for_tests() {
  g_entered = false;
  g_verdict = false;
  g_switches = {};
}

}  // namespace tovra
