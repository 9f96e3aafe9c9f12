// One combat tick of both sides: the only place the two-sided battle
// advances. Random is reseeded from the combat state's own generator, the
// sides act in an order given by the segment's parity, and everything a tick
// changes lives in the combat state, the statics and the heap, so a replayed
// tick repeats it exactly. Drawing inside a tick is muted and its temporary
// objects are dropped, so both peers' heaps stay alike.
#include <algorithm>

#include "games/common/battle_limits.h"
#include "games/common/keys.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "pvp/common/heap_image.h"
#include "pvp/vyr/engine.h"
#include "pvp/vyr/combat_util.h"
#include "runtime/seeded_faults.h"

namespace vyr::VYR_NS::pvp {

using tovra::games::kFullCustomGauge;
using namespace vyr::pvp_util;

namespace {

using tovra::games::kBusterKeys;
constexpr uint32_t kCustomKeys = tovra::games::keys::kSoft1 | tovra::games::keys::kSoft2;
// Charge time by Soul form, and the charged shot's chip by Soul form.
constexpr int32_t kChargeTable[7] = {0, 5, 0, 5, 20, 10, 10};
// Both tables are indexed by soul_form clamped to 0..6 in step_side_input, so they need an entry
// for each of the seven values.
constexpr int32_t kChargeShotChip[7] = {1, 263, 264, 265, 266, 267, 268};

// The log is a ring: turn t lands in slot t % kTurnLog, so a slot can still hold an older turn.
// Writers check log_holds_tick first.
VyrTurnLogEntry& log_entry(PvpMatchState& m) { return m.turn_log[m.combat.combat_turn % kTurnLog]; }
bool log_holds_tick(PvpMatchState& m) { return log_entry(m).turn == static_cast<int32_t>(m.combat.combat_turn); }

int32_t hand_info_extra(DojaRuntime& rt) { return entry_or_0(rt, sf_app_HvCanvas_tip_st, 3); }

// What every side step starts and ends with: the side's view and statics in,
// the field objects' owners and the statics out again.
class SideStep {
 public:
  // The order matters. swap_ is built before the body runs and stays in force until the SideStep
  // is destroyed, so finish() still works under the swap. The board is turned before the side's
  // statics are loaded, and the active objects are recorded last, as the state from before the
  // side acts.
  SideStep(DojaRuntime& rt, PvpMatchState& m, int side)
      : rt_(rt), m_(m), side_(side), swap_(rt, side == 1 && okimono_swap_applies(rt)) {
    m.active_side = side;
    if (m.combat.board_orient != side) mirror_board(rt);
    load_side_context(rt, side);
    apply_side_panel_marks(rt, side);
    record_okimono_active(rt, before_);
  }
  // Mirror back to the side and its marks after a hit moved the view.
  void rejoin() {
    if (m_.combat.board_orient != side_) mirror_board(rt_);
    apply_side_panel_marks(rt_, side_);
  }
  // The destructor does not call this, so a path that leaves a step without finish() loses what
  // the side changed in the statics. A second call does nothing.
  void finish() {
    if (done_) return;
    done_ = true;
    mark_owners();
    save_side_context(rt_, side_);
  }
  // Compares against before_, the active objects recorded in the constructor, so objects that
  // appeared during the step can be given to this side. The seeded fault leaves side 1's objects
  // unmarked.
  void mark_owners() {
    if (side_ == 1 && tovra::seeded_fault("oki-owners-skip-side1")) return;
    mark_okimono_owners(rt_, side_, before_);
  }
  ~SideStep() = default;

