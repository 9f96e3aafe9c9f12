/*
 * Plays a small made-up battle between two engines in one process, to exercise rollback, time sync
 * and digests over a faulty relay. The game's statics are global, so just one engine's are in
 * place at a time and activate() swaps them. build_arena() lays out the same heap in both engines;
 * play_match() then steps a virtual clock from event to event, and run_due_frame() hands each due
 * frame to combat_frame(), with tick() as the simulation step. An engine that is done keeps
 * sending its inputs so that its peer can finish too.
 */
#include "games/common/battle_limits.h"
#include "pvp/testing/synthetic_battle.h"

#include <algorithm>

#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "pvp/common/combat_frame.h"
#include "runtime/java_random.h"

namespace tovra::pvp::testing {

using tovra::games::kAttackSlots;
using tovra::games::kFullCustomGauge;
using namespace qeb::jp;
using qpvp::CombatState;
using qpvp::PvpMatchState;
using qpvp::SideContext;

namespace {

// The engine whose statics are in the globals now; tick() finds its engine through it.
SyntheticEngine* g_active = nullptr;

constexpr uint16_t kRound = 1;  // game 1, round 1
constexpr int32_t kQueueLen = 16;
constexpr int32_t kAtaActive = qeb::kField_Ata_layer, kAtaX = qeb::kField_Ata_x, kAtaY = qeb::kField_Ata_y,
                  kAtaPower = qeb::kField_Ata_power, kAtaCnt = qeb::kField_Ata_cnt, kAtaDir = qeb::kField_Ata_muki,
                  kAtaElem = qeb::kField_Ata_elem;
constexpr int32_t kPanelJin = qeb::kField_BtPanel_jin, kPanelJou = qeb::kField_BtPanel_jou,
                  kPanelMark = qeb::kField_BtPanel_mark_flg, kPanelAria = qeb::kField_BtPanel_aria_cnt;
constexpr int32_t kOkiOn = qeb::kField_Okimono_on, kOkiHp = qeb::kField_Okimono_hp, kOkiColumn = qeb::kField_Okimono_x,
                  kOkiRow = qeb::kField_Okimono_y, kOkiSide = qeb::kField_Okimono_aim;

int32_t& at(DojaRuntime& rt, int32_t ref, int32_t i) { return *iaload(rt, ref, i); }
int32_t& fld(DojaRuntime& rt, int32_t ref, int32_t i) { return *field_i32(rt, ref, i); }

int32_t new_random(DojaRuntime& rt) {
  HeapObject r;
  r.kind = ObjectKind::Random;
  return rt.append(std::move(r));
}

// Allocates one side's objects in a fixed order, so that both engines get the same references. The
// hand ids are 10 to 14 for side 0 and 17 to 21 for side 1.
int32_t make_side(DojaRuntime& rt, SideContext& c, int side, const ArenaOptions& o) {
  c.delv = new_object(rt, qeb::kClass_Delv, qeb::kFields_Delv, 0);
  const int32_t hand = new_ref_array(rt, 5);
  fld(rt, c.delv, qeb::kField_Delv_hand) = hand;
  for (int32_t k = 0; k < 5; ++k) {
    const int32_t tip = new_object(rt, qeb::kClass_Tip, qeb::kFields_Tip, 0);
    fld(rt, tip, qeb::kField_Tip_tid) = 10 + k + side * 7;
    at(rt, hand, k) = tip;
  }
  c.ata = new_ref_array(rt, 30);
  for (int32_t k = 0; k < kAttackSlots; ++k) {
    const int32_t a = new_object(rt, qeb::kClass_Ata, qeb::kFields_Ata, 0);
    at(rt, c.ata, k) = a;
    fld(rt, a, qeb::kField_Ata_id) = k;
    if (k < o.active_attacks) {
      fld(rt, a, kAtaActive) = 1;
      // For side 0 the slots start at columns 0, 5, 4 and so on, in rows 0, 1, 2, which spreads
      // them over the board.
      fld(rt, a, kAtaX) = (k * 5 + side) % 6;
      fld(rt, a, kAtaY) = k % 3;
      fld(rt, a, kAtaPower) = 0;  // a busy board, not a short one
      fld(rt, a, kAtaDir) = side == 0 ? 1 : -1;
    }
  }
  c.atk_plus = new_int_array(rt, 10);
  c.hp = c.max_hp = o.hp;
  // The middle column of each side's half: tick() keeps side 0 in columns 0 to 2 and side 1 in 3
  // to 5.
  c.pos_x = side == 0 ? 1 : 4;
  c.pos_y = 1;
  c.prev_pos_x = c.pos_x;
  return c.delv;
}

}  // namespace

SyntheticEngine::SyntheticEngine(int local_idx, uint32_t bot_seed)
    : rt_(std::make_unique<DojaRuntime>()), match_(std::make_unique<PvpMatchState>()), bot_(bot_seed) {
  match_->local_idx = local_idx;
}

SyntheticEngine::~SyntheticEngine() {
  // Otherwise the next activate() would save the statics into a destroyed engine.
  if (g_active == this) g_active = nullptr;
}

SyntheticEngine* SyntheticEngine::active() { return g_active; }

void SyntheticEngine::activate() {
  if (g_active == this) return;
  // The outgoing engine's statics must be saved before the restore overwrites them. With no engine
  // active, the present values are simply replaced.
  if (g_active) capture_game_statics(g_active->world_);
  restore_game_statics(world_);
  g_active = this;
}

void SyntheticEngine::build_arena(const ArenaOptions& o) {
  options_ = o;
  // Has to come before any static is written, or the values would land in the other engine's set.
  activate();
  DojaRuntime& rt = *rt_;
  PvpMatchState& m = *match_;
  // A fresh runtime and statics: every engine builds the same heap.
  rt.heap.resize(2);
  StaticsSnapshot zero(kStaticSlotCount, 0);
  restore_game_statics(zero);
  done_ = timed_out_ = false;
  frames_ = stalls_ = 0;
  log_ = BotDigestLog{};
  limits_ = WallClockLimits{};
  sync_wait_ms_ = sync_early_ms_ = 0;

  // The single-player side of the heap: the sound arrays and a few objects
  // the battle never touches.
  sf_app_HvCanvas_ch_num = kQueueLen;
  sf_app_HvCanvas_se_no = new_int_array(rt, kQueueLen);
  sf_app_HvCanvas_se_pri = new_int_array(rt, kQueueLen);
  sf_app_HvCanvas_ch_cnt = new_int_array(rt, kQueueLen - 1);
  sf_app_HvCanvas_ch_pri = new_int_array(rt, kQueueLen - 1);
  sf_app_HvCanvas_ch_se = new_int_array(rt, kQueueLen - 1);
  sf_app_HvCanvas_audio = new_ref_array(rt, 16);
  sf_app_HvCanvas_m_audio = new_ref_array(rt, 30);
  sf_app_HvCanvas_app_id = new_string(rt, "4420");
  sf_app_HvCanvas_now_bgm = 3;

  // Order matters: what was allocated so far lies below the watermark, and the battle's own
  // objects from here on lie above it.
  m.heap_watermark = rt.heap.size();
  sf_app_HvCanvas_panel = new_ref_array(rt, 3);
  for (int32_t r = 0; r < 3; ++r) {
    const int32_t line = new_ref_array(rt, 6);
    at(rt, sf_app_HvCanvas_panel, r) = line;
    for (int32_t c = 0; c < 6; ++c) {
      const int32_t p = new_object(rt, qeb::kClass_BtPanel, qeb::kFields_BtPanel, 0);
      at(rt, line, c) = p;
      fld(rt, p, qeb::kField_BtPanel_no) = r * 6 + c;
      fld(rt, p, qeb::kField_BtPanel_x) = c;
      fld(rt, p, qeb::kField_BtPanel_y) = r;
      fld(rt, p, kPanelJin) = c < 3 ? 0 : 1;
    }
  }
  sf_app_HvCanvas_okimono = new_ref_array(rt, 6);
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t ob = new_object(rt, qeb::kClass_Okimono, qeb::kFields_Okimono, 0);
    at(rt, sf_app_HvCanvas_okimono, i) = ob;
    fld(rt, ob, qeb::kField_Okimono_no) = i;
    fld(rt, ob, kOkiColumn) = i * 2;
    fld(rt, ob, kOkiRow) = i % 3;
    fld(rt, ob, kOkiSide) = i & 1;
  }
  sf_app_HvCanvas_rnd = new_random(rt);

