// The first game's online battle suites and their harness, one copy per build.
#pragma once
#include <cstdint>

#include "net/loopback_relay.h"
#include "verify/qeb/install.h"
#include "verify/qeb/suite_context.h"

namespace qeb::QEB_NS::verify {

// What Suites F1 to F3 share: the relay, the guest session and its build.
struct LiveBlock {
  tovra::LoopbackRelay& relay;
  tovra::PvpSession& guest;
  FighterBuild& guest_build;
};

// Each suite ends with its own completion line on standard output.
void run_suite_a(const SuiteContext& ctx);
void run_suite_b(const SuiteContext& ctx);
void run_suite_c(const SuiteContext& ctx);
void run_suite_d(const SuiteContext& ctx);
void run_suite_e(const SuiteContext& ctx);
void run_suite_f1(const SuiteContext& ctx, LiveBlock& live);
void run_suite_f2(const SuiteContext& ctx, LiveBlock& live);
void run_suite_f3(const SuiteContext& ctx, LiveBlock& live);
void run_suite_g(const SuiteContext& ctx);
// Suite H: board checks, traps and shields, the lobby and handshake ends, the
// sanitising of what the peer sends, rendering and cold start.
void run_suite_h(const SuiteContext& ctx);

// The whole run: every suite in order, the single-player state put back,
// the verdict printed. 0 when no check failed, else 1. Anything that escapes
// a suite counts as one failure; the run still ends with its verdict.
int run_pvp_self_tests(DojaRuntime& rt, int32_t canvas);


}  // namespace qeb::QEB_NS::verify
