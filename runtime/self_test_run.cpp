#include "runtime/self_test_run.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "runtime/doja_runtime.h"

namespace tovra {

namespace {

std::atomic<bool> g_entered{false};
std::atomic<bool> g_verdict{false};
// The switch that started the entered suite: the battle suites clear their
// own flag while they pump live matches.
const char* g_entered_switch = nullptr;

const char* switch_name(const DojaRuntime& rt) {
  if (rt.pvp_self_test) return "--pvp-self-test";
  if (rt.assist_self_test) return "--assist-self-test";
  return "--autosave-self-test";
}

}  // namespace

bool self_test_requested(const DojaRuntime& rt) {
  return rt.pvp_self_test || rt.assist_self_test || rt.autosave_self_test;
}

bool enter_self_test(const DojaRuntime& rt) {
  if (g_entered.exchange(true)) return false;
  g_entered_switch = switch_name(rt);
  return true;
}

void finish_self_test(DojaRuntime& rt, int failures) {
  g_verdict = true;
  std::fflush(stdout);
  std::fflush(stderr);
  rt.host().end_run(rt, failures == 0 ? 0 : 1);
  std::abort();  // end_run does not return
}

int self_test_exit_status(const DojaRuntime& rt, int status) {
  if (g_verdict || (!self_test_requested(rt) && !g_entered)) return status;
  std::fflush(stdout);
  std::fprintf(stderr, "[SELF-TEST NOT RUN] %s: the suites did not run to their verdict (the program ended first)\n",
               g_entered ? g_entered_switch : switch_name(rt));
  std::fflush(stderr);
  return status == 0 ? 1 : status;
}

void reset_self_test_run_for_tests() {
  g_entered = false;
  g_verdict = false;
  g_entered_switch = nullptr;
}

}  // namespace tovra
