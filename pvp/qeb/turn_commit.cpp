// Each round starts on the game's own custom screen, run locally; what
// enters the shared battle is each side's commit, applied with every field
// held to what the game can take, since the peer's commit is outside input.
#include "games/common/battle_limits.h"
#include "games/qeb/methods.h"
#include "pvp/qeb/combat.h"
#include "runtime/seeded_faults.h"
#include "pvp/qeb/combat_util.h"
#include "runtime/gfx/compositor.h"

namespace qeb::QEB_NS::pvp {

using tovra::games::kFullCustomGauge;
using tovra::games::at;

namespace {

constexpr uint64_t kLocalMultiplier = 0x476D1CE4E5B9ull;
constexpr uint64_t kTurnMultiplier = 0x79B97F4A7C15ull;
constexpr uint64_t kMask48 = 0xFFFFFFFFFFFFull;

// The commit's fields by name (the record keeps them in wire order).
int32_t commit_tip_no(const tovra::CustomCommit& c) { return static_cast<int8_t>(c.bytes[0]); }
// These bytes are read as they stand, 0 to 255, while the hand index above passes through int8_t
// so that 0xFF means -1. The limits are applied later, in apply_custom_commit.
int32_t commit_max_sel(const tovra::CustomCommit& c) { return c.bytes[1]; }
int32_t commit_reg_tip(const tovra::CustomCommit& c) { return c.bytes[2]; }
int32_t commit_sec_cha(const tovra::CustomCommit& c) { return c.bytes[3]; }

int32_t folder0(DojaRuntime& rt) { return entry_or_0(rt, sf_app_HvCanvas_folder, 0); }

// Slot v owns bit v - 1 in the folder masks, so this range must be checked before any shift by v -
// 1.
bool valid_slot(int32_t v) { return v >= 1 && v <= 30; }

// tip[id] when id names an entry of the chip table that exists, else 0.
int32_t tip_entry(DojaRuntime& rt, int32_t id) { return id >= 1 ? entry_or_0(rt, sf_app_HvCanvas_tip, id) : 0; }

// Only the upper end is tested, so i must not be negative. A write past the end is dropped, which
// lets the window arrays differ in length.
void set_if(DojaRuntime& rt, int32_t array, int32_t i, int32_t v) {
  if (i < length_of(rt, array)) at(rt, array, i) = v;
}

// The custom window's slot i as folder slot + 1 (1..30), -1 when empty. The
// game's window holds the dealt chip's folder entry in cus_tip and its
// folder slot in cus_code; the tray and the masks count in folder slots.
int32_t window_value(DojaRuntime& rt, int32_t i) {
  if (i >= length_of(rt, sf_app_HvCanvas_cus_tip) || at(rt, sf_app_HvCanvas_cus_tip, i) < 0) return -1;
  const int32_t slot = entry_or_0(rt, sf_app_HvCanvas_cus_code, i);
  // Code 0 is a real folder slot, so the length test, not the value, tells a missing code from the
  // first slot. Code 4 gives 5; a code of 30 or more gives -1.
  return i < length_of(rt, sf_app_HvCanvas_cus_code) && slot >= 0 && slot <= 29 ? slot + 1 : -1;
}

// Puts folder slot v - 1 (or nothing) into window slot i.
void set_window(DojaRuntime& rt, int32_t i, int32_t v) {
  // The reverse of window_value: v = 5 stores the folder's entry 4, flag 1 and code 4, and any v
  // outside 1 to 30 empties the slot. cus_tip is written without a length test, so the caller must
  // keep i inside it.
  const bool valid = valid_slot(v);
  const int32_t f = folder0(rt);
  const int32_t ent = f > 0 ? Folder_ent(rt, f) : 0;
  at(rt, sf_app_HvCanvas_cus_tip, i) = valid && ent > 0 ? entry_or_0(rt, ent, v - 1) : -1;
  set_if(rt, sf_app_HvCanvas_cus_flg, i, valid ? 1 : 0);
  set_if(rt, sf_app_HvCanvas_cus_code, i, valid ? v - 1 : -1);
}

}  // namespace

int32_t custom_window_slot(DojaRuntime& rt, int32_t i) { return window_value(rt, i); }

uint32_t custom_window_mask(DojaRuntime& rt) {
  uint32_t mask = 0;
  const int32_t n = std::min(length_of(rt, sf_app_HvCanvas_cus_tip), 10);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = window_value(rt, i);
    if (valid_slot(v)) mask |= 1u << (v - 1);
  }
  return mask;
}

