// A fighter build made fit for a match and turned into a side's context:
// chip ids and codes checked against the game's chip tables, the folder as
// chip indices.
#include <algorithm>

#include "games/vyr/statics.h"
#include "net/pvp_session.h"
#include "pvp/vyr/driver.h"
#include "pvp/vyr/engine.h"
#include "pvp/vyr/combat_util.h"

namespace vyr::VYR_NS::pvp {

using namespace vyr::pvp_util;

namespace {

// Refuses 27..99 and anything above 100. There is no lower bound because decode_chip_entry masks
// the code to 0..255 before asking.
bool valid_code(int32_t code) { return code <= 26 || code == 100; }

}  // namespace

int32_t chip_table_length(DojaRuntime& rt) {
  const int32_t n = length_of(rt, sf_app_HvCanvas_tip);
  return n > 0 ? n : 271;
}

bool is_valid_chip_id(DojaRuntime& rt, int32_t tid) {
  // The range and length tests come before the table read. While the table is missing the length
  // counts as 271, so the entry itself has to refuse the id.
  return tid >= 1 && tid <= 270 && tid < chip_table_length(rt) && entry_or_0(rt, sf_app_HvCanvas_tip, tid) > 0;
}

int32_t decode_chip_entry(DojaRuntime& rt, int32_t index) {
  const int32_t table = sf_app_HvCanvas_tip_list;
  if (index <= 0 || index >= length_of(rt, table)) return -1;
  // Only the low 16 bits count, so a decoded entry is never negative and -1 stays free to mean
  // failure. 0x0503 gives id 5, code 3; an id from this table cannot exceed 255.
  const int32_t e = elem(rt, table, index) & 0xFFFF;
  const int32_t id = (e >> 8) & 0xFF, code = e & 0xFF;
  return is_valid_chip_id(rt, id) && valid_code(code) ? e : -1;
}

// Prefers the first entry of def_folder, then the lowest index that decodes, and falls back to 2
// when none does.
int32_t default_chip_index(DojaRuntime& rt) {
  const int32_t first = entry_or_0(rt, sf_app_HvCanvas_def_folder, 0);
  if (decode_chip_entry(rt, first) >= 0) return first;
  for (int32_t i = 1; i < length_of(rt, sf_app_HvCanvas_tip_list); ++i) {
    if (decode_chip_entry(rt, i) >= 0) return i;
  }
  return 2;
}

int32_t chip_entry_to_index(DojaRuntime& rt, uint32_t entry) {
  const int32_t id = static_cast<int32_t>(entry >> 8);
  const int32_t n = length_of(rt, sf_app_HvCanvas_tip_list);
  if (is_valid_chip_id(rt, id) && n > 1) {
    int32_t first = -1;
    // An exact match ends the search at once, while the first entry with the same id is only
    // remembered. With 0x0500 at index 7 and 0x0503 at index 9, entry 0x0503 gives 9; without
    // index 9 it gives 7.
    for (int32_t i = 1; i < n; ++i) {
      const int32_t e = decode_chip_entry(rt, i);
      if (e < 0 || (e >> 8) != id) continue;
      if ((e & 0xFF) == static_cast<int32_t>(entry & 0xFF)) return i;
      if (first < 0) first = i;
    }
    if (first >= 0) return first;
  }
  return default_chip_index(rt);
}

tovra::FighterBuild sanitize_vyr_build(DojaRuntime& rt, const tovra::FighterBuild& in) {
  tovra::FighterBuild b = in;
  // Set on the copy only: the test further down must ask `in` whether the extended fields were
  // really supplied. A second pass over the result changes none of them.
  b.has_vyr_v2 = true;
  b.hp = std::clamp(b.hp, 100, 9999);
  b.level[0] = std::clamp(b.level[0], 1, 5);
  b.level[1] = std::clamp(b.level[1], 1, 5);
  b.level[2] = 0;
  b.navi_chip_flag = std::clamp(b.navi_chip_flag, 0, 1);
  b.navi_chip = std::clamp(b.navi_chip, 0, 29);
  for (int8_t& p : b.parts) p = static_cast<int8_t>(std::clamp<int>(p, -100, 100));
  for (uint32_t& e : b.folder) {
    uint32_t id = e >> 8, code = e & 0xFF;
    // Only the id is replaced; the entry keeps its code, which is checked separately.
    if (!is_valid_chip_id(rt, static_cast<int32_t>(id))) id = is_valid_chip_id(rt, 1) ? 1 : 2;
    if (code > 26 && code != 100) code = 0;
    e = id << 8 | code;
  }
  if (in.has_vyr_v2) {
    for (int32_t& v : b.ext_values) v = std::clamp(v, 0, 99999);
    b.ext_flags &= 0x3F;
    // Becomes 1 when any of the six kept flags is set, even if the incoming byte was 0.
    b.ext_byte = b.ext_flags != 0 || in.ext_byte != 0 ? 1 : 0;
  } else {
    b.ext_values.fill(0);
    b.ext_flags = 0;
    b.ext_byte = 0;
  }
  // Whole UTF-8 characters, no control bytes, at most 24 bytes: a peer's
  // name is outside input and goes onto the screen.
  b.name = tovra::clean_display_name(b.name, tovra::kBuildNameMax);
  if (b.name.empty()) b.name = "Rival";
  return b;
}

void apply_fighter_build_to_side(DojaRuntime& rt, int side, const tovra::FighterBuild& build) {
  const tovra::FighterBuild b = sanitize_vyr_build(rt, build);
  VyrSideContext& c = pvp_match().combat.sides[side];
  // Held across the reset below, which would otherwise lose the side's heap array;
  // Game::arena_built also reads this reference.
  const int32_t own = c.dell_time_ref;
  c = VyrSideContext{};
  c.side = side;
  c.dell_time_ref = own;
  c.max_hp = c.hp = b.hp;
  c.atk_lv = b.level[0];
  c.charge_lv = b.level[1];
  c.name = b.name;
  c.folder_f5 = b.navi_chip_flag;
  c.folder_f6 = b.navi_chip;
  c.cus_flag = b.ext_byte;
  c.soul_have_bits = b.ext_flags;
  for (size_t i = 0; i < c.parts.size(); ++i) c.parts[i] = b.parts[i];
  for (size_t i = 0; i < c.ext_vals.size(); ++i) c.ext_vals[i] = b.ext_values[i];
  if (own > 0) array_in(rt, own, c.ext_vals);
  for (size_t i = 0; i < c.folder_chips.size(); ++i) c.folder_chips[i] = chip_entry_to_index(rt, b.folder[i]);
  c.cus_sel.fill(-1);
  c.cus_sel_code.fill(-1);
  c.cus_pick.fill(-1);
  for (size_t i = 0; i < c.soul_ok.size(); ++i) c.soul_ok[i] = (c.soul_have_bits >> i) & 1;
  // The second part shifts the base of 5, held to 5..8: -3 gives 5, 2 gives 7, 10 gives 8.
  c.cus_size = c.cus_bonus = std::clamp(5 + c.parts[1], 5, 8);
  c.soul_val = 0;
  c.delv_x = c.delv_y = c.delv_prev_x = c.delv_prev_y = 1;
  c.status_kind = 1;
  // -1 stands for none here, since 0 is a usable index: Game::no_chip takes a negative hand_idx as
  // an empty hand.
  c.guard_ata = c.barrier_kind = c.hand_idx = c.charge_ata = c.pa_result = -1;
  c.hand_step = 1;
  for (int32_t j = 0; j < kAttackSlots; ++j) {
    auto& f = c.ata_fields[static_cast<size_t>(j)];
    f.fill(0);
    // Each record carries its own slot number, so the records are not all alike after the reset.
    f[0] = j;
    f[41] = -1;
  }
}

}  // namespace vyr::VYR_NS::pvp
