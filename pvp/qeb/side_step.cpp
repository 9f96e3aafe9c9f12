// One side's share of a combat turn: its keys become the game's own controls
// (moves, chip use, buster charge and release), the navi method runs with
// the keys held in the override, the side's attack objects run, and traps
// and time-freeze chips are decided.
#include "games/common/battle_limits.h"
#include "games/common/keys.h"
#include "games/qeb/methods.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/combat_util.h"
#include "pvp/qeb/render.h"
#include "runtime/gfx/compositor.h"
#include "runtime/seeded_faults.h"

namespace qeb::QEB_NS::pvp {

using tovra::games::kAttackSlots;
using tovra::games::at;

namespace {

using tovra::games::kBusterKeys;
using tovra::games::keys::kDown;
using tovra::games::keys::kLeft;
using tovra::games::keys::kRight;
using tovra::games::keys::kSelect;
using tovra::games::keys::kUp;
// Chip numbers of a fully charged release, indexed by charge kind. An uncharged release uses chip
// 0 and does not come from this table. Kinds 1 to 4 are also the values compared with a trap's
// element.
constexpr int32_t kChargeShot[5] = {1, 209, 210, 211, 212};
constexpr int32_t kLostHpChip = 131;

// Switching off also clears the bits, so one side's keys do not linger into the other side's step.
void key_override(DojaRuntime& rt, bool on, uint32_t mask) {
  rt.key_override = on ? 1 : 0;
  rt.key_override_bits = on ? static_cast<int32_t>(mask) : 0;
}

int32_t hand(DojaRuntime& rt) { return sf_app_HvCanvas_delv > 0 ? Delv_hand(rt, sf_app_HvCanvas_delv) : 0; }

// The chip at the current hand position 0..4, 0 when there is none.
int32_t current_chip(DojaRuntime& rt) {
  const int32_t h = hand(rt);
  const int32_t no = sf_app_Delv_tip_no;
  return no >= 0 && no <= 4 && no < length_of(rt, h) ? at(rt, h, no) : 0;
}

// The navi's own attack object in this action: the first live one not yet
// past its start (fields 1, 39, 27 and 48 all 0); 0 when there is none.
int32_t own_fired_attack(DojaRuntime& rt) {
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    const int32_t a = attack_at(rt, i);
    if (a > 0 && Ata_layer(rt, a) != 0 && Ata_id(rt, a) == 0 && Ata_mode(rt, a) == 0 && Ata_frm(rt, a) == 0 &&
        Ata_se_flg(rt, a) == 0)
      return a;
  }
  return 0;
}

// The navi can start something new: no pose, stun, bind, move or attack in progress. A running
// chip action is not covered, so callers that care test tip_id as well.
bool idle() {
  return sf_app_Delv_pose == 0 && sf_app_Delv_stun_cnt <= 0 && sf_app_Delv_bind <= 0 && sf_app_Delv_move_flg == 0 &&
         sf_app_Delv_ata_no2 < 0;
}

void merge_gauge_speed(CombatState& c) {
  // The shared speed can rise here but not fall: with 2 shared, a static of 3 raises it to 3 and a
  // static of 1 changes nothing. Statics above 4 count as 4.
  if (sf_app_HvCanvas_cus_step > c.shared_cus_sp) c.shared_cus_sp = clamp_i(sf_app_HvCanvas_cus_step, 1, 4);
}

// The freeze record of the current chip, started when it is one.
bool try_freeze_chip(DojaRuntime& rt, int side) {
  // A true result means the side has already been saved and the freeze is on, so the caller must
  // end its step at once.
  TfRecord rec;
  int32_t delay = 0;
  if (!build_tf_record(rt, side, true, rec, delay)) return false;
  start_time_freeze(rt, side, rec, delay);
  return true;
}

// Releases the buster through hand slot 5 with chip u; the Atk+ bonus
// waiting for the next chip is not spent.
void fire_buster(DojaRuntime& rt, int32_t u) {
  const int32_t bonus = sf_app_Delv_atk_bonus;
  const int32_t kept_no = sf_app_Delv_tip_no;
  const int32_t kept0 = at(rt, bonus, 0);
  const int32_t kept3 = at(rt, bonus, 3);
  const int32_t kept_waza = sf_app_Delv_tip_id;
  // With entry 0 at zero, TipUse finds no bonus to add to the buster shot. The real value returns
  // after the call.
  at(rt, bonus, 0) = 0;
  // Slot 5 lies beyond the five chip positions, so the chips in hand stay untouched while the shot
  // borrows the chip path.
  sf_app_Delv_tip_no = 5;
  at(rt, hand(rt), 5) = at(rt, sf_app_HvCanvas_tip, u);
  HvCanvas::TipUse(rt, sf_app_HvCanvas_delv, 0);
  sf_app_Delv_tip_no = kept_no;
  at(rt, bonus, 0) = kept0;
  // If TipUse started an action, entry 3 now belongs to that action and must stay.
  if (sf_app_Delv_tip_id == kept_waza) at(rt, bonus, 3) = kept3;
}

// The attack objects' hit, action and hit passes of a normal turn.
void attack_passes(DojaRuntime& rt, PvpMatchState& m, SideContext& opp) {
  for_each_live_attack(rt, [&](int32_t a) {
    m.current_ata = a;
    HvCanvas::AtaHit(rt, a, -1);
    m.current_ata = 0;
  });
  // New positions and states come from the action pass, so the second hit pass has to follow it.
  attack_action_pass(rt, m, 1);
  attack_hit_pass(rt, m, opp);
}

}  // namespace

