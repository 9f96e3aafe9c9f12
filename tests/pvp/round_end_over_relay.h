// A round's last turn taken through a game's own match driver, the process's
// battle session seated with a peer in one room of the loopback relay: the
// peer's inputs of the turn arrive, the driver runs the turn, and the round's
// end shows what it must (the judge's screen only after the Turn 15 judge).
// Shared by both games' engine tests; each supplies its arena and frame.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "net/lobby_client.h"
#include "net/loopback_relay.h"
#include "net/pvp_session.h"
#include "platform/platform.h"
#include "pvp/common/phase.h"

namespace round_end {

inline bool wait_until(const std::function<bool()>& done) {
  const int64_t deadline = tovra::platform::steady_ms() + 5000;
  while (tovra::platform::steady_ms() < deadline) {
    if (done()) return true;
    tovra::platform::sleep_ms(2);
  }
  return done();
}

// The process's session (the room's host, slot 1: side 0) and a peer.
struct Seated {
  tovra::LoopbackRelay relay;
  tovra::PvpSession peer;
  bool ok = false;
  explicit Seated(const char* game) {
    if (!relay.start()) return;
    tovra::PvpSession& s = tovra::get_pvp_session();
    if (!tovra::create_room(s, relay.address(), "uid-a", "Alpha", game)) return;
    if (!tovra::join_room(peer, relay.address(), s.room_id, "uid-b", "Beta", game)) return;
    ok = wait_until([&] {
      tovra::poll_session(s);
      tovra::poll_session(peer);
      return s.started && peer.started;
    });
  }
  ~Seated() {
    tovra::leave_room(peer);
    tovra::leave_room(tovra::get_pvp_session());
    relay.stop();
  }
  Seated(const Seated&) = delete;
  Seated& operator=(const Seated&) = delete;
  // The peer's input (no keys) of turns from..to of round `key`, held by the
  // session once this returns true.
  bool feed(uint16_t key, uint32_t from, uint32_t to) {
    uint32_t words[8] = {};
    const uint32_t count = std::min<uint32_t>(to - from + 1, 8);
    tovra::send_inputs(peer, key, to, words, count, 0, 0);
    return wait_until([&] {
      tovra::poll_session(tovra::get_pvp_session());
      return tovra::get_remote_input(tovra::get_pvp_session(), key, to).has_value();
    });
  }
};

// One round's last turn and what the driver shows after it.
struct Case {
  const char* what;
  bool triple;                    // a best-of-three series
  int32_t round, ticks_left;      // custom round, Turn 15's countdown before the turn
  int32_t hp0, hp1, dealt0, dealt1;
  bool soft_key;                  // side 0 asks for the custom screen on the turn
  bool judge;                     // the judge's screen follows, for 48 frames
  int32_t winner;                 // -2: the round goes on
  tovra::pvp::Phase after;        // the phase once the round's end is shown
};

inline std::string phase_name(tovra::pvp::Phase p) { return std::to_string(static_cast<int>(p)); }

// The match record's part both games share, put in combat at turn `t` of
// the case's round, with the session's room and side.
template <class Match>
void enter_combat(Match& m, const Case& k, const tovra::PvpSession& s, uint32_t t) {
  m.room_id = static_cast<int32_t>(s.room_id);
  m.local_idx = s.slot == 1 ? 0 : 1;
  m.peer_timer.restart(s);
  m.phase = tovra::pvp::Phase::COMBAT;
  m.end_reason = tovra::pvp::MatchEnd::NONE;
  m.match_winner = -2;
  m.is_triple_battle = k.triple ? 1 : 0;
  m.bo3_game_index = 0;
  m.bo3_wins[0] = m.bo3_wins[1] = 0;
  for (uint8_t& r : m.bo3_results) r = 254;
  m.stall_frames = m.handshake_frames = m.stall_idle_frames = 0;
  m.judge_ticks = 0;
  m.held_keys = 0;
  m.builds[1].name = "Alpha";
  m.builds[2].name = "Beta";
  m.round_start_turn = m.confirmed_turn = m.local_filled_turn = t;
  m.local_fill_fresh = 1;
  m.rings.begin_round(t, 0);
  m.digests.restart_at(t);
  m.time_sync.reset();
  auto& c = m.combat;
  c.custom_round = static_cast<uint16_t>(k.round);
  c.final_turn_ticks_left = static_cast<uint16_t>(k.ticks_left);
  c.sides[0].hp = k.hp0;
  c.sides[1].hp = k.hp1;
  c.damage_dealt[0] = k.dealt0;
  c.damage_dealt[1] = k.dealt1;
  c.winner = -2;
  c.ended_by_judge = 0;
  c.custom_requested = 0;
}

// The winner of the game just ended: the series' record of it, or the match's.
template <class Match>
int32_t game_winner(const Match& m) {
  return m.is_triple_battle ? static_cast<int8_t>(m.bo3_results[m.bo3_game_index]) : m.match_winner;
}

// Runs the case on the game: `prepare` puts the match in combat at the
// round's last turn and returns the turn, `frame` is one driver frame,
// `phase`/`winner`/`judge_ticks` read the match.
template <class Game>
void run_case(const Case& k, Game& g) {
  using tovra::pvp::Phase;
  Seated seat(g.game_name());
  ASSERT_TRUE(seat.ok) << "seated in the relay's room";
  const uint32_t t = g.prepare(k, tovra::get_pvp_session());
  ASSERT_TRUE(seat.feed(g.round_key(), t, t + 3)) << "the peer's inputs of the turn";
  ASSERT_TRUE(g.frame());
  if (k.winner == -2) {
    EXPECT_EQ(g.phase(), k.after) << "phase " << phase_name(g.phase());
    return;
  }
  if (k.judge) {
    ASSERT_EQ(g.phase(), Phase::JUDGE) << "phase " << phase_name(g.phase());
    EXPECT_EQ(g.judge_ticks(), 0);
    EXPECT_EQ(g.combat_winner(), k.winner) << "the judge's decision";
    int shown = 0;
    while (g.phase() == Phase::JUDGE && shown < 100) {
      ASSERT_TRUE(g.frame());
      ++shown;
    }
    EXPECT_EQ(shown, 48) << "frames of the judge's screen";
  }
  EXPECT_EQ(g.phase(), k.after) << "phase " << phase_name(g.phase());
  EXPECT_EQ(g.game_winner(), k.winner);
}

}  // namespace round_end
