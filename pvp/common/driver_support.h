// What the per-frame drivers of both games share: the session's connected
// test, the unattended run's short sleeps and wall-clock waits, the overlay
// canvas over the runtime's screen, and the digest and end lines that an
// unattended run prints.
#pragma once
#include <cstdint>

#include "pvp/common/battle_overlays.h"
#include "net/pvp_session.h"
#include "pvp/common/engine_core.h"
#include "runtime/doja_runtime.h"

namespace tovra::pvp {

// The session's socket is open and it is bound to a room.
inline bool session_connected(const MatchLink& s) { return s.in_room(); }

// Sleeps `ms` in an unattended run only, so that a bot does not spin.
void bot_sleep(DojaRuntime& rt, int64_t ms);

// An unattended run under fast-forward runs frames far faster than the
// game's 62 ms; its waits for the peer and the lobby are held to the
// wall-clock time the frame counts stand for, so quick frames never turn a
// slow network into a time-out.
inline constexpr int64_t kGameFrameMs = 62;
struct WallClockLimits {
  int64_t handshake_start = 0;
  int64_t stall_start = 0;
  int64_t last_lobby_try = 0;
  int64_t result_start = 0;
};
// Whether an unattended run's result screen of `frames` frames (out of
// `limit`) is over. A finished match holds it to the wall-clock time the
// frames stand for: the peer may still be waiting for this side's last
// inputs, which the relay answers for only while this side is in the room.
bool bot_result_over(const DojaRuntime& rt, const MatchCore& m, int32_t frames, int32_t limit, WallClockLimits& w);
bool wall_clock_waits(const DojaRuntime& rt);
// Whether a wait of `frames` frames (limit `limit`) that began at `since_ms` is over.
bool wait_over(const DojaRuntime& rt, int32_t frames, int32_t limit, int64_t since_ms);

// The player's word that the two sides' states went apart (check_desync
// found a mismatch to tell).
void show_desync_notice(DojaRuntime& rt);

// The battle overlays drawn onto the runtime's screen.
OverlayCanvas runtime_overlay(DojaRuntime& rt);

// What the unattended run prints besides its result line: a digest of the
// confirmed state every 60 turns and how many of them the sides compared.
struct BotDigestLog {
  uint32_t compared = 0;
};
// The combat frame's digest work once its turns up to `end` are settled:
// the peer's digests compared (counted in `log`), the unattended run's line
// for every 60th turn the desync cursor passed, and this side's digests of
// the turns that became final since their packet went out.
void exchange_digests(DojaRuntime& rt, MatchCore& m, MatchLink& s, uint16_t round, uint32_t end,
                      const GameAdapter& game, BotDigestLog& log);
// The digest work of the last combat round after it ended: the side that
// saw its last inputs first leaves the round before the digests of its
// last turns have come, so they go on travelling while the custom screen,
// the judge or a pause runs.
void exchange_tail_digests(DojaRuntime& rt, MatchCore& m, MatchLink& s, const GameAdapter& game, BotDigestLog& log);
// The result line (only for a match that ended: it stands for the result
// screen), then the end line with the way the match ended, and after it,
// for a run with no match ended, the line that says why.
struct BotResult {
  int32_t winner = -2;
  uint32_t turns = 0;
  uint32_t rounds = 0;
  int32_t hp0 = 0;
  int32_t hp1 = 0;
};
void print_bot_lines(const MatchCore& m, const BotResult& r, const BotDigestLog& log);
// Why an unattended run is about to end before any match, said after its
// end line as "[PvP BOT NO MATCH] <why>".
void set_no_match_reason(const std::string& why);
// The unattended run's end: both lines, the game's teardown (`cleanup`,
// leaving the room when `leave`), and the exit code of how the match ended.
[[noreturn]] void end_unattended_run(DojaRuntime& rt, const MatchCore& m, const BotResult& r, const BotDigestLog& log,
                                     void (*cleanup)(DojaRuntime& rt, bool leave), bool leave);

// A build's battle suites (0 passed, 1 failed), installed by a program that
// links them. The driver runs them once, on its first frame with the
// runtime's battle-suite flag set, and ends the process with their verdict.
using SuitesFn = int (*)(DojaRuntime& rt, int32_t canvas);

// What the lobby-and-session step needs of a game's driver.
struct LobbyStepGame {
  WallClockLimits& (*wall_limits)();
  // Ends an unattended run with `winner` (never returns).
  void (*end_bot_run)(DojaRuntime& rt, int32_t winner, bool leave);
  void (*cleanup)(DojaRuntime& rt, bool leave);
  void (*start_match)(DojaRuntime& rt, int32_t canvas);
  // The match's winner as it stands.
  int32_t (*winner)();
  // The peer went quiet past the bound: the local side's win, the room left.
  void (*time_out)(DojaRuntime& rt, int32_t canvas);
  // exchange_tail_digests with the game's rollback slots.
  void (*tail_digests)(DojaRuntime& rt, int32_t canvas);
};
// The frame's part before the match's phases: the lobby request while no
// session is open, the session's poll, the wait for the room to start and
// the match's start, a room left by the peer before the start, and a
// session lost during a match, and the disconnect timer with its keep-alives
// (a phase that waits on the peer ends by `time_out` when the peer has been
// quiet past the bound; combat has its stall for that). False when the frame
// ends here.
bool lobby_and_session_step(DojaRuntime& rt, int32_t canvas, MatchCore& m, MatchLink& s, const LobbyStepGame& game);

}  // namespace tovra::pvp