 private:
  DojaRuntime& rt_;
  PvpMatchState& m_;
  int side_;
  OkimonoSwapScope swap_;
  uint8_t before_[6] = {};
  bool done_ = false;
};

// An empty slot reads as 0 and is skipped, so AtaEnd gets a real reference.
void end_attack(DojaRuntime& rt, int32_t i) {
  const int32_t a = ata_at(rt, i);
  if (a > 0) HvCanvas::AtaEnd(rt, a);
}

}  // namespace

int32_t ata_at(DojaRuntime& rt, int32_t i) { return entry_or_0(rt, sf_app_HvCanvas_ata, i); }
// Slots past kAttackSlots are ignored even when the game's array is longer.
int32_t ata_count(DojaRuntime& rt) { return std::min(length_of(rt, sf_app_HvCanvas_ata), kAttackSlots); }
// A slot may keep its object after the attack has ended; a layer of 0 marks it as idle.
bool ata_active(DojaRuntime& rt, int32_t a) { return a > 0 && Ata_layer(rt, a) != 0; }

// Accepts slots 0 to 4 and gives 0 for the rest. Slot 5, which the buster borrows in
// step_side_input, therefore never comes back from here as a hand chip.
int32_t hand_chip(DojaRuntime& rt, int32_t k) {
  const int32_t d = sf_app_HvCanvas_delv;
  if (d <= 0 || k < 0 || k > 4) return 0;
  return entry_or_0(rt, Delv_parts(rt, d), k);
}

// The draw methods are run for the animation state they advance, not for their picture: output is
// muted and the objects they allocate are dropped. Layer 1 is drawn for all attacks before layer
// 2.
void move_animations_on(DojaRuntime& rt, int32_t mode) {
  if (sf_app_HvCanvas_scr_g <= 0) return;
  tovra::pvp::scope_restore_mute_flag mute(rt);
  rt.suppress_side_effects = 1;
  tovra::pvp::HeapRestoreScope heap(rt);
  if (sf_app_HvCanvas_delv > 0) HvCanvas::DelvDraw(rt, sf_app_HvCanvas_delv, mode);
  for (int32_t layer : {1, 2}) {
    for (int32_t i = 0; i < ata_count(rt); ++i) {
      const int32_t a = ata_at(rt, i);
      if (ata_active(rt, a)) HvCanvas::AtaDraw(rt, a, layer, mode);
    }
  }
}

// Takes over a gauge that game code raised in the static during a step, then writes the agreed
// value back. With custom_gauge 100, a static of 140 makes all copies 140 (if that is within the
// full gauge), while a static of 80 is put back to 100. From round 15 on the static is just
// overwritten, because run_gauge then derives the gauge from the remaining ticks.
void gauge_pick_up(VyrCombatState& c) {
  if (c.custom_round < 15 && c.custom_gauge < sf_app_HvCanvas_cus_gage && !tovra::seeded_fault("gauge-pick-up-drops")) {
    c.custom_gauge = std::clamp(sf_app_HvCanvas_cus_gage, 0, kFullCustomGauge);
    c.sides[0].cus_gauge = c.custom_gauge;
    c.sides[1].cus_gauge = c.custom_gauge;
  }
  sf_app_HvCanvas_cus_gage = c.custom_gauge;
}

// Tests the side's active attacks in slot order. A hit can leave the board turned to the other
// side, so the view and the panel marks are restored before the next attack is tested.
void run_attack_hit_pass(DojaRuntime& rt, int side) {
  PvpMatchState& m = pvp_match();
  for (int32_t i = 0; i < ata_count(rt); ++i) {
    const int32_t a = ata_at(rt, i);
    if (!ata_active(rt, a)) continue;
    const int32_t x = Ata_aim_x(rt, a), y = Ata_aim_y(rt, a);
    // Attacks with a table value of 1 here must aim at the board of 6 by 3 panels; an aim of x 6,
    // y 1 is skipped. Other attacks go through whatever their aim is.
    if (Ata_tbl5(rt, a) == 1 && !(x >= 0 && x <= 5 && y >= 0 && y <= 2)) continue;
    // current_ata names the attack being tested for the length of the call and is cleared right
    // after, so later code does not see a stale reference.
    m.current_ata = a;
    HvCanvas::AtaHit(rt, a, 0);
    m.current_ata = 0;
    if (m.combat.board_orient != side) mirror_board(rt);
    apply_side_panel_marks(rt, side);
  }
}

// The slot and the counter are reset even when the stored index is out of range, so a bad index
// cannot survive into the next tick.
void cancel_charge_shot(DojaRuntime& rt) {
  const int32_t i = sf_app_Delv_buster_ata;
  if (i >= 0 && i < length_of(rt, sf_app_HvCanvas_ata)) end_attack(rt, i);
  sf_app_Delv_buster_ata = -1;
  sf_app_HvCanvas_chg_cnt = 0;
}

// Ends buster attacks that no longer belong to a charge or to a chip in use. Each side step runs
// it near its end, before the statics are saved.
void clear_stray_buster_attacks(DojaRuntime& rt) {
  const int32_t n = ata_count(rt);
  const int32_t kept = sf_app_Delv_buster_ata;
  // The remembered slot survives while the charge counter is at 4 or more, the count at which
  // BusterSet is first called, or while a chip is in use.
  const bool keep = kept >= 0 && kept < n && (sf_app_HvCanvas_chg_cnt >= 4 || sf_app_Delv_use_tid >= 0);
  if (!keep && kept >= 0) {
    if (kept < n) end_attack(rt, kept);
    sf_app_Delv_buster_ata = -1;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (keep && i == kept) continue;
    const int32_t a = ata_at(rt, i);
    if (!ata_active(rt, a)) continue;
    // The attack counts as a buster one if any of the three fields holds 227 or 228. The break
    // leaves just this field loop, so AtaEnd runs once per attack.
    for (int32_t v : {Ata_kind(rt, a), Ata_ani(rt, a), Ata_tbl_no(rt, a)}) {
      if (v == 227 || v == 228) {
        HvCanvas::AtaEnd(rt, a);
        break;
      }
    }
  }
}

// Stores what was used for 16 action steps; step_side_actions counts the timer down. A chip of
// power 50 that passes the test notes 50 and its extra, while one of power 0 notes -1 and drops
// the extra.
void note_chip_use(DojaRuntime& rt, VyrSideContext& s, int32_t tip, int32_t extra) {
  s.note_tid = Tip_tid(rt, tip);
  s.note_value = Tip_w2_b3(rt, tip) <= 2 && Tip_power(rt, tip) > 0 ? Tip_power(rt, tip) : -1;
  s.note_extra = s.note_value > 0 && extra > 0 ? extra : 0;
  s.note_timer = 16;
}

void step_side_input(DojaRuntime& rt, int side, uint32_t input) {
  PvpMatchState& m = pvp_match();
  VyrCombatState& c = m.combat;
  SideStep step(rt, m, side);
  VyrSideContext& ctx = c.sides[side];
  // The previous keys must be read before last_input is overwritten, since a press counts as fresh
  // if it was up in the previous input. Previous 0b0010 and current 0b0110 give fresh 0b0100.
  const uint32_t prev = ctx.last_input;
  ctx.last_input = input;
  sf_app_HvCanvas_key_press = static_cast<int32_t>(input);
  sf_app_HvCanvas_key_flags = static_cast<int32_t>(input & ~prev);
  const uint32_t fresh = input & ~prev;
  bool skip_move = false;
  // Chip key.
  if ((fresh & tovra::games::keys::kSelect) != 0 && sf_app_Delv_tip_no >= 0 && sf_app_Delv_tip_no <= 4 && sf_app_Delv_use_tid < 0 &&
      sf_app_Delv_tip_use < 0) {
    if (sf_app_Delv_joutai != 0) {
      skip_move = true;
    } else if (sf_app_HvCanvas_use_ata < 0) {
      const int32_t k = sf_app_Delv_tip_no;
      const int32_t t = hand_chip(rt, k);
      if (t > 0 && Tip_tid(rt, t) > 0) {
        const int32_t trap = Tip_elem(rt, t);
        // Decided before TipUse, which may change the statics tested here.
        const bool meets_trap = sf_app_Delv_tip_wait <= 0 && sf_app_Delv_bind_cnt <= 0 && sf_app_Delv_move_cmd == 0 &&
                                trap >= 1 && trap <= 4 && trap == c.sides[1 - side].trap_kind;
        HvCanvas::TipUse(rt, sf_app_HvCanvas_delv, 0);
        // A drop in tip_no is the sign that TipUse really consumed the chip; a refused use leaves
        // the index and makes no note.
        if (sf_app_Delv_tip_no < k) note_chip_use(rt, ctx, t, hand_info_extra(rt));
        if (meets_trap) {
          sf_app_Delv_tip_used = 0;
          // The side's statics are saved before the trap runs. The return skips moving and the
          // buster for this tick.
          step.finish();
          trigger_counter_trap(rt, side, trap);
          return;
        }
      }
    }
  }
  // Move request.
  if (!skip_move && sf_app_Delv_joutai == 0 && sf_app_Delv_move_cmd == 0 && sf_app_Delv_tip_use < 0 &&
      sf_app_HvCanvas_use_ata < 0) {
    // Direction 1 is bit 0x10000 and direction 3 is 0x40000. With several fresh directions the
    // lowest number wins.
    for (int32_t dir = 1; dir <= 4; ++dir) {
      if ((fresh & (0x10000u << (dir - 1))) != 0) {
        sf_app_Delv_move_cmd = dir;
        if (tovra::seeded_fault("charge-lost-on-step")) cancel_charge_shot(rt);
        break;
      }
    }
  }
  // Buster.
  if (sf_app_Delv_use_tid < 0 && sf_app_Delv_bind_cnt == 0) {
    // Once the hand is empty (tip_no below 0) the chip key works as a buster key too.
    const bool held = (input & kBusterKeys) != 0 || ((input & tovra::games::keys::kSelect) != 0 && sf_app_Delv_tip_no < 0);
    const int32_t c0 = sf_app_HvCanvas_chg_cnt;
    const int32_t f = std::clamp(sf_app_HvCanvas_soul_form, 0, 6);
    // Form 0 at stat_lv 1 gives 0 - 5 + 42 = 37, so the shot is charged from a count of 38. Form 4
    // at stat_lv 3 gives 20 - 15 + 42 = 47.
    const int32_t limit = kChargeTable[f] - 5 * sf_app_HvCanvas_stat_lv + 42;
    const bool charged = limit < c0;
    const int32_t delv = sf_app_HvCanvas_delv;
    // A negative counter is the pause after a shot: it is set to -4 and climbs to 0 over four
    // input steps, during which the buster keys have no effect.
    if (c0 < 0) {
      sf_app_HvCanvas_chg_cnt = c0 + 1;
      ctx.charge_shot_flag = 0;
    } else if (held) {
      // While the side is busy the counter stands still, so a charge built up so far is kept as
      // long as the key stays down.
      if (sf_app_Delv_tip_used != 0 || sf_app_Delv_joutai != 0 || sf_app_HvCanvas_use_ata >= 0) {
        ctx.charge_shot_flag = charged && sf_app_Delv_buster_ata >= 0;
      } else if (charged) {
        ctx.charge_shot_flag = sf_app_Delv_buster_ata >= 0;
      } else {
        int32_t cc = c0;
        if (delv > 0 && cc == 4) {
          // The result is taken off the counter. If BusterSet returns 1 and leaves the counter at
          // 4, the count becomes 4 - 1 + 1 = 4 and the call is tried again next tick; a return of
          // 0 moves on to 5.
          const int32_t r = HvCanvas::BusterSet(rt, delv, 0);
          cc = sf_app_HvCanvas_chg_cnt - r;
        } else if (delv > 0 && cc == limit) {
          HvCanvas::BusterSet(rt, delv, 1);
          cc = sf_app_HvCanvas_chg_cnt;
        }
        sf_app_HvCanvas_chg_cnt = cc + 1;
        ctx.charge_shot_flag = limit < cc + 1 && sf_app_Delv_buster_ata >= 0;
      }
    } else if (c0 > 0) {
      // Letting go while busy throws the charge away. If just tip_wait is running, neither branch
      // is taken and the counter stays, so the shot comes out once the wait is over.
      if (sf_app_Delv_joutai != 0 || sf_app_HvCanvas_use_ata >= 0) {
        cancel_charge_shot(rt);
        ctx.charge_shot_flag = 0;
      } else if (sf_app_Delv_tip_wait <= 0) {
        const bool one_sided = side == 1 && tovra::seeded_fault("charge-shot-one-sided");
        const int32_t tid = charged && !one_sided ? kChargeShotChip[f] : 0;
        // The shot goes through TipUse as if it were a chip in hand slot 5. The selection and the
        // info entries are saved here and put back afterwards, so the real hand is unchanged by
        // it.
        const int32_t keep_idx = sf_app_Delv_tip_no;
        const int32_t keep_info0 = entry_or_0(rt, sf_app_HvCanvas_tip_st, 0);
        const int32_t keep_info3 = entry_or_0(rt, sf_app_HvCanvas_tip_st, 3);
        const int32_t keep_req = sf_app_Delv_tip_use;
        // Forms 1 to 4 double as the element compared with the other side's trap, and just a
        // charged shot can set it off.
        const bool meets_trap =
            charged && sf_app_Delv_move_cmd == 0 && f >= 1 && f <= 4 && f == c.sides[1 - side].trap_kind;
        const int32_t hand = delv > 0 ? Delv_parts(rt, delv) : 0;
        const int32_t tip = entry_or_0(rt, sf_app_HvCanvas_tip, tid);
        if (hand > 0 && length_of(rt, hand) > 5 && tip > 0) {
          elem(rt, hand, 5) = tip;
          sf_app_Delv_tip_no = 5;
          if (length_of(rt, sf_app_HvCanvas_tip_st) > 0) elem(rt, sf_app_HvCanvas_tip_st, 0) = 0;
#if VYR_BUILD_EN
          sf_app_HvCanvas_bas_max_flg = 0;
#endif
          HvCanvas::TipUse(rt, delv, 0);
          // The mask bit (1 for side 0, 2 for side 1) makes step_side_actions record the pose
          // later in this tick. chip_data is what it compares with the attacks' table numbers.
          if (log_holds_tick(m)) {
            VyrTurnLogEntry& e = log_entry(m);
            e.used_mask = static_cast<uint8_t>(e.used_mask | (1u << side));
            e.chip_data[side] = static_cast<int16_t>(Tip_act(rt, tip));
          }
        }
        sf_app_Delv_tip_no = keep_idx;
        if (length_of(rt, sf_app_HvCanvas_tip_st) > 0) elem(rt, sf_app_HvCanvas_tip_st, 0) = keep_info0;
        // Entry 3 is put back just when TipUse left tip_use as it was. If it made a new request,
        // the value it wrote stays for that request.
        if (sf_app_Delv_tip_use == keep_req && length_of(rt, sf_app_HvCanvas_tip_st) > 3)
          elem(rt, sf_app_HvCanvas_tip_st, 3) = keep_info3;
        // The pause and the marker are set even when no chip object was found and TipUse was not
        // called.
        sf_app_HvCanvas_chg_cnt = -4;
        ctx.shot_marker = charged ? 6 : 4;
        ctx.charge_shot_flag = 0;
        if (meets_trap) {
          sf_app_Delv_tip_used = 0;
          step.finish();
          trigger_counter_trap(rt, side, f);
          return;
        }
      }
    }
  }
  // Cleared last, because the held branch above reads it to stop charging in the step where a chip
  // was used.
  sf_app_Delv_tip_used = 0;
  clear_stray_buster_attacks(rt);
  step.finish();
}

void step_side_chip(DojaRuntime& rt, int side) {
  PvpMatchState& m = pvp_match();
  VyrCombatState& c = m.combat;
  SideStep step(rt, m, side);
  // Index and chip are read before DelvMove, which may consume the chip; afterwards the slot index
  // no longer points at it.
  const int32_t k = sf_app_Delv_tip_no;
  const int32_t t = sf_app_Delv_use_tid >= 0 ? hand_chip(rt, k) : 0;
  if (sf_app_HvCanvas_delv > 0) {
    HvCanvas::DelvMove(rt, sf_app_HvCanvas_delv);
    if (t > 0 && sf_app_Delv_tip_no < k) note_chip_use(rt, c.sides[side], t, hand_info_extra(rt));
  }
  // All hit tests of this side finish before its first AtaAction. The count is fixed for the hit
  // loop but read again for the action loop, which also covers an attack that a hit brought into
  // being.
  const int32_t n = ata_count(rt);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = ata_at(rt, i);
    if (!ata_active(rt, a)) continue;
    m.current_ata = a;
    HvCanvas::AtaHit(rt, a, -1);
    m.current_ata = 0;
    step.rejoin();
  }
  for (int32_t i = 0; i < ata_count(rt); ++i) {
    const int32_t a = ata_at(rt, i);
    if (ata_active(rt, a)) HvCanvas::AtaAction(rt, a, 1);
  }
  gauge_pick_up(c);
  clear_stray_buster_attacks(rt);
  step.finish();
}

