// The game's battle code knows one player: each side's player statics are
// copied in before its methods run and read back afterwards, and the shared
// board is turned into the view of the side that runs. The loaded side
// always stands on columns 0..2; the opponent is the proxy enemy ene[0].
#include <algorithm>
#include <array>
#include <vector>

#include "games/vyr/battle/battle_util.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "pvp/vyr/driver.h"
#include "pvp/vyr/engine.h"
#include "pvp/vyr/combat_util.h"

namespace vyr::VYR_NS::pvp {

using namespace vyr::pvp_util;

namespace {

// The plain copies, both ways, in the order a side is loaded.
struct Mirror {
  int32_t VyrSideContext::*field;
  int32_t* value;
};

const Mirror kHead[] = {
    {&VyrSideContext::max_hp, &sf_app_HvCanvas_max_hp},
    {&VyrSideContext::atk_lv, &sf_app_HvCanvas_ata_lv},
    {&VyrSideContext::charge_lv, &sf_app_HvCanvas_stat_lv},
};

const Mirror kCustom[] = {
    {&VyrSideContext::cus_size, &sf_app_HvCanvas_cus_draw},
    {&VyrSideContext::cus_bonus, &sf_app_HvCanvas_tip_base},
    {&VyrSideContext::soul_val, &sf_app_HvCanvas_soul_val},
    {&VyrSideContext::soul_extra, &sf_app_HvCanvas_redeal_cnt},
};

// The 41 player values.
const Mirror kPlayer[] = {
    {&VyrSideContext::soul_cnt, &sf_app_Delv_soul_cnt},
    {&VyrSideContext::soul_form, &sf_app_HvCanvas_soul_form},
    {&VyrSideContext::delv_x, &sf_app_Delv_delv_x},
    {&VyrSideContext::delv_y, &sf_app_Delv_delv_y},
    {&VyrSideContext::delv_prev_x, &sf_app_Delv_old_x},
    {&VyrSideContext::delv_prev_y, &sf_app_Delv_old_y},
    {&VyrSideContext::delv_dx, &sf_app_Delv_ofs_x},
    {&VyrSideContext::delv_dy, &sf_app_Delv_ofs_y},
    {&VyrSideContext::move_dir, &sf_app_Delv_move_cmd},
    {&VyrSideContext::move_total, &sf_app_Delv_step_cnt},
    {&VyrSideContext::moved_flg, &sf_app_Delv_step_flg},
    {&VyrSideContext::chip_wait, &sf_app_Delv_use_tid},
    {&VyrSideContext::ani_lock, &sf_app_Delv_joutai},
    {&VyrSideContext::chip_ata, &sf_app_HvCanvas_use_ata},
    {&VyrSideContext::hit_flash, &sf_app_Delv_hide_cnt},
    {&VyrSideContext::muteki_cnt, &sf_app_Delv_muteki_cnt},
    {&VyrSideContext::muteki_next, &sf_app_Delv_tmp_muteki_cnt},
    {&VyrSideContext::move_state, &sf_app_Delv_dead_cnt},
    {&VyrSideContext::guard_kind, &sf_app_Delv_guard_pow},
    {&VyrSideContext::guard_ata, &sf_app_Delv_guard_ata},
    {&VyrSideContext::barrier_hp, &sf_app_Delv_barrier_hp},
    {&VyrSideContext::barrier_kind, &sf_app_Delv_barrier_ata},
    {&VyrSideContext::trap_kind, &sf_app_Delv_name_mask},
    {&VyrSideContext::chip_req, &sf_app_Delv_tip_use},
    {&VyrSideContext::chip_repeat, &sf_app_Delv_use_wait},
    {&VyrSideContext::move_part_b, &sf_app_Delv_air_flg},
    {&VyrSideContext::move_part_a, &sf_app_Delv_float_flg},
    {&VyrSideContext::ani_id, &sf_app_Delv_ani_id},
    {&VyrSideContext::ani_frame, &sf_app_Delv_ani_cnt},
    {&VyrSideContext::stun_cnt, &sf_app_Delv_stun_cnt},
    {&VyrSideContext::ani_prev, &sf_app_Delv_shake_cnt},
    {&VyrSideContext::hand_idx, &sf_app_Delv_tip_no},
    {&VyrSideContext::hand_step, &sf_app_Delv_tip_num},
    {&VyrSideContext::charge_ata, &sf_app_Delv_buster_ata},
    {&VyrSideContext::delv_mode, &sf_app_Delv_foot_jou},
    {&VyrSideContext::chip_used, &sf_app_Delv_tip_used},
    {&VyrSideContext::action_cnt, &sf_app_Delv_tip_wait},
    {&VyrSideContext::action_cnt2, &sf_app_Delv_bind_cnt},
    {&VyrSideContext::damage_total, &sf_app_Delv_hit_cnt},
    {&VyrSideContext::status_kind, &sf_app_Delv_status_kind},
    {&VyrSideContext::delv_arr30, &sf_app_HvCanvas_btl_work},
};
static_assert(std::size(kPlayer) == 41);

const Mirror kBattle[] = {
    {&VyrSideContext::charge_cnt, &sf_app_HvCanvas_chg_cnt},
    {&VyrSideContext::battle_frames, &sf_app_HvCanvas_btl_cnt},
    {&VyrSideContext::battle_val, &sf_app_HvCanvas_btl_val},
};

const Mirror kTrap[] = {
    {&VyrSideContext::debug_muteki, &sf_app_HvCanvas_dbg_muteki},
    {&VyrSideContext::field_step, &sf_app_HvCanvas_cus_step},
    {&VyrSideContext::sel_code, &sf_app_HvCanvas_sel_code},
    {&VyrSideContext::trap_armed, &sf_app_HvCanvas_trap_hit},
    {&VyrSideContext::trap_val, &sf_app_HvCanvas_trap_obj},
};

const Mirror kAdvance[] = {
    {&VyrSideContext::pa_result, &sf_app_HvCanvas_pa_no},
    {&VyrSideContext::pa_val_a, &sf_app_HvCanvas_pa_start},
    {&VyrSideContext::pa_val_b, &sf_app_HvCanvas_pa_len},
    {&VyrSideContext::pa_step, &sf_app_HvCanvas_pa_wild},
};

template <size_t N>
void copy_in(const VyrSideContext& c, const Mirror (&list)[N]) {
  for (const Mirror& m : list) *m.value = c.*m.field;
}
template <size_t N>
void copy_out(VyrSideContext& c, const Mirror (&list)[N]) {
  for (const Mirror& m : list) c.*m.field = *m.value;
}

// The elements of an int or reference array, its record looked up once
// rather than once an element: the same values, the same bounds. Null for no
// array or a byte array, whose length is not that of its ints: those go the
// element-wise way, with its faults.
std::vector<int32_t>* int_elements(DojaRuntime& rt, int32_t array) {
  if (array <= 0) return nullptr;
  tovra::HeapObject& o = rt.get(array);
  return o.kind == tovra::ObjectKind::ByteArray ? nullptr : &o.ints;
}

// Copies min(from's length, N) ints into a fixed array of N or out of one;
// the whole array, the usual case, as one copy of a known size.
template <size_t N>
size_t copy_into(const std::vector<int32_t>& from, std::array<int32_t, N>& to) {
  if (from.size() >= N) {
    std::copy_n(from.begin(), N, to.begin());
    return N;
  }
  std::copy_n(from.begin(), from.size(), to.begin());
  return from.size();
}
template <size_t N>
void copy_from(const std::array<int32_t, N>& from, std::vector<int32_t>& to) {
  if (to.size() >= N) {
    std::copy_n(from.begin(), N, to.begin());
  } else {
    std::copy_n(from.begin(), to.size(), to.begin());
  }
}

template <class A>
void ints_in(DojaRuntime& rt, int32_t array, const A& from) {
  if (std::vector<int32_t>* e = int_elements(rt, array)) {
    copy_from(from, *e);
    return;
  }
  array_in(rt, array, from);
}
template <class A>
void ints_out(DojaRuntime& rt, int32_t array, A& to) {
  if (const std::vector<int32_t>* e = int_elements(rt, array)) {
    copy_into(*e, to);
    return;
  }
  array_out(rt, array, to);
}

// Each element of the custom screen's arrays within the array's length in,
// each element out (0 beyond the array).
template <class A>
void array_out_or_0(DojaRuntime& rt, int32_t array, A& to) {
  if (const std::vector<int32_t>* e = int_elements(rt, array)) {
    const size_t n = copy_into(*e, to);
    std::fill(to.begin() + static_cast<std::ptrdiff_t>(n), to.end(), 0);
    return;
  }
  const int32_t n = length_of(rt, array);
  for (size_t i = 0; i < to.size(); ++i) to[i] = static_cast<int32_t>(i) < n ? elem(rt, array, static_cast<int32_t>(i)) : 0;
}

// The tip entry of a saved chip id: out-of-table ids and absent entries fall
// back to entry 0, and that to 0.
int32_t tip_entry(DojaRuntime& rt, int32_t tid) {
  const int32_t n = chip_table_length(rt);
  if (tid < 0 || tid >= n) tid = 0;
  const int32_t t = entry_or_0(rt, sf_app_HvCanvas_tip, tid);
  return t > 0 ? t : entry_or_0(rt, sf_app_HvCanvas_tip, 0);
}

// The hand's tip entries of the saved chip ids, the chip table looked up
// once for the nine.
void load_hand(DojaRuntime& rt, int32_t hand, const std::array<int32_t, 9>& tids) {
  std::vector<int32_t>* to = int_elements(rt, hand);
  const std::vector<int32_t>* table = int_elements(rt, sf_app_HvCanvas_tip);
  if (to == nullptr || table == nullptr) {
    const int32_t n = std::min(length_of(rt, hand), 9);
    for (int32_t k = 0; k < n; ++k) elem(rt, hand, k) = tip_entry(rt, tids[static_cast<size_t>(k)]);
    return;
  }
  // chip_table_length and entry_or_0 over the table's ints.
  const int32_t n = table->empty() ? 271 : static_cast<int32_t>(table->size());
  const auto entry = [&](int32_t i) { return static_cast<size_t>(i) < table->size() ? (*table)[static_cast<size_t>(i)] : 0; };
  const size_t count = std::min<size_t>(to->size(), 9);
  for (size_t k = 0; k < count; ++k) {
    int32_t tid = tids[k];
    if (tid < 0 || tid >= n) tid = 0;
    const int32_t t = entry(tid);
    (*to)[k] = t > 0 ? t : entry(0);
  }
}

// The chip table as the arena found it, then the level values recomputed,
// element by element: the game's own accessors and their faults.
void restore_chip_table_elementwise(DojaRuntime& rt, const PvpMatchState& m) {
  const int32_t tips = sf_app_HvCanvas_tip;
  const int32_t nt = std::min<int32_t>(length_of(rt, tips), static_cast<int32_t>(m.chip_power.size()));
  for (int32_t j = 0; j < nt; ++j) {
    const int32_t t = elem(rt, tips, j);
    if (t <= 0) continue;
    Tip_power2(rt, t) = m.chip_base_power[static_cast<size_t>(j)];
    Tip_power(rt, t) = m.chip_power[static_cast<size_t>(j)];
  }
  for (int32_t k : m.chip_recalc_ids) {
    if (k >= 0 && k < length_of(rt, tips) && elem(rt, tips, k) > 0) HvCanvas::PlayerLvCalc(rt, elem(rt, tips, k));
  }
}

constexpr size_t kPower = kField_Tip_power, kPower2 = kField_Tip_power2;
constexpr size_t kLevelAt = kField_Tip_w1_b8, kLevelStep = kField_Tip_w1_b16;
constexpr size_t kSetFields = std::max(kPower, kPower2) + 1;
constexpr size_t kCalcFields = std::max({kPower, kPower2, kLevelAt, kLevelStep}) + 1;
// The first pass writes neither of the fields a level is computed from.
static_assert(kLevelAt != kPower && kLevelAt != kPower2 && kLevelStep != kPower && kLevelStep != kPower2);

// What the last side load left in the chip table, for the next load to
// read only the chips that may differ. A heap watch in the runtime's engine
// seat names every chip record get() hands out between two loads (every
// write of a record goes through get() or is shown to the watches, as the
// rollback history needs); a chip it does not name still holds what the
// last load left, so the next load reads just the named ones and
// recomputes the other level-scaled chips, from the fields kept here, only
// where their level changed. The watch vouches for nothing after anything
// it cannot see through: another runtime, records dropped, the heap
// replaced, the table or the match's arena values changed, a load that
// went the element-wise way or raised.
class ChipWatch final : public tovra::HeapWatch {
 public:
  // A level-scaled chip as the last load left it (record 0: a place the
  // second pass skips).
  struct Scaled {
    int32_t record = 0, at = 0, power2 = 0, step = 0, power = 0, group = -1;
  };
  // The scaled chips whose level comes from one of the player's values:
  // members_[begin, end), and the level they have.
  struct Group {
    int32_t at = 0, level = 0;
    uint32_t begin = 0, end = 0;
    bool changed = false;
  };

