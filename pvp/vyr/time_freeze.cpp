// The time freeze of the two-sided battle. The game's own freeze counter
// knows one player, so the engine keeps the freeze as a small stack of
// entries in the combat state: a chip freeze, a counter freeze on top of it,
// a trap strike pushed on either. While it holds, only the top entry's actor
// steps; the other fighter's interrupted action is captured at the start and
// given back (or dropped when it was hit) at the end. The attack, object and
// player methods see the freeze through the freeze counter and length
// statics, which follow the top entry.
#include <algorithm>

#include "games/common/keys.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "pvp/common/heap_image.h"
#include "pvp/vyr/engine.h"
#include "pvp/vyr/combat_util.h"
#include "runtime/seeded_faults.h"

namespace vyr::VYR_NS::pvp {

using namespace vyr::pvp_util;

namespace {

// The chip's special mark in the action kind of its parameter triple.
constexpr int32_t kSpecialActionKind = 90;
// In state 1 the opening entry waits out timer values 0 to 14, acts at 15, and has these ticks
// added to its duration when the end is tested.
constexpr int32_t kLeadIn = 15;
// Added to the chip's power to give the entry's duration: power 40 gives 63 acting ticks, or 78
// steps with the lead-in.
constexpr int32_t kChipExtraTicks = 23;
// How long a sprung counter trap's time freeze lasts, alone and queued
// behind another freeze.
constexpr int32_t kCounterTrapFreezeTicks = 17;
// A queued trap begins in state 3, where no lead-in is added, so 32 here equals the 17 + 15 steps
// that a lone trap takes.
constexpr int32_t kStackedCounterTrapFreezeTicks = 32;
// A counter entry's cut-in lasts 14 ticks; its window ends at 28.
constexpr int32_t kCutInTicks = 14;
// The timer is raised before it is compared with this, so 28 is the last value that a step can see
// in state 2.
constexpr int32_t kCounterEnd = 29;
constexpr int32_t kTrapPose = 6;
constexpr int32_t kFlagSpecial = 2;

// Tells whether the other side may still answer the top entry. Only a chip entry (kind 0) can be
// countered, at timer 0 to 14 of the opening lead-in or 14 to 28 of a counter entry. The depth
// limit refuses a counter once the stack is full.
bool counter_window_open(const VyrCombatState& c) {
  const int32_t n = c.freeze_depth;
  if (n < 1 || n > kFreezeQueue - 1) return false;
  const VyrTimeFreezeEntry& top = c.freeze_queue[n - 1];
  if (top.kind != 0) return false;
  return (c.freeze_state == 1 && top.timer < kLeadIn) ||
         (c.freeze_state == 2 && top.timer >= kCutInTicks && top.timer < kCounterEnd);
}

// The flag outlives the lookup in the entry: it decides later whether a resumed actor keeps its
// pose.
int32_t entry_flags(const ChipInfo& info) { return info.special != 0 ? kFlagSpecial : 0; }

// Spends the hand's chip when the freeze is created, not when the chip acts. Callers read the
// chip's bonus and element first, because the index has moved on afterwards. An index outside 0 to
// 4 leaves everything as it was.
void advance_hand_after_chip(DojaRuntime& rt) {
  if (sf_app_Delv_tip_no < 0 || sf_app_Delv_tip_no > 4) return;
  sf_app_Delv_tip_no -= sf_app_Delv_tip_num;
  sf_app_HvCanvas_plus_add = 0;
  if (sf_app_HvCanvas_delv > 0) HvCanvas::TipNext(rt, sf_app_HvCanvas_delv);
  sf_app_Delv_use_tid = -1;
  sf_app_Delv_tip_used = 1;
}

// The trap pose of a side's context put back to idle.
void clear_trap_pose(VyrSideContext& s) {
  s.ani_id = 0;
  s.ani_frame = 0;
  // While chip_ata names a running chip attack (0 or above) the lock stays in place.
  if (s.chip_ata < 0) s.ani_lock = 0;
}

// The acting side put back on leaving, however the step ends.
struct ActiveSide {
  PvpMatchState& m;
  int32_t kept;
  // Only the active_side index is kept and put back. The side loaded into the statics and the
  // board's orientation stay as the scope left them, so callers that need another side must switch
  // again.
  ActiveSide(PvpMatchState& mm, int side) : m(mm), kept(mm.active_side) { m.active_side = side; }
  ~ActiveSide() { m.active_side = kept; }
};

// The chip of a chip entry used by the loaded actor: its own hand, index,
// bonus and pose kept around the use, so that the freeze's chip acts without
// costing the hand a second chip.
void use_entry_chip(DojaRuntime& rt, const VyrTimeFreezeEntry& e, bool resumed_state) {
  const int32_t delv = sf_app_HvCanvas_delv;
  const int32_t tips = sf_app_HvCanvas_tip;
  // An index outside the chip table becomes 0, which leads to the plain use of the current hand
  // below.
  const int32_t chip = e.tid > 0 && e.tid < length_of(rt, tips) ? entry_or_0(rt, tips, e.tid) : 0;
  const int32_t hand = delv > 0 ? Delv_parts(rt, delv) : 0;
  if (delv <= 0) return;
  if (length_of(rt, hand) < 1 || chip <= 0) {
    HvCanvas::TipUse(rt, delv, 1);
    HvCanvas::DelvMove(rt, delv);
    return;
  }
  // Everything the borrowed use may disturb is read before the first write, since the statics are
  // the sole copy of the loaded actor's state here.
  const int32_t idx = sf_app_Delv_tip_no, step = sf_app_Delv_tip_num, aux = sf_app_HvCanvas_plus_add;
  const int32_t info0 = entry_or_0(rt, sf_app_HvCanvas_tip_st, 0), hand0 = elem(rt, hand, 0);
  const int32_t lock = sf_app_Delv_joutai, wait = sf_app_Delv_tip_wait, bind = sf_app_Delv_bind_cnt;
  const int32_t move = sf_app_Delv_move_cmd, ani = sf_app_Delv_ani_id, frame = sf_app_Delv_ani_cnt;
  const int32_t stun = sf_app_Delv_stun_cnt, drawn = Delv_ani_frame(rt, delv);
  // An ordinary chip that starts in state 4 must not break the pose its actor was locked in; a
  // special chip may replace it.
  const bool hold = resumed_state && lock != 0 && (e.flags & kFlagSpecial) == 0;
  // Lock, wait, bind and move command are zeroed for the use, and index and step point at hand
  // slot 0, where the entry's chip is placed.
  sf_app_Delv_joutai = 0;
  sf_app_Delv_tip_wait = 0;
  sf_app_Delv_bind_cnt = 0;
  sf_app_Delv_move_cmd = 0;
  sf_app_Delv_tip_no = 0;
  sf_app_Delv_tip_num = 0;
  const bool has_info = length_of(rt, sf_app_HvCanvas_tip_st) > 0;
  // The bonus recorded when the entry was made replaces the current one for this use, because the
  // hand has advanced since then.
  if (has_info) elem(rt, sf_app_HvCanvas_tip_st, 0) = e.value;
  elem(rt, hand, 0) = chip;
  HvCanvas::TipUse(rt, delv, 1);
  // The hand, index, step and bonus must be back before DelvMove runs, so that the move works on
  // the actor's real hand.
  elem(rt, hand, 0) = hand0;
  sf_app_Delv_tip_no = idx;
  sf_app_Delv_tip_num = step;
  sf_app_HvCanvas_plus_add = aux;
  if (has_info) elem(rt, sf_app_HvCanvas_tip_st, 0) = info0;
  HvCanvas::DelvMove(rt, delv);
  // The longer of the kept and the new counter wins: a kept wait of 5 against a new 12 gives 12,
  // and against 0 stays 5.
  sf_app_Delv_tip_wait = std::max(sf_app_Delv_tip_wait, wait);
  sf_app_Delv_bind_cnt = std::max(sf_app_Delv_bind_cnt, bind);
  sf_app_Delv_move_cmd = move;
  if (hold) {
    sf_app_Delv_joutai = lock;
    sf_app_Delv_ani_id = ani;
    sf_app_Delv_ani_cnt = frame;
    sf_app_Delv_stun_cnt = stun;
    Delv_ani_frame(rt, delv) = drawn;
  }
}

// The last entry ended: the bound attacks gone, the statics clear, the
// captured actions given back and the stack empty.
void end_time_freeze(DojaRuntime& rt, VyrCombatState& c) {
  // Read before the queue is cleared. It matters only to the seeded fault below, which leaves
  // bound attacks alive when the bottom entry is special.
  const bool summon = (c.freeze_queue[0].flags & kFlagSpecial) != 0;
  if (!(summon && tovra::seeded_fault("summon-keeps-bound-attacks"))) {
    end_freeze_bound_attacks(rt, 0);
    end_freeze_bound_attacks(rt, 1);
  }
  sf_app_HvCanvas_stop_cnt = 0;
  sf_app_HvCanvas_stop_time = 0;
  sf_app_HvCanvas_stop_flg = 0;
  // Has to run before the captured sides are cleared further down, as it skips any side whose
  // captured mark is 0.
  restore_time_freeze_sides();
  c.freeze_state = 0;
  c.freeze_depth = 0;
  for (VyrTimeFreezeEntry& e : c.freeze_queue) e = VyrTimeFreezeEntry{};
  for (VyrTimeFreezeSide& s : c.freeze_sides) s = VyrTimeFreezeSide{};
  for (int s = 0; s < 2; ++s) {
    c.freeze_saved_muteki[s] = 0;
    c.freeze_saved_flash[s] = 0;
  }
  c.cutin_frame = -1;
  // 255 stands for no frozen target; real targets are sides 0 and 1.
  c.freeze_target = 255;
}

// The top entry ended with more below it: its actor's chip or trap pose let
// go and the entry below resumed.
void pop_time_freeze(DojaRuntime& rt, VyrCombatState& c, int x) {
  const VyrTimeFreezeEntry ended = c.freeze_queue[c.freeze_depth - 1];
  end_freeze_bound_attacks(rt, x);
  VyrSideContext& s = c.sides[x];
  // muteki_next was set to the counter's value at the start of the freeze, so ticks spent acting
  // are given back: 12 at the start and 3 now gives 12 again.
  s.muteki_cnt = std::max(s.muteki_cnt, s.muteki_next);
  if (ended.kind == 0) {
    clear_trap_pose(s);
    // The chip has been used, so its request is dropped here and in the captured copy. With the
    // copy left alone, the final restore would bring the request back.
    s.chip_req = -1;
    s.chip_repeat = 0;
    s.chip_wait = -1;
    VyrTimeFreezeSide& r = c.freeze_sides[x];
    if (r.captured != 0) {
      r.chip_req = -1;
      r.chip_repeat = 0;
      r.chip_wait = -1;
      r.ani_id = 0;
      r.ani_frame = 0;
      if (s.chip_ata < 0) r.ani_lock = 0;
      r.hit = 0;
    }
  } else if (ended.kind == 2 && (s.ani_id == kTrapPose || s.ani_lock == kTrapPose)) {
    clear_trap_pose(s);
  }
  c.freeze_depth = static_cast<uint8_t>(c.freeze_depth - 1);
  c.cutin_frame = -1;
  c.freeze_state = 4;
  VyrTimeFreezeEntry& top = c.freeze_queue[c.freeze_depth - 1];
  // An entry that has already acted gets its full duration, so the next step runs once and ends
  // it: 63 becomes 64, which is not below 63. One that was interrupted before acting starts from
  // 0.
  top.timer = top.resumed != 0 ? top.duration : 0;
}

}  // namespace

// Translates the top entry into the counter and length that the game methods read. With no freeze,
// an empty stack or a state above 4 the result is the default value. A chip of duration 63 shows
// length 60, and the length never falls below 20 for chips.
FreezeStatics time_freeze_statics(const VyrCombatState& c, bool decrement) {
  const int n = std::min<int>(c.freeze_depth, kFreezeQueue);
  const int s = c.freeze_state;
  if (s == 0 || n == 0 || s > 4) return {};
  const VyrTimeFreezeEntry& e = c.freeze_queue[n - 1];
  int32_t t = e.timer;
  // Reports the timer one tick back, but not below 0.
  if (decrement && t > 0) t -= 1;
  const int32_t d = e.duration;
  const int32_t short_len = std::max(d - 3, 20);
  // The lead-in shows 1 to 14, with timer 13 and 14 both giving 14.
  if (s == 1 && t < 15) return {std::min(t + 1, 14), short_len};
  // The count runs from 1 to 14 twice: timer 14 starts it again at 1, and timer 28 is capped at
  // 14.
  if (s == 2) return {std::min((t > 13 ? t - 14 : t) + 1, 14), short_len};
  // In state 1 the lead-in is taken off, so timer 15 is acting tick 0; the other states count from
  // 0 already.
  const int32_t acting = std::max(s == 1 ? t - 15 : t, 0);
  // Trap strikes use their own scale: a lone one of duration 17 begins at 15 with length 28.
  if (e.kind == 2) return {acting + 15, d + 11};
  return {acting + 2, short_len};
}

void sync_time_freeze_statics(const VyrCombatState& c, bool decrement) {
  const FreezeStatics f = time_freeze_statics(c, decrement);
  sf_app_HvCanvas_stop_cnt = f.cnt;
  sf_app_HvCanvas_stop_time = f.len;
}

// Fills out from the chip tables and returns true only for a chip with positive power. out is
// reset first, but a false result can still leave some fields filled, so callers must test the
// return value.
bool lookup_chip_info(DojaRuntime& rt, int32_t tid, ChipInfo& out) {
  out = ChipInfo{};
  const int32_t tips = sf_app_HvCanvas_tip;
  if (tid < 1 || tid >= length_of(rt, tips)) return false;
  const int32_t chip = entry_or_0(rt, tips, tid);
  if (chip <= 0) return false;
  out.attribute = Tip_mark(rt, chip);
  const int32_t rec = entry_or_0(rt, sf_app_HvCanvas_waza, Tip_act(rt, chip));
  if (rec <= 0) return false;
  out.power = TblRec_w2_b21(rt, rec);
  // The third value of the record's triple holds the action kind in its low nine bits. Record
  // index 4 reads entry 14, and a value of 602 gives 602 - 512 = 90, which is special.
  const int32_t triple = entry_or_0(rt, sf_app_HvCanvas_tip_dat_a, 3 * TblRec_w2_b12(rt, rec) + 2);
  out.special = (triple & 0x1FF) == kSpecialActionKind ? 1 : 0;
  return out.power > 0;
}

// Copies from the saved side context, not from the statics, so a loaded side must be saved before
// this is called.
void capture_time_freeze_side(int side) {
  VyrCombatState& c = pvp_match().combat;
  const VyrSideContext& s = c.sides[side];
  VyrTimeFreezeSide& r = c.freeze_sides[side];
  r.captured = 1;
  r.chip_req = s.chip_req;
  r.chip_repeat = s.chip_repeat;
  r.chip_wait = s.chip_wait;
  r.move_dir = s.move_dir;
  r.move_total = s.move_total;
  r.charge_cnt = s.charge_cnt;
  r.ani_id = s.ani_id;
  r.ani_frame = s.ani_frame;
  r.ani_lock = s.ani_lock;
  r.hit = 0;
}

// Opens a freeze with one entry in state 1. Both sides are captured from their contexts here, so
// callers save the acting side first, with its hand already advanced.
void start_time_freeze(int side, const VyrTimeFreezeEntry& entry) {
  VyrCombatState& c = pvp_match().combat;
  c.freeze_state = 1;
  c.freeze_depth = 1;
  VyrTimeFreezeEntry& e = c.freeze_queue[0];
  e = entry;
  e.actor = static_cast<uint8_t>(side);
  e.started = 0;
  e.resumed = 0;
  e.timer = 0;
  c.freeze_queue[1] = VyrTimeFreezeEntry{};
  c.cutin_frame = -1;
  c.freeze_target = 255;
  capture_time_freeze_side(0);
  capture_time_freeze_side(1);
  for (int s = 0; s < 2; ++s) {
    VyrSideContext& ctx = c.sides[s];
    c.freeze_saved_muteki[s] = ctx.muteki_cnt;
    c.freeze_saved_flash[s] = ctx.hit_flash;
    // Presets the floor that pop and restore apply to the counter later.
    ctx.muteki_next = ctx.muteki_cnt;
    ctx.note_timer = 0;
  }
}

// Turns a fresh Select press into a freeze, or into a counter if one is already running, and
// returns true when either was set up. A side with a pending request, a lock, a running chip
// attack or an action count is refused.
bool try_time_freeze_chip(DojaRuntime& rt, int side, uint32_t input) {
  PvpMatchState& m = pvp_match();
  VyrCombatState& c = m.combat;
  const VyrSideContext& ctx = c.sides[side];
  if ((input & tovra::games::keys::kSelect) == 0 || (ctx.last_input & tovra::games::keys::kSelect) != 0) return false;
  if (ctx.hand_idx < 0 || ctx.hand_idx > 4 || ctx.chip_wait >= 0 || ctx.chip_req >= 0 || ctx.ani_lock != 0 ||
      ctx.chip_ata >= 0 || ctx.action_cnt >= 1 || ctx.action_cnt2 >= 1)
    return false;
  if (c.board_orient != side) mirror_board(rt);
  load_side_context(rt, side);
  const int32_t chip = hand_chip(rt, sf_app_Delv_tip_no);
  if (chip <= 0 || Tip_tid(rt, chip) < 1) return false;
  ChipInfo info;
  if (!lookup_chip_info(rt, Tip_tid(rt, chip), info)) return false;
  if (c.freeze_state != 0) {
    // The max keeps the index at 0 when a state is set with an empty stack; the window check then
    // refuses.
    const VyrTimeFreezeEntry& top = c.freeze_queue[std::max<int>(c.freeze_depth, 1) - 1];
    if (!counter_window_open(c) || top.actor == side) return false;
    return start_counter_freeze(rt, side, top.actor, input, true);
  }
  VyrTimeFreezeEntry e;
  e.actor = static_cast<uint8_t>(side);
  e.tid = Tip_tid(rt, chip);
  e.kind = 0;
  e.aux = 0;
  e.timer = 0;
  e.duration = info.power + kChipExtraTicks;
  // Bonus and, below, element are taken while the chip is still the current one.
  e.value = entry_or_0(rt, sf_app_HvCanvas_tip_st, 0);
  e.flags = static_cast<int16_t>(entry_flags(info));
  const int32_t trap = Tip_elem(rt, chip);
  advance_hand_after_chip(rt);
  save_side_context(rt, side);
  start_time_freeze(side, e);
  // Comes after the freeze is open, so the trap is stacked on the chip and strikes first. The pop
  // then resumes the chip in state 4 from timer 0, without its lead-in.
  if (trap >= 1 && trap <= 4 && trap == c.sides[1 - side].trap_kind) trigger_counter_trap(rt, side, trap);
  return true;
}

// Pushes the other side's chip as a counter entry in state 2. On success that chip is spent from
// the hand; every refusal comes before the hand or the stack is changed.
bool start_counter_freeze(DojaRuntime& rt, int side, int frozen, uint32_t input, bool needs_new_press) {
  VyrCombatState& c = pvp_match().combat;
  const VyrSideContext& ctx = c.sides[side];
  // The step passes false, so a Select that is still held counts there, while the chip path
  // demands a new press.
  const uint32_t pressed = needs_new_press ? input & ~ctx.last_input : input;
  if ((pressed & tovra::games::keys::kSelect) == 0) return false;
  if (ctx.hand_idx < 0 || ctx.hand_idx > 4 || ctx.hp <= 0 || ctx.chip_ata >= 0) return false;
  const int32_t tid = ctx.hand_tids[static_cast<size_t>(ctx.hand_idx)];
  if (c.board_orient != side) mirror_board(rt);
  load_side_context(rt, side);
  ChipInfo info;
  if (!lookup_chip_info(rt, tid, info)) return false;
  const int32_t value = entry_or_0(rt, sf_app_HvCanvas_tip_st, 0);
  advance_hand_after_chip(rt);
  // With two entries the lower one is discarded and the countered entry takes its place, so the
  // depth stays 2.
  if (c.freeze_depth > 1) c.freeze_queue[0] = c.freeze_queue[1];
  VyrTimeFreezeEntry e;
  e.actor = static_cast<uint8_t>(side);
  e.tid = tid;
  e.kind = 0;
  e.value = value;
  e.flags = static_cast<int16_t>(entry_flags(info));
  e.timer = 0;
  e.duration = info.power + kChipExtraTicks;
  e.started = 0;
  c.freeze_queue[1] = e;
  c.freeze_depth = 2;
  c.freeze_target = static_cast<uint8_t>(frozen);
  c.cutin_frame = 0;
  c.freeze_state = 2;
  save_side_context(rt, side);
  return true;
}

// Springs the defender's trap when the attacker's chip has the matching kind. The strike itself
// waits for the entry's turn, unless the stack is full, and the attacker is loaded again at the
// end.
void trigger_counter_trap(DojaRuntime& rt, int attacker, int32_t kind) {
  PvpMatchState& m = pvp_match();
  VyrCombatState& c = m.combat;
  const int defender = 1 - attacker;
  if (kind < 1 || kind > 4 || kind != c.sides[defender].trap_kind) return;
  // The strength is read and the trap disarmed before anything else happens, so one trap cannot
  // spring twice.
  const int32_t armed = c.sides[defender].trap_vals[0];
  c.sides[defender].trap_kind = 0;
  c.sides[defender].trap_armed = 0;
  {
    ActiveSide acting(m, defender);
    switch_to_side(rt, defender);
    // AtaGet hands out slot 29 when nothing is free: such a slot is not taken.
    if (const int32_t a = free_attack(rt, 0); a > 0) {
      HvCanvas::AtaSet(rt, a, 117, sf_app_Delv_delv_x, sf_app_Delv_delv_y, 0, 2);
      // This mark is what ends the attack together with the freeze entry.
      Ata_tf_flg(rt, a) = 1;
    }
    const int32_t power = armed > 0 ? armed : kDefaultTrapPower;
    if (const int32_t a = free_attack(rt, 0); a > 0) {
      HvCanvas::AtaSet(rt, a, kind + 240, 1, -2, 1, 2);
      Ata_mode(rt, a) = 1;
      Ata_pow(rt, a) = power;
      Ata_elem(rt, a) = kind;
    }
    save_side_context(rt, defender);
    VyrTimeFreezeEntry e;
    e.actor = static_cast<uint8_t>(defender);
    e.tid = kind;
    e.kind = 2;
    e.value = power;
    e.duration = kCounterTrapFreezeTicks;
    e.timer = 0;
    e.flags = 0;
    if (c.freeze_state == 0) {
      start_time_freeze(defender, e);
    } else if (c.freeze_depth >= kFreezeQueue) {
      // No slot is left, so the strike lands at once with no entry of its own.
      apply_trap_strike(rt, defender, kind, power);
    } else {
      e.duration = kStackedCounterTrapFreezeTicks;
      c.freeze_queue[c.freeze_depth] = e;
      c.freeze_depth = static_cast<uint8_t>(c.freeze_depth + 1);
      c.freeze_target = static_cast<uint8_t>(attacker);
      c.cutin_frame = -1;
      c.freeze_state = 3;
    }
    switch_to_side(rt, attacker);
  }
}

// Deals the trap's blow from the given side to its opponent. That side is loaded and saved here
// and remains loaded on return.
void apply_trap_strike(DojaRuntime& rt, int side, int32_t kind, int32_t power) {
  if (kind < 1 || kind > 4 || power <= 0) return;
  PvpMatchState& m = pvp_match();
  ActiveSide acting(m, side);
  m.current_ata = 0;
  switch_to_side(rt, side);
  const VyrSideContext& opp = m.combat.sides[1 - side];
  // The opponent's column is mirrored into the striker's view: its own x of 1 is column 4 here.
  const int32_t col = std::clamp(5 - opp.delv_x, 0, 5), row = std::clamp(opp.delv_y, 0, 2);
  const int32_t p = entry_or_0(rt, entry_or_0(rt, sf_app_HvCanvas_panel, row), col);
  if (p > 0) {
    // The doubling must read the panel state before the next line resets it to 1: kind 1 on state
    // 4 turns 100 into 200.
    if (kind == 1 && BtPanel_jou(rt, p) == 4) power *= 2;
    if (BtPanel_jou(rt, p) == 3 || BtPanel_jou(rt, p) == 4) HvCanvas::PanelSet(rt, p, 1, 0);
  }
  const int32_t e = entry_or_0(rt, sf_app_HvCanvas_ene, 0);
  if (e > 0 && Ene_on(rt, e) != 0) HvCanvas::DelvHitChk(rt, e, 1, power, kind);
  save_side_context(rt, side);
}

// Ends one side's active attacks that carry the freeze mark and leaves its other attacks running.
// The side is saved, and stays loaded.
void end_freeze_bound_attacks(DojaRuntime& rt, int side) {
  PvpMatchState& m = pvp_match();
  ActiveSide acting(m, side);
  switch_to_side(rt, side);
  const int32_t n = ata_count(rt);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = ata_at(rt, i);
    if (ata_active(rt, a) && Ata_tf_flg(rt, a) > 0) HvCanvas::AtaEnd(rt, a);
  }
  save_side_context(rt, side);
}