// Blanks unusable window slots, then rebuilds the folder's used mask from what the window holds
// plus the caller's mask of consumed chips. That mask is passed by reference and may gain bits
// here.
void sanitize_custom_hand(DojaRuntime& rt, uint32_t& mask) {
  const int32_t cas = sf_app_HvCanvas_cus_tip;
  const int32_t n = length_of(rt, cas);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = window_value(rt, i);
    if (i >= 10 || !valid_slot(v)) {
      at(rt, cas, i) = -1;
      set_if(rt, sf_app_HvCanvas_cus_code, i, -1);
      set_if(rt, sf_app_HvCanvas_cus_flg, i, 0);
    }
  }
  // Taken after the loop above, so that a slot just blanked no longer marks its chip as used.
  const uint32_t w = custom_window_mask(rt);
  const int32_t f = sf_app_HvCanvas_folder > 0 ? folder0(rt) : 0;
  // While one of these conditions holds, chips the folder counts as used but the window no longer
  // shows are added to the caller's mask. With folder bits 0111 and window bits 0001, the mask
  // gains 0110.
  if (sf_app_HvCanvas_cas_cnt > 0 || sf_app_HvCanvas_cus_open_cnt > 0 || sf_app_HvCanvas_scene == 1)
    mask = (mask | (read_folder_used_mask(rt, f) & ~w)) & kFolderMask;
  const uint32_t u = (w | mask) & kFolderMask;
  write_folder_used_mask(rt, f, u);
  if (sf_app_HvCanvas_regu_flg != 0 && f > 0) {
    // The regular chip's flag is dropped when its position is outside 0 to 29 or its chip is
    // already in the window or consumed. The range test also guards the shift.
    const int32_t regular = Folder_regu_pos(rt, f);
    if (regular < 0 || regular > 29 || ((u >> regular) & 1u) != 0) sf_app_HvCanvas_regu_flg = 0;
  }
}

void begin_custom_turn(DojaRuntime& rt, int32_t canvas) {
  PvpMatchState& m = pvp_match();
  CombatState& c = m.combat;
  reset_turn_state(c);
  m.phase = Phase::CUSTOM_SCREEN;
  c.custom_requested = 0;
  c.custom_round = static_cast<uint16_t>(c.custom_round + 1);
  m.committed = 0;
  m.custom_timer = 480;
  m.last_send_ms = 0;
  // The combat state, statics and heap are captured from side 0's view, before any local change.
  // What follows depends on local_idx, so moving a capture below it would store a state that
  // differs between the peers.
  ensure_board_orient(rt, 0);
  load_side_context(rt, 0);
  m.custom_combat = c;
  capture_game_statics(m.custom_statics);
  m.custom_heap.object_count = 0;
  tovra::pvp::capture_heap_image(rt, m.custom_heap, m.heap_watermark);
  const int local = m.local_idx;
  ensure_board_orient(rt, local);
  load_side_context(rt, local);
  update_lost_hp_chip_power(rt);
  sf_app_Delv_muteki = 0;
  sf_app_Delv_hide = 0;
  sf_app_Delv_bind = 0;
  sync_opponent_as_enemy(rt, local);
  tovra::reset_draw_commands();
  if (sf_app_HvCanvas_rnd > 0) {
    // The seed mixes side, round and match seed, so the two sides draw differently and each round
    // starts afresh. For side 0 the first product is 0, leaving only the round and match terms.
    const uint64_t seed = (static_cast<uint64_t>(static_cast<int64_t>(local)) * kLocalMultiplier) ^
                          (uint64_t{c.custom_round} * kTurnMultiplier) ^ uint64_t{m.match_seed};
    rt.get(sf_app_HvCanvas_rnd).seed = static_cast<int64_t>(seed & kMask48);
  }
  sf_app_HvCanvas_cus_gage = kFullCustomGauge;
  sf_app_HvCanvas_key_push = 0;
  sf_app_HvCanvas_sel_mode = 0;
  sf_app_HvCanvas_sel_pos = 0;
  sf_app_HvCanvas_sel_cnt = 0;
  sf_app_HvCanvas_cas_cnt = 0;
  sf_app_HvCanvas_cus_open_cnt = 0;
  sf_app_HvCanvas_pa_no = -1;
  sf_app_HvCanvas_cus_page = 0;
  sf_app_HvCanvas_cus_key_dir = 0;
  sf_app_HvCanvas_cus_sub = 0;
  // The escape question stays closed: an online battle cannot be fled, and
  // the window must open on the chips at once.
  sf_app_HvCanvas_esc_mode = 0;
  sf_app_HvCanvas_scene = 2;
  // Picks are cleared to -1 because 0 is a valid window slot.
  for (int32_t i = 0; i < length_of(rt, sf_app_HvCanvas_cus_sel); ++i) at(rt, sf_app_HvCanvas_cus_sel, i) = -1;
  const int32_t cas = sf_app_HvCanvas_cus_tip;
  if (cas > 0) {
    // The first round forgets the previous match's tray. Later rounds refill the window from the
    // tray that build_custom_commit stored.
    if (c.custom_round == 1) {
      for (int32_t i = 0; i < 10; ++i) {
        m.tray_tips[i] = -1;
        m.tray_flags[i] = 0;
      }
      if (!tovra::seeded_fault("keep-consumed-mask")) m.local_permanently_consumed_mask = 0;
    }
    const int32_t n = length_of(rt, cas);
    for (int32_t i = 0; i < n; ++i) set_window(rt, i, i < 10 ? m.tray_tips[i] : -1);
  }
  // Used chips that are not back in the window become consumed for good. The window must be
  // refilled first, or chips still waiting in the tray would be counted too: used 1011 with window
  // 0001 adds 1010.
  m.local_permanently_consumed_mask =
      (m.local_permanently_consumed_mask | (static_cast<uint32_t>(c.sides[local].fol_used_mask) & ~custom_window_mask(rt))) &
      kFolderMask;
  // Runs before the deal so the folder's used mask is current when TipDeal is called, and again
  // afterwards so that newly dealt chips are checked and marked as used.
  sanitize_custom_hand(rt, m.local_permanently_consumed_mask);
  HvCanvas::TipDeal(rt, folder0(rt), sf_app_HvCanvas_max_sel);
  HvCanvas::DelvLoad(rt, canvas);
  sanitize_custom_hand(rt, m.local_permanently_consumed_mask);
  if (sf_app_HvCanvas_max_sel <= 0) {
    sf_app_HvCanvas_sel_mode = 1;
    sf_app_HvCanvas_sel_pos = 0;
  }
}