  ChipWatch() = default;
  ChipWatch(const ChipWatch&) = delete;
  ChipWatch& operator=(const ChipWatch&) = delete;
  ~ChipWatch() {
    if (rt_ != nullptr) rt_->stop_heap_watch(tovra::HeapWatchSeat::Engine);
  }

  void first_touch(int32_t ref, const tovra::HeapObject&) override {
    if (first_slot(ref) >= 0) touched_.push_back(ref);
  }
  void watch_ended() override {
    rt_ = nullptr;
    known_ = false;
  }
  // Records past those the watch learnt are no chips of its table.
  void records_dropped(uint64_t count) override {
    if (count < records_) known_ = false;
  }

  // Whether every chip of `table` the watch has not named since the last
  // load holds what that load left in it, for this match's arena values.
  // Either way the watch vouches for nothing more until done().
  bool take(DojaRuntime& rt, const PvpMatchState& m, int32_t tips_ref, const std::vector<int32_t>& table,
            int32_t values_ref) {
    const bool known = known_ && rt_ == &rt && rt.heap.size() >= records_ && tips_ref == tips_ref_ &&
                       table == table_ && m.chip_power == power_ && m.chip_base_power == base_ &&
                       m.chip_recalc_ids == recalc_ && first_slot(values_ref) < 0;
    known_ = false;
    return known;
  }

