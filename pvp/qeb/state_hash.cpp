// The per-turn digest both peers compare, and the comparison itself. The
// values fed and their order are a contract between the two programs; the
// board-dependent values are mapped to side 0's view first, so the digest
// does not depend on which side's view the statics hold.
#include <algorithm>
#include <initializer_list>

#include "games/common/battle_limits.h"
#include "games/qeb/classes.h"
#include "games/qeb/statics.h"
#include "pvp/common/state_hash.h"
#include "pvp/qeb/engine.h"
#include "runtime/seeded_faults.h"

namespace qeb::QEB_NS::pvp {

using tovra::array_length;
using tovra::field_i32;
using tovra::iaload;
using tovra::pvp::StateHasher;

namespace {

// The side fields fed first, in contract order.
constexpr int32_t SideContext::*kSideWords[] = {
    &SideContext::hp,          &SideContext::max_hp,      &SideContext::pos_x,           &SideContext::pos_y,
    &SideContext::move_flg,    &SideContext::tip_no,      &SideContext::next_tip,        &SideContext::key_cnt,
    &SideContext::fol_used_mask, &SideContext::bari,      &SideContext::bari_ata,        &SideContext::han,
    &SideContext::aura_ata,    &SideContext::wana,        nullptr /* tf_power_tbl[0] */, nullptr /* [1] */,
    &SideContext::joutai,      &SideContext::muteki,      &SideContext::flinch_cnt,      &SideContext::show_flg,
    &SideContext::show_wait,   &SideContext::ata_sw,      &SideContext::ata_cnt,         &SideContext::flinch_done,
    &SideContext::btl_sw,      &SideContext::own_cus_sp,  &SideContext::max_sel,         &SideContext::sec_cha,
    &SideContext::reg_tip,     &SideContext::pa_no,       &SideContext::panel_leave,     &SideContext::chip_ata,
    &SideContext::ata_flg,     &SideContext::ofs_x,       &SideContext::ofs_y,           &SideContext::blink_cnt,
    &SideContext::act_ata,     &SideContext::rank_cnt_a,  &SideContext::rank_cnt_b,      &SideContext::buster_lock,
    &SideContext::stun_cnt,    &SideContext::hold_cnt,    &SideContext::foot_jou,        &SideContext::tmp_ata,
    &SideContext::shot_flg,    &SideContext::prev_pos_x,  &SideContext::prev_pos_y,      &SideContext::waza_flg,
    &SideContext::waza_cnt,    &SideContext::charge_kind_now,
};
// Entries 14 and 15 are null because a pointer to member cannot name an array element; feed_side
// fills those positions from tf_power_tbl. The count is checked here, but the order is not:
// swapping two entries still compiles and changes the digest.
static_assert(std::size(kSideWords) == 50);

constexpr int32_t TfSavedAction::*kSavedWords[] = {
    &TfSavedAction::joutai,    &TfSavedAction::pose_a0,     &TfSavedAction::pose_a1,    &TfSavedAction::pose_b0,
    &TfSavedAction::pose_b1,   &TfSavedAction::pose_frames, &TfSavedAction::pose_id,    &TfSavedAction::pose_sub,
    &TfSavedAction::pose_cnt,  &TfSavedAction::pose_ret,    &TfSavedAction::pose_next,  &TfSavedAction::anim_cnt,
    &TfSavedAction::delv_pose, &TfSavedAction::delv_spare,  &TfSavedAction::charge_on,  &TfSavedAction::charge_wait,
    &TfSavedAction::waza_flg,  &TfSavedAction::waza_cnt,    &TfSavedAction::atk_plus3,  &TfSavedAction::chip_ata,
};
static_assert(std::size(kSavedWords) == 20);

// Object fields read, in contract order. Field 38 of an attack object, which
// the registry calls layer, is its active flag.
constexpr int32_t kAtaActive = qeb::kField_Ata_layer;
// These eighteen fields are fed only for an attack whose active flag is nonzero. The flag itself
// goes in first, as a word of its own, so it is kept out of this list.
constexpr int32_t kAtaWords[] = {
    qeb::kField_Ata_id,    qeb::kField_Ata_x,        qeb::kField_Ata_y,       qeb::kField_Ata_ofs_x,
    qeb::kField_Ata_ofs_y, qeb::kField_Ata_mv,       qeb::kField_Ata_power,   qeb::kField_Ata_elem,
    qeb::kField_Ata_eff,   qeb::kField_Ata_hit_type, qeb::kField_Ata_w17,     qeb::kField_Ata_brk_flg,
    qeb::kField_Ata_stop_flg, qeb::kField_Ata_frm,   qeb::kField_Ata_cnt,     qeb::kField_Ata_mode,
    qeb::kField_Ata_muki,  qeb::kField_Ata_hit_now,
};
constexpr int32_t kPanelJin = qeb::kField_BtPanel_jin;
constexpr int32_t kPanelWords[] = {
    qeb::kField_BtPanel_jou,      qeb::kField_BtPanel_mark_flg, qeb::kField_BtPanel_ana_cnt,
    qeb::kField_BtPanel_mag_cnt,  qeb::kField_BtPanel_aria_cnt, qeb::kField_BtPanel_hit_pow,
    qeb::kField_BtPanel_lock_flg,
};
constexpr int32_t kOkiActive = qeb::kField_Okimono_on;
constexpr int32_t kOkiHead[] = {qeb::kField_Okimono_kind, qeb::kField_Okimono_hp, qeb::kField_Okimono_life};
// Column and side stand apart from the head and tail lists because their values change with the
// view. The row does not, but it is fed between them, so it needs its own name to hold the order.
constexpr int32_t kOkiColumn = qeb::kField_Okimono_x;
constexpr int32_t kOkiRow = qeb::kField_Okimono_y;
constexpr int32_t kOkiSide = qeb::kField_Okimono_aim;  // the owning side
constexpr int32_t kOkiTail[] = {qeb::kField_Okimono_spr, qeb::kField_Okimono_ani, qeb::kField_Okimono_cnt};
// The digest is a contract between two programs: the registry's field
// numbers must stay the ones both sides read.
template <size_t N>
constexpr bool fields_are(const int32_t (&a)[N], std::initializer_list<int32_t> want) {
  // The bound is tested before a[i++] is read, so a longer want list fails without reading past
  // the array. The final test catches a shorter one: three fields against two wanted numbers ends
  // with i at 2, which is not 3.
  size_t i = 0;
  for (int32_t w : want)
    if (i >= N || a[i++] != w) return false;
  return i == N;
}
// If the registry is renumbered the build stops here, instead of the two peers quietly reading
// different fields.
static_assert(kAtaActive == 38 && kPanelJin == 3 && kOkiActive == 1 && kOkiColumn == 9 && kOkiRow == 10 &&
              kOkiSide == 13 && qeb::kField_Delv_hand == 0 && qeb::kField_Tip_tid == 0);
static_assert(fields_are(kAtaWords, {1, 3, 4, 5, 6, 9, 10, 11, 15, 16, 17, 19, 20, 27, 30, 39, 40, 47}));
static_assert(fields_are(kPanelWords, {4, 5, 6, 7, 8, 10, 11}));
static_assert(fields_are(kOkiHead, {2, 3, 4}) && fields_are(kOkiTail, {16, 17, 21}));

constexpr int32_t kNaviArrayLimit = 9;
constexpr int32_t kAtkPlusLimit = 5;
using tovra::games::kAttackSlots;

int32_t field(DojaRuntime& rt, int32_t ref, int32_t i) { return *field_i32(rt, ref, i); }
int32_t element(DojaRuntime& rt, int32_t ref, int32_t i) { return *iaload(rt, ref, i); }

// Reads the stored context, not the live side statics, so a change made to those counts only once
// it has been saved into the context. The hand, bonus and attack sections each feed nothing at all
// when their reference is not positive.
void feed_side(DojaRuntime& rt, StateHasher& h, const SideContext& c) {
  for (size_t i = 0; i < std::size(kSideWords); ++i) {
    // This test must come before the member access, since the table holds null at these two
    // positions. Index 14 reads tf_power_tbl[0] and index 15 reads tf_power_tbl[1].
    if (i == 14 || i == 15) h.word_i32(c.tf_power_tbl[i - 14]);
    else h.word_i32(c.*kSideWords[i]);
  }
  h.signed16(c.nondim_tip);
  h.signed16(c.nondim_power);
  h.signed16(c.nondim_bonus);
  h.unsigned8(c.nondim_ticks);
  if (c.delv > 0) {
    const int32_t navis = field(rt, c.delv, qeb::kField_Delv_hand);
    // A missing hand array gives a count of 0, which is still fed. The limit is applied in 64
    // bits, before the value is narrowed.
    const int32_t n = navis > 0 ? static_cast<int32_t>(std::min<int64_t>(array_length(rt, navis), kNaviArrayLimit)) : 0;
    h.word_i32(n);
    for (int32_t k = 0; k < n; ++k) {
      const int32_t e = element(rt, navis, k);
      // An empty slot feeds -1 rather than being skipped, so n slots give n words and a chip's
      // position in the hand matters.
      h.word_i32(e > 0 ? field(rt, e, qeb::kField_Tip_tid) : -1);
    }
  }
  if (c.atk_plus > 0) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(array_length(rt, c.atk_plus), kAtkPlusLimit));
    for (int32_t k = 0; k < n; ++k) h.word_i32(element(rt, c.atk_plus, k));
  }
  if (c.ata > 0) {
    for (int32_t k = 0; k < kAttackSlots; ++k) {
      const int32_t o = element(rt, c.ata, k);
      // A missing object counts as inactive and feeds a single 0. Values left over in an inactive
      // attack are never fed, so they cannot make two otherwise equal states differ.
      const int32_t active = o > 0 ? field(rt, o, kAtaActive) : 0;
      h.word_i32(active);
      if (active != 0)
        for (int32_t f : kAtaWords) h.word_i32(field(rt, o, f));
    }
  }
}

