/*
 * Opens a match in two steps that share the MatchCore record. start_match fills the record, has
 * the game put the local build into builds()[0] and enters the handshake. handshake_frame then
 * runs once a frame, resending that build until both directions are done. It ends by resetting the
 * series and beginning the first game, or by declaring no contest.
 */
#include "pvp/common/match_start.h"

#include "pvp/common/battle_overlays.h"
#include "runtime/gfx/compositor.h"

namespace tovra::pvp {

namespace {

constexpr uint32_t kDefaultRoomSeed = 0x2468ACE1u;
constexpr int64_t kBuildSendMs = 120;
constexpr int32_t kHandshakeFrames = 240;
constexpr int32_t kNoticeFrames = 150;
const char* const kOldPeer = "对手版本较旧，已自动切换为一回战";

uint32_t room_seed(const MatchLink& s) {
  const uint32_t seed = s.terms().room_seed;
  return seed != 0 ? seed : kDefaultRoomSeed;
}

}  // namespace

void start_match(DojaRuntime& rt, MatchLink& s, MatchStart& game) {
  MatchCore& m = game.match();
  rt.pvp_active = 1;
  m.room_id = static_cast<int32_t>(s.room());
  m.local_idx = s.terms().slot == 1 ? 0 : 1;
  m.match_seed = room_seed(s);
  m.end_reason = MatchEnd::NONE;
  // A checkpoint already held stays as it is, since capturing again would replace the saved
  // single-play state with a later one.
  if (!m.checkpoint_held) {
    capture_runtime_checkpoint(rt, m.sp_checkpoint);
    game.capture_statics(m.sp_statics);
    m.checkpoint_held = 1;
  }
  game.start();
  m.phase = Phase::HANDSHAKE;
  m.handshake_frames = 0;
  reset_draw_commands();
  rt.host().show_notice(rt, "", 0);
}

bool handshake_frame(DojaRuntime& rt, MatchLink& s, MatchStart& game, WallClockLimits& limits) {
  MatchCore& m = game.match();
  m.handshake_frames += 1;
  if (m.handshake_frames == 1) limits.handshake_start = now_ms();
  // Holding the peer's build is not enough: leaving before ours is acknowledged would stop its
  // resends.
  const auto complete = [&s] { return s.peer_fighter_build() && s.own_build_acked(); };
  FighterBuild* builds = game.builds();
  if (!complete() && now_ms() - game.last_send_ms() >= kBuildSendMs) {
    s.send_build(builds[0]);
    game.last_send_ms() = now_ms();
  }
  s.poll();
  // Tested after the poll, so an exchange completed by this frame's datagrams beats the timeout.
  if (!complete() && wait_over(rt, m.handshake_frames, kHandshakeFrames, limits.handshake_start)) {
    game.no_contest();
    return false;
  }
  OverlayCanvas c = runtime_overlay(rt);
  const MatchTerms terms = s.terms();
  draw_pvp_overlay(c, s.room(), clean_display_name(s.peer_display_name(), kBuildNameMax), terms.bo3);
  if (!complete()) {
    bot_sleep(rt, 2);
    return true;
  }
  const int l = m.local_idx & 1;
  // With local index 0 the own build lands in builds[1] and the peer's in builds[2]; index 1 swaps
  // them.
  builds[1 + l] = builds[0];
  builds[2 - l] = game.sanitize_peer_build(*s.peer_fighter_build());
  if (terms.slot == 1 && terms.bo3_asked && !terms.peer_knows_formats) rt.host().show_notice(rt, kOldPeer, kNoticeFrames);
  m.base_match_seed = m.match_seed = room_seed(s);
  m.is_triple_battle = terms.bo3 ? 1 : 0;
  m.bo3_game_index = 0;
  m.bo3_wins[0] = m.bo3_wins[1] = 0;
  m.bo3_results[0] = m.bo3_results[1] = m.bo3_results[2] = 254;
  m.match_winner = -2;
  m.round_result_ticks = 0;
  m.desyncs = 0;
  m.rollback_count = 0;
  m.last_rollback_turn = kEmptyTurn;
  m.max_rollback_depth = 0;
  game.begin_first_game();
  return true;
}

}  // namespace tovra::pvp