  // The chips named since the last load, handed over so that the names
  // get() adds while the load writes land in a list the load does not walk
  // (get() is declared pure: what it changes is not read back within the
  // caller). Not inlined, for the same reason.
  [[gnu::noinline]] const std::vector<int32_t>& named() {
    named_.swap(touched_);
    touched_.clear();
    for (int32_t r : named_) marks_[static_cast<size_t>(r)] = 1;
    return named_;
  }
  bool was_named(int32_t ref) const { return marks_[static_cast<size_t>(ref)] != 0; }

  // Table place chains of each chip record, in table order.
  int32_t first_slot(int32_t ref) const {
    return ref > 0 && static_cast<size_t>(ref) < first_slot_.size() ? first_slot_[static_cast<size_t>(ref)] : -1;
  }
  int32_t next_slot(int32_t j) const { return next_slot_[static_cast<size_t>(j)]; }
  // Whether place j's power is the second pass's.
  bool scaled_slot(size_t j) const { return scaled_slot_[j] != 0; }
  // The places among the scaled chips of chip record `ref`.
  int32_t first_scaled(int32_t ref) const { return first_scaled_[static_cast<size_t>(ref)]; }
  int32_t next_scaled(int32_t i) const { return next_scaled_[static_cast<size_t>(i)]; }
  std::vector<Scaled>& scaled() { return scaled_; }
  std::vector<Group>& groups() { return groups_; }
  const std::vector<int32_t>& members() const { return members_; }