void feed_tf_record(StateHasher& h, const TfRecord& r) {
  h.unsigned8(r.tf_state);
  h.unsigned8(r.tf_owner);
  h.signed16(r.tf_tip_id);
  h.signed16(r.tf_waza);
  h.signed16(r.tf_bonus);
  h.unsigned8(r.tf_cnt);
  h.unsigned8(r.tf_elem);
  h.unsigned16(r.tf_flags);
  // Only the low eight bits of trap_lock count: 1 and 257 would feed the same byte.
  h.unsigned8(static_cast<uint8_t>(r.trap_lock & 0xFF));
}

// The twenty words are fed even when saved is 0, so both peers must hold the same values in an
// unused record too. Clearing the whole record, as apply_custom_commit does, keeps that true.
void feed_saved_action(StateHasher& h, const TfSavedAction& a) {
  h.unsigned8(a.saved);
  h.unsigned8(a.hitstun);
  for (auto member : kSavedWords) h.word_i32(a.*member);
}

void feed_board(DojaRuntime& rt, StateHasher& h, bool mirrored) {
  const int32_t panel = sf_app_HvCanvas_panel;
  if (panel > 0) {
    for (int32_t row = 0; row < 3; ++row) {
      const int32_t line = element(rt, panel, row);
      for (int32_t c = 0; c < 6; ++c) {
        // In the mirrored view, side 0's column 0 lies at index 5, so the row is read backwards
        // and the panels still come out in side 0's order.
        const int32_t p = element(rt, line, mirrored ? 5 - c : c);
        const int32_t jin = field(rt, p, kPanelJin);
        // The panel's side number is relative to the view as well: a mirrored 0 is fed as 1, and a
        // 1 as 0.
        h.word_i32(mirrored ? 1 - jin : jin);
        for (int32_t f : kPanelWords) h.word_i32(field(rt, p, f));
      }
    }
  }
  const int32_t oki = sf_app_HvCanvas_okimono;
  if (oki > 0) {
    for (int32_t i = 0; i < 6; ++i) {
      // In the mirrored view i ^ 2 swaps slots 0 and 2, and slots 1 and 3. Slots 4 and 5 keep
      // their places in both views.
      const int32_t o = element(rt, oki, mirrored && i < 4 ? i ^ 2 : i);
      const int32_t active = o > 0 ? field(rt, o, kOkiActive) : 0;
      h.word_i32(active);
      if (active == 0) continue;
      for (int32_t f : kOkiHead) h.word_i32(field(rt, o, f));
      const int32_t column = field(rt, o, kOkiColumn);
      // A mirrored column 1 is fed as 4, and the owning side below is flipped in the same way. The
      // row needs no change because the mirroring is only left to right.
      h.word_i32(mirrored ? 5 - column : column);
      h.word_i32(field(rt, o, kOkiRow));
      const int32_t side = field(rt, o, kOkiSide);
      h.word_i32(mirrored ? 1 - side : side);
      for (int32_t f : kOkiTail) h.word_i32(field(rt, o, f));
    }
  }
}

}  // namespace

