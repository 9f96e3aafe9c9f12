// The per-frame driver of the first game's online battle: it notices a
// bound room, trades the fighter builds, runs the game's own custom screen
// with the local keys, trades the round commits, and runs the rollback
// combat, the Turn 15 judge, the pause between games of a series and the
// result screen. It polls the battle session and never waits on it.
#include <cinttypes>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "games/common/battle_limits.h"
#include "games/common/jio.h"
#include "games/common/keys.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/qeb.h"
#include "games/qeb/statics.h"
#include "net/lobby_client.h"
#include "net/pending_lobby.h"
#include "pvp/common/run_mode.h"
#include "pvp/common/battle_overlays.h"
#include "pvp/common/match_driver.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/combat_util.h"
#include "pvp/qeb/driver.h"
#include "pvp/qeb/render.h"
#include "runtime/gfx/canvas.h"
#include "runtime/gfx/compositor.h"
#include "runtime/java_random.h"
#include "runtime/self_test_run.h"

namespace qeb::QEB_NS::pvp {

using tovra::games::at;
using tovra::games::keys::kSelect;

namespace {

// Plays a match frame by frame through a Game object, which supplies this game's own steps to the
// shared match driver. install_pvp_driver sets the hook, guarded_frame wraps pvp_frame, and
// pvp_frame hands the frame to driver_frame<Game>. custom_step runs the local custom screen until
// it stores a commit. With the peer's commit at hand, begin_round goes back to the state saved
// before the screen, applies both commits and resets the round's input bookkeeping. The functions
// share the record behind pvp_match() and the game's statics, so that restore must come before
// anything that reads the turn or the sides.
constexpr int64_t kCommitResendMs = 45, kCommitAckedResendMs = 100;
// Values of the falling custom_timer: the bot presses select at 478, and from 475 down custom_step
// sets the timer to 1, which forces the commit in that same frame.
constexpr int32_t kBotSelectAt = 478, kBotCommitAt = 475;
constexpr uint64_t kRoundSeedMultiplier = 0x79B97F4A7C15ull;
constexpr uint32_t kCustomKeyMask = 0xFFBFFFFFu;
// Bits 16 to 22; the second mask lacks bit 20, so that key is not carried into a round when the
// local side's tip_no is negative.
constexpr uint32_t kHoldOverKeys = 0x7F0000u, kHoldOverKeysNoChip = 0x6F0000u;
constexpr uint32_t kDirections = 0xF0000u;
using tovra::pvp::bot_sleep;

// Tests only: in an unattended run, TOVRA_PVP_TEST_HIDDEN_DRAW=<turn> makes
// this side's tick of that turn draw one random number the peer does not,
// and lose the HP it names, so the two sides' states part.
uint32_t hidden_draw_turn() {
  // kEmptyTurn stands for "no hidden draw". It is also the answer for an unset or empty variable,
  // for text after the number and for a number too large to be a turn.
  if (!tovra::pvp::auto_bot()) return tovra::pvp::kEmptyTurn;
  const char* v = std::getenv("TOVRA_PVP_TEST_HIDDEN_DRAW");
  if (!v || !*v) return tovra::pvp::kEmptyTurn;
  char* end = nullptr;
  const unsigned long t = std::strtoul(v, &end, 10);
  return *end == 0 && t < tovra::pvp::kEmptyTurn ? static_cast<uint32_t>(t) : tovra::pvp::kEmptyTurn;
}
uint32_t g_hidden_draw_turn = tovra::pvp::kEmptyTurn;

void tick_with_hidden_draw(DojaRuntime& rt, int32_t canvas, uint32_t input0, uint32_t input1) {
  // Taken before the tick, so the comparison uses the turn being simulated even if the tick moves
  // combat_turn on.
  const uint32_t turn = pvp_match().combat.combat_turn;
  step_combat_tick(rt, canvas, input0, input1);
  if (turn != g_hidden_draw_turn) return;
  // Seeded by the turn alone, so a resimulation of this turn takes the same 1 to 3 HP again and
  // this side stays consistent with itself.
  tovra::java::Random draw(static_cast<int64_t>(turn));
  SideContext& me = pvp_match().combat.sides[pvp_match().local_idx & 1];
  me.hp -= 1 + draw.next_int(3);
}

TickTarget match_tick_target(DojaRuntime& rt, int32_t canvas) {
  if (g_hidden_draw_turn == tovra::pvp::kEmptyTurn) return combat_tick_target(rt, canvas);
  return TickTarget{rt, canvas, &tick_with_hidden_draw};
}

// Reference 0 counts as null, and a reference at or past object_count would index outside the
// heap.
bool live_ref(DojaRuntime& rt, int32_t ref) { return ref > 0 && static_cast<uint64_t>(ref) < rt.object_count(); }

tovra::OverlayCanvas overlay(DojaRuntime& rt) { return tovra::pvp::runtime_overlay(rt); }

// builds[0] is the local build as extracted, so the two sides' builds start at index 1.
const std::string& side_name(const PvpMatchState& m, int side) { return m.builds[1 + (side & 1)].name; }

void text_centred(DojaRuntime& rt, const std::string& t, int32_t cx, int32_t y, uint32_t argb) {
  tovra::canvas_draw_text(rt, t, cx - tovra::canvas_text_width(rt, t) / 2, y, argb, 1);
}

void box(DojaRuntime& rt, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t fill, uint32_t frame) {
  tovra::canvas_fill_rect(rt, x, y, w, h, fill);
  tovra::canvas_draw_rect(rt, x, y, w, h, frame);
}

void draw_custom_hud(DojaRuntime& rt, const PvpMatchState& m) {
  // Sixteen timer steps make one shown second, rounded up: 478 shows 30, 17 shows 2, and 16 down
  // to 1 show 1. A negative timer shows 0.
  const int32_t n = std::max((m.custom_timer + 15) / 16, 0);
  const std::string secs = "选牌 " + std::to_string(n);
  const int l = m.local_idx & 1;
  if (m.combat.custom_round < 15) {
    box(rt, 4, 10, 62, 20, 0xCC101830u, 0xFF5898FFu);
    tovra::canvas_draw_text(rt, secs + "s", 10, 24, n <= 5 ? 0xFFFF6868u : 0xFFFFE066u, 1);
    if (m.is_triple_battle) {
      box(rt, 70, 10, 48, 20, 0xCC182444u, 0xFFFFD84Cu);
      text_centred(rt,
                   "G" + std::to_string(m.bo3_game_index + 1) + " " + std::to_string(m.bo3_wins[l]) + "-" +
                       std::to_string(m.bo3_wins[1 - l]),
                   94, 24, 0xFFFFE866u);
    }
  } else {
    // The frame colour flips every 4 timer steps: 12 to 15 give the red frame, 8 to 11 the yellow
    // one.
    box(rt, 4, 4, 114, 32, 0xEE2C0C18u, (m.custom_timer / 4) % 2 != 0 ? 0xFFFF4858u : 0xFFFFD84Cu);
    text_centred(rt, "FINAL TURN!", 61, 16, 0xFFFFE866u);
    text_centred(rt, secs + "s (10s)", 61, 31, n <= 5 ? 0xFFFF6868u : 0xFFFFB8C8u);
  }
  const SideContext& r = m.combat.sides[1 - l];
  if (r.wana != 0) draw_pvp_trap_marks(rt, false, true);
  box(rt, 122, 4, 114, 32, 0xE0381420u, 0xFFFF5868u);
  tovra::canvas_draw_text(rt, "VS " + side_name(m, 1 - l), 126, 16, 0xFFFF98A8u, 1);
  // The HP turns red at a quarter or less: with 1000 at most, 251 is still white and 250 is red.
  tovra::canvas_draw_text(rt, "HP " + std::to_string(std::max(r.hp, 0)) + "/" + std::to_string(r.max_hp), 126, 31,
                          r.max_hp < 4 * r.hp ? 0xFFFFFFFFu : 0xFFFF6868u, 1);
}

// Marks the slots empty instead of freeing them, so that no state, sound or shot pose of the
// previous round is taken for one of the new round.
void clear_round_slots(PvpMatchState& m) {
  for (RollbackSlot& slot : m.rollback_slots) slot.turn = tovra::pvp::kEmptyTurn;
  init_sound_dedup_slots(m.sound_dedup, tovra::pvp::kRollbackSlotCount);
  init_shot_poses(m.shot_poses, kShotPoseCount);
}

uint32_t held_over_keys(const PvpMatchState& m, uint32_t keys) {
  return keys & (m.combat.sides[m.local_idx & 1].tip_no < 0 ? kHoldOverKeysNoChip : kHoldOverKeys);
}

// The one key the custom screen gets this frame: the first newly pressed of
// these, in this order.
int32_t first_new_key(uint32_t pressed) {
  // Order decides between keys pressed in the same frame: with bits 16 and 20 both new, 20 wins
  // and 16 is dropped. A key outside this list never becomes the frame's key.
  for (int32_t code : {20, 10, 21, 16, 18, 17, 19, 11})
    if (pressed & (1u << code)) return code;
  return -1;
}

// With only_from_hand set, a sel_mode other than 0 is left alone, but the position goes back to 0
// either way.
void force_cursor_to_ok(bool only_from_hand) {
  if (!only_from_hand || sf_app_HvCanvas_sel_mode == 0) sf_app_HvCanvas_sel_mode = 1;
  sf_app_HvCanvas_sel_pos = 0;
}

// The timer ran out: what is selected is committed as it stands.
void force_commit(DojaRuntime& rt, int32_t canvas, PvpMatchState& m) {
  // When either counter is still running, the selection is not committed here; the code below just
  // closes the screen.
  if (sf_app_HvCanvas_cas_cnt <= 0 && sf_app_HvCanvas_cus_open_cnt <= 0) {
    const int32_t list = sf_app_HvCanvas_cus_sel;
    const int32_t cas = sf_app_HvCanvas_cus_tip;
    // sel_cnt may not exceed the array, so the loop is bounded by both.
    const int32_t n = std::min(sf_app_HvCanvas_sel_cnt, length_of(rt, list));
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
      // Entries of the list are indexes into the hand. Those out of range or pointing at an empty
      // slot are dropped in place, in order: {3, 7, 1} with slot 7 empty becomes {3, 1} and the
      // count 2. Writing in place works because kept never passes i.
      const int32_t v = at(rt, list, i);
      if (v >= 0 && v < length_of(rt, cas) && at(rt, cas, v) >= 1) at(rt, list, kept++) = v;
    }
    sf_app_HvCanvas_sel_cnt = kept;
    if (kept > 0) {
      // Must be taken before CustomCommit and the compaction change the hand, as
      // follow_window_compaction compares against this earlier layout.
      const WindowSlots window = capture_window_slots(rt);
      HvCanvas::CustomCommit(rt, canvas);
      const int32_t flg = sf_app_HvCanvas_cus_flg;
      const int32_t slots = std::min(10, length_of(rt, cas));
      // Closes the gaps by moving the nearest later chip into each empty slot, which keeps the
      // order: {5, 0, 0, 9} becomes {5, 9, 0, -1}. The flags go along, set for the filled slot and
      // cleared for the vacated one.
      for (int32_t i = 0; i < slots; ++i) {
        if (at(rt, cas, i) >= 1) continue;
        for (int32_t j = i + 1; j < slots; ++j) {
          if (at(rt, cas, j) < 1) continue;
          at(rt, cas, i) = at(rt, cas, j);
          at(rt, cas, j) = -1;
          if (i < length_of(rt, flg)) at(rt, flg, i) = 1;
          if (j < length_of(rt, flg)) at(rt, flg, j) = 0;
          break;
        }
      }
      follow_window_compaction(rt, window);
    }
    sf_app_HvCanvas_sec_cha = 0;
    sf_app_HvCanvas_key_push = 0;
  }
  sf_app_HvCanvas_sel_cnt = sf_app_HvCanvas_cas_cnt = sf_app_HvCanvas_cus_open_cnt = 0;
  // custom_step takes scene 1 as the end of the choice and goes on to build the commit.
  sf_app_HvCanvas_scene = 1;
  sanitize_custom_hand(rt, m.local_permanently_consumed_mask);
}

void begin_round(DojaRuntime& rt, int32_t canvas, PvpMatchState& m, const tovra::CustomCommit& remote) {
  const int l = m.local_idx & 1;
  // Ordered by side and not by local or remote, so both machines apply the same commit to side 0
  // first.
  const tovra::CustomCommit& c0 = l == 0 ? m.local_commit : remote;
  const tovra::CustomCommit& c1 = l == 0 ? remote : m.local_commit;
  // The round starts from the state in which the custom screen began; only
  // the audio statics survive the restore.
  const AudioStaticsSnapshot audio = capture_audio_statics(rt);
  // Undoes what the custom screen did on this machine alone. The local choice survives because
  // local_commit is held outside the three restored parts.
  m.combat = m.custom_combat;
  restore_game_statics(m.custom_statics);
  tovra::pvp::restore_heap_image(rt, m.custom_heap);
  restore_audio_statics(rt, audio);
  const uint32_t t = m.combat.combat_turn;
  if (live_ref(rt, sf_app_HvCanvas_rnd)) {
    // Both sides compute the same seed from the shared turn and match seed, so their random draws
    // agree. The mask keeps 48 bits, the state width of Java's Random; turn 0 gives the low 48
    // bits of match_seed itself.
    const uint64_t seed = (uint64_t{t} * kRoundSeedMultiplier + uint64_t{m.match_seed}) & 0xFFFFFFFFFFFFull;
    rt.get(sf_app_HvCanvas_rnd).seed = static_cast<int64_t>(seed);
  }
  // The board faces side 0 before the commits are applied, so both machines start from one
  // orientation whichever side is local.
  ensure_board_orient(rt, 0);
  apply_custom_commit(rt, 0, c0);
  apply_custom_commit(rt, 1, c1);
  m.round_initial_remote_pred = compute_round_initial_remote_buster_pred(1 - l);
  m.combat.sides[0].prev_keys = m.combat.sides[1].prev_keys = 0;
  start_turn_countdown(m.combat);
  sf_app_HvCanvas_scene = 1;
  sf_app_HvCanvas_stop_cnt = 0;
  sf_app_HvCanvas_stop_len = 0;
  clear_round_slots(m);
  // The three counters start at the same turn, so nothing counts as confirmed or filled before the
  // round's first tick.
  m.round_start_turn = m.confirmed_turn = m.local_filled_turn = t;
  m.digests.restart_at(t);
  m.local_fill_fresh = 1;
  // held_over_keys looks at the local side's tip_no, so this has to follow the restore of
  // m.combat.
  m.held_keys = held_over_keys(m, static_cast<uint32_t>(rt.get_keypad_state()));
  m.stall_frames = m.handshake_frames = m.stall_idle_frames = 0;
  m.time_sync.reset();
  // The prediction computed above stands in for the remote side's keys until its first real input
  // arrives.
  m.rings.begin_round(t, m.round_initial_remote_pred);
  m.phase = Phase::ROUND_BANNER;
  m.banner_ticks = 0;
  m.last_send_ms = tovra::now_ms();
  tovra::reset_draw_commands();
  (void)canvas;
}

// The game's custom screen for a frame with `keys` held, up to the commit.
tovra::pvp::CustomStep custom_step(DojaRuntime& rt, int32_t canvas, PvpMatchState& m, uint32_t keys) {
  // Once committed, the timer and the game's screen stand still, so the stored commit cannot
  // change while the peer's is awaited.
  if (m.committed) return tovra::pvp::CustomStep::WAITING;
  if (tovra::pvp::auto_bot()) {
    keys = m.custom_timer == kBotSelectAt ? kSelect : 0;
    if (m.custom_timer <= kBotCommitAt) m.custom_timer = 1;
  }
  keys &= kCustomKeyMask;
  SideContext& me = m.combat.sides[m.local_idx & 1];
  // Only keys that were up in the previous frame count as pressed; holding a key does not repeat
  // it.
  const uint32_t pressed = keys & ~me.prev_keys;
  me.prev_keys = keys;
  const int32_t code = first_new_key(pressed);
  uint32_t key = code >= 0 ? 1u << code : 0;
  sanitize_custom_hand(rt, m.local_permanently_consumed_mask);
  // Nothing can be selected, so the cursor goes to OK and direction keys are dropped to keep it
  // there.
  if (sf_app_HvCanvas_max_sel <= 0) {
    force_cursor_to_ok(false);
    if (key & kDirections) key = 0;
  }
  // Counted down before the test, so a timer of 1 reaches 0 here and commits in this frame without
  // running CustomMain.
  m.custom_timer -= 1;
  if (m.custom_timer > 0) {
    render_pvp_custom_backdrop(rt, canvas);
    sf_app_HvCanvas_key_push = static_cast<int32_t>(key);
    rt.key_override = 1;
    rt.key_override_bits = static_cast<int32_t>(keys);
    const WindowSlots window = capture_window_slots(rt);
    // The override must not outlive this call, or later key reads would still get these bits. The
    // exception is passed on for the guarded frame to handle.
    try {
      HvCanvas::CustomMain(rt, canvas);
    } catch (...) {
      rt.key_override = 0;
      throw;
    }
    rt.key_override = 0;
    // A positive cas_cnt after CustomMain means the selection was confirmed. The counters are
    // cleared and the scene set at once, so the commit is built in this same frame.
    if (sf_app_HvCanvas_cas_cnt > 0) {
      follow_window_compaction(rt, window);
      sf_app_HvCanvas_cas_cnt = sf_app_HvCanvas_cus_open_cnt = sf_app_HvCanvas_sel_cnt = 0;
      sf_app_HvCanvas_key_push = 0;
      sf_app_HvCanvas_scene = 1;
    }
    // CustomMain may have changed the hand, so it is cleaned again before the commit is built from
    // it.
    sanitize_custom_hand(rt, m.local_permanently_consumed_mask);
    if (sf_app_HvCanvas_max_sel <= 0) force_cursor_to_ok(true);
    // The second soft key would offer the escape question: an online battle
    // has none, so its label stays blank.
    if (length_of(rt, sf_app_HvCanvas_soft_no) > 1) at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
  } else {
    force_commit(rt, canvas, m);
  }
  if (sf_app_HvCanvas_scene != 1) {
    draw_custom_hud(rt, m);
    return tovra::pvp::CustomStep::CHOOSING;
  }
  // Read from the game's statics now, because begin_round later overwrites them with the saved
  // state.
  m.local_commit = build_custom_commit(rt);
  m.committed = 1;
  return tovra::pvp::CustomStep::COMMITTING;
}

// This game's side of the match session; a test run's hidden draw goes
// into its tick.
class Game final : public tovra::pvp::MatchGameOn<MatchAdapter, PvpMatchState> {
 public:
  Game(DojaRuntime& rt, int32_t canvas)
      : MatchGameOn(rt, canvas, pvp_match(), pvp_match(), match_tick_target(rt, canvas)) {}
  BotDigestLog& digest_log() override { return bot_digest_log(); }
  bool no_chip() const override { return m_.combat.sides[m_.local_idx & 1].tip_no < 0; }
  // Both sides need their attack array; a reference of 0 means the arena has not been set up yet.
  bool arena_built() const override { return m_.combat.sides[0].ata > 0 && m_.combat.sides[1].ata > 0; }
  int64_t& frame_clock() override { return sf_app_HvCanvas_mill; }

