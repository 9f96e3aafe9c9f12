// The phases of an online battle's state machine and the ways a match can
// end, shared by the engines of both games.
#pragma once
#include <cstdint>

namespace tovra::pvp {

enum class Phase : uint8_t {
  IDLE = 0,
  LOBBY_WAIT = 1,
  HANDSHAKE = 2,
  CUSTOM_SCREEN = 3,
  TRANCE_CUTSCENE = 4,
  ROUND_BANNER = 5,
  COMBAT = 6,
  JUDGE = 7,
  ROUND_RESULT = 8,
  RESULT = 9,
};

// Why a match is over. Only a match played to its result counts as finished;
// a side that won because the peer timed out, left or the engine failed did
// not play the match, and an unattended run must not report it as a pass.
enum class MatchEnd : uint8_t {
  NONE = 0,
  FINISHED = 1,
  TIMEOUT = 2,
  DISCONNECT = 3,
  EXCEPTION = 4,
};

// A match runs with a peer from the handshake until its result screen.
inline bool in_match(Phase p) { return p >= Phase::HANDSHAKE && p != Phase::RESULT; }

inline constexpr int kExitFinished = 0;
inline constexpr int kExitDesync = 8;  // finished, but a state-hash mismatch was counted
inline constexpr int kExitTimeout = 4;
inline constexpr int kExitDisconnect = 5;
inline constexpr int kExitException = 6;
inline constexpr int kExitNoMatch = 7;  // the run ended before any match ended

// Exit code of an unattended (bot or headless) match run. A desync explains
// whatever went wrong after it, so it names the end unless the engine failed.
inline int match_exit_code(MatchEnd end, uint32_t desyncs) {
  if (desyncs > 0 && (end == MatchEnd::FINISHED || end == MatchEnd::TIMEOUT || end == MatchEnd::DISCONNECT))
    return kExitDesync;
  switch (end) {
    case MatchEnd::FINISHED:
      return kExitFinished;
    case MatchEnd::TIMEOUT:
      return kExitTimeout;
    case MatchEnd::DISCONNECT:
      return kExitDisconnect;
    case MatchEnd::EXCEPTION:
      return kExitException;
    case MatchEnd::NONE:
      break;
  }
  return kExitNoMatch;
}

// The word that the run's end line gives for each way of ending.
inline const char* match_end_word(MatchEnd end) {
  switch (end) {
    case MatchEnd::FINISHED:
      return "finished";
    case MatchEnd::TIMEOUT:
      return "timeout";
    case MatchEnd::DISCONNECT:
      return "disconnect";
    case MatchEnd::EXCEPTION:
      return "exception";
    case MatchEnd::NONE:
      break;
  }
  return "none";
}

}  // namespace tovra::pvp