// Gives each captured side its action back, or clears it when the side was hit. Resetting the
// record afterwards makes a second call do nothing.
void restore_time_freeze_sides() {
  VyrCombatState& c = pvp_match().combat;
  for (int side = 0; side < 2; ++side) {
    VyrTimeFreezeSide& r = c.freeze_sides[side];
    if (r.captured == 0) continue;
    VyrSideContext& s = c.sides[side];
    if (r.hit != 0) {
      // Hit while frozen: the action it was about is lost.
      s.chip_req = -1;
      s.chip_repeat = 0;
      s.chip_wait = -1;
      s.move_dir = 0;
      s.move_total = 0;
      s.charge_ata = -1;
      s.charge_cnt = 0;
      s.charge_shot_flag = 0;
      if (s.ani_id == kTrapPose || s.ani_lock == kTrapPose) {
        clear_trap_pose(s);
        if (s.ani_lock == kTrapPose) clear_trap_pose(s);
      }
    } else {
      s.chip_req = r.chip_req;
      s.chip_repeat = r.chip_repeat;
      s.chip_wait = r.chip_wait;
      s.move_dir = r.move_dir;
      s.move_total = r.move_total;
      s.ani_id = r.ani_id;
      s.ani_frame = r.ani_frame;
      if (s.chip_ata < 0) s.ani_lock = r.ani_lock;
      // The trap pose belongs to the freeze, so it is cleared even if it was captured.
      if (s.ani_id == kTrapPose || s.ani_lock == kTrapPose) clear_trap_pose(s);
    }
    s.muteki_cnt = std::max(s.muteki_cnt, s.muteki_next);
    s.muteki_next = 0;
    r = VyrTimeFreezeSide{};
  }
}