  // The scaled chips grouped anew by level index; a group keeps the level
  // of the group of its index before, which its chips not named hold.
  void regroup() {
    std::vector<Group> before;
    before.swap(groups_);
    group_scaled();
    for (Group& g : groups_) {
      g.changed = true;
      for (const Group& b : before) {
        if (b.at == g.at) {
          g.level = b.level;
          g.changed = false;
        }
      }
    }
  }

  // The load ended the two-pass way: from here on the watch names what
  // get() hands out. `learn`: what the watch keeps is taken anew from the
  // table as the load left it.
  [[gnu::noinline]] void done(DojaRuntime& rt, const PvpMatchState& m, int32_t tips_ref,
                              const std::vector<int32_t>& table, bool learn) {
    // A chip the watch has seen, before the load or in it, is seen again
    // only once the watch is renewed; while it has seen none, every chip is
    // still to be named at its first get(), and a renewal would only cost
    // every record get() hands out a slower first time.
    const bool seen = learn || !named_.empty() || !touched_.empty();
    for (int32_t r : named_) marks_[static_cast<size_t>(r)] = 0;
    named_.clear();
    if (rt_ != &rt) {
      if (rt_ != nullptr) rt_->stop_heap_watch(tovra::HeapWatchSeat::Engine);
      rt_ = nullptr;
      if (!rt.start_heap_watch(*this, tovra::HeapWatchSeat::Engine)) return;
      rt_ = &rt;
      learn = true;
    } else if (seen) {
      rt.renew_heap_watch(tovra::HeapWatchSeat::Engine);
    }
    touched_.clear();
    if (learn) this->learn(rt, m, tips_ref, table);
    known_ = true;
  }

 private:
  // The load's checks passed for every chip, so each record is there with
  // the fields read here, and the player's values with every level index.
  void learn(DojaRuntime& rt, const PvpMatchState& m, int32_t tips_ref, const std::vector<int32_t>& table) {
    const tovra::HeapObject* const heap = rt.heap.data();
    records_ = rt.heap.size();
    tips_ref_ = tips_ref;
    table_ = table;
    power_ = m.chip_power;
    base_ = m.chip_base_power;
    recalc_ = m.chip_recalc_ids;
    marks_.assign(records_, 0);
    const size_t nt = std::min(table.size(), m.chip_power.size());
    first_slot_.assign(records_, -1);
    next_slot_.assign(nt, -1);
    // Backwards, so that each chain runs in table order.
    for (size_t j = nt; j-- > 0;) {
      const int32_t t = table[j];
      if (t <= 0) continue;
      next_slot_[j] = first_slot_[static_cast<size_t>(t)];
      first_slot_[static_cast<size_t>(t)] = static_cast<int32_t>(j);
    }
    scaled_slot_.assign(nt, 0);
    scaled_.assign(recalc_.size(), Scaled{});
    first_scaled_.assign(records_, -1);
    next_scaled_.assign(recalc_.size(), -1);
    for (size_t i = recalc_.size(); i-- > 0;) {
      const int32_t k = recalc_[i];
      if (k < 0 || static_cast<size_t>(k) >= table.size()) continue;
      if (static_cast<size_t>(k) < nt) scaled_slot_[static_cast<size_t>(k)] = 1;
      const int32_t t = table[static_cast<size_t>(k)];
      if (t <= 0) continue;
      const std::vector<int32_t>& f = heap[t].ints;
      scaled_[i] = Scaled{t, f[kLevelAt], f[kPower2], f[kLevelStep], f[kPower], -1};
      next_scaled_[i] = first_scaled_[static_cast<size_t>(t)];
      first_scaled_[static_cast<size_t>(t)] = static_cast<int32_t>(i);
    }
    groups_.clear();
    group_scaled();
    for (Group& g : groups_) {
      const std::vector<int32_t>& values = heap[sf_app_HvCanvas_pl_prm].ints;
      g.level = battle::player_level(values[static_cast<size_t>(g.at)]);
      g.changed = false;
    }
  }

  // groups_ and members_ from the scaled chips' level indexes.
  void group_scaled() {
    for (Scaled& c : scaled_) {
      if (c.record <= 0) continue;
      auto g = std::find_if(groups_.begin(), groups_.end(), [&c](const Group& x) { return x.at == c.at; });
      if (g == groups_.end()) g = groups_.insert(groups_.end(), Group{c.at, 0, 0, 0, false});
      c.group = static_cast<int32_t>(g - groups_.begin());
      ++g->end;
    }
    uint32_t at = 0;
    for (Group& g : groups_) {
      g.begin = at;
      at += g.end;
      g.end = g.begin;
    }
    members_.resize(at);
    for (size_t i = 0; i < scaled_.size(); ++i) {
      if (scaled_[i].record > 0) members_[groups_[static_cast<size_t>(scaled_[i].group)].end++] = static_cast<int32_t>(i);
    }
  }