  m.combat = CombatState{};
  for (int side = 0; side < 2; ++side) make_side(rt, m.combat.sides[side], side, o);
  // Side 0's objects on both engines, whichever side is local, so that the two heaps and statics
  // agree.
  sf_app_HvCanvas_delv = m.combat.sides[0].delv;
  sf_app_HvCanvas_ata = m.combat.sides[0].ata;
  m.combat.custom_round = 1;
  m.match_seed = o.match_seed;
  m.desyncs = 0;
  m.rollback_count = 0;
  m.max_rollback_depth = 0;
  m.last_rollback_turn = kEmptyTurn;
  m.time_sync.reset();
  m.phase = Phase::COMBAT;

  // The round start: buffers from the present turn on.
  const uint32_t t = m.combat.combat_turn;
  // Turn counters, digests and input rings all start from the same turn, and the rollback slots
  // are emptied so that no state of an earlier arena can be taken for one of this round.
  m.round_start_turn = m.confirmed_turn = m.local_filled_turn = t;
  m.digests.restart_at(t);
  m.local_fill_fresh = 1;
  m.round_initial_remote_pred = 0;
  m.rings.begin_round(t, m.round_initial_remote_pred);
  for (auto& slot : m.rollback_slots) slot.turn = kEmptyTurn;
  qpvp::init_sound_dedup_slots(m.sound_dedup, static_cast<int>(kRollbackSlotCount));
  m.stall_frames = m.stall_idle_frames = 0;
  // Stands for no turn yet, so the first bot_input() makes a draw.
  bot_turn_ = 0xFFFFFFFFu;
  bot_mask_ = 0;
  // The first frame falls due 62 local milliseconds after this, so the clock's rate and offset
  // must be set before the arena is built.
  sf_app_HvCanvas_mill = local_time(0);
}