  void capture_statics(tovra::StaticsSnapshot& out) override { capture_game_statics(out); }
  void restore_statics(const tovra::StaticsSnapshot& snapshot) override { restore_game_statics(snapshot); }
  void start() override {
    // Read again for each match, before any of its ticks run.
    g_hidden_draw_turn = hidden_draw_turn();
    m_.builds[0] = extract_local_qeb_build(rt_, canvas_);
    m_.last_send_ms = m_.last_build_resend_ms = 0;
  }
  tovra::FighterBuild sanitize_peer_build(const tovra::FighterBuild& peer) override {
    return sanitize_qeb_build(rt_, peer);
  }
  void begin_first_game() override {
    init_pvp_battle_arena(rt_, canvas_);
    // The pvp:: prefix is needed: inside Game the plain name finds the member, which takes no
    // arguments.
    pvp::begin_custom_turn(rt_, canvas_);
  }

  void award(MatchEnd why) override { award_local_win_and_jingle(rt_, why); }
  void finish_game() override { finish_game_and_jingle(rt_, canvas_); }
  void next_series_game() override {
    // The series record moves on first; the new arena is then built along the same path as for the
    // first game.
    advance_bo3_game(rt_, m_);
    begin_first_game();
  }
  void begin_custom_turn() override { pvp::begin_custom_turn(rt_, canvas_); }
  void cleanup(bool leave) override { cleanup_and_restore_singleplayer(rt_, leave); }