// current_ata names the object being run for the length of the call and is back at 0 afterwards.
void attack_action_pass(DojaRuntime& rt, PvpMatchState& m, int32_t mode) {
  for_each_live_attack(rt, [&](int32_t a) {
    m.current_ata = a;
    HvCanvas::AtaAction(rt, a, mode);
    m.current_ata = 0;
  });
}

void attack_hit_pass(DojaRuntime& rt, PvpMatchState& m, SideContext& opp) {
  for_each_live_attack(rt, [&](int32_t a) {
    // A marked target outside the 6 by 3 board is skipped. The unsigned casts cover both ends in
    // one test: -1 becomes a huge number and fails like 6 does.
    if (Ata_mark_flg(rt, a) == 1 &&
        (static_cast<uint32_t>(Ata_tx(rt, a)) > 5u || static_cast<uint32_t>(Ata_ty(rt, a)) > 2u))
      return;
    m.current_ata = a;
    HvCanvas::AtaHit(rt, a, 0);
    m.current_ata = 0;
    // Must follow AtaHit, because it looks at the hit flag of this object.
    strip_opponent_barrier(rt, a, opp);
  });
}

// Lets the single-player attack code hit a human opponent by writing that side into enemy slot 0.
// It reads the two side records, not the statics, and expects the board already turned to `side`.
void sync_opponent_as_enemy(DojaRuntime& rt, int side) {
  CombatState& c = pvp_match().combat;
  const SideContext& o = c.sides[1 - side];
  const SideContext& own = c.sides[side];
  // The opponent's column is stored in its own view, so its column 1 is column 4 here. Clamping
  // before the subtraction keeps the result inside 0..5.
  const int32_t ox = 5 - clamp_i(o.pos_x, 0, 5);
  const int32_t oy = clamp_i(o.pos_y, 0, 2);
  const int32_t panels = sf_app_HvCanvas_panel;
  if (panels > 0) {
    // Occupancy is rebuilt from nothing, and later writes win on a shared panel: objects first,
    // then the opponent, then the own navi. A side without HP occupies no panel.
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 6; ++x) BtPanel_occ_no(rt, at(rt, panels, y, x)) = 0;
    for (int32_t k = 0; k < 6; ++k) {
      const int32_t ob = entry_or_0(rt, sf_app_HvCanvas_okimono, k);
      if (ob <= 0 || Okimono_on(rt, ob) == 0) continue;
      const int32_t x = Okimono_x(rt, ob), y = Okimono_y(rt, ob);
      if (x >= 0 && x <= 5 && y >= 0 && y <= 2) BtPanel_occ_no(rt, at(rt, panels, y, x)) = k + 10;
    }
    if (o.hp > 0) BtPanel_occ_no(rt, at(rt, panels, oy, ox)) = 2;
    if (own.hp > 0) BtPanel_occ_no(rt, at(rt, panels, clamp_i(own.pos_y, 0, 2), clamp_i(own.pos_x, 0, 5))) = 1;
  }
  const int32_t ene = sf_app_HvCanvas_ene;
  if (ene <= 0) return;
  for (int32_t i = 1; i <= 2; ++i) {
    // The remaining enemy slots are switched off, which leaves the opponent as the one live enemy.
    const int32_t e = entry_or_0(rt, ene, i);
    if (e > 0) Ene_live(rt, e) = 0;
  }
  const int32_t e = entry_or_0(rt, ene, 0);
  if (e <= 0) return;
  Ene_live(rt, e) = o.hp > 0 ? 1 : 0;
  Ene_hp(rt, e) = non_negative(o.hp);
  Ene_hp_max(rt, e) = o.max_hp;
  Ene_elem(rt, e) = 0;
  Ene_x(rt, e) = ox;
  Ene_y(rt, e) = oy;
  // Horizontal offsets change sign in the mirrored view; vertical ones do not.
  Ene_ofs_x(rt, e) = -o.ofs_x;
  Ene_ofs_y(rt, e) = o.ofs_y;
  Ene_old_x(rt, e) = 5 - clamp_i(o.prev_pos_x, 0, 5);
  Ene_old_y(rt, e) = clamp_i(o.prev_pos_y, 0, 2);
  Ene_move_flg(rt, e) = o.move_flg != 0 ? 1 : 0;
  Ene_pose_lock(rt, e) = o.joutai;
  // While han is above 0, the opponent's muteki count is withheld from the enemy.
  Ene_muteki(rt, e) = o.han > 0 ? 0 : o.muteki;
  Ene_tmp_muteki(rt, e) = o.tmp_muteki_cnt;
  Ene_kind(rt, e) = 10;
  // The enemy carries no barrier of its own; the opponent's real one is kept in its side record,
  // where strip_opponent_barrier removes it.
  Ene_bari(rt, e) = 0;
  Ene_bari_no(rt, e) = -1;
  Ene_ata_no(rt, e) = -1;
  Ene_guard(rt, e) = 0;
  Ene_panel_jou(rt, e) = 0;
  Ene_air_flg(rt, e) = o.panel_leave;
  Ene_grp(rt, e) = 1;
  // A flinching opponent is marked as not hittable.
  Ene_nohit(rt, e) = o.flinch_cnt > 0 ? 1 : 0;
}