// Advances the battle by one turn. Rollback may run a turn again, so the result must follow from
// the state, the two inputs and the turn number alone; anything else read here would make a rerun
// differ.
void SyntheticEngine::tick(DojaRuntime& rt, int32_t, uint32_t input0, uint32_t input1) {
  SyntheticEngine& e = *g_active;
  PvpMatchState& m = *e.match_;
  CombatState& c = m.combat;
  const uint32_t t = c.combat_turn;
  qpvp::TickSounds before = qpvp::begin_tick_sounds(rt);
  m.in_combat_tick = 1;
  sf_app_HvCanvas_frame_cnt = static_cast<int32_t>(t);
  java::Random rnd(0);
  // Seeding from the turn and the match seed gives a repeated turn the same draws, on either
  // engine.
  rnd.set_raw_seed(static_cast<uint64_t>(t) * 0x79B97F4A7C15ull + m.match_seed);
  // The fault under test: one side draws once more, so every later draw of
  // the turn differs from the peer's.
  if (t == e.broken_turn_) (void)rnd.next_int();

  const uint32_t in[2] = {input0, input1};
  // The side that acts first alternates: side 0 on turn 4, side 1 on turn 5. Both draw from one
  // generator, so the order decides who gets which numbers.
  const int first = static_cast<int>(t & 1);
  for (int k = 0; k < 2; ++k) {
    const int side = k == 0 ? first : 1 - first;
    SideContext& s = c.sides[side];
    // Keys down now that were up last turn: holding fire launches one attack, while movement below
    // repeats as long as the key is held.
    const uint32_t press = in[side] & ~s.prev_keys;
    s.prev_pos_x = s.pos_x;
    s.prev_pos_y = s.pos_y;
    const int32_t lo = side == 0 ? 0 : 3;
    if (in[side] & kKeyLeft) s.pos_x = std::max(lo, s.pos_x - 1);
    if (in[side] & kKeyRight) s.pos_x = std::min(lo + 2, s.pos_x + 1);
    if (in[side] & kKeyUp) s.pos_y = std::max(0, s.pos_y - 1);
    if (in[side] & kKeyDown) s.pos_y = std::min(2, s.pos_y + 1);
    s.move_flg = s.pos_x != s.prev_pos_x || s.pos_y != s.prev_pos_y;
    if (press & kKeyFire) {
      // Takes the first free slot. With all slots busy the press does nothing and draws nothing.
      for (int32_t i = 0; i < kAttackSlots; ++i) {
        const int32_t a = at(rt, s.ata, i);
        if (fld(rt, a, kAtaActive)) continue;
        fld(rt, a, kAtaActive) = 1;
        fld(rt, a, kAtaX) = s.pos_x;
        fld(rt, a, kAtaY) = s.pos_y;
        // Gives 5 to 24. Being above zero is what lets an attack hit, and be retired at the edge.
        fld(rt, a, kAtaPower) = 5 + rnd.next_int(20);
        fld(rt, a, kAtaElem) = rnd.next_int(5);
        fld(rt, a, kAtaDir) = side == 0 ? 1 : -1;
        fld(rt, a, kAtaCnt) = 0;
        ++s.ata_cnt;
        HvCanvas::sePlay(rt, 2 + side, 1);
        break;
      }
    }
    s.prev_keys = in[side];
  }
  // Attack objects fly one panel a turn and hit the navi they reach.
  for (int side = 0; side < 2; ++side) {
    SideContext& s = c.sides[side];
    SideContext& o = c.sides[1 - side];
    for (int32_t i = 0; i < kAttackSlots; ++i) {
      const int32_t a = at(rt, s.ata, i);
      if (!fld(rt, a, kAtaActive)) continue;
      fld(rt, a, kAtaCnt) += 1;
      // A new attack moves in the turn it was fired: one launched by side 0 from column 1 is
      // tested at column 2 first.
      fld(rt, a, kAtaX) += fld(rt, a, kAtaDir);
      const int32_t x = fld(rt, a, kAtaX), y = fld(rt, a, kAtaY);
      if (x < 0 || x > 5) {
        // Side 0's object that reaches column 6 goes back to 0, and side 1's at -1 goes to 5.
        // Those without power fly on from there; those with power are retired.
        fld(rt, a, kAtaX) = side == 0 ? 0 : 5;  // a busy board keeps its objects flying
        if (fld(rt, a, kAtaPower) > 0) fld(rt, a, kAtaActive) = 0;
        continue;
      }
      if (x == o.pos_x && y == o.pos_y && fld(rt, a, kAtaPower) > 0) {
        o.hp -= fld(rt, a, kAtaPower);
        c.damage_dealt[side] += fld(rt, a, kAtaPower);
        o.flinch_cnt = 2;
        fld(rt, a, kAtaActive) = 0;
        HvCanvas::sePlay(rt, 5, 0);
      }
    }
    // Runs in the same turn as the hit, so a flinch set to 2 is 1 when the turn ends and 0 after
    // the next one, unless another hit lands.
    if (o.flinch_cnt > 0) --o.flinch_cnt;
  }
  // The board: a marked panel, a cracked one now and then, field objects.
  const int32_t row = at(rt, sf_app_HvCanvas_panel, rnd.next_int(3));
  const int32_t p = at(rt, row, rnd.next_int(6));
  fld(rt, p, kPanelMark) = 1;
  if (t % 8 == 0) fld(rt, p, kPanelJou) = rnd.next_int(4);
  fld(rt, p, kPanelAria) += 1;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t ob = at(rt, sf_app_HvCanvas_okimono, i);
    // Flips every 16 turns, with neighbours opposite: object 1 is on in turns 0 to 15, objects 0
    // and 2 in turns 16 to 31.
    fld(rt, ob, kOkiOn) = ((t >> 4) + static_cast<uint32_t>(i)) & 1;
    fld(rt, ob, kOkiHp) += rnd.next_int(3);
  }
  // A table made now and then: objects born above the watermark.
  if (t % 50 == 7) {
    sf_app_HvCanvas_bt_wk = new_int_array(rt, 2);
    at(rt, sf_app_HvCanvas_bt_wk, 0) = static_cast<int32_t>(t);
  }
  // The sum is capped at full, and a full gauge skips the branch, so the sound plays just on the
  // turn it fills.
  if (sf_app_HvCanvas_cus_gage < kFullCustomGauge) {
    sf_app_HvCanvas_cus_gage = std::min(sf_app_HvCanvas_cus_gage + c.shared_cus_sp, kFullCustomGauge);
    if (sf_app_HvCanvas_cus_gage == kFullCustomGauge) HvCanvas::sePlay(rt, 11, 99);
  }
  // Keeps the generator's end state in the heap, so one extra draw leaves a trace even if nothing
  // else on the board changed.
  rt.get(sf_app_HvCanvas_rnd).seed = static_cast<int64_t>(rnd.raw_seed());

  // Both sides at zero or below is a draw, -1. The value -2 below means still undecided; with
  // last_turn 100, turn 99 is then settled by comparing hp.
  if (c.sides[0].hp > 0 && c.sides[1].hp <= 0) c.winner = 0;
  else if (c.sides[0].hp <= 0) c.winner = c.sides[1].hp > 0 ? 1 : -1;
  if (c.winner == -2 && t + 1 >= e.options_.last_turn)
    c.winner = c.sides[0].hp > c.sides[1].hp ? 0 : c.sides[0].hp < c.sides[1].hp ? 1 : -1;
  // The turn moves on before the sounds are flushed, so the flush is given t, the turn they belong
  // to.
  c.combat_turn += 1;
  qpvp::flush_tick_sounds(rt, m, before.queue, before.params, t, before.suppress);
  m.in_combat_tick = 0;
}

