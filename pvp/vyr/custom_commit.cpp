// The local fighter's build taken from the single-player game, and the round
// commits: made from the custom screen's statics, checked against the side
// they are for (the peer's is outside input), and applied to its context.
#include <algorithm>

#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "net/lobby_host.h"
#include "pvp/vyr/driver.h"
#include "pvp/vyr/combat_util.h"
#include "runtime/seeded_faults.h"

namespace vyr::VYR_NS::pvp {

using namespace vyr::pvp_util;

namespace {

// Hand coding of a chip index: id << 7 | code, 0 when it does not decode.
uint16_t hand_entry(DojaRuntime& rt, int32_t index) {
  // Decoded entries are id << 8 | code, while the commit has 16 bits per entry and so packs the
  // code into 7. Entry 0x0503 (id 5, code 3) becomes 5 * 128 + 3 = 643.
  const int32_t e = decode_chip_entry(rt, index);
  if (e < 0) return 0;
  return static_cast<uint16_t>(((e >> 8) << 7) | (e & 0x7F));
}

// Commit members by their meaning.
uint8_t& tip_no(tovra::CustomCommit& c) { return c.bytes[0]; }
uint8_t& cus_size(tovra::CustomCommit& c) { return c.bytes[1]; }
uint8_t& folder_f5(tovra::CustomCommit& c) { return c.bytes[2]; }
// The cast turns a stored -1 into 0xFFFF, which sanitize_vyr_commit tests for.
uint16_t rt_entry(const tovra::CustomCommit& c, int i) { return static_cast<uint16_t>(c.values[i]); }
uint8_t& ta(tovra::CustomCommit& c) { return c.ext_byte; }
uint8_t& soul_val(tovra::CustomCommit& c) { return c.ext_bytes[0]; }
uint8_t& soul_ok_mask(tovra::CustomCommit& c) { return c.ext_bytes[1]; }
uint8_t& soul_cnt(tovra::CustomCommit& c) { return c.ext_bytes[2]; }
uint8_t& hand_count(tovra::CustomCommit& c) { return c.ext_bytes[3]; }
uint16_t hand(const tovra::CustomCommit& c, int i) { return static_cast<uint16_t>(c.ext_values[i]); }
void set_hand(tovra::CustomCommit& c, int i, uint16_t v) { c.ext_values[i] = static_cast<int16_t>(v); }

}  // namespace

// The neutral commit: 255 stands for no selected chip, 5 is the smallest custom size allowed, and
// -1 means no program advance.
tovra::CustomCommit default_vyr_commit() {
  tovra::CustomCommit c;
  c.round = 0;
  c.bytes[0] = 255;
  c.bytes[1] = 5;
  c.bytes[2] = c.bytes[3] = 0;
  c.single = -1;
  return c;
}

tovra::FighterBuild extract_local_vyr_build(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_HvCanvas_max_hp < 1 && canvas > 0) {
    // The title screen has not loaded the player yet.
    tovra::pvp::scope_restore_mute_flag mute(rt);
    rt.suppress_side_effects = 1;
    HvCanvas::ValInit(rt, canvas, 1);
    HvCanvas::Load(rt, canvas, 0);
    // Loading may leave no usable hp, for instance without a save; the start values are then set
    // instead.
    if (sf_app_HvCanvas_max_hp < 1) HvCanvas::ValInit(rt, canvas, 0);
  }
  tovra::FighterBuild b;
  b.has_vyr_v2 = true;
  // The build leaves this machine, so the values taken from the game are clamped to fixed ranges
  // here.
  b.hp = std::clamp(sf_app_HvCanvas_max_hp, 100, 9999);
  b.level[0] = std::clamp(sf_app_HvCanvas_ata_lv, 1, 5);
  b.level[1] = std::clamp(sf_app_HvCanvas_stat_lv, 1, 5);
  b.level[2] = 0;
  const int32_t parts = sf_app_HvCanvas_status;
  for (int32_t i = 0; i < std::min<int32_t>(31, length_of(rt, parts)); ++i)
    b.parts[static_cast<size_t>(i)] = static_cast<int8_t>(std::clamp(elem(rt, parts, i), -100, 100));
  const int32_t ext = sf_app_HvCanvas_pl_prm;
  for (int32_t i = 0; i < std::min<int32_t>(10, length_of(rt, ext)); ++i)
    b.ext_values[static_cast<size_t>(i)] = std::clamp(elem(rt, ext, i), 0, 99999);
  // One bit per soul owned: entries 0 and 2 set give 0b101.
  uint8_t bits = 0;
  for (int32_t i = 0; i < std::min<int32_t>(6, length_of(rt, sf_app_HvCanvas_soul_get)); ++i)
    if (elem(rt, sf_app_HvCanvas_soul_get, i) != 0) bits = static_cast<uint8_t>(bits | (1u << i));
  b.ext_flags = bits;
  b.ext_byte = sf_app_HvCanvas_cus_flg != 0 || bits != 0 ? 1 : 0;
  // 256 is id 1 with code 0, the last resort if even the default chip does not decode.
  int32_t d = decode_chip_entry(rt, default_chip_index(rt));
  if (d < 0) d = 256;
  const auto from_default = [&](int32_t i) {
    const int32_t e = decode_chip_entry(rt, entry_or_0(rt, sf_app_HvCanvas_def_folder, i));
    return e >= 0 ? e : d;
  };
  const int32_t folder = current_folder(rt);
  if (folder > 0) {
    b.navi_chip_flag = Folder_reg_flg(rt, folder) != 0 ? 1 : 0;
    b.navi_chip = std::clamp(Folder_reg_no(rt, folder), 0, 29);
  }
  const int32_t slots = folder > 0 ? Folder_tip_ent(rt, folder) : 0;
  for (int32_t i = 0; i < 30; ++i) {
    // A slot is filled from the player's folder, then from the default folder, then from d, so all
    // 30 entries hold a decoded chip.
    const int32_t own = slots > 0 && i < length_of(rt, slots) ? decode_chip_entry(rt, elem(rt, slots, i)) : -1;
    b.folder[static_cast<size_t>(i)] = static_cast<uint32_t>(own >= 0 ? own : from_default(i));
  }
  b.name = tovra::clean_display_name(tovra::get_player_name(), tovra::kBuildNameMax);
  if (b.name.empty()) b.name = "Delvaro";
  return b;
}

