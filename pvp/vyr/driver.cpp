// The per-frame driver of the second game's online battle: it notices a
// bound room, trades the fighter builds, runs the game's own custom screen
// with the local keys, trades the round commits, plays the Soul cut-scene
// and the turn banner, runs the rollback combat, the Turn 15 judge, the
// pause between games of a series and the result screen. It polls the
// battle session and never waits on it.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "games/common/battle_limits.h"
#include "games/common/jio.h"
#include "games/vyr/classes.h"
#include "games/vyr/hooks.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "games/vyr/vyr.h"
#include "runtime/self_test_run.h"
#include "pvp/common/battle_overlays.h"
#include "net/lobby_client.h"
#include "net/pending_lobby.h"
#include "pvp/vyr/driver.h"
#include "pvp/vyr/render.h"
#include "pvp/vyr/util.h"
#include "runtime/gfx/canvas.h"
#include "runtime/gfx/compositor.h"

namespace vyr::VYR_NS::pvp {

using tovra::games::kFullCustomGauge;
using namespace vyr::pvp_util;
using tovra::PvpSession;
using tovra::pvp::MatchEnd;
using tovra::pvp::Phase;
using tovra::pvp::bot_sleep;
using tovra::pvp::session_connected;

namespace {

constexpr uint32_t kDefaultRoomSeed = 0x2468ACE1u;
constexpr int64_t kSendMs = 120;
constexpr int64_t kBuildResendMs = 250;
constexpr int32_t kHandshakeFrames = 240;
constexpr int32_t kCustomFrames = 480;
constexpr int32_t kBannerFrames = 15;
constexpr uint32_t kStallLimit = 12, kAckFreeLimit = 4;
constexpr int32_t kStallFrames = 192;
constexpr int32_t kJudgeFrames = 48, kRoundResultFrames = 48;
constexpr int32_t kResultFrames = 96, kResultSkipFrames = 24, kBotResultFrames = 32;
constexpr int32_t kLagClamp = 16000;
constexpr uint32_t kHoldOverKeys = 0x7F0000u, kHoldOverKeysNoChip = 0x6F0000u;
constexpr uint32_t kLeaveKeys = 0x100400u;
constexpr int32_t kNoticeFrames = 150;
// DoJa key numbers of the custom screen's keys, in the order a frame takes them.
constexpr int32_t kCustomKeys[] = {20, 21, 16, 18, 17, 19};
constexpr int32_t kSelectKey = 20;

const char* const kOldPeer = "对手版本较旧，已自动切换为一回战";
const char* const kPeerLeftWin = "对手连接已断开，判定获胜!";
// A time-out is no contest: nobody is told of a win.
const char* const kNoContest = "对战连接中断，本场不计胜负";
const char* const kEngineFailed = "对战发生异常，已安全返回单机模式";

tovra::pvp::WallClockLimits& wall_limits() {
  static tovra::pvp::WallClockLimits w;
  return w;
}

bool room_ok(const VyrPvpMatchState& m, const PvpSession& s) {
  return session_connected(s) && (m.room_id == 0 || static_cast<uint32_t>(m.room_id) == s.room_id);
}

// A session that is no longer in the match's room ends it; single play goes on.
bool room_lost(DojaRuntime& rt, const VyrPvpMatchState& m, const PvpSession& s) {
  if (room_ok(m, s)) return false;
  cleanup_and_restore_singleplayer(rt, false);
  return true;
}

bool peer_left_win(DojaRuntime& rt, int32_t canvas) {
  award_local_win_and_jingle(rt, MatchEnd::DISCONNECT);
  rt.host().show_notice(rt, kPeerLeftWin, kNoticeFrames);
  render_pvp_combat_frame(rt, canvas);
  return true;
}

void no_contest(DojaRuntime& rt, PvpSession& s) {
  award_local_win_and_jingle(rt, MatchEnd::TIMEOUT);
  tovra::leave_room(s);
  rt.host().show_notice(rt, kNoContest, kNoticeFrames);
}

void resend_commit_every(VyrPvpMatchState& m, PvpSession& s, int64_t interval) {
  const int64_t now = tovra::now_ms();
  if (now - m.last_send_ms >= interval) {
    tovra::send_commit(s, m.local_commit);
    m.last_send_ms = now;
  }
}

// The commit is resent while the peer has sent no input of this round yet:
// it may still be waiting for it in its custom screen.
void resend_commit_until_inputs(VyrPvpMatchState& m, PvpSession& s) {
  if (!tovra::latest_remote_turn(s, round_key(m))) resend_commit_every(m, s, kSendMs);
}

[[noreturn]] void end_bot_run(DojaRuntime& rt, int32_t winner, bool leave = true) {
  VyrPvpMatchState& m = vyr_pvp_match();
  tovra::pvp::BotResult r;
  r.winner = winner;
  r.turns = m.combat.tick;
  r.rounds = m.combat.turn_number;
  r.hp0 = m.combat.sides[0].hp;
  r.hp1 = m.combat.sides[1].hp;
  tovra::pvp::end_unattended_run(rt, m, r, bot_digest_log(), &cleanup_and_restore_singleplayer, leave);
}

void start_match(DojaRuntime& rt, int32_t canvas, VyrPvpMatchState& m, PvpSession& s) {
  rt.pvp_active = 1;
  m.room_id = static_cast<int32_t>(s.room_id);
  m.local_idx = s.slot == 1 ? 0 : 1;
  m.match_seed = s.room_seed != 0 ? s.room_seed : kDefaultRoomSeed;
  m.end_reason = MatchEnd::NONE;
  bot_digest_log() = tovra::pvp::BotDigestLog{};
  if (!m.checkpoint_held) {
    tovra::pvp::capture_runtime_checkpoint(rt, m.sp_checkpoint);
    capture_game_statics(m.sp_statics);
    m.checkpoint_held = 1;
  }
  m.builds[0] = extract_local_vyr_build(rt, canvas);
  m.last_send_ms = m.last_custom_build_send_ms = 0;
  m.phase = Phase::HANDSHAKE;
  m.handshake_frames = 0;
  tovra::reset_draw_commands();
  rt.host().show_notice(rt, "", 0);
}

bool handshake_frame(DojaRuntime& rt, int32_t canvas, VyrPvpMatchState& m, PvpSession& s) {
  m.handshake_frames += 1;
  if (m.handshake_frames == 1) wall_limits().handshake_start = tovra::now_ms();
  const auto complete = [&s] { return s.peer_build_received && s.build_acked; };
  if (!complete() && tovra::now_ms() - m.last_send_ms >= kSendMs) {
    tovra::send_build_sync(s, m.builds[0]);
    m.last_send_ms = tovra::now_ms();
  }
  tovra::poll_session(s);
  if (!complete() && tovra::pvp::wait_over(rt, m.handshake_frames, kHandshakeFrames, wall_limits().handshake_start)) {
    no_contest(rt, s);
    return true;
  }
  tovra::OverlayCanvas c = tovra::pvp::runtime_overlay(rt);
  tovra::draw_pvp_overlay(c, s.room_id, tovra::clean_display_name(s.peer_name, tovra::kBuildNameMax), s.bo3);
  if (!complete()) {
    bot_sleep(rt, 2);
    return true;
  }
  const int l = m.local_idx & 1;
  m.builds[1 + l] = m.builds[0];
  m.builds[2 - l] = sanitize_vyr_build(rt, s.peer_build);
  if (s.slot == 1 && s.bo3_asked && !s.peer_knows_formats) rt.host().show_notice(rt, kOldPeer, kNoticeFrames);
  m.base_match_seed = m.match_seed = s.room_seed != 0 ? s.room_seed : kDefaultRoomSeed;
  m.is_triple_battle = s.bo3 ? 1 : 0;
  m.bo3_game_index = 0;
  m.bo3_wins[0] = m.bo3_wins[1] = 0;
  m.bo3_results[0] = m.bo3_results[1] = m.bo3_results[2] = 254;
  m.match_winner = -2;
  m.round_result_ticks = 0;
  m.desyncs = 0;
  m.rollback_count = 0;
  m.max_rollback_depth = 0;
  m.last_rollback_turn = tovra::pvp::kEmptyTurn;
  init_pvp_battle_arena(rt, canvas, &s);
  begin_custom_turn(rt, canvas);
  return true;
}

// The first key of the frame's new presses that the custom screen takes.
int32_t first_custom_key(uint32_t pressed) {
  for (int32_t k : kCustomKeys)
    if (pressed & (1u << k)) return k;
  return -1;
}

void feed_custom_screen(DojaRuntime& rt, int32_t canvas, int32_t key) {
  const int32_t bit = key >= 0 ? static_cast<int32_t>(1u << key) : 0;
  sf_app_HvCanvas_key_press = bit;
  sf_app_HvCanvas_key_flags = bit;
  HvCanvas::CustomMain(rt, canvas);
}

bool custom_frame(DojaRuntime& rt, int32_t canvas, VyrPvpMatchState& m, PvpSession& s) {
  const uint32_t keys = static_cast<uint32_t>(rt.get_keypad_state());
  if (room_lost(rt, m, s)) return false;
  const uint32_t pressed = keys & ~m.prev_custom_keys;
  m.prev_custom_keys = keys;
  const uint16_t round = round_key(m);
  if (m.bo3_game_index == 0 && m.combat.turn_number == 1 && !tovra::get_remote_commit(s, round)) {
    const int64_t now = tovra::now_ms();
    if (now - m.last_custom_build_send_ms >= kBuildResendMs) {
      tovra::send_build_sync(s, m.builds[0]);
      m.last_custom_build_send_ms = now;
    }
  }
  if (!m.local_commit_sent) {
    m.custom_ticks += 1;
    render_pvp_custom_backdrop(rt, canvas);
    const bool busy_before =
        sf_app_HvCanvas_cas_cnt != 0 || sf_app_HvCanvas_soul_cnt_cus != 0 || sf_app_HvCanvas_pa_disp != 0;
    if (rt.pvp_auto_bot) {
      int32_t key = -1;
      bool close = false;
      if (m.custom_ticks == 4) {
        sf_app_HvCanvas_cus_area = sf_app_HvCanvas_cus_cur = 0;
        key = kSelectKey;
      } else if (m.custom_ticks == 6) {
        if (entry_or_0(rt, sf_app_HvCanvas_cus_hand, 1) == 1 && entry_or_0(rt, sf_app_HvCanvas_cus_sel, 1) > 0) {
          sf_app_HvCanvas_cus_area = 1;
          sf_app_HvCanvas_cus_cur = 0;
          key = kSelectKey;
        }
      } else if (m.custom_ticks >= 8) {
        sf_app_HvCanvas_scene = 2;
        sf_app_HvCanvas_cus_cur = 1;
        key = kSelectKey;
        close = true;
      }
      feed_custom_screen(rt, canvas, key);
      if (close && sf_app_HvCanvas_cas_cnt == 0 && sf_app_HvCanvas_soul_cnt_cus == 0) {
        HvCanvas::TipSelCalc(rt, canvas);
        HvCanvas::CustomCommit(rt, canvas);
        sf_app_HvCanvas_cas_cnt = 15;
      }
    } else {
      int32_t key = first_custom_key(pressed);
      if (sf_app_HvCanvas_cus_draw < 1) {
        sf_app_HvCanvas_cus_cur = 1;
        sf_app_HvCanvas_cus_area = 0;
        if (key >= 16 && key <= 19) key = -1;
      }
      feed_custom_screen(rt, canvas, key);
    }
    if (length_of(rt, sf_app_HvCanvas_cus_aux) > 1) elem(rt, sf_app_HvCanvas_cus_aux, 1) = 0;
    // No soft-key labels on the online custom screen: its soft keys are the
    // battle's, not the game's escape and menu.
    for (int32_t i = 0; i < std::min(length_of(rt, sf_app_HvCanvas_soft_no), 2); ++i) elem(rt, sf_app_HvCanvas_soft_no, i) = 0;
    const bool closing = sf_app_HvCanvas_cas_cnt > 0 || sf_app_HvCanvas_soul_cnt_cus > 0 ||
                         sf_app_HvCanvas_pa_disp > 0 || sf_app_HvCanvas_scene != 2;
    bool commit = !busy_before && closing;
    bool forced = false;
    if (!commit) {
      if (m.custom_ticks < kCustomFrames) {
        draw_custom_timer_banner(rt);
      } else {
        commit = forced = true;
      }
    }
    if (commit) {
      m.local_commit = build_custom_commit(rt, forced);
      m.local_commit_sent = 1;
      m.last_send_ms = tovra::now_ms();
      tovra::send_commit(s, m.local_commit);
      // Only once the choice is made: the waiting frame loads the side's
      // saved state over the hand the player is choosing from, and covers
      // the custom screen.
      draw_custom_wait_frame(rt, canvas);
    }
  } else {
    draw_custom_wait_frame(rt, canvas);
  }
  if (!m.local_commit_sent) return true;
  if (!m.remote_commit_received) {
    if (const auto theirs = tovra::get_remote_commit(s, round)) {
      m.remote_commit = *theirs;
      m.remote_commit_received = 1;
    }
  }
  if (!m.remote_commit_received) {
    resend_commit_every(m, s, kSendMs);
    bot_sleep(rt, 1);
    return true;
  }
  commit_turn_and_begin_round(rt, canvas);
  return true;
}

bool cutscene_frame(DojaRuntime& rt, int32_t canvas, VyrPvpMatchState& m, PvpSession& s) {
  (void)rt.get_keypad_state();
  resend_commit_until_inputs(m, s);
  if (!rt.fast_forward && m.cutscene_t % 4 == 0) bot_sleep(rt, 1);
  run_trance_cutscene(rt, canvas);
  return true;
}

bool banner_frame(DojaRuntime& rt, int32_t canvas, VyrPvpMatchState& m, PvpSession& s) {
  const uint32_t keys = static_cast<uint32_t>(rt.get_keypad_state());
  resend_commit_until_inputs(m, s);
  if (!rt.fast_forward && m.banner_ticks % 4 == 0) bot_sleep(rt, 1);
  render_pvp_combat_frame(rt, canvas);
  draw_turn_banner(rt, m.banner_ticks, m.combat.turn_number, 57);
  m.banner_ticks += 1;
  if (m.banner_ticks < kBannerFrames) return true;
  const bool no_chip = m.combat.sides[m.local_idx & 1].hand_idx < 0;
  m.held_keys_mask = keys & (no_chip ? kHoldOverKeysNoChip : kHoldOverKeys);
  m.stall_frames = m.handshake_frames = m.stall_idle_frames = 0;
  m.time_sync = tovra::TimeSyncState{};
  m.phase = Phase::COMBAT;
  tovra::reset_draw_commands();
  return true;
}

// A frame spent waiting for the peer's inputs.
bool stall_frame(DojaRuntime& rt, int32_t canvas, VyrPvpMatchState& m, PvpSession& s, uint32_t c0,
                 int32_t overlay_after, int64_t sleep) {
  const uint16_t round = round_key(m);
  m.stall_frames += 1;
  m.stall_idle_frames = m.confirmed_turn == c0 ? m.stall_idle_frames + 1 : 0;
  if (m.stall_idle_frames <= 1) wall_limits().stall_start = tovra::now_ms();
  if (tovra::pvp::wait_over(rt, m.stall_idle_frames, kStallFrames - 1, wall_limits().stall_start)) {
    no_contest(rt, s);
    render_pvp_combat_frame(rt, canvas);
    return true;
  }
  tovra::send_input_ack(s, round, m.confirmed_turn);
  render_pvp_combat_frame(rt, canvas);
  if (m.stall_frames > overlay_after) {
    tovra::OverlayCanvas c = tovra::pvp::runtime_overlay(rt);
    tovra::draw_sync_wait_overlay(c);
  }
  bot_sleep(rt, sleep);
  return true;
}

bool combat_frame(DojaRuntime& rt, int32_t canvas, VyrPvpMatchState& m, PvpSession& s) {
  uint32_t t = m.combat.tick;
  const uint32_t c0 = m.confirmed_turn;
  const uint32_t keys = static_cast<uint32_t>(rt.get_keypad_state());
  const uint16_t round = round_key(m);
  uint32_t input;
  if (rt.pvp_auto_bot) {
    m.held_keys_mask = 0;
    input = generate_bot_input(rt);
    if (!rt.fast_forward && t % 4 == 0) bot_sleep(rt, 1);
  } else {
    // A key held since the banner counts only once it was released.
    m.held_keys_mask &= keys;
    input = keys & ~m.held_keys_mask;
  }
  const auto segment_over = [&m] { return m.combat.custom_requested != 0 || m.combat.winner != -2; };
  const bool over = segment_over();
  tovra::pvp::fill_local_inputs(m, t, input, over);
  const uint32_t n = m.local_filled_turn;
  uint32_t window[8];
  const uint8_t count = tovra::pvp::collect_local_input_window(m, n, window);
  VyrGameAdapter game(rt);
  const uint16_t hash = tovra::pvp::frame_digest(m, round, t, over, game);
  const auto latest = tovra::latest_remote_turn(s, round);
  if (!latest) resend_commit_every(m, s, kSendMs);
  const int64_t lag = static_cast<int64_t>(n) - static_cast<int64_t>(latest ? *latest : m.round_start_turn);
  tovra::send_inputs(s, round, n, window, count, hash,
                     static_cast<int32_t>(std::clamp<int64_t>(lag, -kLagClamp, kLagClamp)));
  tovra::poll_session(s);

  const int32_t first = tovra::pvp::find_first_misprediction(m, s, round, t);
  if (first != -1) {
    m.resimulating = 1;
    t = tovra::pvp::resimulate_from(m, s, round, static_cast<uint32_t>(first), t, game);
    m.resimulating = 0;
  }
  tovra::pvp::pull_confirmed_remote_inputs(m, s, round, t);
  tovra::pvp::exchange_digests(rt, m, s, round, t, game, bot_digest_log());
  const uint32_t c = m.confirmed_turn;
  if (c > c0) m.stall_idle_frames = 0;

  // A rollback may have moved the segment's end either way: what counts is
  // the state the replay reached.
  if (segment_over()) {
    if (c >= t) return conclude_combat_round(rt, canvas);
    return stall_frame(rt, canvas, m, s, c0, 7, 1);
  }
  const uint32_t i = tovra::pvp::ring_index(t);
  bool known = m.remote_confirmed[i] != 0;
  uint32_t remote = m.remote_inputs[i];
  if (!known) {
    if (const auto got = tovra::get_remote_input(s, round, t)) {
      remote = *got;
      known = true;
    }
  }
  const uint32_t behind = c < t ? t - c : known ? 0 : 1;
  if (!known) {
    if (behind >= kAckFreeLimit || tovra::has_remote_input_after(s, round, c)) tovra::send_input_ack(s, round, c);
    if (behind >= kStallLimit) return stall_frame(rt, canvas, m, s, c0, 2, 2);
  }
  m.stall_frames = m.stall_idle_frames = 0;
  tovra::pvp::apply_time_sync(rt, m, s, round, n, sf_app_HvCanvas_mill);
  if (!known) remote = t > m.round_start_turn ? m.remote_inputs[tovra::pvp::ring_index(t - 1)] : m.round_initial_remote_pred;
  m.remote_inputs[i] = remote;
  m.remote_confirmed[i] = known ? 1 : 0;
  if (known && t == m.confirmed_turn) m.confirmed_turn = t + 1;
  const int l = m.local_idx & 1;
  const uint32_t in0 = l == 0 ? m.local_inputs[i] : remote;
  const uint32_t in1 = l == 0 ? remote : m.local_inputs[i];
  const uint16_t before = game.state_hash();
  save_rollback_slot(rt, m, t, static_cast<int32_t>(in0), static_cast<int32_t>(in1), known ? 0 : 1, before);
  step_combat_tick(rt, in0, in1);
  if (segment_over() && m.confirmed_turn >= m.combat.tick) return conclude_combat_round(rt, canvas);
  render_pvp_combat_frame(rt, canvas);
  return true;
}

// The judge and the round result: the room check, the session polled, the
// peer leaving, the keys read and the arena drawn. False when the frame
// ends there, with `owned` its answer.
bool settled_arena_frame(DojaRuntime& rt, int32_t canvas, VyrPvpMatchState& m, PvpSession& s, bool& owned) {
  owned = false;
  if (room_lost(rt, m, s)) return false;
  tovra::poll_session(s);
  if (s.peer_gone) {
    owned = peer_left_win(rt, canvas);
    return false;
  }
  (void)rt.get_keypad_state();
  render_pvp_combat_frame(rt, canvas);
  return true;
}

const std::string& side_name(const VyrPvpMatchState& m, int side) { return m.builds[1 + (side & 1)].name; }

bool judge_frame(DojaRuntime& rt, int32_t canvas, VyrPvpMatchState& m, PvpSession& s) {
  bool owned = false;
  if (!settled_arena_frame(rt, canvas, m, s, owned)) return owned;
  const int l = m.local_idx & 1;
  tovra::OverlayCanvas c = tovra::pvp::runtime_overlay(rt);
  tovra::draw_judge_overlay(c, side_name(m, l), m.combat.damage_dealt[l], side_name(m, 1 - l),
                            m.combat.damage_dealt[1 - l], m.combat.winner == -1, m.combat.winner == l, m.judge_ticks);
  if (!rt.fast_forward && m.judge_ticks % 4 == 0) bot_sleep(rt, 1);
  m.judge_ticks += 1;
  if (m.judge_ticks >= kJudgeFrames) finish_game_and_jingle(rt, canvas);
  return true;
}

bool round_result_frame(DojaRuntime& rt, int32_t canvas, VyrPvpMatchState& m, PvpSession& s) {
  bool owned = false;
  if (!settled_arena_frame(rt, canvas, m, s, owned)) return owned;
  const int l = m.local_idx & 1;
  const int32_t result = m.bo3_game_index < 3 ? static_cast<int8_t>(m.bo3_results[m.bo3_game_index]) : m.combat.winner;
  tovra::OverlayCanvas c = tovra::pvp::runtime_overlay(rt);
  tovra::draw_round_result_overlay(c, m.bo3_game_index, result, l, m.bo3_wins[l], m.bo3_wins[1 - l]);
  if (!rt.fast_forward) bot_sleep(rt, 1);
  m.round_result_ticks += 1;
  if (m.round_result_ticks >= kRoundResultFrames) start_next_bo3_game(rt, canvas);
  return true;
}

bool result_frame(DojaRuntime& rt, int32_t canvas, VyrPvpMatchState& m, PvpSession& s) {
  const bool online = session_connected(s);
  if (online) tovra::poll_session(s);
  if (m.combat.sides[0].dell_time_ref > 0 && m.combat.sides[1].dell_time_ref > 0) render_pvp_combat_frame(rt, canvas);
  else tovra::canvas_fill_rect(rt, 0, 0, 240, 240, 0xFF0A1428u);
  const int32_t winner = m.match_winner != -2 ? m.match_winner : m.combat.winner;
  const int l = m.local_idx & 1;
  tovra::OverlayCanvas c = tovra::pvp::runtime_overlay(rt);
  tovra::draw_match_result_overlay(c, winner == -1, winner == l, m.result_ticks, m.is_triple_battle != 0, m.bo3_wins[l],
                                   m.bo3_wins[1 - l]);
  const uint32_t keys = static_cast<uint32_t>(rt.get_keypad_state());
  if (online && room_lost(rt, m, s)) return false;
  m.result_ticks += 1;
  if (rt.pvp_auto_bot) {
    rt.host().sleep_ms(rt, 3);
    if (m.result_ticks >= kBotResultFrames) end_bot_run(rt, winner);
    return true;
  }
  if (m.result_ticks >= kResultFrames || (m.result_ticks >= kResultSkipFrames && (keys & kLeaveKeys)))
    cleanup_and_restore_singleplayer(rt, true);
  return true;
}

bool guarded(DojaRuntime& rt, int32_t canvas) {
  try {
    return pvp_frame(rt, canvas);
  } catch (const tovra::JavaException& e) {
    VyrPvpMatchState& m = vyr_pvp_match();
    std::fprintf(stderr, "[PvP VyR JavaException] phase=%d round=%u turn=%u ticks=%d done=%d ref=%d where=%s a=%d b=%d\n",
                 static_cast<int>(m.phase), static_cast<unsigned>(m.combat.turn_number),
                 static_cast<unsigned>(m.combat.tick), m.custom_ticks, m.local_commit_sent ? 1 : 0, e.ref,
                 e.where ? e.where : "?", e.index, e.length);
    std::fflush(stderr);
    // The match cannot go on; single play gets its state back, and an
    // unattended run ends with the exception's own code.
    m.end_reason = MatchEnd::EXCEPTION;
    if (rt.pvp_auto_bot) end_bot_run(rt, m.combat.winner);
    cleanup_and_restore_singleplayer(rt, true);
    rt.host().show_notice(rt, kEngineFailed, kNoticeFrames);
    return false;
  }
}

}  // namespace

tovra::pvp::BotDigestLog& bot_digest_log() {
  static tovra::pvp::BotDigestLog log;
  return log;
}

uint32_t generate_bot_input(DojaRuntime&) {
  const VyrPvpMatchState& m = vyr_pvp_match();
  const VyrCombatState& c = m.combat;
  const uint32_t n = c.round_ticks;
  const int l = m.local_idx & 1;
  const VyrSideContext& own = c.sides[l];
  const VyrSideContext& opp = c.sides[1 - l];
  uint32_t input = 0;
  if (own.delv_y < opp.delv_y && n % 8 == 0) input = 0x80000u;
  else if (own.delv_y > opp.delv_y && n % 8 == 0) input = 0x20000u;
  else if (own.delv_x < 2 && n % 16 == 4) input = 0x40000u;
  if (own.hand_idx >= 0 && n % 12 == 5) input |= 0x100000u;
  else if (n % 6 < 3) input |= 0x400u;
  if (c.turn_number < 15 && c.custom_gauge >= kFullCustomGauge && own.hand_idx < 0 && n % 2 == 0) input |= l == 0 ? 0x200000u : 0x400000u;
  return input;
}

const tovra::pvp::LobbyStepGame& lobby_step_game() {
  static const tovra::pvp::LobbyStepGame game{
      &wall_limits,
      [](DojaRuntime& rt, int32_t winner, bool leave) { end_bot_run(rt, winner, leave); },
      &cleanup_and_restore_singleplayer,
      [](DojaRuntime& rt, int32_t canvas) { start_match(rt, canvas, vyr_pvp_match(), tovra::get_pvp_session()); },
      [] { return static_cast<int32_t>(vyr_pvp_match().combat.winner); },
  };
  return game;
}

bool pvp_frame(DojaRuntime& rt, int32_t canvas) {
  VyrPvpMatchState& m = vyr_pvp_match();
  PvpSession& s = tovra::get_pvp_session();
  if (m.phase == Phase::IDLE && (sf_app_HvCanvas_tip <= 0 || sf_app_HvCanvas_panel <= 0)) return false;
  // Once per process; the suites set the flag again while they run, and
  // their own calls of this step then play on.
  if (rt.pvp_self_test && pvp_self_test_suites && tovra::enter_self_test(rt))
    tovra::finish_self_test(rt, pvp_self_test_suites(rt, canvas));
  if (!tovra::pvp::lobby_and_session_step(rt, canvas, m, s, lobby_step_game())) return false;
  if (m.phase != Phase::RESULT && session_connected(s) && s.peer_gone) {
    award_local_win_and_jingle(rt, MatchEnd::DISCONNECT);
    rt.host().show_notice(rt, kPeerLeftWin, kNoticeFrames);
    return true;
  }
  switch (m.phase) {
    case Phase::HANDSHAKE:
      return handshake_frame(rt, canvas, m, s);
    case Phase::CUSTOM_SCREEN:
      return custom_frame(rt, canvas, m, s);
    case Phase::TRANCE_CUTSCENE:
      return cutscene_frame(rt, canvas, m, s);
    case Phase::ROUND_BANNER:
      return banner_frame(rt, canvas, m, s);
    case Phase::COMBAT:
      return combat_frame(rt, canvas, m, s);
    case Phase::JUDGE:
      return judge_frame(rt, canvas, m, s);
    case Phase::ROUND_RESULT:
      return round_result_frame(rt, canvas, m, s);
    case Phase::RESULT:
      return result_frame(rt, canvas, m, s);
    default:
      return false;
  }
}

PvpSuitesFn pvp_self_test_suites = nullptr;

void restore_state_after_vyr_self_tests(DojaRuntime& rt, const tovra::pvp::RuntimeCheckpoint& checkpoint,
                                        const tovra::StaticsSnapshot& statics) {
  tovra::reset_draw_commands();
  rt.suppress_side_effects = 1;
  tovra::pvp::restore_runtime_checkpoint(rt, checkpoint);
  restore_game_statics(statics);
  // The record holds 128 rollback slots: too large for the stack.
  auto fresh = std::make_unique<VyrPvpMatchState>();
  vyr_pvp_match() = std::move(*fresh);
}

void install_pvp_driver() { hooks.pvp_frame = &guarded; }

}  // namespace vyr::VYR_NS::pvp
