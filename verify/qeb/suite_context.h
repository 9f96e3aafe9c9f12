// What every check of the first game's online battle suite shares: the
// failure count and its reporting, the references the fixtures take, the
// guard that turns an exception inside a named sub-test into one failure,
// and the scope guards around live matches. One copy per build.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "games/qeb/build.h"
#include "pvp/qeb/engine.h"

namespace qeb::QEB_NS::verify {

using tovra::DojaRuntime;
using tovra::pvp::RuntimeCheckpoint;
using tovra::StaticsSnapshot;
using pvp::PvpMatchState;
using tovra::FighterBuild;

struct FailureReporter {
  int* failures = nullptr;
};

struct SuiteContext {
  DojaRuntime& rt;
  const RuntimeCheckpoint& checkpoint;
  const StaticsSnapshot& statics;
  int32_t canvas = 0;
  FailureReporter reporter;
};

// One failed check: the count goes up by one and "[PvP SELF-TEST FAIL] [tag]
// message" goes to standard error.
void report_pvp_test_failure(const SuiteContext& ctx, const std::string& tag, const std::string& message);
// Nothing when `condition` holds; else report_pvp_test_failure.
void check_pvp_test(const SuiteContext& ctx, bool condition, const std::string& tag, const std::string& message);
// Runs `body`; an exception that leaves it becomes one failure under `tag`
// and the caller goes on.
void run_named_pvp_test(const SuiteContext& ctx, const std::string& tag, const std::function<void()>& body);
// The message run_named_pvp_test prints for a JavaException.
std::string uncaught_java_exception_message(const tovra::JavaException& e, uint32_t turn);

// Takes the game from the battle suites for the scope, so that pvp_frame,
// when a fixture pumps it, runs the engine instead of entering the suites
// again.
class scope_clear_selftest_flag {
 public:
  scope_clear_selftest_flag();
  ~scope_clear_selftest_flag();
  scope_clear_selftest_flag(const scope_clear_selftest_flag&) = delete;
  scope_clear_selftest_flag& operator=(const scope_clear_selftest_flag&) = delete;

 private:
  bool saved_;
};

// Remembers the process-wide session's best-of-three preference and clears
// it; the preference is written back (1 when it was 1, else 0) on exit.
class scope_hold_session_flag {
 public:
  scope_hold_session_flag();
  ~scope_hold_session_flag();
  scope_hold_session_flag(const scope_hold_session_flag&) = delete;
  scope_hold_session_flag& operator=(const scope_hold_session_flag&) = delete;

 private:
  bool saved_;
};

}  // namespace qeb::QEB_NS::verify

namespace qeb::QEB_NS::verify {

// On exit the compositor's command lists are cleared and the runtime's
// side-effect mute flag is set again, for checks that draw with it cleared.
class scope_mute_and_reset_draw {
 public:
  explicit scope_mute_and_reset_draw(DojaRuntime& rt) : rt_(rt) {}
  ~scope_mute_and_reset_draw();
  scope_mute_and_reset_draw(const scope_mute_and_reset_draw&) = delete;
  scope_mute_and_reset_draw& operator=(const scope_mute_and_reset_draw&) = delete;

 private:
  DojaRuntime& rt_;
};

}  // namespace qeb::QEB_NS::verify