tovra::CustomCommit build_custom_commit(DojaRuntime& rt, bool forced) {
  PvpMatchState& m = pvp_match();
  uint8_t code = 0;
  int32_t arm = 0;
  // Turned into a code: 0 for no change, soul_no + 1 (1 to 6) for a chosen form, 7 for a request
  // of 100 or more. It must be read before the static is cleared below.
  const int32_t req = sf_app_HvCanvas_soul_cnt_cus;
  if (req >= 100) {
    code = 7;
  } else if (req >= 1 && sf_app_HvCanvas_soul_no >= 0 && sf_app_HvCanvas_soul_no <= 5) {
    code = static_cast<uint8_t>(sf_app_HvCanvas_soul_no + 1);
    arm = std::clamp(sf_app_HvCanvas_soul_tip, 0, 270);
  }
  // The custom screen is closed.
  sf_app_HvCanvas_soul_cnt_cus = 0;
  sf_app_HvCanvas_cas_cnt = 0;
  sf_app_HvCanvas_pa_disp = 0;
  sf_app_HvCanvas_scene = 2;
  // A forced commit carries no chips: the selection is dropped here and the loop below writes 0
  // for every hand slot. A form on its last count is given code 7.
  if (forced) {
    if (sf_app_HvCanvas_soul_form > 0 && sf_app_Delv_soul_cnt <= 1) code = 7;
    sf_app_Delv_tip_no = -1;
  }
  tovra::CustomCommit c = default_vyr_commit();
  c.round = round_key(m);
  // No selection, -1, becomes 255 in the unsigned byte.
  tip_no(c) = static_cast<uint8_t>(std::clamp(sf_app_Delv_tip_no, -1, 4));
  cus_size(c) = static_cast<uint8_t>(std::clamp(sf_app_HvCanvas_cus_draw, 5, 8));
  folder_f5(c) = sf_app_HvCanvas_regular_flg != 0 ? 1 : 0;
  c.bytes[3] = sf_app_HvCanvas_soul_val > 0 ? 1 : 0;
  c.single = static_cast<int16_t>(sf_app_HvCanvas_pa_no);
  const int32_t delv = sf_app_HvCanvas_delv;
  const int32_t held = delv > 0 ? Delv_parts(rt, delv) : 0;
  for (int32_t i = 0; i < 9; ++i) {
    const int32_t t = !forced && i < length_of(rt, held) ? elem(rt, held, i) : 0;
    c.values[i] = static_cast<int16_t>(t > 0 ? Tip_tid(rt, t) : 0);
  }
  c.word = read_folder_used_mask(rt, current_folder(rt));
  c.has_ext = true;
  ta(c) = code;
  c.ext_value = static_cast<int16_t>(arm);
  soul_val(c) = static_cast<uint8_t>(std::clamp(sf_app_HvCanvas_soul_val, 0, 10));
  uint8_t ok = 0;
  for (int32_t i = 0; i < std::min<int32_t>(6, length_of(rt, sf_app_HvCanvas_soul_tbl)); ++i)
    if (elem(rt, sf_app_HvCanvas_soul_tbl, i) != 0) ok = static_cast<uint8_t>(ok | (1u << i));
  // The form chosen now is taken off the list of available ones: code 3 clears bit 2.
  if (code >= 1 && code <= 6) ok = static_cast<uint8_t>(ok & ~(1u << (code - 1)));
  soul_ok_mask(c) = ok;
  soul_cnt(c) = static_cast<uint8_t>(std::clamp(sf_app_Delv_soul_cnt, 0, 5));
  int last = -1;
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t e = i < length_of(rt, sf_app_HvCanvas_cus_sel) ? elem(rt, sf_app_HvCanvas_cus_sel, i) : -1;
    const uint16_t h = hand_entry(rt, e);
    set_hand(c, i, h);
    // The positions in the local folder are not part of the commit. They wait here until
    // apply_custom_commit handles the local side.
    m.local_hand_folder_idx[i] = h != 0 ? entry_or_0(rt, sf_app_HvCanvas_cus_tmp, i) : -1;
    if (h != 0) last = i;
  }
  // Counts up to the last filled slot, gaps included: chips in slots 0 and 3 give 4.
  hand_count(c) = static_cast<uint8_t>(last + 1);
  // The local commit passes the same checks as the peer's, so what is sent is already in the form
  // that applying it would give.
  sanitize_vyr_commit(rt, m.combat.sides[m.local_idx & 1], c);
  return c;
}