WindowSlots capture_window_slots(DojaRuntime& rt) {
  WindowSlots w;
  for (int32_t i = 0; i < 10; ++i) {
    w.entry[i] = i < length_of(rt, sf_app_HvCanvas_cus_tip) ? at(rt, sf_app_HvCanvas_cus_tip, i) : -1;
    w.folder_slot[i] = i < length_of(rt, sf_app_HvCanvas_cus_code) ? at(rt, sf_app_HvCanvas_cus_code, i) : -1;
  }
  const int32_t n = std::min(sf_app_HvCanvas_sel_cnt, length_of(rt, sf_app_HvCanvas_cus_sel));
  // Slots outside 0 to 9 are ignored, which also keeps the shift within the mask.
  for (int32_t k = 0; k < n; ++k) {
    const int32_t slot = at(rt, sf_app_HvCanvas_cus_sel, k);
    if (slot >= 0 && slot < 10) w.picked |= 1u << slot;
  }
  return w;
}

// Moves the folder codes along after the window's entries have closed up over the picked ones.
// With entries A, B, C and B picked, a window now reading A, C, empty gets the codes of A and C,
// then -1.
void follow_window_compaction(DojaRuntime& rt, const WindowSlots& before) {
  const int32_t n = std::min({length_of(rt, sf_app_HvCanvas_cus_tip), length_of(rt, sf_app_HvCanvas_cus_code), 10});
  int32_t kept[10];
  int32_t k = 0;
  for (int32_t i = 0; i < 10; ++i)
    if (before.entry[i] >= 0 && ((before.picked >> i) & 1u) == 0) kept[k++] = i;
  // Only a window that is exactly the unpicked entries moved down in order.
  for (int32_t j = 0; j < n; ++j) {
    const int32_t now = at(rt, sf_app_HvCanvas_cus_tip, j);
    // The whole window is checked before the first write, so any other arrangement leaves the
    // codes untouched.
    if (j < k ? now != before.entry[kept[j]] : now >= 0) return;
  }
  for (int32_t j = 0; j < n; ++j) at(rt, sf_app_HvCanvas_cus_code, j) = j < k ? before.folder_slot[kept[j]] : -1;
}