// The chip's power is the HP lost so far, capped at 999: with 500 at most and 120 left it is 380.
// The chip entry is not part of the side mirror, so it must be recomputed for the side that runs,
// and again before DelvMove.
void update_lost_hp_chip_power(DojaRuntime& rt) {
  if (tip_count(rt) < kLostHpChip + 1) return;
  const int32_t chip = at(rt, sf_app_HvCanvas_tip, kLostHpChip);
  if (chip > 0) Tip_power(rt, chip) = clamp_i(sf_app_HvCanvas_max_hp - sf_app_Delv_hp, 0, 999);
}

// Adds up the positive power of live kind 0 objects and the positive hit power stored on panels.
// step_side takes the sum before and after DelvMove; a drop tells it that some of that power was
// used up.
int32_t sum_mine_charges(DojaRuntime& rt) {
  int32_t sum = 0;
  const int32_t oki = sf_app_HvCanvas_okimono;
  const int32_t n = std::min(length_of(rt, oki), 6);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t o = at(rt, oki, i);
    if (o > 0 && Okimono_on(rt, o) != 0 && Okimono_kind(rt, o) == 0 && Okimono_power(rt, o) > 0) sum += Okimono_power(rt, o);
  }
  if (sf_app_HvCanvas_panel > 0)
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 6; ++x) {
        const int32_t v = BtPanel_hit_pow(rt, at(rt, sf_app_HvCanvas_panel, y, x));
        if (v > 0) sum += v;
      }
  return sum;
}

// Finds which trap a buffered buster shot can set off. The chip's own element comes first; if that
// is 0, the chip is matched against the charged shots, so entry 210 gives 2. A plain shot gives 0,
// which matches no trap.
int32_t buffered_buster_element(DojaRuntime& rt) {
  const int32_t h = hand(rt);
  if (h <= 0 || length_of(rt, h) <= 5) return 0;
  const int32_t chip = at(rt, h, 5);
  if (chip <= 0) return 0;
  const int32_t e = Tip_elem(rt, chip);
  if (e != 0) return e;
  for (int32_t k = 1; k <= 4; ++k)
    if (kChargeShot[k] < tip_count(rt) && at(rt, sf_app_HvCanvas_tip, kChargeShot[k]) == chip) return k;
  return 0;
}

