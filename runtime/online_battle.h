// What the layers under the online battle engine (the runtime, the host,
// the games, the assist) ask of it: whether a battle owns the game now, so
// that they keep the player's saves, keys, assists and marks out of it, and
// how a run that its frame limit or a signal ends stands. The engine fills
// the table in wherever it is linked; without it no battle ever owns the
// game.
#pragma once

namespace tovra {

class DojaRuntime;

struct OnlineBattleHooks {
  // A live match plays the game's frames.
  bool (*match_running)() = nullptr;
  // The battle suites drive the game (their scripted matches, and the
  // frames of a suite run before them).
  bool (*suites_driving)() = nullptr;
  // The run reached its frame limit: the exit status it ends with, from the
  // one it would end with otherwise (an unattended battle run gives how its
  // match stood).
  int (*frame_limit_status)(DojaRuntime& rt, int status) = nullptr;
  // The same for a run that a signal (SIGINT, SIGTERM or SIGHUP: `signal`)
  // ends.
  int (*signal_status)(DojaRuntime& rt, int status, int signal) = nullptr;
};

// Constant-initialised, so that it may be filled in from a static
// initialiser.
extern OnlineBattleHooks online_battle_hooks;

inline bool online_match_running() { return online_battle_hooks.match_running && online_battle_hooks.match_running(); }
inline bool battle_suites_driving() {
  return online_battle_hooks.suites_driving && online_battle_hooks.suites_driving();
}
// Either of them: the game's code runs for the battle engine, not for the
// player.
inline bool online_battle_owns_game() { return online_match_running() || battle_suites_driving(); }

}  // namespace tovra