// Runs one tick of the freeze: a possible counter first, then either the cut-in or the top actor's
// step, then the timer. Starting a counter uses up the whole tick.
void run_time_freeze_step(DojaRuntime& rt, uint32_t input0, uint32_t input1) {
  PvpMatchState& m = pvp_match();
  VyrCombatState& c = m.combat;
  if (c.freeze_depth < 1) {
    // A state with no entry holds nothing: nothing to run, nothing to give back.
    end_time_freeze(rt, c);
    return;
  }
  sync_time_freeze_statics(c, false);
  const int n = std::min<int>(c.freeze_depth, kFreezeQueue);
  const int x = c.freeze_queue[n - 1].actor == 1 ? 1 : 0;
  const uint32_t in[2] = {input0, input1};
  if (counter_window_open(c) && start_counter_freeze(rt, 1 - x, x, in[1 - x], false)) return;

  VyrTimeFreezeEntry& e = c.freeze_queue[n - 1];
  if (c.freeze_state == 2) {
    // No fighter steps in this state. After 29 steps the entry goes to state 3 with timer 0 and
    // acts on the next tick.
    e.timer += 1;
    if (e.timer < kCutInTicks) {
      c.cutin_frame = std::min(e.timer / 2, 7);
      return;
    }
    c.cutin_frame = -1;
    if (e.timer >= kCounterEnd) {
      e.timer = 0;
      c.freeze_state = 3;
    }
    return;
  }

  {
    m.active_side = x;
    // A refused counter may have left the board turned to the other side, so it is set again for
    // the actor.
    if (c.board_orient != x) mirror_board(rt);
    OkimonoSwapScope swap(rt, x == 1 && okimono_swap_applies(rt));
    uint8_t before[6] = {};
    record_okimono_active(rt, before);
    const int s = c.freeze_state;
    // Each entry acts once, at the point its state sets: after the lead-in, right after the cut-in
    // or on being queued, or on first being resumed.
    const bool starts = e.started == 0 && ((s == 1 && e.timer == kLeadIn) || (s == 3 && e.timer == 0) ||
                                           (s == 4 && e.resumed == 0));
    if (starts) {
      e.started = 1;
      e.resumed = 1;
      m.active_side = x;
      switch_to_side(rt, x);
      if (e.kind == 2) {
        apply_trap_strike(rt, x, e.tid, e.value);
      } else if (e.kind == 0) {
        use_entry_chip(rt, e, s == 4);
        VyrTimeFreezeSide& r = c.freeze_sides[x];
        if (r.captured != 0) {
          // The request captured at the start is now fulfilled; dropping it keeps the end of the
          // freeze from giving it back.
          r.chip_req = -1;
          r.chip_repeat = 0;
          r.chip_wait = -1;
          r.ani_id = 0;
          r.ani_frame = 0;
          r.ani_lock = 0;
        }
      }
      gauge_pick_up(c);
      save_side_context(rt, x);
      mark_okimono_owners(rt, x, before);
      // Recorded again so that the second marking below compares against the state after the chip
      // or strike.
      record_okimono_active(rt, before);
    }
    sync_time_freeze_statics(c, false);
    m.active_side = x;
    switch_to_side(rt, x);
    const uint32_t word = in[x];
    const uint32_t fresh = word & ~c.sides[x].last_input;
    // Only the actor's last input moves on; the frozen side keeps the one it had.
    c.sides[x].last_input = word;
    sf_app_HvCanvas_key_flags = static_cast<int32_t>(word);
    // A fresh Select hides other keys pressed in the same tick.
    sf_app_HvCanvas_key_press = static_cast<int32_t>((fresh & tovra::games::keys::kSelect) != 0 ? tovra::games::keys::kSelect : fresh);
    for (int32_t i = 0; i < ata_count(rt); ++i) {
      const int32_t a = ata_at(rt, i);
      if (ata_active(rt, a)) HvCanvas::AtaAction(rt, a, 0);
    }
    run_attack_hit_pass(rt, x);
    move_animations_on(rt, 0);
    gauge_pick_up(c);
    save_side_context(rt, x);
    mark_okimono_owners(rt, x, before);
  }

  e.timer += 1;
  // The lead-in counts only for the opening entry in state 1: a chip of duration 63 ends when the
  // timer reaches 78, but at 63 in states 3 and 4.
  if (e.timer < e.duration + (c.freeze_state == 1 ? kLeadIn : 0)) return;
  if (c.freeze_depth < 2) {
    end_time_freeze(rt, c);
  } else {
    pop_time_freeze(rt, c, x);
  }
}

}  // namespace vyr::VYR_NS::pvp