void step_side_actions(DojaRuntime& rt, int side) {
  PvpMatchState& m = pvp_match();
  VyrCombatState& c = m.combat;
  SideStep step(rt, m, side);
  VyrSideContext& ctx = c.sides[side];
  run_attack_hit_pass(rt, side);
  move_animations_on(rt, 1);
  gauge_pick_up(c);
  clear_stray_buster_attacks(rt);
  step.mark_owners();
  if (sf_app_Delv_tmp_muteki_cnt > 0) {
    // The longer of the two counters wins: 10 running and 30 pending give 30, while 30 running and
    // 10 pending stay 30. Clearing the pending one keeps it from being applied again next tick.
    sf_app_Delv_muteki_cnt = std::max(sf_app_Delv_muteki_cnt, sf_app_Delv_tmp_muteki_cnt);
    sf_app_Delv_tmp_muteki_cnt = 0;
  }
  // The test against 0 keeps the byte from wrapping to 255.
  if (ctx.note_timer != 0) ctx.note_timer = static_cast<uint8_t>(ctx.note_timer - 1);
  if (ctx.shot_marker != 0) ctx.shot_marker = static_cast<uint8_t>(ctx.shot_marker - 1);
  VyrTurnLogEntry& e = log_entry(m);
  if (log_holds_tick(m) && (e.used_mask & (1u << side)) != 0) {
    const int32_t delv = sf_app_HvCanvas_delv;
    e.record_pose(side, sf_app_Delv_delv_x, sf_app_Delv_delv_y, sf_app_Delv_ani_id,
                  delv > 0 ? Delv_ani_frame(rt, delv) : 0, sf_app_Delv_ani_cnt);
    e.has_attack[side] = 0;
    // Copies the fields of the first active attack whose table number matches the used chip. A
    // negative chip_data means there is nothing to look for, and has_attack stays 0.
    if (e.chip_data[side] >= 0) {
      for (int32_t i = 0; i < ata_count(rt); ++i) {
        const int32_t a = ata_at(rt, i);
        if (!ata_active(rt, a) || Ata_tbl_no(rt, a) != e.chip_data[side]) continue;
        e.has_attack[side] = 1;
        for (int32_t f = 0; f < kAtaFields; ++f) e.attack_fields[side][f] = fld(rt, a, f);
        break;
      }
    }
  }
  step.finish();
}