  DojaRuntime* rt_ = nullptr;
  bool known_ = false;
  std::vector<int32_t> touched_, named_;
  std::vector<uint8_t> marks_;
  // The table and the match's arena values at the last learning.
  size_t records_ = 0;
  int32_t tips_ref_ = 0;
  std::vector<int32_t> table_, power_, base_, recalc_;
  std::vector<int32_t> first_slot_, next_slot_, first_scaled_, next_scaled_;
  std::vector<uint8_t> scaled_slot_;
  std::vector<Scaled> scaled_;
  std::vector<Group> groups_;
  std::vector<int32_t> members_;
};

// One per build: a side load runs on one runtime at a time.
ChipWatch& chip_watch() {
  static ChipWatch w;
  return w;
}

ChipTableLoads g_chip_table_loads;

// The chip records as the two chip-table passes read them in place: a
// reference outside the heap reads as absent, and a chip that is absent,
// too short for the fields or the table's or the player's values' own
// record is out of the ordinary.
struct ChipRecords {
  explicit ChipRecords(const DojaRuntime& rt)
      : tips_ref(sf_app_HvCanvas_tip), values_ref(sf_app_HvCanvas_pl_prm), heap(rt.heap.data()), count(rt.heap.size()) {}
  const tovra::HeapObject* record(int32_t ref) const {
    return ref > 0 && static_cast<size_t>(ref) < count ? heap + ref : nullptr;
  }
  bool odd(int32_t t, const tovra::HeapObject* o, size_t fields) const {
    return o == nullptr || o->ints.size() < fields || t == tips_ref || t == values_ref;
  }
  const int32_t tips_ref, values_ref;
  const tovra::HeapObject* const heap;
  const size_t count;
};

// The same in two passes over the table. A side is loaded several times a
// tick and the table holds some 270 chips, nearly all of them already as
// the load leaves them: the records are read in place and handed out for
// writing only where a value changes, so a heap watch sees just the chips
// that did, and the first pass leaves a level-scaled chip's power to the
// second. Anything out of the ordinary (a chip absent or too short for the
// fields, a chip that is the table's or the player's values' own record, a
// level index outside the player's values) runs the element-wise passes
// from the start: their first pass rewrites whatever this one wrote, so
// they end, or raise their fault, as they would alone.
void restore_whole_chip_table(DojaRuntime& rt, const PvpMatchState& m, const std::vector<int32_t>& table) {
  const ChipRecords chips(rt);
  const int32_t tips_ref = chips.tips_ref, values_ref = chips.values_ref;
  const auto record = [&chips](int32_t ref) { return chips.record(ref); };
  const auto odd = [&chips](int32_t t, const tovra::HeapObject* o, size_t fields) { return chips.odd(t, o, fields); };
  const size_t nt = std::min(table.size(), m.chip_power.size());
  // The chips the second pass recalculates (one runtime: one scratch list).
  static std::vector<uint8_t> scaled;
  scaled.assign(nt, 0);
  for (int32_t k : m.chip_recalc_ids) {
    if (k >= 0 && static_cast<size_t>(k) < nt) scaled[static_cast<size_t>(k)] = 1;
  }
  const int32_t* const bases = m.chip_base_power.data();
  const int32_t* const powers = m.chip_power.data();
  const uint8_t* const leave = scaled.data();
  for (size_t j = 0; j < nt; ++j) {
    const int32_t t = table[j];
    if (t <= 0) continue;
    const tovra::HeapObject* o = record(t);
    if (odd(t, o, kSetFields)) {
      restore_chip_table_elementwise(rt, m);
      return;
    }
    const int32_t base = bases[j], power = powers[j];
    const bool own_power = leave[j] == 0;
    if (o->ints[kPower2] != base || (own_power && o->ints[kPower] != power)) {
      std::vector<int32_t>& f = rt.get(t).ints;
      f[kPower2] = base;
      if (own_power) f[kPower] = power;
    }
  }
  const tovra::HeapObject* values = record(values_ref);
  for (int32_t k : m.chip_recalc_ids) {
    if (k < 0 || static_cast<size_t>(k) >= table.size()) continue;
    const int32_t t = table[static_cast<size_t>(k)];
    if (t <= 0) continue;
    const tovra::HeapObject* o = record(t);
    const int32_t at = odd(t, o, kCalcFields) ? -1 : o->ints[kLevelAt];
    if (values == nullptr || at < 0 || static_cast<size_t>(at) >= values->ints.size()) {
      restore_chip_table_elementwise(rt, m);
      return;
    }
    const std::vector<int32_t>& f = o->ints;
    const int32_t power = f[kPower2] + f[kLevelStep] * battle::player_level(values->ints[static_cast<size_t>(at)]);
    if (f[kPower] != power) rt.get(t).ints[kPower] = power;
  }
  ++g_chip_table_loads.whole;
  chip_watch().done(rt, m, tips_ref, table, true);
}

// The same for the chips the watch named, and the scaled chips of a level
// that changed, as the whole passes leave them. False, with nothing but
// writes the whole passes repeat done, where a named chip or a level index
// is out of the ordinary: the whole passes then find it as they would.
bool restore_watched_chips(DojaRuntime& rt, const PvpMatchState& m, const std::vector<int32_t>& table,
                           ChipWatch& watch) {
  const ChipRecords chips(rt);
  const int32_t tips_ref = chips.tips_ref, values_ref = chips.values_ref;
  const auto record = [&chips](int32_t ref) { return chips.record(ref); };
  const auto odd = [&chips](int32_t t, const tovra::HeapObject* o, size_t fields) { return chips.odd(t, o, fields); };
  const tovra::HeapObject* values = record(values_ref);
  const auto has_level = [values](int32_t at) {
    return values != nullptr && at >= 0 && static_cast<size_t>(at) < values->ints.size();
  };
  std::vector<ChipWatch::Scaled>& kept = watch.scaled();
  const std::vector<int32_t>& named = watch.named();
  // Every check before any write; a named scaled chip's level index and
  // step are its record's, the first pass writes neither.
  bool regroup = false;
  for (int32_t r : named) {
    const tovra::HeapObject* o = record(r);
    if (odd(r, o, kSetFields)) return false;
    for (int32_t i = watch.first_scaled(r); i >= 0; i = watch.next_scaled(i)) {
      if (odd(r, o, kCalcFields) || !has_level(o->ints[kLevelAt])) return false;
      ChipWatch::Scaled& c = kept[static_cast<size_t>(i)];
      regroup = regroup || c.at != o->ints[kLevelAt];
      c.at = o->ints[kLevelAt];
      c.step = o->ints[kLevelStep];
    }
  }
  if (regroup) watch.regroup();
  for (ChipWatch::Group& g : watch.groups()) {
    if (!has_level(g.at)) return false;
    const int32_t level = battle::player_level(values->ints[static_cast<size_t>(g.at)]);
    g.changed = g.changed || level != g.level;
    g.level = level;
  }
  // The first pass at each named chip's places, in table order.
  const int32_t* const bases = m.chip_base_power.data();
  const int32_t* const powers = m.chip_power.data();
  for (int32_t r : named) {
    for (int32_t j = watch.first_slot(r); j >= 0; j = watch.next_slot(j)) {
      const tovra::HeapObject* o = record(r);
      const int32_t base = bases[j], power = powers[j];
      const bool own_power = !watch.scaled_slot(static_cast<size_t>(j));
      if (o->ints[kPower2] != base || (own_power && o->ints[kPower] != power)) {
        std::vector<int32_t>& f = rt.get(r).ints;
        f[kPower2] = base;
        if (own_power) f[kPower] = power;
      }
    }
  }
  // The second pass: each chip's power from its own fields and level, so in
  // any order. A named chip read anew, the others where their level moved.
  std::vector<ChipWatch::Group>& groups = watch.groups();
  for (int32_t r : named) {
    for (int32_t i = watch.first_scaled(r); i >= 0; i = watch.next_scaled(i)) {
      ChipWatch::Scaled& c = kept[static_cast<size_t>(i)];
      const std::vector<int32_t>& f = record(r)->ints;
      c.power2 = f[kPower2];
      c.power = c.power2 + c.step * groups[static_cast<size_t>(c.group)].level;
      if (f[kPower] != c.power) rt.get(r).ints[kPower] = c.power;
    }
  }
  const std::vector<int32_t>& members = watch.members();
  for (ChipWatch::Group& g : groups) {
    if (!g.changed) continue;
    g.changed = false;
    for (uint32_t x = g.begin; x < g.end; ++x) {
      ChipWatch::Scaled& c = kept[static_cast<size_t>(members[x])];
      if (watch.was_named(c.record)) continue;
      const int32_t power = c.power2 + c.step * g.level;
      if (power != c.power) {
        rt.get(c.record).ints[kPower] = power;
        c.power = power;
      }
    }
  }
  ++g_chip_table_loads.watched;
  watch.done(rt, m, tips_ref, table, false);
  return true;
}

// The chip table as the arena found it and the sides' levels: the chips
// the watch vouches for left as they are, the rest as the whole passes do.
void restore_chip_table(DojaRuntime& rt, const PvpMatchState& m) {
  const int32_t tips_ref = sf_app_HvCanvas_tip;
  ChipWatch& watch = chip_watch();
  const tovra::HeapObject* tips =
      tips_ref > 0 && static_cast<size_t>(tips_ref) < rt.heap.size() ? &rt.heap[static_cast<size_t>(tips_ref)] : nullptr;
  if (tips == nullptr || tips->kind == tovra::ObjectKind::ByteArray) {
    watch.take(rt, m, tips_ref, {}, sf_app_HvCanvas_pl_prm);
    restore_chip_table_elementwise(rt, m);
    return;
  }
  if (watch.take(rt, m, tips_ref, tips->ints, sf_app_HvCanvas_pl_prm) && restore_watched_chips(rt, m, tips->ints, watch))
    return;
  restore_whole_chip_table(rt, m, tips->ints);
}

// A chip's id read in place rather than through get(): saving a side
// changes no chip, and a chip the heap watches are not shown is one the next
// side load need not read. The same value, or the same fault.
int32_t chip_id_in_place(DojaRuntime& rt, int32_t t) {
  if (t > 0 && static_cast<size_t>(t) < rt.heap.size()) {
    const std::vector<int32_t>& f = rt.heap[static_cast<size_t>(t)].ints;
    if (kField_Tip_tid < f.size()) return f[kField_Tip_tid];
  }
  return Tip_tid(rt, t);
}

// The attack slot j's object, the slot array's elements looked up once.
class AttackSlots {
 public:
  explicit AttackSlots(DojaRuntime& rt)
      : rt_(rt), elements_(int_elements(rt, sf_app_HvCanvas_ata)),
        count_(std::min(elements_ != nullptr ? static_cast<int32_t>(elements_->size()) : length_of(rt, sf_app_HvCanvas_ata),
                        kAttackSlots)) {}
  int32_t count() const { return count_; }
  int32_t operator[](int32_t j) const {
    return elements_ != nullptr ? (*elements_)[static_cast<size_t>(j)] : elem(rt_, sf_app_HvCanvas_ata, j);
  }

