// One combat turn of both sides: the only place the two-sided battle
// advances. Random is reseeded from the turn, the sides act in an order
// given by the turn's parity, and everything the turn changes lives in the
// combat record, the statics and the heap, so a replayed turn repeats it.
#include "games/common/battle_limits.h"
#include "games/common/keys.h"
#include "games/qeb/methods.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/combat_util.h"
#include "pvp/qeb/render.h"
#include "runtime/gfx/compositor.h"
#include "runtime/seeded_faults.h"

namespace qeb::QEB_NS::pvp {

using tovra::games::kFullCustomGauge;
using tovra::games::at;
using tovra::games::keys::kSelect;

namespace {

// Either soft key, newly pressed by either side, asks for the custom screen in step_combat_tick.
constexpr uint32_t kSoftKeys = tovra::games::keys::kSoft1 | tovra::games::keys::kSoft2;
constexpr uint64_t kTurnMultiplier = 0x79B97F4A7C15ull;
// Cuts the per-turn seed to 48 bits, the width of a Java Random's state.
constexpr uint64_t kMask48 = 0xFFFFFFFFFFFFull;

// Turn 15's countdown, with the custom gauge drained in proportion.
void count_down_final_turn(CombatState& c) {
  // The count stops at 0, where decide lets the judge rule. The gauge is then derived from the
  // count, never stepped itself: 80 of 160 ticks left show half a gauge, and the division rounds
  // down.
  if (c.final_turn_ticks_left > 0) c.final_turn_ticks_left = static_cast<uint16_t>(c.final_turn_ticks_left - 1);
  sf_app_HvCanvas_cus_gage = c.final_turn_ticks_left * kFullCustomGauge / kFinalTurnTicks;
}

void clear_nondim(SideContext& s) {
  s.nondim_tip = -1;
  s.nondim_power = -1;
  s.nondim_bonus = 0;
  s.nondim_ticks = 0;
}

// Marks the combat tick for the hit hook while it runs, and leaves the
// tick's other flags as they were before it when a game method throws out of
// it; the normal end puts those back through the sound flush.
class TickFlags {
 public:
  TickFlags(DojaRuntime& rt, PvpMatchState& m, bool suppress) : rt_(rt), m_(m), suppress_(suppress) {
    m_.in_combat_tick = 1;
  }
  // in_combat_tick falls on both ways out. The other flags are put back here only when done() was
  // not reached, that is, when a game method threw.
  ~TickFlags() {
    m_.in_combat_tick = 0;
    if (done_) return;
    rt_.suppress_side_effects = suppress_ ? 1 : 0;
    rt_.key_override = 0;
    rt_.key_override_bits = 0;
  }
  void done() { done_ = true; }