namespace {

// Each side handles columns 5 to 3 of its own view, so the view is switched before and the statics
// are saved after its turn.
void panel_pass(DojaRuntime& rt, PvpMatchState& m, const int order[2]) {
  if (length_of(rt, sf_app_HvCanvas_panel) < 3) return;
  for (int i = 0; i < 2; ++i) {
    const int u = order[i];
    m.active_side = u;
    switch_to_side(rt, u);
    for (int32_t x : {5, 4, 3}) {
      for (int32_t y = 0; y < 3; ++y) {
        const int32_t p = entry_or_0(rt, entry_or_0(rt, sf_app_HvCanvas_panel, y), x);
        if (p <= 0) continue;
        // Starts a count of 46 on a panel whose jin is not 1 and that has no count running. A
        // running count is left alone, so it is not restarted every tick.
        if (BtPanel_aria_cnt(rt, p) <= 0 && BtPanel_jin(rt, p) != 1) BtPanel_aria_cnt(rt, p) = 46;
        tovra::pvp::scope_restore_mute_flag mute(rt);
        rt.suppress_side_effects = 1;
        tovra::pvp::HeapRestoreScope heap(rt);
        HvCanvas::PanelProc(rt, p);
      }
    }
    save_side_context(rt, u);
  }
}

// Moves each active object in the view of its owner, in slot order.
void okimono_pass(DojaRuntime& rt, PvpMatchState& m) {
  VyrCombatState& c = m.combat;
  const int32_t n = std::min(length_of(rt, sf_app_HvCanvas_okimono), 6);
  for (int32_t j = 0; j < n; ++j) {
    // The reference is fetched before the swap below can reorder the slots, so the later calls
    // keep working on the same object.
    const int32_t o = entry_or_0(rt, sf_app_HvCanvas_okimono, j);
    if (o <= 0 || Okimono_active(rt, o) == 0) continue;
    // Any owner value but 1, the cleared 255 included, is handled as side 0.
    const int w = c.okimono_owner[j] == 1 ? 1 : 0;
    m.active_side = w;
    if (c.board_orient != w) mirror_board(rt);
    OkimonoSwapScope swap(rt, w == 1 && length_of(rt, sf_app_HvCanvas_okimono) >= 4);
    load_side_context(rt, w);
    apply_side_panel_marks(rt, w);
    HvCanvas::ObjMove(rt, o);
    {
      tovra::pvp::scope_restore_mute_flag mute(rt);
      // Drawing is muted just for replayed ticks, but the temporary objects are dropped in both
      // cases, so a replay leaves the same heap.
      rt.suppress_side_effects = m.resimulating;
      tovra::pvp::HeapRestoreScope heap(rt);
      HvCanvas::ObjDraw(rt, o, 1);
    }
    save_side_context(rt, w);
    if (Okimono_active(rt, o) == 0) c.okimono_owner[j] = 255;
  }
}

// Before round 15 the gauge rises by at least 1 per tick up to full. After that it shows the time
// left: 100 ticks count down to 99, and 99 * 4 / 5 gives 79.
void run_gauge(VyrCombatState& c) {
  if (c.custom_round < 15) {
    c.custom_gauge = std::min(c.custom_gauge + std::max(c.gauge_step, 1), kFullCustomGauge);
  } else {
    if (c.final_turn_ticks_left > 0) c.final_turn_ticks_left = static_cast<uint16_t>(c.final_turn_ticks_left - 1);
    c.custom_gauge = c.final_turn_ticks_left * 4 / 5;
  }
  c.sides[0].cus_gauge = c.custom_gauge;
  c.sides[1].cus_gauge = c.custom_gauge;
}

// Leaves in_combat_tick clear when a game method throws out of the tick.
struct InCombatTick {
  PvpMatchState& m;
  explicit InCombatTick(PvpMatchState& mm) : m(mm) { m.in_combat_tick = 1; }
  ~InCombatTick() { m.in_combat_tick = 0; }
};

}  // namespace

