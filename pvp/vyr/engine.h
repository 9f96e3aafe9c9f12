// The second game's battle run for two sides, one copy per build bound to
// that build's statics: the match record, the sides' statics swapped in and
// out, the board in either side's view, the field objects' owners, the
// arena's objects and the state digest.
#pragma once
#include <array>
#include <cstdint>

#include "games/vyr/build.h"
#include "net/pvp_session.h"
#include "net/tvrp_codec.h"
#include "pvp/vyr/match_records.h"
#include "runtime/doja_runtime.h"

namespace vyr::VYR_NS::pvp {

using namespace vyr::pvp_records;
using tovra::DojaRuntime;

// The one match record of this build.
PvpMatchState& pvp_match();
// A match's end: the combat state, the phase, the counters and the series
// back to their defaults; the local side, the seed, the builds, the rings
// and the slots kept.
void reset_match_round_state(PvpMatchState& m);
// A new combat segment from the present tick: the slots and the turn log
// emptied, the cursors at the present, the opponent's first inputs
// predicted from how it stood, the gauge of the turn.
void reset_round_rollback_buffers(DojaRuntime& rt);

// ---- side contexts and the board's view ----

// Copies side s's context into the game's statics and objects; allocates
// nothing and mirrors nothing.
void load_side_context(DojaRuntime& rt, int side);
// Copies the game's statics and objects back into side s's context.
void save_side_context(DojaRuntime& rt, int side);
// How many side loads so far read the whole chip table, and how many only
// the chips reached since the load before.
struct ChipTableLoads {
  uint64_t whole = 0, watched = 0;
};
ChipTableLoads chip_table_loads();
// Turns the shared board and the active field objects into the other
// side's view and toggles board_orient.
void mirror_board(DojaRuntime& rt);
// Occupant marks and the opponent proxy ene[0] for the view of `side`.
void apply_side_panel_marks(DojaRuntime& rt, int side);
// Mirror when needed, load, mark: what every step acting as `side` starts with.
void switch_to_side(DojaRuntime& rt, int side);

// The folder's used flags as a 30-bit mask, and back.
uint32_t read_folder_used_mask(DojaRuntime& rt, int32_t folder);
void write_folder_used_mask(DojaRuntime& rt, int32_t folder, uint32_t mask);

// ---- field objects ----

void record_okimono_active(DojaRuntime& rt, uint8_t out[6]);
void mark_okimono_owners(DojaRuntime& rt, int side, const uint8_t before[6]);
void swap_okimono_slots(DojaRuntime& rt);

// Swaps the field-object slots 0..1 with 2..3 on entry when armed, and back
// on exit: side 1's steps run with its own objects in slots 0 and 1.
class OkimonoSwapScope {
 public:
  OkimonoSwapScope(DojaRuntime& rt, bool armed) : rt_(rt), armed_(armed) {
    if (armed_) swap_okimono_slots(rt_);
  }
  ~OkimonoSwapScope() {
    if (armed_) swap_okimono_slots(rt_);
  }
  OkimonoSwapScope(const OkimonoSwapScope&) = delete;
  OkimonoSwapScope& operator=(const OkimonoSwapScope&) = delete;