void set_nondim_hud(DojaRuntime& rt, SideContext& c, int32_t chip, int32_t bonus) {
  if (chip <= 0 || sf_app_HvCanvas_tip <= 0 || sf_app_HvCanvas_tbl_d <= 0) return;
  const int32_t id = Tip_tid(rt, chip);
  const int32_t w = Tip_waza_no(rt, chip);
  if (id < 0 || id >= tip_count(rt) || w < 0 || w >= length_of(rt, sf_app_HvCanvas_tbl_d)) return;
  const int32_t rec = at(rt, sf_app_HvCanvas_tbl_d, w);
  if (rec <= 0 || TblRec_dim(rt, rec) != 0) return;
  // Reached only when the chip's table record has dim 0; chips that dim the screen leave this
  // display alone.
  c.nondim_tip = static_cast<int16_t>(id);
  c.nondim_ticks = tovra::seeded_fault("nondim-short") ? 15 : 16;
  // For chip kinds above 2, a power of -1 stands for no number, and the bonus is dropped.
  if (Tip_t_kind(rt, chip) > 2) {
    c.nondim_power = -1;
    c.nondim_bonus = 0;
  } else {
    c.nondim_power = static_cast<int16_t>(non_negative(Tip_power(rt, chip)));
    c.nondim_bonus = static_cast<int16_t>(non_negative(bonus));
  }
}

// Spends the shot without firing it when its element k matches the opponent's set trap. On true
// the side is saved and the counter-trap freeze is on, so the caller must return.
bool trigger_trap_by_buster(DojaRuntime& rt, int side, const SideContext& opp, int32_t k) {
  if (k < 1 || k > 4 || opp.hp <= 0 || opp.wana != k) return false;
  end_tracked_attack(rt);
  sf_app_Delv_tip_req = -1;
  // The same pause as after a fired shot: step_side counts it back up to 0 before charging starts
  // again.
  sf_app_HvCanvas_step_cnt = -4;
  sf_app_Delv_lock = 0;
  key_override(rt, false, 0);
  // The changes above exist only in the statics, so they must be stored before
  // trigger_counter_trap switches sides.
  save_side_context(rt, side);
  trigger_counter_trap(rt, side, k);
  return true;
}

// The chip counterpart of trigger_trap_by_buster. The chip at the current hand position must have
// the element of the opponent's trap.
bool trigger_trap_by_chip(DojaRuntime& rt, int side, const SideContext& opp) {
  const int32_t w = opp.wana;
  if (opp.hp <= 0 || w < 1 || w > 4) return false;
  const int32_t h = hand(rt);
  const int32_t no = sf_app_Delv_tip_no;
  if (h <= 0 || no < 0 || no >= length_of(rt, h)) return false;
  const int32_t chip = at(rt, h, no);
  if (chip <= 0 || Tip_elem(rt, chip) != w) return false;
  end_tracked_attack(rt);
  sf_app_Delv_tip_no -= sf_app_Delv_next_tip;
  // The hand moves on through TipNext instead of TipUse, so the chip is given up without taking
  // effect.
  HvCanvas::TipNext(rt, sf_app_HvCanvas_delv);
  sf_app_Delv_tip_req = -1;
  // step_side returns before it clears the lock, so it holds through the next input phase that
  // runs and keeps the buster count from advancing there.
  sf_app_Delv_lock = 1;
  key_override(rt, false, 0);
  save_side_context(rt, side);
  trigger_counter_trap(rt, side, w);
  return true;
}

// `side` set the trap off and its opponent owns it. Both actions are frozen, then the owner's
// record drives the freeze. It finishes with the owner entered, not `side`, so the caller must not
// go on with the statics.
void trigger_counter_trap(DojaRuntime& rt, int side, int32_t k) {
  PvpMatchState& m = pvp_match();
  CombatState& c = m.combat;
  const int o = 1 - side;
  enter_side(rt, m, side);
  save_frozen_side(rt, side);
  enter_side(rt, m, o);
  save_frozen_side(rt, o);
  // Cleared before the owner is saved, so the trap goes off once.
  sf_app_Delv_wana = 0;
  sync_opponent_as_enemy(rt, o);
  save_side_context(rt, o);
  copy_muteki_to_tmp(rt);
  tovra::reset_draw_commands();
  c.tf[o] = counter_trap_record(o, k, 1, 0, 2);
  sf_app_HvCanvas_stop_tip = 100 + k;
  c.tf_run_side = c.tf_prev_side = static_cast<int8_t>(o);
  c.tf_side = o;
  c.tf_ticks = 0;
  c.tf_unwind = 0;
  c.tf_unwind_ticks = 0;
  sf_app_HvCanvas_stop_len = 32;
  sf_app_HvCanvas_stop_cnt = 1;
  // Display name and number use different bases: for k = 2 the name comes from chip 116, while
  // stop_tip is 102.
  if (114 + k < tip_count(rt)) {
    const int32_t chip = at(rt, sf_app_HvCanvas_tip, 114 + k);
    if (chip > 0) sf_app_HvCanvas_stop_name = Tip_name(rt, chip);
  }
}