// Sides go in by index, 0 then 1, never as local and remote, because those would name different
// sides on the two peers.
uint16_t compute_combat_state_hash(DojaRuntime& rt, const CombatState& c) {
  StateHasher h;
  feed_side(rt, h, c.sides[0]);
  feed_side(rt, h, c.sides[1]);
  h.word_i32(c.shared_cus_sp);
  h.word_i32(sf_app_HvCanvas_cus_gage);
  h.word_i32(sf_app_HvCanvas_stop_cnt);
  h.word_i32(sf_app_HvCanvas_stop_len);
  h.word_i32(sf_app_HvCanvas_stop_tip);
  h.word_i32(c.tf_side);
  h.signed8(c.tf_run_side);
  h.signed8(c.tf_prev_side);
  h.unsigned16(c.tf_ticks);
  h.unsigned8(c.tf_unwind);
  h.unsigned8(c.tf_unwind_ticks);
  // Only zero or nonzero is fed, so different nonzero values count as equal.
  h.flag(c.custom_requested != 0);
  h.word_i32(c.winner);
  for (int k = 0; k < 2; ++k) {
    h.word_i32(c.sides[k].tmp_muteki_cnt);
    feed_tf_record(h, c.tf[k]);
    feed_saved_action(h, c.tf_saved[k]);
  }
  h.word_i32(c.damage_dealt[0]);
  h.word_i32(c.damage_dealt[1]);
  h.unsigned16(c.custom_round);
  h.unsigned16(c.final_turn_ticks_left);
  h.flag(c.ended_by_judge != 0);
  // The random generator's state is part of the agreement, low half first. The cast to unsigned
  // keeps the shift from copying a sign bit into the high half.
  if (sf_app_HvCanvas_rnd > 0) {
    const uint64_t seed = static_cast<uint64_t>(rt.get(sf_app_HvCanvas_rnd).seed);
    h.word(static_cast<uint32_t>(seed));
    h.word(static_cast<uint32_t>(seed >> 32));
  }
  // A nonzero board_orient means the statics hold the mirrored view. It only steers the reading;
  // with the fault below switched on, the raw value is fed too, and peers holding different views
  // then disagree on equal states.
  feed_board(rt, h, c.board_orient != 0);
  if (tovra::seeded_fault("hash-orient")) h.word_i32(c.board_orient);
  return h.digest();
}

uint16_t compute_combat_state_hash(DojaRuntime& rt) { return compute_combat_state_hash(rt, pvp_match().combat); }

}  // namespace qeb::QEB_NS::pvp