 private:
  DojaRuntime& rt_;
  PvpMatchState& m_;
  bool suppress_;
  bool done_ = false;
};

// The loaded side's animations as a drawn frame moves them while the board
// stands still.
void freeze_draw_step(DojaRuntime& rt) {
  // Called for its effect on animation state: a frozen turn must move the same counters on a
  // replay as it did the first time. The side must already be loaded, and the caller saves it
  // afterwards.
  HvCanvas::DelvDraw(rt, sf_app_HvCanvas_delv, 0);
  for_each_live_attack(rt, [&](int32_t a) {
    HvCanvas::AtaDraw(rt, a, 1, 0);
    HvCanvas::AtaDraw(rt, a, 2, 0);
  });
}

// Runs the freeze step of s, then the attacks of whichever record it left running.
void run_freeze_step_and_attacks(DojaRuntime& rt, int32_t canvas, int s) {
  CombatState& c = pvp_match().combat;
  run_time_freeze_step(rt, canvas, s);
  // The step may have handed the freeze to the other side, so the running side is read again.
  // State 4 means that record's attacks are running.
  const int s2 = c.tf_run_side == 0 || c.tf_run_side == 1 ? c.tf_run_side : s;
  if (c.tf[s2].tf_state == 4) run_side_attacks(rt, c.tf[s2].tf_owner);
}

// One turn while stop_cnt is above 0. The record of the running side goes from 1 (requested) to 2
// (the window in which the opponent may answer) and to 4 (attacks running). State 3 is a freeze
// that waits for its answer to finish. When no freeze is left, tf_unwind counts a few closing
// ticks before normal turns resume.
void freeze_turn(DojaRuntime& rt, int32_t canvas, const uint32_t in[2]) {
  PvpMatchState& m = pvp_match();
  CombatState& c = m.combat;
  clear_nondim(c.sides[0]);
  clear_nondim(c.sides[1]);
  // Overwrites the keys that a new press is measured against, so newpress below has to be taken
  // before this runs.
  auto take_inputs = [&] {
    c.sides[0].prev_keys = in[0];
    c.sides[1].prev_keys = in[1];
  };
  if (c.tf_unwind != 0) {
    take_inputs();
    sf_app_HvCanvas_stop_cnt += 1;
    c.tf_unwind_ticks = static_cast<uint8_t>(c.tf_unwind_ticks + 1);
    // The unwind begins with stop_cnt equal to stop_len, so both tests normally come true on the
    // fourth tick: with a length of 40, stop_cnt runs 41, 42, 43, 44.
    if (c.tf_unwind_ticks >= 4 || sf_app_HvCanvas_stop_cnt >= sf_app_HvCanvas_stop_len + 4) {
      for (int side = 0; side < 2; ++side) {
        ensure_board_orient(rt, side);
        load_side_context(rt, side);
        end_all_attacks(rt);
        // Gives back the muteki count that copy_muteki_to_tmp set aside when the freeze began.
        sf_app_Delv_muteki = sf_app_Delv_tmp_muteki_cnt;
        sf_app_Delv_tmp_muteki_cnt = 0;
        save_side_context(rt, side);
      }
      // Has to come before reset_turn_state, which wipes the tf_saved records.
      restore_frozen_sides(rt);
      // Zero here is what sends the next tick to normal_turn.
      sf_app_HvCanvas_stop_cnt = 0;
      sf_app_HvCanvas_stop_len = 0;
      sf_app_HvCanvas_stop_tip = 0;
      sf_app_HvCanvas_key_push = 0;
      reset_turn_state(c);
      tovra::reset_draw_commands();
    }
    return;
  }
  // With neither side recorded, tf_side is -1 and clamps to 0. Record 0 is then idle and the
  // default case below decides.
  const int s = c.tf_run_side == 0 || c.tf_run_side == 1 ? c.tf_run_side : clamp_i(c.tf_side, 0, 1);
  const int o = 1 - s;
  // A key held since the last tick is no press: SELECT must go down during the window to count as
  // an answer.
  const uint32_t newpress = in[o] & ~c.sides[o].prev_keys;
  TfRecord& r = c.tf[s];
  switch (r.tf_state) {
    case 1: {
      for (int side = 0; side < 2; ++side) {
        load_side_context(rt, side);
        const int32_t d = sf_app_HvCanvas_delv;
        if (sf_app_Delv_frm > 0 && d > 0) {
          sf_app_Delv_frm = Delv_save_frm(rt, d);
          sf_app_Delv_delay = Delv_save_delay(rt, d);
          sf_app_Delv_loop = Delv_save_loop(rt, d);
          sf_app_Delv_hold = Delv_save_hold(rt, d);
        }
        save_side_context(rt, side);
      }
      copy_muteki_to_tmp(rt);
      r.tf_state = 2;
      // Through state 2 stop_cnt stays one above tf_cnt. A press is tested on this tick and on the
      // twelve that raise tf_cnt from 1 to 13, so an unanswered request leaves 13 ticks for it.
      r.tf_cnt = 1;
      sf_app_HvCanvas_stop_cnt = 2;
      c.tf_ticks = 1;
      HvCanvas::sePlay(rt, 12, 0);
      try_counter_freeze(rt, r, newpress, o);
      take_inputs();
      break;
    }
    case 2:
      if (r.tf_cnt < 13) {
        r.tf_cnt = static_cast<uint8_t>(r.tf_cnt + 1);
        sf_app_HvCanvas_stop_cnt = r.tf_cnt + 1;
        if (c.tf_ticks != 255) c.tf_ticks = static_cast<uint16_t>(c.tf_ticks + 1);
        try_counter_freeze(rt, r, newpress, o);
        take_inputs();
      } else {
        take_inputs();
        run_freeze_step_and_attacks(rt, canvas, s);
      }
      break;
    case 4: {
      take_inputs();
      const int a = r.tf_owner;
      sf_app_HvCanvas_stop_cnt += 1;
      run_side_attacks(rt, a);
      // Until the length is reached the record stays in state 4 and its attacks run once a tick.
      if (sf_app_HvCanvas_stop_cnt < sf_app_HvCanvas_stop_len) break;
      enter_side(rt, m, a);
      end_all_attacks(rt);
      save_side_context(rt, a);
      c.tf[s] = TfRecord{};
      // A freeze that this one answered resumes now, last in first out.
      if (c.tf[o].tf_state == 3) {
        SideContext& owner = c.sides[a];
        // Before the waiting freeze resumes, a set-aside count of 60 or more goes back to the
        // owner if it beats the present one: 80 replaces 10, but 59 is left alone.
        if (owner.tmp_muteki_cnt >= 60 && owner.tmp_muteki_cnt > owner.muteki) owner.muteki = owner.tmp_muteki_cnt;
        // The waiting side resumes only if it is alive and not flinching. Otherwise its record is
        // dropped and the whole freeze unwinds.
        if (c.sides[o].hp > 0 && c.sides[o].flinch_cnt <= 0) {
          run_freeze_step_and_attacks(rt, canvas, o);
          // Returning here skips the unwind, since the resumed freeze still holds the board.
          return;
        }
        c.tf[o] = TfRecord{};
      }
      c.tf_run_side = -1;
      c.tf_prev_side = -1;
      c.tf_side = -1;
      c.tf_unwind = 1;
      c.tf_unwind_ticks = 0;
      sf_app_HvCanvas_stop_cnt = sf_app_HvCanvas_stop_len;
      break;
    }
    default:
      // A freeze that no record owns (the navi method placed a freezing
      // attack by itself) would stand for ever: it unwinds at once.
      if (r.tf_state == 0 && c.tf[o].tf_state == 0) {
        c.tf_unwind = 1;
        c.tf_unwind_ticks = 0;
        sf_app_HvCanvas_stop_cnt = sf_app_HvCanvas_stop_len;
      }
      break;
  }
}

void normal_turn(DojaRuntime& rt, const uint32_t in[2]) {
  PvpMatchState& m = pvp_match();
  CombatState& c = m.combat;
  for (SideContext& s : c.sides) {
    if (s.nondim_ticks == 0) continue;
    s.nondim_ticks = static_cast<uint8_t>(s.nondim_ticks - 1);
    if (s.nondim_ticks == 0) {
      s.nondim_tip = -1;
      s.nondim_power = -1;
      s.nondim_bonus = 0;
    }
  }
  // On even turns side 0 goes first, on odd turns side 1, so neither side keeps the advantage of
  // acting first.
  const int first = static_cast<int>(c.combat_turn & 1u);
  const int second = 1 - first;
  step_side(rt, first, in[first]);
  if (sf_app_HvCanvas_stop_cnt == 0) {
    step_side(rt, second, in[second]);
  } else {
    // Armed only by the suites: the other side's press on the very tick of
    // the request is taken as a cut-in, one tick before the window opens.
    if (tovra::seeded_fault("cut-in-window-early") && c.tf[first].tf_state == 1)
      try_counter_freeze(rt, c.tf[first], in[second] & ~c.sides[second].prev_keys, second);
    // The second side loses its step when the first one starts a freeze, but its keys are still
    // recorded. A key pressed now and held is therefore no new press on the next tick.
    c.sides[second].prev_keys = in[second];
  }
  // A freeze begun by either step also holds the field objects, the panels and the gauge from this
  // very tick.
  if (sf_app_HvCanvas_stop_cnt > 0) {
    clear_nondim(c.sides[0]);
    clear_nondim(c.sides[1]);
    return;
  }
  // Field objects: a push or pull of the opponent moves its navi.
  for (int s : {first, second}) {
    const int o = 1 - s;
    enter_side(rt, m, s);
    sync_opponent_as_enemy(rt, s);
    const int32_t e = entry_or_0(rt, sf_app_HvCanvas_ene, 0);
    for (int32_t j = 0; j < 2; ++j) {
      const int32_t ob = entry_or_0(rt, sf_app_HvCanvas_okimono, j);
      if (ob <= 0 || Okimono_on(rt, ob) == 0) continue;
      const int32_t before = e > 0 ? Ene_x(rt, e) : -1;
      m.current_ata = 0;
      HvCanvas::ObjMove(rt, ob);
      HvCanvas::ObjDraw(rt, ob);
      SideContext& opp = c.sides[o];
      // The opponent stands in this view as enemy 0. Only a living one that is neither flinching
      // nor moving by itself takes over the shift.
      if (e > 0 && opp.hp > 0 && opp.flinch_cnt <= 0 && opp.move_flg == 0 && Ene_x(rt, e) != before) {
        // The views are mirrored, so column 4 here is the opponent's own column 1. The previous
        // position is set too, and the enemy is synced again so that the second object meets it at
        // its new place.
        const int32_t x = 5 - clamp_i(Ene_x(rt, e), 0, 5);
        opp.pos_x = x;
        opp.prev_pos_x = x;
        sync_opponent_as_enemy(rt, s);
      }
    }
    save_side_context(rt, s);
  }
  // Panels: each side runs the three columns on the right of its own view.
  for (int s : {first, second}) {
    enter_side(rt, m, s);
    sync_opponent_as_enemy(rt, s);
    // Column x of one view is 5 - x of the other, so the two passes together run each of the six
    // columns once.
    for (int32_t x : {5, 4, 3})
      for (int32_t y = 0; y < 3; ++y) HvCanvas::PanelProc(rt, at(rt, sf_app_HvCanvas_panel, y, x));
    save_side_context(rt, s);
  }
  if (c.custom_round >= 15) {
    count_down_final_turn(c);
  } else if (sf_app_HvCanvas_cus_gage < kFullCustomGauge) {
    sf_app_HvCanvas_cus_gage = std::min(sf_app_HvCanvas_cus_gage + c.shared_cus_sp, kFullCustomGauge);
    // This branch is entered only below a full gauge, so the sound plays once, on the tick that
    // fills it.
    if (sf_app_HvCanvas_cus_gage >= kFullCustomGauge) HvCanvas::sePlay(rt, 11, 99);
  }
}

// The winner is 0 or 1, -1 for a draw and -2 while undecided. Two sides falling on the same tick
// draw. The judge comes second, so a knockout on the last tick beats the damage count, and he
// waits for a running freeze to end. Damage of 300 against 250 gives side 0 the win, equal damage
// a draw.
void decide(CombatState& c) {
  const int32_t h0 = c.sides[0].hp, h1 = c.sides[1].hp;
  if (h0 > 0 && h1 <= 0) c.winner = 0;
  if (h0 <= 0) c.winner = h1 > 0 ? 1 : -1;
  const bool frozen = sf_app_HvCanvas_stop_cnt != 0 && !tovra::seeded_fault("judge-ignores-freeze");
  if (c.winner == -2 && c.custom_round >= 15 && !frozen && c.final_turn_ticks_left == 0) {
    c.ended_by_judge = 1;
    const int32_t d0 = c.damage_dealt[0], d1 = c.damage_dealt[1];
    c.winner = d0 > d1 ? 0 : d0 < d1 ? 1 : -1;
  }
}

}  // namespace

void start_turn_countdown(CombatState& c) {
  const bool final_turn = c.custom_round >= 15;
  c.final_turn_ticks_left = final_turn ? kFinalTurnTicks : 0;
  sf_app_HvCanvas_cus_gage = final_turn ? kFullCustomGauge : 0;
}

// Both sides' keys go in, and the result is left in the match state, the statics and the heap. The
// turn counter rises by one on either path, which keeps turn numbers in step with inputs.
void step_combat_tick(DojaRuntime& rt, int32_t canvas, uint32_t input0, uint32_t input1) {
  PvpMatchState& m = pvp_match();
  CombatState& c = m.combat;
  install_hit_hook();
  const uint32_t in[2] = {input0, input1};
  const uint32_t t = c.combat_turn;
  TickSounds sounds = begin_tick_sounds(rt);
  TickFlags flags(rt, m, sounds.suppress);
  claim_shot_pose(m, t);

  sf_app_HvCanvas_frame_cnt = static_cast<int32_t>(t);
  // The seed depends on the turn and the match seed alone, so random draws of an earlier turn
  // cannot leak into this one. Turn 0 starts from the low 48 bits of match_seed.
  if (sf_app_HvCanvas_rnd > 0)
    rt.get(sf_app_HvCanvas_rnd).seed = static_cast<int64_t>((uint64_t{t} * kTurnMultiplier + m.match_seed) & kMask48);

  const uint32_t fresh = (input0 & ~c.sides[0].prev_keys) | (input1 & ~c.sides[1].prev_keys);
  // The request uses up the whole tick: neither side steps, the gauge stays and nothing is
  // decided. It is refused from Turn 15 on and during a freeze.
  if (c.custom_round < 15 && sf_app_HvCanvas_cus_gage >= kFullCustomGauge && sf_app_HvCanvas_stop_cnt == 0 && (fresh & kSoftKeys) != 0) {
    c.sides[0].prev_keys = input0;
    c.sides[1].prev_keys = input1;
    c.custom_requested = 1;
    c.combat_turn += 1;
    ensure_board_orient(rt, 0);
  } else {
    if (sf_app_HvCanvas_panel > 0)
      for (int32_t y = 0; y < 3; ++y) {
        const int32_t row = at(rt, sf_app_HvCanvas_panel, y);
        for (int32_t x = 0; row > 0 && x < 6; ++x) {
          // Panel marks last one tick, so the old ones go before any attack acts.
          const int32_t p = at(rt, row, x);
          if (p > 0) BtPanel_mark_flg(rt, p) = 0;
        }
      }
    if (sf_app_HvCanvas_stop_cnt > 0) {
      freeze_turn(rt, canvas, in);
      if (c.custom_round >= 15 && tovra::seeded_fault("judge-ignores-freeze")) count_down_final_turn(c);
    } else {
      normal_turn(rt, in);
    }
    // Both paths leave the board in side 0's view, whichever side acted last.
    ensure_board_orient(rt, 0);
    if (sf_app_HvCanvas_cus_ok > 0) {
      const int32_t ok = c.custom_round < 15 && sf_app_HvCanvas_cus_gage >= kFullCustomGauge ? 1 : 0;
      for (int32_t i = 0; i < std::min(length_of(rt, sf_app_HvCanvas_cus_ok), 2); ++i) at(rt, sf_app_HvCanvas_cus_ok, i) = ok;
    }
    decide(c);
    c.combat_turn += 1;
  }
  flags.done();
  flush_tick_sounds(rt, m, sounds.queue, sounds.params, t, sounds.suppress);
}

// One side's attacks during a freeze. They act first and hit second, so a hit is judged at the
// place the attack has just reached.
void run_side_attacks(DojaRuntime& rt, int side) {
  PvpMatchState& m = pvp_match();
  CombatState& c = m.combat;
  enter_side(rt, m, side);
  sync_opponent_as_enemy(rt, side);
  attack_action_pass(rt, m, 0);
  attack_hit_pass(rt, m, c.sides[1 - side]);
  // The gauge speed is shared by both sides. Here it can only rise, and to 4 at most.
  if (sf_app_HvCanvas_cus_step > c.shared_cus_sp) c.shared_cus_sp = clamp_i(sf_app_HvCanvas_cus_step, 1, 4);
  const int32_t tip = sf_app_HvCanvas_stop_tip;
  // Chips 101 to 104 strike enemy 0 once, on the tick when stop_cnt is 16, and their element is
  // the number less 100. Without a power of the side's own the damage is 150, doubled to 300 for
  // element 1 on panel kind 4 or element 3 on kind 5.
  if (tip >= 101 && tip <= 104 && sf_app_HvCanvas_stop_cnt == 16) {
    const int32_t e0 = entry_or_0(rt, sf_app_HvCanvas_ene, 0);
    if (e0 > 0 && Ene_live(rt, e0) != 0) {
      const int32_t x = clamp_i(Ene_x(rt, e0), 0, 5), y = clamp_i(Ene_y(rt, e0), 0, 2);
      const int32_t p = at(rt, sf_app_HvCanvas_panel, y, x);
      const int32_t k = BtPanel_jou(rt, p);
      const int32_t e = tip - 100;
      const int32_t own = c.sides[side].tf_power_tbl[0];
      int32_t damage = own > 0 ? own : 150;
      if ((e == 1 && k == 4) || (e == 3 && k == 5)) damage *= 2;
      if ((e == 1 && k == 4) || (e == 2 && k == 3)) HvCanvas::PanelSet(rt, p, 1, 0);
      m.current_ata = 0;
      HvCanvas::EneHitChk(rt, e0, 1, damage, e);
    }
    // Cleared even when there was no live enemy to strike, so the chip is spent either way.
    sf_app_HvCanvas_stop_tip = 0;
  }
  freeze_draw_step(rt);
  save_side_context(rt, side);
}

// Ends the attacks that carry a stop flag, at most 30 slots. Ordinary attacks caught by the freeze
// stay and go on afterwards.
void end_all_attacks(DojaRuntime& rt) {
  const int32_t ata = sf_app_HvCanvas_ata;
  const int32_t n = std::min(length_of(rt, ata), 30);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = at(rt, ata, i);
    if (a > 0 && Ata_layer(rt, a) != 0 && Ata_stop_flg(rt, a) > 0) HvCanvas::AtaEnd(rt, a);
  }
}