// Draws once per turn and remembers the mask, so a frame that waits on the same turn gets the same
// keys and uses up no random numbers. About one turn in four picks new keys; the others hold the
// last ones.
uint32_t SyntheticEngine::bot_input(uint32_t turn) {
  if (turn != bot_turn_) {
    bot_turn_ = turn;
    if (bot_() % 4 == 0) {
      static constexpr uint32_t kMoves[] = {0, kKeyUp, kKeyDown, kKeyLeft, kKeyRight};
      bot_mask_ = kMoves[bot_() % 5] | (bot_() % 3 == 0 ? kKeyFire : 0);
    }
  }
  return bot_mask_;
}

// Maps match time to this engine's own clock: at rate 1.5 and offset 30, 1000 becomes 1530.
int64_t SyntheticEngine::local_time(int64_t virtual_ms) const {
  return static_cast<int64_t>(static_cast<double>(virtual_ms) * rate_) + offset_ms_;
}

int64_t SyntheticEngine::next_frame_at() const {
  // The active engine's clock is in the global; the other's is in its saved statics.
  const int64_t mill = g_active == this ? sf_app_HvCanvas_mill : world_[slot_HvCanvas_mill];
  const double local_due = static_cast<double>(mill + 62 - offset_ms_);
  // Division truncates and can land early. At rate 2, offset 0 and a last frame at 1, local 63 is
  // due: 63 / 2 gives 31, which maps to just 62, so the loop steps to 32.
  int64_t v = static_cast<int64_t>(local_due / rate_);
  while (local_time(v) < mill + 62) ++v;
  return v;
}