// Starts a freeze for the user's chip. Only the opponent's action is put aside here; the board and
// statics then return to the user, whose state is saved at the end.
void start_time_freeze(DojaRuntime& rt, int side, const TfRecord& record, int32_t delay) {
  CombatState& c = pvp_match().combat;
  const int o = 1 - side;
  // The load of the opponent below overwrites the statics, so the user's changes must be stored
  // first.
  save_side_context(rt, side);
  ensure_board_orient(rt, o);
  load_side_context(rt, o);
  save_frozen_side(rt, o);
  ensure_board_orient(rt, side);
  load_side_context(rt, side);
  TfRecord r = record;
  r.tf_state = 1;
  sf_app_HvCanvas_stop_cnt = 1;
  c.tf[side] = r;
  c.tf_ticks = 0;
  c.tf_unwind = 0;
  c.tf_unwind_ticks = 0;
  c.tf_run_side = c.tf_prev_side = static_cast<int8_t>(side);
  c.tf_side = side;
  key_override(rt, false, 0);
  // The record's delay is extended by 20: a delay of 12 gives a freeze length of 32.
  sf_app_HvCanvas_stop_len = delay + 20;
  tovra::reset_draw_commands();
  save_side_context(rt, side);
}

// Works on the opponent's record directly, since its statics are not loaded while the attacker
// runs. It acts on an object that has just hit, and only with the required value in entry 7 of its
// w array.
void strip_opponent_barrier(DojaRuntime& rt, int32_t a, SideContext& opp) {
  if (a <= 0 || Ata_hit_now(rt, a) == 0) return;
  const int32_t w = Ata_w(rt, a);
  if (length_of(rt, w) < 8 || at(rt, w, 7) != 18 || opp.bari <= 0) return;
  opp.bari = 0;
  if (opp.bari_ata >= 0 && opp.bari_ata <= 29 && opp.ata > 0) {
    const int32_t b = entry_or_0(rt, opp.ata, opp.bari_ata);
    // The barrier has an attack object in the opponent's own array. Layer 0 ends it, so that it
    // does not outlive the barrier.
    if (b > 0) Ata_layer(rt, b) = 0;
    opp.bari_ata = -1;
  }
}

