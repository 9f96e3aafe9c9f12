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
#include "pvp/common/run_mode.h"
#include "pvp/common/battle_overlays.h"
#include "pvp/common/match_driver.h"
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

namespace {

// The commit's resend pace while the custom screen waits for the peer's.
constexpr int64_t kSendMs = 120;
constexpr int32_t kCustomFrames = 480;
// DoJa key numbers of the custom screen's keys, in the order a frame takes them.
constexpr int32_t kCustomKeys[] = {20, 21, 16, 18, 17, 19};
constexpr int32_t kSelectKey = 20;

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

// The game's custom screen for a frame with `keys` held, up to the commit;
// once it is made, the waiting frame.
tovra::pvp::CustomStep custom_step(DojaRuntime& rt, int32_t canvas, PvpMatchState& m, uint32_t keys) {
  const uint32_t pressed = keys & ~m.prev_custom_keys;
  m.prev_custom_keys = keys;
  if (!m.committed) {
    m.custom_ticks += 1;
    render_pvp_custom_backdrop(rt, canvas);
    const bool busy_before =
        sf_app_HvCanvas_cas_cnt != 0 || sf_app_HvCanvas_soul_cnt_cus != 0 || sf_app_HvCanvas_pa_disp != 0;
    if (tovra::pvp::auto_bot()) {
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
      m.committed = 1;
      // Only once the choice is made: the waiting frame loads the side's
      // saved state over the hand the player is choosing from, and covers
      // the custom screen.
      draw_custom_wait_frame(rt, canvas);
      return tovra::pvp::CustomStep::COMMITTING;
    }
    return tovra::pvp::CustomStep::CHOOSING;
  }
  draw_custom_wait_frame(rt, canvas);
  return tovra::pvp::CustomStep::WAITING;
}

// This game's side of the match session; the replayed ticks' draws stay
// muted.
class Game final : public tovra::pvp::MatchGameOn<MatchAdapter, PvpMatchState> {
 public:
  Game(DojaRuntime& rt, int32_t canvas) : MatchGameOn(rt, canvas, pvp_match(), rt) {}
  tovra::pvp::BotDigestLog& digest_log() override { return bot_digest_log(); }
  bool no_chip() const override { return m_.combat.sides[m_.local_idx & 1].hand_idx < 0; }
  bool arena_built() const override {
    return m_.combat.sides[0].dell_time_ref > 0 && m_.combat.sides[1].dell_time_ref > 0;
  }
  int64_t& frame_clock() override { return sf_app_HvCanvas_mill; }

  void capture_statics(tovra::StaticsSnapshot& out) override { capture_game_statics(out); }
  void restore_statics(const tovra::StaticsSnapshot& snapshot) override { restore_game_statics(snapshot); }
  void start() override {
    m_.builds[0] = extract_local_vyr_build(rt_, canvas_);
    m_.last_send_ms = m_.last_build_resend_ms = 0;
  }
  tovra::FighterBuild sanitize_peer_build(const tovra::FighterBuild& peer) override {
    return sanitize_vyr_build(rt_, peer);
  }
  // The arena is built over the session.
  void begin_first_game() override {
    init_pvp_battle_arena(rt_, canvas_, &tovra::get_pvp_session());
    pvp::begin_custom_turn(rt_, canvas_);
  }

  void award(MatchEnd why) override { award_local_win_and_jingle(rt_, why); }
  void finish_game() override { finish_game_and_jingle(rt_, canvas_); }
  void next_series_game() override { start_next_bo3_game(rt_, canvas_); }
  void begin_custom_turn() override { pvp::begin_custom_turn(rt_, canvas_); }
  void cleanup(bool leave) override { cleanup_and_restore_singleplayer(rt_, leave); }

  tovra::pvp::CustomStep custom_step(uint32_t keys) override { return pvp::custom_step(rt_, canvas_, m_, keys); }
  tovra::pvp::CommitWait commit_wait() const override { return {kSendMs, kSendMs, false}; }
  // The custom step drew the waiting frame.
  void render_commit_wait() override {}
  bool start_round(const tovra::CustomCommit& remote) override {
    m_.remote_commit = remote;
    m_.remote_commit_received = 1;
    commit_turn_and_begin_round(rt_, canvas_);
    return false;
  }
  bool cutscene_frame() override {
    if (!rt_.fast_forward && m_.cutscene_t % 4 == 0) bot_sleep(rt_, 1);
    run_trance_cutscene(rt_, canvas_);
    return true;
  }
  void render() override { render_pvp_combat_frame(rt_, canvas_); }
  void draw_banner(int32_t step) override { draw_turn_banner(rt_, step, m_.combat.custom_round, 57); }
  uint32_t bot_input() override { return generate_bot_input(rt_); }
  void set_replaying(bool on) override { m_.resimulating = on ? 1 : 0; }
  void report_exception(const tovra::JavaException& e) override {
    std::fprintf(stderr,
                 "[PvP VyR JavaException] phase=%d round=%u turn=%u ticks=%d done=%d ref=%d where=%s a=%d b=%d\n",
                 static_cast<int>(m_.phase), static_cast<unsigned>(m_.combat.custom_round),
                 static_cast<unsigned>(m_.combat.combat_turn), m_.custom_ticks, m_.committed ? 1 : 0, e.ref,
                 e.where ? e.where : "?", e.index, e.length);
  }
};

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
  if (c.custom_round < 15 && c.custom_gauge >= kFullCustomGauge && c.sides[l].hand_idx < 0 && n % 2 == 0)
    input |= l == 0 ? keys::kSoft1 : keys::kSoft2;
  return input;
}

bool pvp_frame(DojaRuntime& rt, int32_t canvas) {
  // No match starts before the game has its battle board.
  if (pvp_match().phase == Phase::IDLE && (sf_app_HvCanvas_tip <= 0 || sf_app_HvCanvas_panel <= 0)) return false;
  // Once per process; the suites set the flag again while they run, and
  // their own calls of this step then play on.
  if (tovra::pvp::suites_driving() && pvp_self_test_suites && tovra::enter_self_test())
    tovra::finish_self_test(rt, pvp_self_test_suites(rt, canvas));
  return tovra::pvp::driver_frame<Game>(rt, canvas);
}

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

bool guarded_frame(DojaRuntime& rt, int32_t canvas, bool (*frame)(DojaRuntime& rt, int32_t canvas)) {
  return tovra::pvp::guarded_driver_frame<Game>(rt, canvas, frame);
}

void install_pvp_driver() {
  hooks.pvp_frame = [](DojaRuntime& rt, int32_t canvas) { return guarded_frame(rt, canvas, &pvp_frame); };
}

}  // namespace vyr::VYR_NS::pvp