bool SyntheticEngine::run_due_frame(int64_t virtual_ms, PvpSession& session) {
  if (virtual_ms < next_frame_at()) return false;
  activate();
  // Set to the actual time and not to the due time, so a late frame pushes back those after it.
  sf_app_HvCanvas_mill = local_time(virtual_ms);
  if (done_) linger(session);
  else frame(session);
  return true;
}

// The peer may still lack this engine's last inputs, and any datagram carrying them can be lost,
// so they are sent again every frame.
void SyntheticEngine::linger(PvpSession& session) {
  activate();
  poll_session(session);
  qpvp::send_local_inputs(*match_, session, kRound, match_->combat.combat_turn);
}

// The engine's side of the combat frame: the synthetic tick's rollback
// core, the bot's keys, and what ends the engine's round.
class SyntheticEngine::Combat final : public CombatGameOn<qpvp::MatchAdapter> {
 public:
  Combat(SyntheticEngine& e, PvpSession& s) : RollbackOn(*e.match_, e.tick_target()), e_(e), s_(s) {}
  uint32_t local_input(uint32_t) override { return e_.bot_input(e_.match_->combat.combat_turn); }
  void resend_commit() override {}
  bool finish_round() override {
    PvpMatchState& m = *e_.match_;
    // Sends the inputs up to the final turn before the engine counts as done; linger() repeats
    // them afterwards.
    qpvp::send_local_inputs(m, s_, kRound, m.combat.combat_turn);
    m.stall_frames = m.stall_idle_frames = 0;
    m.end_reason = MatchEnd::FINISHED;
    e_.done_ = true;
    return false;
  }
  void render() override {}
  void render_wait() override {}
  void time_out() override {
    qpvp::award_local_win(*e_.match_, s_, MatchEnd::TIMEOUT);
    // Setting both flags ends the engine's frames and makes play_match() report the match as not
    // finished. The two handlers below do the same.
    e_.timed_out_ = e_.done_ = true;
  }
  void room_lost() override { e_.timed_out_ = e_.done_ = true; }
  void peer_left_win() override { e_.timed_out_ = e_.done_ = true; }
  // This is the global static, so it belongs to this engine just while the engine is active;
  // frame() sees to that first.
  int64_t& frame_clock() override { return sf_app_HvCanvas_mill; }

