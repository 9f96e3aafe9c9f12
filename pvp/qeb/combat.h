// The first game's battle run for two sides: the sides' statics swapped in
// and out, the board in either side's view, the combat tick, the time
// freeze, one side's step, the turn start and the custom commit, and the hit
// on the opponent. One copy per build, bound to that build's statics.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/tvrp_codec.h"
#include "pvp/qeb/engine.h"

namespace qeb::QEB_NS::pvp {

// ---- the turn's clock ----

// Ticks of Turn 15, the last turn, before the judge decides.
inline constexpr uint16_t kFinalTurnTicks = 160;
// A turn's start: Turn 15 counts its ticks down from a full gauge, any
// other turn fills the gauge from empty.
void start_turn_countdown(CombatState& c);

// ---- side contexts and board orientation ----

// Writes the side's copy into the statics; the board must already be in the
// side's view.
void load_side_context(DojaRuntime& rt, int side);
// Reads the statics back into the side's copy.
void save_side_context(DojaRuntime& rt, int side);
// Turns the shared board statics into the other side's view.
void mirror_board(DojaRuntime& rt);
void ensure_board_orient(DojaRuntime& rt, int side);
void save_frozen_side(DojaRuntime& rt, int side);
void restore_frozen_sides(DojaRuntime& rt);
void copy_muteki_to_tmp(DojaRuntime& rt);
// The plain fields a side's copy carries to one static each and back, in
// the record's order (the folder, the freeze powers and the gauge speed
// travel their own ways).
struct SideMirror {
  const char* name;
  int32_t SideContext::*field;
  int32_t* value;
};
const SideMirror* side_mirrors(size_t& count);

// The folder's used flags as a 30-bit mask, and back (which also sets the
// folder's count of chips left).
uint32_t read_folder_used_mask(DojaRuntime& rt, int32_t folder);
void write_folder_used_mask(DojaRuntime& rt, int32_t folder, uint32_t mask);

// ---- combat tick ----

// One turn of both sides from their key masks; the tick that the driver,
// the resimulation and the suites run.
void step_combat_tick(DojaRuntime& rt, int32_t canvas, uint32_t input0, uint32_t input1);
// The tick as resimulate_from takes it.
inline TickTarget combat_tick_target(DojaRuntime& rt, int32_t canvas) { return TickTarget{rt, canvas, &step_combat_tick}; }

void run_side_attacks(DojaRuntime& rt, int side);
void end_all_attacks(DojaRuntime& rt);
void end_tracked_attack(DojaRuntime& rt);

// What the loaded side's current chip is as a time-freeze chip.
struct TfChipInfo {
  int32_t tip_id = 0;
  int32_t kind = 0;
  int32_t waza = 0;
  int32_t duration = 0;
  int32_t mark = 0;
  int32_t elem = 0;
};
bool get_tf_chip_info(DojaRuntime& rt, TfChipInfo& out);
bool build_tf_record(DojaRuntime& rt, int side, bool end_tracked, TfRecord& record, int32_t& delay);
bool try_counter_freeze(DojaRuntime& rt, TfRecord& r, uint32_t newpress, int o);

// ---- time freeze ----

void run_time_freeze_step(DojaRuntime& rt, int32_t canvas, int s);

// Makes `side` the acting side: its view of the board and its statics.
inline void enter_side(DojaRuntime& rt, PvpMatchState& m, int side) {
  m.active_side = side;
  ensure_board_orient(rt, side);
  load_side_context(rt, side);
}

// The freeze record of a counter trap of `element` that `owner` springs:
// trap chips 115..118 by element, no technique, no bonus, locked to traps.
inline TfRecord counter_trap_record(int owner, int32_t element, uint8_t state, uint8_t cnt, uint16_t flags) {
  TfRecord r;
  r.tf_state = state;
  r.tf_owner = static_cast<uint8_t>(owner);
  r.tf_tip_id = static_cast<int16_t>(114 + element);
  r.tf_waza = -1;
  r.tf_bonus = 0;
  r.tf_cnt = cnt;
  r.tf_elem = static_cast<uint8_t>(element);
  r.tf_flags = flags;
  r.trap_lock = 1;
  return r;
}

// ---- side step ----

void step_side(DojaRuntime& rt, int side, uint32_t keys);
void sync_opponent_as_enemy(DojaRuntime& rt, int side);
void update_lost_hp_chip_power(DojaRuntime& rt);
int32_t sum_mine_charges(DojaRuntime& rt);
int32_t buffered_buster_element(DojaRuntime& rt);
void set_nondim_hud(DojaRuntime& rt, SideContext& c, int32_t chip, int32_t bonus);
bool trigger_trap_by_chip(DojaRuntime& rt, int side, const SideContext& opp);
bool trigger_trap_by_buster(DojaRuntime& rt, int side, const SideContext& opp, int32_t element);
void trigger_counter_trap(DojaRuntime& rt, int side, int32_t element);
void start_time_freeze(DojaRuntime& rt, int side, const TfRecord& record, int32_t delay);
void strip_opponent_barrier(DojaRuntime& rt, int32_t attack, SideContext& opp);
// Every live attack object of the loaded side acts (AtaAction in `mode`).
void attack_action_pass(DojaRuntime& rt, PvpMatchState& m, int32_t mode);
// Every live attack object of the loaded side that stands on the board (or
// carries no mark) hits, and a hit strips the opponent's barrier.
void attack_hit_pass(DojaRuntime& rt, PvpMatchState& m, SideContext& opp);

// ---- turn start and custom commit ----

// The window's dealt entries and folder slots, and which slots are picked.
struct WindowSlots {
  int32_t entry[10];
  int32_t folder_slot[10];
  uint32_t picked = 0;
};
WindowSlots capture_window_slots(DojaRuntime& rt);
// After the game's compaction of the window (OK, ADD, a forced commit) the
// folder slots follow the entries they belong to; any other change of the
// window leaves them alone.
void follow_window_compaction(DojaRuntime& rt, const WindowSlots& before);

// Opens the local side's custom screen for the next round. The fighter
// palette and the backdrop are the renderer's and are not drawn here.
void begin_custom_turn(DojaRuntime& rt, int32_t canvas);
tovra::CustomCommit build_custom_commit(DojaRuntime& rt);
void apply_custom_commit(DojaRuntime& rt, int side, const tovra::CustomCommit& c);
void sanitize_custom_hand(DojaRuntime& rt, uint32_t& mask);
uint32_t custom_window_mask(DojaRuntime& rt);
// The custom window's slot i as the folder slot it was dealt from, counted
// from 1 (1..30); -1 when the slot is empty.
int32_t custom_window_slot(DojaRuntime& rt, int32_t i);

// ---- hit hook ----

// A hit on an enemy during a combat tick: -1 declines (the game's own code
// goes on), else the result the game's hit method returns.
int32_t pvp_hit_fighter_hook(DojaRuntime& rt, int32_t target, int32_t kind, int32_t damage, int32_t element);
// Makes the game's enemy hit method ask pvp_hit_fighter_hook first (the
// combat tick does it too).
void install_hit_hook();

}  // namespace qeb::QEB_NS::pvp
