/*
 * Runs one frame of a rollback battle. It sends the local inputs, takes in the peer's, replays
 * from the first wrong guess, then ticks one turn with a real or predicted remote input, or stalls
 * when too much is unconfirmed. MatchCore carries the input rings and the confirmed turn between
 * these steps. The replay has to come before the round's end is judged, since it can change that
 * end.
 */
#include "pvp/common/combat_frame.h"

#include <algorithm>
#include <cstdio>

#include "pvp/common/run_mode.h"
#include "pvp/common/match_screens.h"


namespace tovra::pvp {

namespace {

// Bounds the lag sent to the peer in both directions, so the 64-bit difference fits its 32-bit
// field.
constexpr int32_t kLagClamp = 16000;

// A frame spent waiting for the peer's inputs, ended by the stall limit.
bool stall_frame(DojaRuntime& rt, MatchCore& m, MatchLink& s, uint16_t round, CombatGame& game, uint32_t c0,
                 uint32_t t, const char* what, int32_t overlay_from, int64_t sleep, WallClockLimits& limits) {
  m.stall_frames += 1;
  // Counts only waiting frames without a newly confirmed turn, so a slow peer that still delivers
  // does not run into the stall limit.
  m.stall_idle_frames = m.confirmed_turn == c0 ? m.stall_idle_frames + 1 : 0;
  if (m.stall_idle_frames <= 1) limits.stall_start = now_ms();
  if (wait_over(rt, m.stall_idle_frames, kStallFrames - 1, limits.stall_start)) {
    std::fprintf(stderr, "[PvP STALL TIMEOUT] round=%u turn=%u unconf=%u (%s)\n", static_cast<unsigned>(round),
                 static_cast<unsigned>(t), static_cast<unsigned>(m.confirmed_turn), what);
    game.time_out();
    game.render();
    return true;
  }
  s.send_input_ack(round, m.confirmed_turn);
  game.render();
  // The notice waits for overlay_from stalled frames, so a brief hiccup does not flash it on
  // screen.
  if (m.stall_frames >= overlay_from) game.render_wait();
  bot_sleep(rt, sleep);
  return true;
}

}  // namespace

// Returns false when the room is lost and finish_round's answer at a settled round end; every
// other path returns true, stalls and time-outs included.
bool combat_frame(DojaRuntime& rt, MatchCore& m, MatchLink& s, uint16_t round, CombatGame& game,
                  BotDigestLog& log, WallClockLimits& limits) {
  if (!room_ok(m, s)) {
    game.room_lost();
    return false;
  }
  if (s.peer_left()) {
    game.peer_left_win();
    return true;
  }
  uint32_t t = game.present_turn();
  const uint32_t c0 = m.confirmed_turn;
  const uint32_t input = game.local_input(static_cast<uint32_t>(rt.get_keypad_state()));
  if (auto_bot() && !rt.fast_forward && t % 4 == 0) bot_sleep(rt, 1);
  const bool over = game.round_over();
  fill_local_inputs(m, t, input, over);
  const uint32_t n = m.local_filled_turn;
  uint32_t window[kInputWindow];
  const uint8_t count = collect_local_input_window(m, n, window);
  const uint16_t hash = frame_digest(m, round, t, over, game);
  const auto latest = s.latest_remote_turn(round);
  if (!latest) game.resend_commit();
  // Signed 64-bit, because the peer may be ahead: turn 100 against 103 gives -3, where unsigned
  // subtraction would wrap. Before any remote input the round's start turn stands in.
  const int64_t lag = static_cast<int64_t>(n) - static_cast<int64_t>(latest ? *latest : m.round_start_turn);
  s.send_inputs(round, n, window, count, hash, static_cast<int32_t>(std::clamp<int64_t>(lag, -kLagClamp, kLagClamp)));
  s.poll();

  const int32_t first = find_first_misprediction(m, s, round, t);
  if (first != -1) {
    game.set_replaying(true);
    t = resimulate_from(m, s, round, static_cast<uint32_t>(first), t, game);
    game.set_replaying(false);
  }
  pull_confirmed_remote_inputs(m, s, round, t);
  exchange_digests(rt, m, s, round, t, game, log);
  if (m.confirmed_turn > c0) m.stall_idle_frames = 0;

  // A rollback may have moved the round's end either way: what counts is
  // the state the replay reached, not the one the frame began with.
  if (game.round_over()) {
    // The end counts only when all turns before t are confirmed; until then a late input could
    // still undo it.
    if (m.confirmed_turn >= t) return game.finish_round();
    return stall_frame(rt, m, s, round, game, c0, t, "transition wait", 8, 1, limits);
  }
  bool confirmed = m.rings.confirmed(t);
  uint32_t remote = m.rings.remote(t);
  if (!confirmed) {
    if (const auto got = s.remote_input(round, t, nullptr)) {
      remote = *got;
      confirmed = true;
    }
  }
  // With confirmed_turn 10 and t 14, four turns rest on guesses. When t has not passed
  // confirmed_turn, only this turn's own input matters.
  const uint32_t unconfirmed = t > m.confirmed_turn ? t - m.confirmed_turn : confirmed ? 0 : 1;
  if (!confirmed && m.confirmed_turn <= t) {
    if (unconfirmed >= kAckFreeLimit || s.has_remote_input_after(round, m.confirmed_turn))
      s.send_input_ack(round, m.confirmed_turn);
  }
  if (!confirmed && unconfirmed >= kPredictLimit)
    return stall_frame(rt, m, s, round, game, c0, t, "max predict wait", 3, 2, limits);
  m.stall_frames = m.stall_idle_frames = 0;
  apply_time_sync(rt, m, s, round, n, game.frame_clock());
  if (!confirmed) remote = m.rings.prediction(t, m.round_start_turn, m.round_initial_remote_pred);
  m.rings.set_remote(t, remote, confirmed);
  // Advances only without a gap: if turn 10 is still open, confirming turn 12 leaves it at 10.
  if (confirmed && t == m.confirmed_turn) m.confirmed_turn = t + 1;
  // Inputs are ordered by player index, not by local and remote, so both machines tick with the
  // same pair.
  const uint32_t in0 = m.local_idx == 0 ? m.rings.local(t) : remote;
  const uint32_t in1 = m.local_idx == 0 ? remote : m.rings.local(t);
  // Saved before the tick, so a replay can start again from the state this turn began with.
  game.save_slot(t, in0, in1, confirmed ? 0 : 1, game.state_hash());
  game.tick(in0, in1);
  if (game.round_over() && m.confirmed_turn >= game.present_turn()) return game.finish_round();
  game.render();
  return true;
}

}  // namespace tovra::pvp