void end_tracked_attack(DojaRuntime& rt) {
  const int32_t i = sf_app_Delv_ata_no;
  const int32_t ata = sf_app_HvCanvas_ata;
  if (i < 0 || ata <= 0 || i >= length_of(rt, ata)) return;
  const int32_t a = at(rt, ata, i);
  if (a > 0) HvCanvas::AtaEnd(rt, a);
  sf_app_Delv_ata_no = -1;
  sf_app_HvCanvas_step_cnt = 0;
}

// Answers false, with `out` untouched, unless the current chip exists and its technique has a dim
// of at least 1. That value is the freeze's duration.
bool get_tf_chip_info(DojaRuntime& rt, TfChipInfo& out) {
  const int32_t no = sf_app_Delv_tip_no;
  const int32_t d = sf_app_HvCanvas_delv;
  if (no < 0 || d <= 0) return false;
  const int32_t hand = Delv_hand(rt, d);
  if (hand <= 0 || no >= length_of(rt, hand)) return false;
  const int32_t chip = at(rt, hand, no);
  if (chip <= 0) return false;
  const int32_t waza = sf_app_HvCanvas_tbl_d;
  const int32_t w = Tip_waza_no(rt, chip);
  if (waza <= 0 || w < 0 || w >= length_of(rt, waza)) return false;
  const int32_t rec = at(rt, waza, w);
  if (rec <= 0 || TblRec_dim(rt, rec) < 1) return false;
  out.tip_id = Tip_tid(rt, chip);
  out.kind = Tip_t_kind(rt, chip);
  out.waza = w;
  out.duration = TblRec_dim(rt, rec);
  const int32_t marks = sf_app_Delv_waza_mark;
  const int32_t mk = TblRec_prm(rt, rec);
  out.mark = 0;
  // The table holds three entries per mark and the third one is read, so mark 4 looks at index 14.
  if (marks > 0 && mk >= 0 && 3 * mk + 2 < length_of(rt, marks)) {
    const int32_t ch = at(rt, marks, 3 * mk + 2) & 0xFF;
    out.mark = ch == 0x20 || ch == 0x21 ? 1 : 0;
  }
  const int32_t e = Tip_elem(rt, chip);
  // A marked chip counts as having no element, and so does any value outside 1 to 4.
  out.elem = out.mark == 1 || e < 1 || e > 4 ? 0 : e;
  return true;
}

