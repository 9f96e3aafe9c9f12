// The screens of a match after its combat, alike in both games: the Turn 15
// judge, the pause between the games of a series and the result screen,
// with the room check and the peer's leaving that every phase makes first.
#pragma once
#include <cstdint>
#include <string>

#include "net/pvp_session.h"
#include "pvp/common/driver_support.h"
#include "pvp/common/engine_core.h"
#include "runtime/doja_runtime.h"

namespace tovra::pvp {

// What these screens need of a game's driver.
class MatchScreens {
 public:
  virtual ~MatchScreens() = default;
  virtual MatchCore& match() = 0;
  // The arena as combat left it, and whether there is one to draw.
  virtual void render_arena() = 0;
  virtual bool arena_built() const = 0;
  virtual const std::string& side_name(int side) const = 0;
  virtual int32_t damage_dealt(int side) const = 0;
  // The combat state's winner (-2 none yet, -1 a draw).
  virtual int32_t combat_winner() const = 0;
  virtual int32_t& judge_ticks() = 0;
  // The game booked into the series, with its music.
  virtual void finish_game() = 0;
  // The series' next game up to its first custom screen.
  virtual void next_series_game() = 0;
  // The match over, single play back (the room left when `leave`).
  virtual void cleanup(bool leave) = 0;
  // The peer left: the local side's win, told and drawn.
  virtual void peer_left_win() = 0;
  // Ends an unattended run with `winner` (never returns).
  virtual void end_bot_run(int32_t winner) = 0;
};

// The session's room is still the match's.
bool room_ok(const MatchCore& m, const MatchLink& s);
// The room check of every phase: a session no longer in the match's room
// ends it, and single play goes on.
bool room_lost(const MatchCore& m, const MatchLink& s, MatchScreens& game);

// The phases in which the games' drivers differ.
class MatchPhases {
 public:
  virtual ~MatchPhases() = default;
  virtual bool custom_frame() = 0;
  // The second game's Soul cut-scene; the first game has none.
  virtual bool cutscene_frame() { return false; }
  virtual bool banner_frame() = 0;
  virtual bool combat_frame() = 0;
  // The peer left while the match ran: the local side's win, told.
  virtual void peer_left() = 0;
};

class MatchStart;
// The frame of a match in its phase, once the lobby step let it run: a peer
// that left ends the match first, whose result screen the frame then shows.
bool match_phase_frame(DojaRuntime& rt, MatchLink& s, MatchPhases& phases, MatchStart& start, MatchScreens& screens,
                       WallClockLimits& limits);

bool judge_frame(DojaRuntime& rt, MatchLink& s, MatchScreens& game);
bool round_result_frame(DojaRuntime& rt, MatchLink& s, MatchScreens& game);
bool result_frame(DojaRuntime& rt, MatchLink& s, MatchScreens& game, WallClockLimits& limits);

}  // namespace tovra::pvp
