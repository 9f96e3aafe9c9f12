/*
 * Counts and prints failed checks for the battle suites and restores shared flags when a scope
 * ends. A check that does not hold, or an exception caught around a named test, ends in
 * report_pvp_test_failure, which raises the counter the context points to. The guards read the old
 * value before changing it, so nested ones unwind correctly.
 */
#include "verify/qeb/suite_context.h"

#include <cstdio>
#include <exception>

#include "net/pvp_session.h"
#include "pvp/common/run_mode.h"
#include "runtime/gfx/compositor.h"
#include "runtime/java_exception.h"

namespace qeb::QEB_NS::verify {

void report_pvp_test_failure(const SuiteContext& ctx, const std::string& tag, const std::string& message) {
  // Without a counter the failure is still printed.
  if (ctx.reporter.failures) *ctx.reporter.failures += 1;
  std::fprintf(stderr, "[PvP SELF-TEST FAIL] [%s] %s\n", tag.c_str(), message.c_str());
}

void check_pvp_test(const SuiteContext& ctx, bool condition, const std::string& tag, const std::string& message) {
  if (!condition) report_pvp_test_failure(ctx, tag, message);
}

std::string uncaught_java_exception_message(const tovra::JavaException& e, uint32_t turn) {
  // `where` may be null, and building a string from a null pointer is undefined, hence the "?".
  return "Uncaught JavaException(ref=" + std::to_string(e.ref) + ", where=" + (e.where ? e.where : "?") +
         ", a=" + std::to_string(e.index) + ", b=" + std::to_string(e.length) + ") in turn=" + std::to_string(turn);
}

void run_named_pvp_test(const SuiteContext& ctx, const std::string& tag, const std::function<void()>& body) {
  try {
    body();
  } catch (const tovra::JavaException& e) {
    // The turn is read after the body has unwound, so it is the one the match had reached.
    // Exceptions of other types pass through to the caller.
    report_pvp_test_failure(ctx, tag, uncaught_java_exception_message(e, pvp::pvp_match().combat.combat_turn));
  } catch (const std::exception& e) {
    report_pvp_test_failure(ctx, tag, std::string("Exception: ") + e.what());
  }
}

scope_clear_selftest_flag::scope_clear_selftest_flag() : saved_(tovra::pvp::suites_driving()) {
  tovra::pvp::set_suites_driving(false);
}
scope_clear_selftest_flag::~scope_clear_selftest_flag() { tovra::pvp::set_suites_driving(saved_); }

scope_hold_session_flag::scope_hold_session_flag() : saved_(tovra::get_pvp_session().bo3_asked) {
  tovra::set_session_bo3(0);
}
scope_hold_session_flag::~scope_hold_session_flag() { tovra::set_session_bo3(saved_ ? 1 : 0); }

}  // namespace qeb::QEB_NS::verify

namespace qeb::QEB_NS::verify {

scope_mute_and_reset_draw::~scope_mute_and_reset_draw() {
  tovra::reset_draw_commands();
  rt_.suppress_side_effects = 1;
}

}  // namespace qeb::QEB_NS::verify
