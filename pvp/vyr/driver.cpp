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
#include "net/lobby_client.h"
#include "net/pending_lobby.h"
#include "pvp/common/battle_overlays.h"
#include "pvp/common/driver_parts.h"
#include "pvp/vyr/combat_util.h"
#include "pvp/vyr/driver.h"
#include "pvp/vyr/render.h"
#include "runtime/gfx/canvas.h"
#include "runtime/gfx/compositor.h"
#include "runtime/keypad.h"
#include "runtime/self_test_run.h"

namespace vyr::VYR_NS::pvp {

using tovra::games::kFullCustomGauge;
using namespace vyr::pvp_util;
using tovra::PvpSession;
using tovra::pvp::MatchEnd;
using tovra::pvp::Phase;
using tovra::pvp::bot_sleep;
using tovra::pvp::session_connected;

namespace {

constexpr int64_t kSendMs = 120;
constexpr int64_t kBuildResendMs = 250;
constexpr int32_t kCustomFrames = 480;
constexpr int32_t kBannerFrames = 15;
constexpr uint32_t kHoldOverKeys = 0x7F0000u, kHoldOverKeysNoChip = 0x6F0000u;
// DoJa key numbers of the custom screen's keys, in the order a frame takes them.
constexpr int32_t kCustomKeys[] = {20, 21, 16, 18, 17, 19};
constexpr int32_t kSelectKey = 20;


// The drivers' shared parts over this game's record; its arena is built
// over the session.
struct Glue {
  using State = PvpMatchState;
  static State& match() { return pvp_match(); }
  static tovra::pvp::BotDigestLog& digest_log() { return bot_digest_log(); }
  static void award(DojaRuntime& rt, MatchEnd why) { award_local_win_and_jingle(rt, why); }
  static void cleanup(DojaRuntime& rt, bool leave) { cleanup_and_restore_singleplayer(rt, leave); }
  static void render(DojaRuntime& rt, int32_t canvas) { render_pvp_combat_frame(rt, canvas); }
  static void finish_game(DojaRuntime& rt, int32_t canvas) { finish_game_and_jingle(rt, canvas); }
  static void next_series_game(DojaRuntime& rt, int32_t canvas) { start_next_bo3_game(rt, canvas); }
  static bool arena_built() {
    return pvp_match().combat.sides[0].dell_time_ref > 0 && pvp_match().combat.sides[1].dell_time_ref > 0;
  }
  static uint32_t turns(const State& m) { return m.combat.tick; }
  static uint32_t rounds(const State& m) { return m.combat.turn_number; }
  static bool judged(const State& m) { return m.combat.judge_pending; }
  static void begin_custom_turn(DojaRuntime& rt, int32_t canvas) { pvp::begin_custom_turn(rt, canvas); }
  static void capture_statics(tovra::StaticsSnapshot& out) { capture_game_statics(out); }
  static void start(DojaRuntime& rt, int32_t canvas) {
    PvpMatchState& m = pvp_match();
    bot_digest_log() = tovra::pvp::BotDigestLog{};
    m.builds[0] = extract_local_vyr_build(rt, canvas);
    m.last_send_ms = m.last_custom_build_send_ms = 0;
  }
  static tovra::FighterBuild sanitize_peer_build(DojaRuntime& rt, const tovra::FighterBuild& peer) {
    return sanitize_vyr_build(rt, peer);
  }
  static void begin_first_game(DojaRuntime& rt, int32_t canvas, PvpSession& s) {
    init_pvp_battle_arena(rt, canvas, &s);
    begin_custom_turn(rt, canvas);
  }
  static int64_t& frame_clock() { return sf_app_HvCanvas_mill; }
  static void tail_digests(DojaRuntime& rt, int32_t) {
    MatchAdapter game(rt);
    tovra::pvp::exchange_tail_digests(rt, pvp_match(), tovra::get_pvp_session(), game, bot_digest_log());
  }
};
using Parts = tovra::pvp::DriverParts<Glue>;

// The commit is resent while the peer has sent no input of this round yet:
// it may still be waiting for it in its custom screen.
void resend_commit_until_inputs(PvpMatchState& m, PvpSession& s) {
  if (!tovra::latest_remote_turn(s, round_key(m))) Parts::resend_commit_every(m, s, kSendMs);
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

bool custom_frame(DojaRuntime& rt, int32_t canvas, PvpMatchState& m, PvpSession& s) {
  const uint32_t keys = static_cast<uint32_t>(rt.get_keypad_state());
  if (Parts::room_lost(rt, m, s)) return false;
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
    Parts::resend_commit_every(m, s, kSendMs);
    bot_sleep(rt, 1);
    return true;
  }
  commit_turn_and_begin_round(rt, canvas);
  return true;
}

bool cutscene_frame(DojaRuntime& rt, int32_t canvas, PvpMatchState& m, PvpSession& s) {
  (void)rt.get_keypad_state();
  resend_commit_until_inputs(m, s);
  if (!rt.fast_forward && m.cutscene_t % 4 == 0) bot_sleep(rt, 1);
  run_trance_cutscene(rt, canvas);
  return true;
}

bool banner_frame(DojaRuntime& rt, int32_t canvas, PvpMatchState& m, PvpSession& s) {
  const uint32_t keys = static_cast<uint32_t>(rt.get_keypad_state());
  resend_commit_until_inputs(m, s);
  if (!rt.fast_forward && m.banner_ticks % 4 == 0) bot_sleep(rt, 1);
  render_pvp_combat_frame(rt, canvas);
  draw_turn_banner(rt, m.banner_ticks, m.combat.turn_number, 57);
  m.banner_ticks += 1;
  if (m.banner_ticks < kBannerFrames) return true;
  const bool no_chip = m.combat.sides[m.local_idx & 1].hand_idx < 0;
  m.held_keys_mask = keys & (no_chip ? kHoldOverKeysNoChip : kHoldOverKeys);
  tovra::pvp::enter_combat_phase(m);
  return true;
}

// This game's keys, commit resend and turn end in the combat frame; the
// replayed ticks' draws stay muted.
class CombatGame final : public Parts::Combat<MatchAdapter> {
 public:
  CombatGame(DojaRuntime& rt, int32_t canvas, PvpMatchState& m, PvpSession& s) : Combat(rt, canvas, m, s, rt) {}
  uint32_t local_input(uint32_t keys) override {
    if (rt_.pvp_auto_bot) {
      m_.held_keys_mask = 0;
      return generate_bot_input(rt_);
    }
    // A key held since the banner counts only once it was released.
    m_.held_keys_mask &= keys;
    return keys & ~m_.held_keys_mask;
  }
  void resend_commit() override { Parts::resend_commit_every(m_, s_, kSendMs); }
  bool finish_round() override { return conclude_combat_round(rt_, canvas_); }
  void set_replaying(bool on) override { m_.resimulating = on ? 1 : 0; }
};

const Parts::PhaseFns kPhases{&custom_frame, &cutscene_frame, &banner_frame, &Parts::combat_frame<CombatGame>};

void report_exception(const tovra::JavaException& e, const PvpMatchState& m) {
  std::fprintf(stderr, "[PvP VyR JavaException] phase=%d round=%u turn=%u ticks=%d done=%d ref=%d where=%s a=%d b=%d\n",
               static_cast<int>(m.phase), static_cast<unsigned>(m.combat.turn_number),
               static_cast<unsigned>(m.combat.tick), m.custom_ticks, m.local_commit_sent ? 1 : 0, e.ref,
               e.where ? e.where : "?", e.index, e.length);
}

}  // namespace

tovra::pvp::BotDigestLog& bot_digest_log() {
  static tovra::pvp::BotDigestLog log;
  return log;
}

uint32_t bot_fight_input(const VyrCombatState& c, int side, uint32_t n) {
  namespace keys = tovra::keypad;
  const VyrSideContext& own = c.sides[side];
  const VyrSideContext& opp = c.sides[1 - side];
  uint32_t input = 0;
  if (own.delv_y < opp.delv_y && n % 8 == 0) input = keys::kDown;
  else if (own.delv_y > opp.delv_y && n % 8 == 0) input = keys::kUp;
  else if (own.delv_x < 2 && n % 16 == 4) input = keys::kRight;
  if (own.hand_idx >= 0 && n % 12 == 5) input |= keys::kSelect;
  else if (n % 6 < 3) input |= keys::kAsterisk;
  return input;
}

uint32_t generate_bot_input(DojaRuntime&) {
  namespace keys = tovra::keypad;
  const PvpMatchState& m = pvp_match();
  const VyrCombatState& c = m.combat;
  const uint32_t n = c.round_ticks;
  const int l = m.local_idx & 1;
  uint32_t input = bot_fight_input(c, l, n);
  if (c.turn_number < 15 && c.custom_gauge >= kFullCustomGauge && c.sides[l].hand_idx < 0 && n % 2 == 0)
    input |= l == 0 ? keys::kSoft1 : keys::kSoft2;
  return input;
}

bool pvp_frame(DojaRuntime& rt, int32_t canvas) {
  // No match starts before the game has its battle board.
  if (pvp_match().phase == Phase::IDLE && (sf_app_HvCanvas_tip <= 0 || sf_app_HvCanvas_panel <= 0)) return false;
  // Once per process; the suites set the flag again while they run, and
  // their own calls of this step then play on.
  if (rt.pvp_self_test && pvp_self_test_suites && tovra::enter_self_test(rt))
    tovra::finish_self_test(rt, pvp_self_test_suites(rt, canvas));
  return Parts::match_frame(rt, canvas, kPhases);
}

bool conclude_combat_round(DojaRuntime& rt, int32_t canvas) { return Parts::end_combat_round(rt, canvas); }

tovra::pvp::SuitesFn pvp_self_test_suites = nullptr;

void restore_state_after_vyr_self_tests(DojaRuntime& rt, const tovra::pvp::RuntimeCheckpoint& checkpoint,
                                        const tovra::StaticsSnapshot& statics) {
  tovra::reset_draw_commands();
  rt.suppress_side_effects = 1;
  tovra::pvp::restore_runtime_checkpoint(rt, checkpoint);
  restore_game_statics(statics);
  // The record holds 128 rollback slots: too large for the stack.
  auto fresh = std::make_unique<PvpMatchState>();
  pvp_match() = std::move(*fresh);
}

void install_pvp_driver() { hooks.pvp_frame = &Parts::guarded<&pvp_frame, &report_exception>; }

}  // namespace vyr::VYR_NS::pvp