 private:
  SyntheticEngine& e_;
  PvpSession& s_;
};

bool SyntheticEngine::frame(PvpSession& s) {
  activate();
  DojaRuntime& rt = *rt_;
  PvpMatchState& m = *match_;
  ++frames_;
  Combat game(*this, s);
  // The tick leaves the frame clock alone: what moved it is the time sync.
  const int64_t mill_before = sf_app_HvCanvas_mill;
  combat_frame(rt, m, s, kRound, game, log_, limits_);
  // A forward move counts as waiting and a backward one as running early: +5 adds 5 to the first
  // total, -3 adds 3 to the second.
  const int64_t moved = sf_app_HvCanvas_mill - mill_before;
  (moved > 0 ? sync_wait_ms_ : sync_early_ms_) += moved > 0 ? moved : -moved;
  // A frame that waited with the round still on waited at the prediction
  // limit; the transition wait is not counted.
  if (!done_ && m.stall_frames > 0 && !game.round_over()) ++stalls_;
  return !done_;
}

// Plays one match, with a as host and b as guest. If the room cannot be opened, the outcome comes
// back with its defaults.
MatchOutcome play_match(FaultRelay& relay, SyntheticEngine& a, SyntheticEngine& b, const MatchSetup& setup) {
  MatchOutcome out;
  PvpSession host, guest;
  if (!relay.open_match(host, guest)) return out;
  relay.set_faults(true);
  // Match seed 3 gives bots 7 and 8, and seed 4 gives 9 and 10, so neighbouring matches share no
  // bot seed.
  a.seed_bot(setup.bot_seed * 2 + 1);
  b.seed_bot(setup.bot_seed * 2 + 2);
  a.set_clock(1.0, 0);
  b.set_clock(setup.guest_rate, setup.guest_phase_ms);
  // Just the guest gets a turn to break, so that the two simulations part there.
  a.break_at(kEmptyTurn);
  b.break_at(setup.broken_turn);
  a.build_arena(setup.arena);
  b.build_arena(setup.arena);
  const int64_t start = relay.now();
  int64_t v = 0;
  while (!(a.done() && b.done()) && v < setup.limit_ms) {
    int64_t next = std::min(a.next_frame_at(), b.next_frame_at());
    // Relay times count from the relay's own start, so they are shifted to match time before being
    // compared.
    if (relay.next_due() >= 0) next = std::min(next, relay.next_due() - start);
    // Keeps time from running backwards when something is already overdue.
    v = std::max(v, next);
    relay.advance_to(start + v);
    // Arrivals are handed out before the frames run, and each frame is followed by a pump, so the
    // host's datagrams are with the relay before the guest's frame.
    relay.pump();
    if (a.run_due_frame(v, host)) relay.pump();
    if (b.run_due_frame(v, guest)) relay.pump();
    if (v >= setup.settle_ms) {
      // Turns are unsigned, so the smaller is taken from the larger.
      const uint32_t ta = a.match().combat.combat_turn, tb = b.match().combat.combat_turn;
      out.max_gap_after_settle = std::max(out.max_gap_after_settle, ta > tb ? ta - tb : tb - ta);
    }
  }
  out.virtual_ms = v;
  out.finished = a.done() && b.done() && !a.timed_out() && !b.timed_out();
  SyntheticEngine* sides[2] = {&a, &b};
  for (int k = 0; k < 2; ++k) {
    SyntheticEngine& e = *sides[k];
    // The hash has to be taken with this engine's own statics in place.
    e.activate();
    out.desyncs[k] = e.match().desyncs;
    out.compared[k] = e.digests_compared();
    out.final_hash[k] = qpvp::compute_combat_state_hash(e.runtime(), e.match().combat);
    out.turns[k] = e.match().combat.combat_turn;
    out.rollbacks[k] = e.match().rollback_count;
    out.max_rollback_depth = std::max(out.max_rollback_depth, e.match().max_rollback_depth);
    out.stall_frames[k] = e.stall_frames_total();
    out.sync_wait_ms[k] = e.sync_wait_ms();
    out.sync_early_ms[k] = e.sync_early_ms();
  }
  // Let the relay's last forwards go before the sessions close.
  relay.advance_to(relay.now() + 1000);
  relay.pump();
  return out;
}

}  // namespace tovra::pvp::testing