  tovra::pvp::CustomStep custom_step(uint32_t keys) override { return pvp::custom_step(rt_, canvas_, m_, keys); }
  tovra::pvp::CommitWait commit_wait() const override { return {kCommitResendMs, kCommitAckedResendMs, true}; }
  void render_commit_wait() override {
    render_pvp_combat_frame(rt_, canvas_);
    tovra::OverlayCanvas c = overlay(rt_);
    tovra::draw_commit_wait_overlay(c, m_.combat.custom_round >= 15);
  }
  bool start_round(const tovra::CustomCommit& remote) override {
    begin_round(rt_, canvas_, m_, remote);
    return true;
  }
  void render() override { render_pvp_combat_frame(rt_, canvas_); }
  void draw_banner(int32_t step) override { draw_turn_banner(rt_, step, m_.combat.custom_round, 43); }
  uint32_t bot_input() override { return generate_bot_input(rt_); }
  void report_exception(const tovra::JavaException& e) override {
    // `where` may be null, which %s must not be given, so "?" is printed instead.
    std::fprintf(stderr, "[PvP Exception] caught JavaException(ref=%d, where=%s, a=%d, b=%d) in phase=%d turn=%u\n",
                 e.ref, e.where ? e.where : "?", e.index, e.length, static_cast<int>(m_.phase),
                 static_cast<unsigned>(m_.combat.combat_turn));
  }
};

}  // namespace