void sanitize_vyr_commit(DojaRuntime& rt, const VyrSideContext& side, tovra::CustomCommit& c) {
  if (tip_no(c) != 255 && tip_no(c) > 4) tip_no(c) = 255;
  cus_size(c) = std::clamp<uint8_t>(cus_size(c), 5, 8);
  // The flag can be kept or dropped but not regained once the side's context has lost it.
  folder_f5(c) = folder_f5(c) == 1 && side.folder_f5 != 0 ? 1 : 0;
  const int32_t table = chip_table_length(rt);
  for (int i = 0; i < 9; ++i) {
    const uint16_t e = rt_entry(c, i);
    // Five hand slots can hold a chip; the other four are cleared, as are ids beyond the chip
    // table.
    if (e == 0xFFFF || i > 4 || e >= table) c.values[i] = 0;
  }
  // Has to follow the loop above, since a selected slot may just have been cleared. The test for
  // 255 comes first and keeps it from being used as an index.
  if (tip_no(c) != 255 && c.values[tip_no(c)] == 0) tip_no(c) = 255;
  // The program advance names a chip the game looks up: a valid id or none.
  if (c.single != -1 && !is_valid_chip_id(rt, c.single)) c.single = -1;
  // Bits 0 to 29 stand for the 30 folder chips. Chips the context has marked as used stay used,
  // whatever the commit says.
  c.word = (c.word & 0x3FFFFFFFu) | side.fol_used_mask;
  if (!c.has_ext) {
    // Without the extension, the soul values and the custom hand come from the side's own context,
    // and the checks below for sent values are skipped.
    c.has_ext = true;
    ta(c) = 0;
    c.ext_value = 0;
    soul_val(c) = static_cast<uint8_t>(std::clamp(side.soul_val, 0, 255));
    soul_cnt(c) = static_cast<uint8_t>(std::clamp(side.soul_cnt, 0, 255));
    for (int i = 0; i < 8; ++i) set_hand(c, i, hand_entry(rt, side.cus_sel[static_cast<size_t>(i)]));
    return;
  }
  uint8_t& code = ta(c);
  if (code > 7) code = 0;
  // Code 7 makes sense just while a form is on.
  if (code == 7 && side.soul_form == 0) code = 0;
  if (code >= 1 && code <= 6) {
    const int k = code - 1;
    // A form needs the custom flag, ownership and availability, all read from the context rather
    // than from the commit. A refused one turns into 7 if the current form is on its last count,
    // otherwise into 0.
    const bool allowed = side.cus_flag != 0 && ((side.soul_have_bits >> k) & 1) != 0 && side.soul_ok[static_cast<size_t>(k)] != 0;
    if (!allowed && !tovra::seeded_fault("commit-keep-soul")) code = side.soul_form >= 1 && side.soul_cnt <= 1 ? 7 : 0;
  }
  // Compared as unsigned, so negatives fail as well: -1 reads as 65535 and becomes 0.
  if (static_cast<uint16_t>(c.ext_value) > 270) c.ext_value = 0;
  soul_val(c) = std::min<uint8_t>(soul_val(c), 10);
  soul_ok_mask(c) = static_cast<uint8_t>(soul_ok_mask(c) & side.soul_have_bits & 0x3F);
  // Read as a signed byte, so 255 counts as -1 and becomes 0 rather than 5.
  soul_cnt(c) = static_cast<uint8_t>(std::clamp<int>(static_cast<int8_t>(soul_cnt(c)), 0, 5));
  hand_count(c) = std::min<uint8_t>(hand_count(c), 8);
  for (int i = 0; i < 8; ++i) {
    const uint16_t e = hand(c, i);
    const int32_t code_letter = e & 0x7F;
    // Codes 0 to 26 and 100 are accepted; a bad entry is emptied without moving the ones after it.
    if (e == 0xFFFF || !is_valid_chip_id(rt, e >> 7) || (code_letter > 26 && code_letter != 100)) set_hand(c, i, 0);
  }
}