// Runs one side from entry to save. Each early return comes after the side has been stored and the
// key override released, and a new early exit must keep to that.
void step_side(DojaRuntime& rt, int side, uint32_t keys) {
  PvpMatchState& m = pvp_match();
  CombatState& c = m.combat;
  const int o = 1 - side;
  enter_side(rt, m, side);
  sync_opponent_as_enemy(rt, side);
  update_lost_hp_chip_power(rt);

  SideContext& self = c.sides[side];
  // Keys that went down this turn: a key held for three turns counts as pressed in the first.
  // prev_keys is not among the mirrored fields, so the saves below leave it intact.
  const uint32_t pressed = keys & ~self.prev_keys;
  self.prev_keys = keys;

  // Input phase.
  if (sf_app_Delv_hp > 0 && sf_app_HvCanvas_stop_cnt == 0) {
    if ((pressed & kSelect) != 0 && sf_app_Delv_tip_no >= 0) {
      // Freeze chips are tried before traps and normal use, and take effect at once when the navi
      // is free.
      if (idle() && sf_app_Delv_tip_id < 0 && try_freeze_chip(rt, side)) return;
      if (sf_app_Delv_tip_req < 0) {
        if (idle() && trigger_trap_by_chip(rt, side, c.sides[o])) return;
        const int32_t chip = current_chip(rt);
        const int32_t bonus = entry_or_0(rt, sf_app_Delv_atk_bonus, 0);
        const int32_t no = sf_app_Delv_tip_no;
        HvCanvas::TipUse(rt, sf_app_HvCanvas_delv, 0);
        // A falling hand position shows that the chip was really used. If TipUse merely buffered
        // it, the check after DelvMove handles the display.
        if (no >= 0 && no <= 4 && sf_app_Delv_tip_no < no && chip > 0) set_nondim_hud(rt, self, chip, bonus);
      }
    }
    const uint32_t dirs[4] = {kLeft, kRight, kUp, kDown};
    const int32_t moves[4] = {1, 3, 2, 4};
    for (int i = 0; i < 4; ++i) {
      if ((pressed & dirs[i]) == 0) continue;
      if (sf_app_Delv_pose == 0 && sf_app_Delv_move_flg == 0 && sf_app_Delv_tip_id < 0) sf_app_Delv_move_flg = moves[i];
      // One direction per turn, in the order left, right, up, down: with left and up pressed
      // together, up is dropped, even if the move to the left cannot start.
      break;
    }
    key_override(rt, true, keys);
    if (sf_app_Delv_tip_req < 0 && sf_app_Delv_bind == 0) {
      // Once the hand is empty, the select key works as a further buster key.
      const bool held = (keys & kBusterKeys) != 0 || ((keys & kSelect) != 0 && sf_app_Delv_tip_no < 0);
      // Turns needed for a full charge, shorter with each level: 37 at level 1, 17 at level 5.
      const int32_t t = 42 - 5 * sf_app_HvCanvas_charge_lv;
      int32_t& cnt = sf_app_HvCanvas_step_cnt;
      if (cnt < 0) {
        // After a shot the count starts at -4, so four turns pass here before holding or releasing
        // has any effect.
        cnt += 1;
      } else if (held) {
        if (sf_app_Delv_lock == 0 && sf_app_Delv_pose == 0 && cnt <= t) {
          if (cnt == 4) {
            const int32_t r = HvCanvas::BusterSet(rt, sf_app_HvCanvas_delv, 0);
            // The result is taken off the step: a return of 1 leaves the count at 4, so the call
            // is repeated next turn, while 0 moves it on to 5.
            cnt = cnt + 1 - r;
          } else if (cnt == t) {
            HvCanvas::BusterSet(rt, sf_app_HvCanvas_delv, 1);
            // The count stops at t + 1, since the test above admits nothing beyond t. That resting
            // value marks a full charge on release.
            cnt += 1;
          } else {
            cnt += 1;
          }
        }
      } else if (cnt > 0) {
        int32_t k = 0, u = 0;
        if (cnt > t) {
          k = clamp_i(sf_app_Delv_charge_kind, 0, 4);
          u = kChargeShot[k];
        }
        // The trap must be checked before the shot leaves. An uncharged release has k = 0 and
        // cannot set one off.
        if (sf_app_Delv_pose == 0 && sf_app_Delv_stun_cnt <= 0 && sf_app_Delv_move_flg == 0 && sf_app_Delv_ata_no2 < 0 &&
            trigger_trap_by_buster(rt, side, c.sides[o], k))
          return;
        fire_buster(rt, u);
        cnt = -4;
      }
    }
    // The lock covers a single input phase.
    sf_app_Delv_lock = 0;
  }

  // Needed again because the input phase is skipped for a side without HP or during a freeze, and
  // DelvMove still reads the keys.
  key_override(rt, true, keys);
  // New presses were already turned into moves and chip use above, so no fresh press is left for
  // DelvMove.
  sf_app_HvCanvas_key_push = 0;
  update_lost_hp_chip_power(rt);
  const int32_t m0 = sum_mine_charges(rt);

  // Buffered action.
  const int32_t buffered = sf_app_Delv_tip_req;
  // The request packs slot and stage as slot * 4 + stage. 12 is slot 3 at its start, 13 the same
  // slot one stage on; 20 is the buster in slot 5. Freezes and traps are checked only at stage 0.
  const int32_t slot = buffered >= 0 ? buffered / 4 : -1;
  if (buffered >= 0 && buffered % 4 == 0 && sf_app_Delv_move_flg == 0 && sf_app_Delv_pose == 0 &&
      sf_app_Delv_stun_cnt <= 0 && sf_app_Delv_bind <= 0 && sf_app_Delv_tip_id < 0 && sf_app_Delv_ata_no2 < 0) {
    if (slot >= 0 && slot <= 4) {
      if (try_freeze_chip(rt, side)) return;
      if (trigger_trap_by_chip(rt, side, c.sides[o])) return;
    } else if (slot == 5) {
      if (trigger_trap_by_buster(rt, side, c.sides[o], buffered_buster_element(rt))) return;
    }
  }

  // Chip, position and bonus are noted before DelvMove, which may use the chip and change all
  // three.
  const int32_t chip = slot >= 0 && slot <= 4 ? current_chip(rt) : 0;
  const int32_t noted_no = sf_app_Delv_tip_no;
  const int32_t bonus = entry_or_0(rt, sf_app_Delv_atk_bonus, 0);
  // A buffered buster shot must not spend the bonus waiting for the next chip, so entry 0 is
  // hidden during DelvMove as in fire_buster.
  const bool spare_bonus = slot > 4 && length_of(rt, sf_app_Delv_atk_bonus) > 3;
  const int32_t kept_waza = sf_app_Delv_tip_id;
  const int32_t kept_req = sf_app_Delv_tip_req;
  int32_t kept0 = 0, kept3 = 0;
  if (spare_bonus) {
    kept0 = at(rt, sf_app_Delv_atk_bonus, 0);
    kept3 = at(rt, sf_app_Delv_atk_bonus, 3);
    at(rt, sf_app_Delv_atk_bonus, 0) = 0;
  }
  const int32_t h0 = non_negative(sf_app_Delv_hp);
  HvCanvas::DelvMove(rt, sf_app_HvCanvas_delv);
  const int32_t h1 = non_negative(sf_app_Delv_hp);
  if (spare_bonus) {
    at(rt, sf_app_Delv_atk_bonus, 0) = kept0;
    // A changed request or chip action means DelvMove has started something that now owns entry 3.
    if (sf_app_Delv_tip_req == kept_req && sf_app_Delv_tip_id == kept_waza) at(rt, sf_app_Delv_atk_bonus, 3) = kept3;
  }
  if (slot >= 0 && slot <= 4 && chip > 0) {
    // A buffered chip shows once its use went through; the seeded fault
    // shows it as soon as the step ends, used or not.
    const bool shown = tovra::seeded_fault("nondim-at-step-end")
                           ? sf_app_Delv_move_flg == 0
                           : sf_app_Delv_tip_req < 0 && noted_no >= 0 && noted_no <= 4 && sf_app_Delv_tip_no < noted_no;
    if (shown) set_nondim_hud(rt, self, chip, bonus);
  }

  const int32_t m1 = sum_mine_charges(rt);
  // HP lost while stored mine power fell is credited to the opponent. Both readings stop at 0, so
  // going from 30 to -20 counts as 30.
  if (m0 - m1 > 0 && h1 < h0) c.damage_dealt[o] += h0 - h1;

  // DelvMove asked for a freeze of its own by setting a length without starting the counter. It
  // starts here, and the step ends before the attack passes so that attack objects stand still.
  if (sf_app_HvCanvas_stop_len > 0 && sf_app_HvCanvas_stop_cnt == 0) {
    sf_app_HvCanvas_stop_len += 20;
    sf_app_HvCanvas_stop_cnt = 1;
    c.tf_side = side;
    merge_gauge_speed(c);
    key_override(rt, false, 0);
    save_side_context(rt, side);
    return;
  }

  attack_passes(rt, m, c.sides[o]);
  merge_gauge_speed(c);

  // Picked before the draw calls, which advance the frame that own_fired_attack requires to be 0.
  const int32_t fired = sf_app_Delv_pose > 0 ? own_fired_attack(rt) : 0;
  // The navi's and the attack objects' animations move on as a drawn frame
  // would move them; the picture itself is the renderer's.
  HvCanvas::DelvDraw(rt, sf_app_HvCanvas_delv, 1);
  for_each_live_attack(rt, [&](int32_t a) {
    HvCanvas::AtaDraw(rt, a, 1, 1);
    HvCanvas::AtaDraw(rt, a, 2, 1);
  });
  record_shot_pose(rt, m, side, fired);

  if (sf_app_HvCanvas_show_wait > 0) {
    sf_app_HvCanvas_show_wait -= 1;
    // A wait of 2 raises the flag at the end of the second turn.
    if (sf_app_HvCanvas_show_wait == 0) sf_app_HvCanvas_show_flg = 1;
  }
  key_override(rt, false, 0);
  // Comes last so that the attack passes, animation and countdown above are all stored with the
  // side.
  save_side_context(rt, side);
}

}  // namespace qeb::QEB_NS::pvp