// Needs the side loaded. On success the chip is used up and the player locked, so callers must be
// sure of the freeze before they ask. The record comes back in state 0, and the caller sets the
// state it starts in.
bool build_tf_record(DojaRuntime& rt, int side, bool end_tracked, TfRecord& record, int32_t& delay) {
  TfChipInfo info;
  if (!get_tf_chip_info(rt, info)) return false;
  if (end_tracked) end_tracked_attack(rt);
  update_lost_hp_chip_power(rt);
  const int32_t plus = sf_app_Delv_atk_bonus;
  // Read before TipNext moves on from this chip. Kinds below 3 take their bonus from slot 0, the
  // others from slot 3.
  const int32_t bonus = info.kind < 3 ? entry_or_0(rt, plus, 0) : entry_or_0(rt, plus, 3);
  if (length_of(rt, plus) >= 4) at(rt, plus, 3) = bonus;
  if (sf_app_Delv_tip_no < 5) sf_app_Delv_tip_no -= sf_app_Delv_next_tip;
  HvCanvas::TipNext(rt, sf_app_HvCanvas_delv);
  sf_app_Delv_tip_req = -1;
  sf_app_Delv_lock = 1;
  record = TfRecord{};
  record.tf_state = 0;
  record.tf_owner = static_cast<uint8_t>(side);
  record.tf_tip_id = static_cast<int16_t>(info.tip_id);
  record.tf_waza = static_cast<int16_t>(info.waza);
  // The record's field has 16 bits, so the bonus is held within its range.
  record.tf_bonus = static_cast<int16_t>(clamp_i(bonus, -30000, 30000));
  record.tf_cnt = 0;
  record.tf_elem = static_cast<uint8_t>(clamp_i(info.elem, 0, 255));
  record.tf_flags = info.mark != 0 ? 1 : 0;
  record.trap_lock = 0;
  delay = info.duration;
  return true;
}