void apply_custom_commit(DojaRuntime& rt, int side, const tovra::CustomCommit& commit) {
  PvpMatchState& m = pvp_match();
  VyrSideContext& s = m.combat.sides[side & 1];
  tovra::CustomCommit c = commit;
  // Works on a copy and comes before any write to the context, because the checks compare with the
  // old flags, masks and soul values that are replaced below.
  sanitize_vyr_commit(rt, s, c);
  s.fol_used_mask = c.word;
  s.folder_f5 = folder_f5(c);
  s.cus_size = cus_size(c);
  s.soul_val = soul_val(c);
  s.pa_result = c.single;
  s.hand_idx = tip_no(c) == 255 ? -1 : tip_no(c);
  s.soul_cnt = soul_cnt(c);
  s.hand_step = 1;
  for (size_t i = 0; i < s.soul_ok.size(); ++i) s.soul_ok[i] = (soul_ok_mask(c) >> i) & 1;
  const bool local = (side & 1) == (m.local_idx & 1);
  for (int i = 0; i < 8; ++i) {
    const uint16_t e = hand(c, i);
    int32_t index = -1;
    if (e != 0) {
      // Back from the packed form to id << 8 | code: 643 gives id 5 and code 3, so 0x0503. An
      // entry with no index of 1 or more is stored as -1.
      const uint32_t entry = static_cast<uint32_t>(e >> 7) << 8 | (e & 0x7F);
      index = chip_entry_to_index(rt, entry);
      if (index < 1) index = -1;
    }
    s.cus_sel[static_cast<size_t>(i)] = index;
    // Just the local side has folder positions to fill in; the peer's cus_sel_code is left as it
    // was.
    if (local) s.cus_sel_code[static_cast<size_t>(i)] = index < 0 ? -1 : m.local_hand_folder_idx[i];
  }
  for (size_t i = 0; i < s.hand_tids.size(); ++i) s.hand_tids[i] = rt_entry(c, static_cast<int>(i));
  // Clears the chip note, so one from the last round is not carried into the new one.
  s.note_tid = s.note_value = s.note_extra = 0;
  s.note_timer = 0;
}

}  // namespace vyr::VYR_NS::pvp