void step_combat_tick(DojaRuntime& rt, uint32_t input0, uint32_t input1) {
  PvpMatchState& m = pvp_match();
  VyrCombatState& c = m.combat;
  InCombatTick in_combat_tick(m);
  install_hit_hook();
  const uint32_t in[2] = {input0, input1};
  // The turn is advanced before the log entry is picked, since the slot follows from it.
  c.combat_turn += 1;
  c.round_ticks += 1;
  VyrTurnLogEntry& e = log_entry(m);
  // A replayed tick finds its own entry and resets just the flags; an entry of another turn is
  // replaced as a whole.
  if (e.turn == static_cast<int32_t>(c.combat_turn)) {
    e.used_mask = 0;
    e.has_attack[0] = 0;
    e.has_attack[1] = 0;
  } else {
    e = VyrTurnLogEntry{};
    e.turn = static_cast<int32_t>(c.combat_turn);
  }
  // The lowest bit is forced to 1, so the state stays odd: seed 1 gives 1015568748 and is stored
  // as 1015568749.
  c.lcg_seed = (c.lcg_seed * 1664525u + 1013904223u) | 1u;
  if (sf_app_HvCanvas_rnd > 0) rt.get(sf_app_HvCanvas_rnd).seed = static_cast<int64_t>(c.lcg_seed);
  const bool clear_marks = !tovra::seeded_fault("warning-mark-stays");
  for (int32_t y = 0; y < length_of(rt, sf_app_HvCanvas_panel) && clear_marks; ++y) {
    const int32_t row = entry_or_0(rt, sf_app_HvCanvas_panel, y);
    if (length_of(rt, row) < 6) continue;
    for (int32_t x = 0; x < length_of(rt, row); ++x) {
      const int32_t p = entry_or_0(rt, row, x);
      if (p > 0) BtPanel_yokoku(rt, p) = 0;
    }
  }
  sync_time_freeze_statics(c, false);
  // Fresh keys must be worked out before any branch below overwrites last_input.
  const uint32_t fresh0 = input0 & ~c.sides[0].last_input, fresh1 = input1 & ~c.sides[1].last_input;
  if (c.freeze_state != 0) {
    run_time_freeze_step(rt, input0, input1);
  } else if (c.custom_round < 15 && c.custom_gauge >= kFullCustomGauge && ((fresh0 | fresh1) & kCustomKeys) != 0) {
    c.sides[0].last_input = input0;
    c.sides[1].last_input = input1;
    c.custom_requested = 1;
  } else {
    // Tick 7 of a round runs side 1 first, tick 8 side 0, so neither side keeps the advantage of
    // acting first.
    const int order[2] = {static_cast<int>(c.round_ticks % 2), static_cast<int>(1 - c.round_ticks % 2)};
    // Read once for the whole tick: a side brought to 0 hp by the other's step still takes its
    // remaining steps, so both can fall in the same tick.
    const bool alive[2] = {c.sides[0].hp > 0, c.sides[1].hp > 0};
    bool froze = false;
    // Both sides are asked even if the first one already froze time, so two chips of the same tick
    // are both taken in.
    for (int s : order)
      if (alive[s] && try_time_freeze_chip(rt, s, in[s])) froze = true;
    if (froze) {
      for (int s : order)
        if (alive[s]) c.sides[s].last_input = in[s];
    } else {
      // Both sides finish one phase before the next begins. The freeze state is tested again for
      // each side because the first side's input may start a freeze, which cancels the rest of the
      // tick.
      for (int s : order)
        if (alive[s] && c.freeze_state == 0) step_side_input(rt, s, in[s]);
      if (c.freeze_state == 0) {
        for (int s : order)
          if (alive[s]) step_side_chip(rt, s);
        for (int s : order)
          if (alive[s]) step_side_actions(rt, s);
        panel_pass(rt, m, order);
        okimono_pass(rt, m);
        run_gauge(c);
      }
    }
  }
  update_winner(c, c.freeze_state != 0);
  // Leaves the statics and the board in the local player's view. The gauge is written again
  // afterwards, since the switch may have changed its static.
  switch_to_side(rt, m.local_idx);
  sf_app_HvCanvas_cus_gage = c.custom_gauge;
  sync_time_freeze_statics(c, false);
}

}  // namespace vyr::VYR_NS::pvp

