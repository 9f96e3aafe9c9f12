#include "pvp/common/run_mode.h"

#include <atomic>

#include "runtime/online_battle.h"

namespace tovra::pvp {

namespace {

std::atomic<bool> g_match_running{false};
std::atomic<bool> g_suites_driving{false};
std::atomic<bool> g_auto_bot{false};

// The engine answers the runtime's question wherever it is linked: a program
// or test that runs a match always links this file.
[[maybe_unused]] const bool g_hooks_filled = [] {
  online_battle_hooks.match_running = match_running;
  online_battle_hooks.suites_driving = suites_driving;
  return true;
}();

}  // namespace

bool match_running() { return g_match_running.load(std::memory_order_relaxed); }
void set_match_running(bool on) { g_match_running.store(on, std::memory_order_relaxed); }
bool suites_driving() { return g_suites_driving.load(std::memory_order_relaxed); }
void set_suites_driving(bool on) { g_suites_driving.store(on, std::memory_order_relaxed); }
bool auto_bot() { return g_auto_bot.load(std::memory_order_relaxed); }
void set_auto_bot(bool on) { g_auto_bot.store(on, std::memory_order_relaxed); }

}  // namespace tovra::pvp