 private:
  DojaRuntime& rt_;
  const std::vector<int32_t>* elements_;
  int32_t count_;
};

void load_attacks(DojaRuntime& rt, const VyrSideContext& c) {
  const AttackSlots slots(rt);
  const int32_t n = slots.count();
  for (int32_t j = 0; j < n; ++j) {
    const int32_t a = slots[j];
    if (a <= 0) continue;
    const auto& f = c.ata_fields[static_cast<size_t>(j)];
    tovra::HeapObject& o = rt.get(a);
    if (o.ints.size() >= static_cast<size_t>(kAtaFields)) {
      // Field 23, the object's own work array, stays.
      int32_t* to = o.ints.data();
      to[0] = j;
      std::copy(f.begin() + 1, f.begin() + 23, to + 1);
      std::copy(f.begin() + 24, f.end(), to + 24);
    } else {
      // A short object: the fields it has, then the fault of the first it lacks.
      for (int32_t k = 0; k < kAtaFields; ++k) {
        if (k == 23) continue;
        fld(rt, a, k) = k == 0 ? j : f[static_cast<size_t>(k)];
      }
    }
    const int32_t work = Ata_prm(rt, a);
    ints_in(rt, work, c.ata_work[static_cast<size_t>(j)]);
  }
}

void save_attacks(DojaRuntime& rt, VyrSideContext& c) {
  const AttackSlots slots(rt);
  const int32_t n = slots.count();
  for (int32_t j = 0; j < n; ++j) {
    const int32_t a = slots[j];
    auto& f = c.ata_fields[static_cast<size_t>(j)];
    if (a <= 0) {
      // An absent slot reads as a free object holding no enemy; its work
      // ints keep what they were.
      f.fill(0);
      f[0] = j;
      f[41] = -1;
      continue;
    }
    const tovra::HeapObject& o = rt.get(a);
    if (o.ints.size() >= static_cast<size_t>(kAtaFields)) {
      f[0] = j;
      std::copy(o.ints.begin() + 1, o.ints.begin() + kAtaFields, f.begin() + 1);
    } else {
      for (int32_t k = 0; k < kAtaFields; ++k) f[static_cast<size_t>(k)] = k == 0 ? j : fld(rt, a, k);
    }
    auto& w = c.ata_work[static_cast<size_t>(j)];
    w.fill(0);
    ints_out(rt, Ata_prm(rt, a), w);
  }
}

}  // namespace

ChipTableLoads chip_table_loads() { return g_chip_table_loads; }

void load_side_context(DojaRuntime& rt, int side) {
  PvpMatchState& m = pvp_match();
  const VyrSideContext& c = m.combat.sides[side];
  copy_in(c, kHead);
  sf_app_HvCanvas_now_hp = c.hp;
  sf_app_Delv_hp = c.hp;
  ints_in(rt, sf_app_HvCanvas_status, c.parts);
  if (c.dell_time_ref > 0 && length_of(rt, c.dell_time_ref) >= 10) {
    ints_in(rt, c.dell_time_ref, c.ext_vals);
    sf_app_HvCanvas_pl_prm = c.dell_time_ref;
  } else {
    ints_in(rt, sf_app_HvCanvas_pl_prm, c.ext_vals);
  }
  restore_chip_table(rt, m);
  const int32_t folder = current_folder(rt);
  sf_app_HvCanvas_regular_flg = c.folder_f5;
  if (folder > 0) {
    write_folder_used_mask(rt, folder, c.fol_used_mask);
    Folder_reg_flg(rt, folder) = c.folder_f5;
    Folder_reg_no(rt, folder) = c.folder_f6;
    ints_in(rt, Folder_tip_ent(rt, folder), c.folder_chips);
  }
  copy_in(c, kCustom);
  sf_app_HvCanvas_cus_flg = c.cus_flag;
  {
    const int32_t have = sf_app_HvCanvas_soul_get;
    if (std::vector<int32_t>* e = int_elements(rt, have)) {
      for (size_t j = 0; j < std::min<size_t>(e->size(), 6); ++j) (*e)[j] = (c.soul_have_bits >> j) & 1;
    } else {
      const int32_t n = std::min(length_of(rt, have), 6);
      for (int32_t j = 0; j < n; ++j) elem(rt, have, j) = (c.soul_have_bits >> j) & 1;
    }
  }
  ints_in(rt, sf_app_HvCanvas_soul_tbl, c.soul_ok);
  ints_in(rt, sf_app_HvCanvas_cus_sel, c.cus_sel);
  ints_in(rt, sf_app_HvCanvas_cus_tmp, c.cus_sel_code);
  ints_in(rt, sf_app_HvCanvas_cus_pa, c.cus_pick);
  ints_in(rt, sf_app_HvCanvas_cus_hand, c.cus_deal);
  const int32_t delv = sf_app_HvCanvas_delv;
  if (delv > 0) {
    Delv_ani_frame(rt, delv) = c.delv_f1;
    Delv_soul_once(rt, delv) = c.delv_f2;
    load_hand(rt, Delv_parts(rt, delv), c.hand_tids);
  }
  copy_in(c, kPlayer);
  ints_in(rt, sf_app_HvCanvas_tip_st, c.hand_info);
  copy_in(c, kBattle);
  // The gauge is shared: whichever side is loaded sees the match's.
  sf_app_HvCanvas_cus_gage = m.combat.custom_gauge;
  copy_in(c, kTrap);
  ints_in(rt, sf_app_HvCanvas_btl_side, c.trap_vals);
  copy_in(c, kAdvance);
  sf_app_HvCanvas_ata_cnt = c.ata_count;
  load_attacks(rt, c);
#if VYR_BUILD_EN
  sf_app_HvCanvas_bas_max_flg = 0;
#endif
}

int32_t current_folder(DojaRuntime& rt) {
  const int32_t n = sf_app_HvCanvas_vod_sel;
  return n >= 0 && n < length_of(rt, sf_app_HvCanvas_folder) ? elem(rt, sf_app_HvCanvas_folder, n) : 0;
}

void save_side_context(DojaRuntime& rt, int side) {
  PvpMatchState& m = pvp_match();
  VyrSideContext& c = m.combat.sides[side];
  c.side = side;
  copy_out(c, kHead);
  c.hp = std::max(sf_app_Delv_hp, 0);
  ints_out(rt, sf_app_HvCanvas_status, c.parts);
  ints_out(rt, sf_app_HvCanvas_pl_prm, c.ext_vals);
  const int32_t folder = current_folder(rt);
  if (folder > 0) {
    c.fol_used_mask = read_folder_used_mask(rt, folder);
    c.folder_f5 = Folder_reg_flg(rt, folder);
    c.folder_f6 = Folder_reg_no(rt, folder);
    ints_out(rt, Folder_tip_ent(rt, folder), c.folder_chips);
  }
  copy_out(c, kCustom);
  c.cus_flag = sf_app_HvCanvas_cus_flg != 0 ? 1 : 0;
  ints_out(rt, sf_app_HvCanvas_soul_tbl, c.soul_ok);
  array_out_or_0(rt, sf_app_HvCanvas_cus_sel, c.cus_sel);
  array_out_or_0(rt, sf_app_HvCanvas_cus_tmp, c.cus_sel_code);
  array_out_or_0(rt, sf_app_HvCanvas_cus_pa, c.cus_pick);
  array_out_or_0(rt, sf_app_HvCanvas_cus_hand, c.cus_deal);
  const int32_t delv = sf_app_HvCanvas_delv;
  if (delv > 0) {
    c.delv_f1 = Delv_ani_frame(rt, delv);
    c.delv_f2 = Delv_soul_once(rt, delv);
    const int32_t hand = Delv_parts(rt, delv);
    const int32_t n = std::min(length_of(rt, hand), 9);
    for (int32_t k = 0; k < n; ++k) {
      const int32_t t = elem(rt, hand, k);
      c.hand_tids[static_cast<size_t>(k)] = t > 0 ? chip_id_in_place(rt, t) : 0;
    }
  }
  copy_out(c, kPlayer);
  ints_out(rt, sf_app_HvCanvas_tip_st, c.hand_info);
  copy_out(c, kBattle);
  c.cus_gauge = sf_app_HvCanvas_cus_gage;
  copy_out(c, kTrap);
  ints_out(rt, sf_app_HvCanvas_btl_side, c.trap_vals);
  copy_out(c, kAdvance);
  c.ata_count = sf_app_HvCanvas_ata_cnt;
  save_attacks(rt, c);
}

uint32_t read_folder_used_mask(DojaRuntime& rt, int32_t folder) {
  if (folder <= 0) return 0;
  const int32_t used = Folder_use_flg(rt, folder);
  uint32_t mask = 0;
  if (const std::vector<int32_t>* e = int_elements(rt, used)) {
    for (size_t i = 0; i < std::min<size_t>(e->size(), 30); ++i) {
      if ((*e)[i] != 0) mask |= 1u << i;
    }
    return mask;
  }
  const int32_t n = std::min(length_of(rt, used), 30);
  for (int32_t i = 0; i < n; ++i) {
    if (elem(rt, used, i) != 0) mask |= 1u << i;
  }
  return mask;
}

void write_folder_used_mask(DojaRuntime& rt, int32_t folder, uint32_t mask) {
  if (folder <= 0) return;
  const int32_t used = Folder_use_flg(rt, folder);
  if (std::vector<int32_t>* e = int_elements(rt, used)) {
    for (size_t i = 0; i < std::min<size_t>(e->size(), 30); ++i) (*e)[i] = (mask >> i) & 1u;
    return;
  }
  const int32_t n = std::min(length_of(rt, used), 30);
  for (int32_t i = 0; i < n; ++i) elem(rt, used, i) = (mask >> i) & 1u;
}

}  // namespace vyr::VYR_NS::pvp