namespace vyr::VYR_NS::pvp {

uint16_t MatchAdapter::state_hash() {
  // Keeps the low 16 bits: 0x12345678 becomes 0x5678.
  return static_cast<uint16_t>(compute_combat_state_hash(pvp_match().combat));
}

void MatchAdapter::save_slot(uint32_t turn, uint32_t input0, uint32_t input1, uint8_t predicted, uint16_t hash) {
  save_rollback_slot(rt_, pvp_match(), turn, static_cast<int32_t>(input0), static_cast<int32_t>(input1), predicted,
                     hash);
}

bool MatchAdapter::load_slot(uint32_t turn) { return restore_rollback_slot(rt_, pvp_match(), turn); }

uint16_t MatchAdapter::slot_hash(uint32_t turn) const { return tovra::pvp::slot_state_hash(pvp_match().rollback_slots, turn); }

void MatchAdapter::tick(uint32_t input0, uint32_t input1) { step_combat_tick(rt_, input0, input1); }

bool MatchAdapter::round_over() const {
  const VyrCombatState& c = pvp_match().combat;
  // A winner of -2 means undecided; any other value ends the round, as does a request for the
  // custom screen.
  return c.custom_requested != 0 || c.winner != -2;
}

uint32_t MatchAdapter::present_turn() const { return pvp_match().combat.combat_turn; }

}  // namespace vyr::VYR_NS::pvp