tovra::CustomCommit build_custom_commit(DojaRuntime& rt) {
  PvpMatchState& m = pvp_match();
  sanitize_custom_hand(rt, m.local_permanently_consumed_mask);
  const int32_t cas = sf_app_HvCanvas_cus_tip;
  if (cas > 0) {
    const int32_t n = std::min(length_of(rt, cas), 10);
    for (int32_t i = 0; i < 10; ++i) {
      const int32_t v = i < n ? window_value(rt, i) : -1;
      // The tray keeps folder slots, 1 to 30, and begin_custom_turn deals them back into the
      // window next round.
      m.tray_tips[i] = valid_slot(v) ? v : -1;
      m.tray_flags[i] = valid_slot(v) ? 1 : 0;
    }
  }
  tovra::CustomCommit c{};
  c.round = round_key(m);
  // This is the index of the last chip, so -1 means an empty hand and travels as 0xFF.
  c.bytes[0] = static_cast<uint8_t>(static_cast<int8_t>(clamp_i(sf_app_Delv_tip_no, -1, 8)));
  c.bytes[1] = static_cast<uint8_t>(clamp_i(sf_app_HvCanvas_max_sel, 0, 10));
  c.bytes[2] = sf_app_HvCanvas_regu_flg != 0 ? 1 : 0;
  c.bytes[3] = static_cast<uint8_t>(clamp_i(sf_app_HvCanvas_sec_cha, 0, 255));
  c.single = static_cast<int16_t>(sf_app_HvCanvas_pa_no);
  const int32_t hand = sf_app_HvCanvas_delv > 0 ? Delv_hand(rt, sf_app_HvCanvas_delv) : 0;
  for (int32_t i = 0; i < 9; ++i) {
    const int32_t chip = entry_or_0(rt, hand, i);
    c.values[i] = chip > 0 ? static_cast<int16_t>(Tip_tid(rt, chip)) : int16_t{-1};
  }
  c.word = read_folder_used_mask(rt, folder0(rt));
  return c;
}

// Works on the live statics between load_side_context and the save at the end; without that save
// the hand and limits set here would not reach the side's context.
void apply_custom_commit(DojaRuntime& rt, int side, const tovra::CustomCommit& c) {
  PvpMatchState& m = pvp_match();
  SideContext& s = m.combat.sides[side];
  load_side_context(rt, side);
  s.nondim_tip = -1;
  s.nondim_power = -1;
  s.nondim_bonus = 0;
  s.nondim_ticks = 0;
  m.combat.tf_saved[side] = TfSavedAction{};
  // The byte cannot be negative, so only the upper limit is needed: 200 becomes 10.
  sf_app_HvCanvas_max_sel = std::min(commit_max_sel(c), 10);
  sf_app_HvCanvas_regu_flg = commit_reg_tip(c) != 0 ? 1 : 0;
  sf_app_HvCanvas_sec_cha = std::min(commit_sec_cha(c), 3);
  sf_app_HvCanvas_pa_no = c.single >= 1 && tip_entry(rt, c.single) > 0 ? c.single : -1;

  const int32_t hand = Delv_hand(rt, sf_app_HvCanvas_delv);
  const int32_t hand_len = length_of(rt, hand);
  const int32_t empty = entry_or_0(rt, sf_app_HvCanvas_tip, 0);
  // The whole hand is first filled with chip table entry 0, so slots beyond the stored chips keep
  // nothing from the previous round.
  for (int32_t i = 0; i < hand_len; ++i) at(rt, hand, i) = empty;
  // A last index becomes a count: -1 gives 0 and 8 gives 9. Larger values are held to 8 first.
  const int32_t k = clamp_i(commit_tip_no(c), -1, 8) + 1;
  const int32_t n = std::min({k, hand_len, 9});
  int32_t stored = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t chip = tip_entry(rt, c.values[i]);
    // Ids without a table entry are skipped and the rest close up, so tip_no is counted from what
    // was stored. If the second of three ids is unknown, two chips are kept and tip_no is 1.
    if (chip > 0) at(rt, hand, stored++) = chip;
  }
  sf_app_Delv_tip_no = stored - 1;
  write_folder_used_mask(rt, folder0(rt), c.word & kFolderMask);
  sf_app_Delv_tip_wait = 0;
  sf_app_Delv_tip_req = -1;
  sf_app_Delv_tip_id = -1;
  const int32_t plus = sf_app_Delv_atk_bonus;
  if (sf_app_Delv_tip_no >= 0) {
    HvCanvas::TipNext(rt, sf_app_HvCanvas_delv);
  } else {
    sf_app_Delv_next_tip = 0;
    if (length_of(rt, plus) >= 1) at(rt, plus, 0) = 0;
  }
  // Comes after TipNext so that bonuses it may have set are limited as well; 1500 becomes 999 and
  // -5 becomes 0.
  for (int32_t i = 0; i < std::min(length_of(rt, plus), 5); ++i) at(rt, plus, i) = clamp_i(at(rt, plus, i), 0, 999);
  save_side_context(rt, side);
}

}  // namespace qeb::QEB_NS::pvp