 private:
  DojaRuntime& rt_;
  bool armed_;
};

// Whether side 1's steps run with the field-object slots swapped.
bool okimono_swap_applies(DojaRuntime& rt);

// ---- the arena ----

// The chip table's powers as the arena found them, restored on every load.
void cache_chip_info(DojaRuntime& rt);
// Creates what is missing of the panels, field objects, enemies, the
// fighter and the attack objects, and resets them.
void create_pvp_panels(DojaRuntime& rt);
// The folder's 30 entries in the order both peers derive from the seed;
// a tracked folder position follows its chip.
void shuffle_folder(std::array<uint32_t, 30>& folder, int32_t& tracked, bool tracking, int side, uint32_t seed);
// The lowest heap reference of the battle's objects.
uint64_t compute_heap_watermark(DojaRuntime& rt, int32_t canvas);

// ---- fighter builds and chip codings ----

// A chip id 1..270 with a record in the chip table.
bool is_valid_chip_id(DojaRuntime& rt, int32_t tid);
// The chip-entry table's entry (id << 8 | code) at a chip index, -1 when it
// does not decode.
int32_t decode_chip_entry(DojaRuntime& rt, int32_t index);
int32_t default_chip_index(DojaRuntime& rt);
// The chip index of a folder entry (id << 8 | code): the same code first,
// else the same chip, else the default.
int32_t chip_entry_to_index(DojaRuntime& rt, uint32_t entry);
tovra::FighterBuild sanitize_vyr_build(DojaRuntime& rt, const tovra::FighterBuild& build);
// Side `side`'s context as the build starts a game.
void apply_fighter_build_to_side(DojaRuntime& rt, int side, const tovra::FighterBuild& build);

// Sets up the arena for a new game of the match: the chip cache, the
// pictures and the map, the arena's objects, the builds of both sides with
// their shuffled folders, the heap watermark, and the local side loaded.
// `session` may be null (no relay).
void init_pvp_battle_arena(DojaRuntime& rt, int32_t canvas, const tovra::PvpSession* session);

// ---- rollback slots ----

// The live state into the slot of `turn`, with the inputs it
// is run with and its digest.
void save_rollback_slot(DojaRuntime& rt, PvpMatchState& m, uint32_t turn, int32_t input0, int32_t input1,
                        uint8_t predicted, uint16_t hash);
// The slot's state back; false when the slot holds another tick. The frame
// clock and the queued sound effects stay the present's.
bool restore_rollback_slot(DojaRuntime& rt, PvpMatchState& m, uint32_t turn);

// ---- the winner ----

// The winner after a tick: a side at 0 hp loses (both: a draw); on turn 15
// once its countdown ran out and no freeze holds, the time-out judges by hp,
// then by damage dealt, and sets ended_by_judge. Otherwise the winner stays.
void update_winner(VyrCombatState& c, bool freeze_active);

// ---- the combat tick ----

// The game's attack slots: the object in slot i (0 for none or out of reach),
// how many slots are read, and whether an attack object is live.
int32_t ata_at(DojaRuntime& rt, int32_t i);
int32_t ata_count(DojaRuntime& rt);
bool ata_active(DojaRuntime& rt, int32_t a);
// The loaded side's hand chip at index k, 0 when the index or the hand is out
// of reach.
int32_t hand_chip(DojaRuntime& rt, int32_t k);
// A trap's strike when its owner armed none.
inline constexpr int32_t kDefaultTrapPower = 100;
// The player's and the live attacks' draws in `mode`, which only move their
// animations on: nothing reaches the screen or the speaker, and what they
// allocate is dropped. Nothing is drawn while the game has no screen.
void move_animations_on(DojaRuntime& rt, int32_t mode);
// One tick of both fighters from the two input words of the tick.
void step_combat_tick(DojaRuntime& rt, uint32_t input0, uint32_t input1);
void step_side_input(DojaRuntime& rt, int side, uint32_t input);
void step_side_chip(DojaRuntime& rt, int side);
void step_side_actions(DojaRuntime& rt, int side);
// The loaded side's charge shot ended and its charge dropped.
void cancel_charge_shot(DojaRuntime& rt);
// Ends the buster shots that no held charge keeps.
void clear_stray_buster_attacks(DojaRuntime& rt);
void note_chip_use(DojaRuntime& rt, VyrSideContext& s, int32_t tip, int32_t extra);
// A game method may raise the gauge during a step; it never lowers it.
void gauge_pick_up(VyrCombatState& c);
// The hit pass of the loaded side's live attack objects that take part (on
// the board, or not bound to it), the side's view and marks back after each.
void run_attack_hit_pass(DojaRuntime& rt, int side);

// ---- the time freeze ----

// The freeze counter and length the game reads, from the top entry of the
// freeze stack; the decrement flag reads the top's timer one tick back.
struct FreezeStatics {
  int32_t cnt = 0;
  int32_t len = 0;
};
FreezeStatics time_freeze_statics(const VyrCombatState& c, bool decrement);
// Sets the game's freeze_cnt and freeze_len statics from time_freeze_statics.
void sync_time_freeze_statics(const VyrCombatState& c, bool decrement);

// What the chip table says of a chip: its freeze length (above 0 for a chip
// that stops time), its attribute and its special mark.
struct ChipInfo {
  int32_t power = 0;
  int32_t attribute = 0;
  int32_t special = 0;
};
// True for a chip that stops time; zeros for an id outside the table.
bool lookup_chip_info(DojaRuntime& rt, int32_t tid, ChipInfo& out);
// Tried for each living side before the input steps: true when its chip
// started a freeze or countered one, and the fighters do nothing more.
bool try_time_freeze_chip(DojaRuntime& rt, int side, uint32_t input);
// A new freeze with `entry` as its only entry, both sides' actions captured.
void start_time_freeze(int side, const VyrTimeFreezeEntry& entry);
void capture_time_freeze_side(int side);
// Side `side` answers `frozen`'s freeze with a freeze chip of its own.
bool start_counter_freeze(DojaRuntime& rt, int side, int frozen, uint32_t input, bool needs_new_press);
// Fires the defender's armed trap when `kind` is the one it waits for.
void trigger_counter_trap(DojaRuntime& rt, int attacker, int32_t kind);
// The trap's strike on the opponent of `side`.
void apply_trap_strike(DojaRuntime& rt, int side, int32_t kind, int32_t power);
// One frozen tick: only the top entry's actor steps.
void run_time_freeze_step(DojaRuntime& rt, uint32_t input0, uint32_t input1);
// Ends the side's attack objects that live only as long as the freeze.
void end_freeze_bound_attacks(DojaRuntime& rt, int side);
// The captured actions given back, or dropped for a side hit while frozen.
void restore_time_freeze_sides();

// ---- the hit hook ----

// A hit on the opponent proxy ene[0] during a tick, applied to the defending
// side: the hit's result, or -1 outside a tick and for any other enemy.
int32_t pvp_hit_fighter_hook(DojaRuntime& rt, int32_t ene, int32_t cls, int32_t power, int32_t element);
// Makes the game's enemy hit method ask pvp_hit_fighter_hook first.
void install_hit_hook();
// The attack object of the free slot AtaGet finds from `from`; 0 when none
// is free (AtaGet's 29) or the slot holds no object.
int32_t free_attack(DojaRuntime& rt, int32_t from);

// The tick, the slots and the digest as the shared rollback runs them.
class MatchAdapter : public tovra::pvp::GameAdapter {
 public:
  explicit MatchAdapter(DojaRuntime& rt) : rt_(rt) {}
  uint16_t state_hash() override;
  void save_slot(uint32_t turn, uint32_t input0, uint32_t input1, uint8_t predicted, uint16_t hash) override;
  bool load_slot(uint32_t turn) override;
  uint16_t slot_hash(uint32_t turn) const override;
  void tick(uint32_t input0, uint32_t input1) override;
  bool round_over() const override;
  uint32_t present_turn() const override;

 private:
  DojaRuntime& rt_;
};

// ---- the state digest ----

uint32_t compute_combat_state_hash(const VyrCombatState& c);

}  // namespace vyr::VYR_NS::pvp