// Side o answers the freeze r with a time-freeze chip of its own. A false result leaves both
// freeze records as they were.
bool try_counter_freeze(DojaRuntime& rt, TfRecord& r, uint32_t newpress, int o) {
  PvpMatchState& m = pvp_match();
  CombatState& c = m.combat;
  const SideContext& s = c.sides[o];
  if (r.trap_lock != 0 || (newpress & kSelect) == 0) return false;
  // The answering side must be free to act: alive and not flinching, attacking, held, stunned,
  // moving or inside a technique.
  if (s.hp <= 0 || s.flinch_cnt > 0 || s.act_ata >= 0 || s.hold_cnt > 0 || s.stun_cnt > 0 || s.joutai != 0 ||
      s.move_flg != 0 || s.waza_flg >= 0)
    return false;
  // State 3 is allowed so that a side whose own freeze was answered can answer back. Its waiting
  // record is then replaced by the new one.
  if (c.tf[o].tf_state != 0 && c.tf[o].tf_state != 3) return false;
  enter_side(rt, m, o);
  sync_opponent_as_enemy(rt, o);
  TfChipInfo info;
  if (!get_tf_chip_info(rt, info)) return false;
  // Taken before build_tf_record, which ends the tracked attack and locks the player.
  save_frozen_side(rt, o);
  TfRecord rec;
  int32_t delay = 0;
  if (!build_tf_record(rt, o, true, rec, delay)) return false;
  // Bit 8 joins the mark bit, so the flags of an answer are 8 or 9.
  rec.tf_flags = static_cast<uint16_t>(rec.tf_flags | 8);
  // The answer skips state 1, whose work of setting muteki aside belongs to the start of the whole
  // freeze. With tf_cnt at 1 the other side gets a window of its own.
  rec.tf_state = 2;
  rec.tf_cnt = 1;
  r.tf_state = 3;
  sf_app_HvCanvas_stop_cnt = 2;
  c.tf[o] = rec;
  c.tf_run_side = static_cast<int8_t>(o);
  c.tf_side = o;
  // Replaces the length of the freeze being answered: a duration of 40 gives 60.
  sf_app_HvCanvas_stop_len = delay + 20;
  HvCanvas::sePlay(rt, 12, 0);
  rt.key_override = 0;
  rt.key_override_bits = 0;
  tovra::reset_draw_commands();
  save_side_context(rt, o);
  return true;
}

}  // namespace qeb::QEB_NS::pvp