BotDigestLog& bot_digest_log() {
  // Created at the first call and shared from then on; Game::digest_log returns this same object.
  static BotDigestLog log;
  return log;
}

bool pvp_frame(DojaRuntime& rt, int32_t canvas) {
  // Nothing to play on before the game has its battle board.
  if (pvp_match().phase == Phase::IDLE && (sf_app_HvCanvas_tip <= 0 || sf_app_HvCanvas_panel <= 0)) return false;
  if (tovra::pvp::suites_driving()) {
    // Without the suites the switch is refused before the game starts; a
    // second entry cannot happen, as the first always ends the process.
    if (pvp_self_test_suites && tovra::enter_self_test()) tovra::finish_self_test(rt, pvp_self_test_suites(rt, canvas));
    // Reached when no suites are installed or the self test cannot be entered; the run then ends
    // with code 1.
    rt.host().end_run(rt, 1);
  }
  return tovra::pvp::driver_frame<Game>(rt, canvas);
}

// A constant initializer takes effect before any dynamic one, so a program that sets this during
// its own start-up is not overwritten. pvp_frame tests it for null before calling.
tovra::pvp::SuitesFn pvp_self_test_suites = nullptr;

bool guarded_frame(DojaRuntime& rt, int32_t canvas, bool (*frame)(DojaRuntime& rt, int32_t canvas)) {
  return tovra::pvp::guarded_driver_frame<Game>(rt, canvas, frame);
}

void install_pvp_driver() {
  // Binds pvp_frame as the guarded frame, because the hook passes just the runtime and the canvas.
  hooks.pvp_frame = [](DojaRuntime& rt, int32_t canvas) { return guarded_frame(rt, canvas, &pvp_frame); };
}

}  // namespace qeb::QEB_NS::pvp
