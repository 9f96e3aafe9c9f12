// The battle start: an enemy group becomes a ready battle (board, objects,
// enemies, field objects, rewards, custom-window size).
#include <iostream>

#include "games/common/battle_limits.h"
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
namespace java = tovra::java;
using tovra::JavaException;

namespace {

// Working data of one battle start: per slot (variant, kind, row, column),
// and the 18 board cells, row by row.
struct GroupRead {
  int32_t slots;  // int[12]
  int32_t cells;  // int[18]
};

// Splits one packed word into the four values of a slot. 0x5129 gives variant 1, kind 10, row 1
// and column 5.
void unpack_enemy(DojaRuntime& rt, const GroupRead& g, int32_t slot, int32_t word) {
  at(rt, g.slots, 4 * slot) = word & 3;
  at(rt, g.slots, 4 * slot + 1) = (word >> 2) & 63;
  at(rt, g.slots, 4 * slot + 2) = (word >> 8) & 15;
  const int32_t column = (word >> 12) & 15;
  // Column 0 is stored as 10, which lies outside the six columns of the board.
  at(rt, g.slots, 4 * slot + 3) = column == 0 ? 10 : column;
}

// The leftmost column sits in the highest of the six hex digits: 0x22222A puts 2 in columns 0 to 4
// and 10 in column 5.
void unpack_row(DojaRuntime& rt, const GroupRead& g, int32_t y, int32_t r) {
  for (int32_t x = 0; x < 6; ++x) at(rt, g.cells, 6 * y + x) = (r >> (4 * (5 - x))) & 15;
}

// A ranking run takes its group from tables in memory. Otherwise the group record names a
// formation, and a second data file holds the board for it.
void read_group(DojaRuntime& rt, const GroupRead& g, int32_t group) {
  try {
    const int32_t buf = tovra::new_byte_array(rt, 4);
    if (sf_app_HvCanvas_rank_run != 0) {
      for (int32_t i = 0; i < 3; ++i) unpack_enemy(rt, g, i, at(rt, sf_app_HvCanvas_rank_bt_b, group, i));
      for (int32_t i = 0; i < 3; ++i) unpack_row(rt, g, i, at(rt, sf_app_HvCanvas_rank_bt_a, group, i));
      return;
    }
    int32_t in = DataOpen(rt, 31);
    // A group record is four words, the formation and three enemies, so group 5 starts at byte 80.
    // A formation record is three words, one for each row.
    skip(rt, in, static_cast<int64_t>(group) * 16);
    const int32_t formation = read_be32(rt, in, buf);
    for (int32_t i = 0; i < 3; ++i) unpack_enemy(rt, g, i, read_be32(rt, in, buf));
    close_input(rt, in);
    java_gc(rt);
    in = DataOpen(rt, 32);
    skip(rt, in, static_cast<int64_t>(formation) * 12);
    for (int32_t i = 0; i < 3; ++i) unpack_row(rt, g, i, read_be32(rt, in, buf));
    close_input(rt, in);
    java_gc(rt);
    if (sf_app_HvCanvas_ren_idx == 0) {
      // Groups 299 and 344 to 347 also pass this first test, so the second one must follow it to
      // turn their 1 into 8. Ranking runs have returned earlier, and a failed read jumps past both
      // tests, which leaves the flag at 0.
      if (group == 292 || group == 293 || group > 295) sf_app_HvCanvas_boss_flg = 1;
      if (group == 299 || (group >= 344 && group <= 347)) sf_app_HvCanvas_boss_flg = 8;
    }
  } catch (const JavaException&) {
    // The battle goes on with what was read.
  }
}

// Field objects that board cells put down: the object slot and its kind.
bool cell_object(int32_t v, int32_t& slot, int32_t& kind) {
  switch (v) {
    case 9: slot = 4; kind = 1; return true;
    case 10: slot = 5; kind = 1; return true;
    case 13: slot = 2; kind = 12; return true;
    case 14: slot = 4; kind = 13; return true;
    case 15: slot = 5; kind = 13; return true;
    default: return false;
  }
}

}  // namespace

// Builds the battle in order of need: counters, group data, background, panels, then the objects
// that stand on them, and last the rewards and limits that depend on the enemies.
void BattleInit(DojaRuntime& rt, int32_t canvas, int32_t group) {
  const GroupRead g{tovra::new_int_array(rt, 12), tovra::new_int_array(rt, 18)};
  sf_app_HvCanvas_boss_no = -1;
  sf_app_HvCanvas_cus_step = 1;
  sf_app_HvCanvas_ene_cnt = 0;
  sf_app_HvCanvas_win_cnt = 0;
  sf_app_HvCanvas_bat_time = 0;
  sf_app_HvCanvas_recov_cnt = 0;
  sf_app_HvCanvas_lose_cnt = 0;
  sf_app_HvCanvas_del_num = 1;
  sf_app_HvCanvas_del_cnt = 0;
  sf_app_HvCanvas_del_disp = 0;
  for (int32_t i = 0; i < 3; ++i) at(rt, sf_app_HvCanvas_ene_sum, i) = 0;
  sf_app_HvCanvas_bat_cnt = 0;
  sf_app_HvCanvas_del_bonus = 0;
  sf_app_HvCanvas_sec_cha = at(rt, sf_app_HvCanvas_part_cnt, 15);
  sf_app_HvCanvas_ata_cnt = 0;
  sf_app_HvCanvas_noesc_flg = 0;
  // Must be cleared before the group is read, because read_group only sets it for certain groups
  // and leaves it alone otherwise.
  sf_app_HvCanvas_boss_flg = 0;

  read_group(rt, g, group);

  if (sf_app_HvCanvas_boss_flg != 0 || sf_app_HvCanvas_rank_run != 0 || sf_app_HvCanvas_ren_idx != 0 || sf_app_HvCanvas_ivent_flg >= 0) sf_app_HvCanvas_noesc_flg = 1;
  // The track follows the boss flag: 1 for a normal battle, 2 for flag 1 and 9 for flag 8.
  bgmPlay(rt, 1, sf_app_HvCanvas_boss_flg + 1);
  if (sf_app_HvCanvas_scene == 5) {
    sf_app_HvCanvas_col_r = 155;
    sf_app_HvCanvas_col_g = 255;
    sf_app_HvCanvas_col_b = 210;
  } else {
    sf_app_HvCanvas_col_r = sf_app_HvCanvas_bg_r;
    sf_app_HvCanvas_col_g = sf_app_HvCanvas_bg_g;
    sf_app_HvCanvas_col_b = sf_app_HvCanvas_bg_b;
  }
  set_color(rt, sf_app_HvCanvas_buf_g, rgb(rt, sf_app_HvCanvas_col_r, sf_app_HvCanvas_col_g, sf_app_HvCanvas_col_b));
  fill_rect(rt, sf_app_HvCanvas_buf_g, 0, 0, 240, 240);

  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const int32_t v = at(rt, g.cells, 6 * y + x);
      const int32_t p = at(rt, sf_app_HvCanvas_panel, y, x);
      // Cells below 9 carry the panel type plus one, so 2 gives type 1. Cells from 9 up get type 1
      // as well, and those known to cell_object receive their object later.
      PanelInit(rt, p, x, y, v < 9 ? v - 1 : 1);
      PanelDraw(rt, p, -1, 1);
    }
  }
  FolderReset(rt, at(rt, sf_app_HvCanvas_folder, sf_app_HvCanvas_now_fol));
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    const int32_t a = tovra::new_object(rt, kClass_Ata, kFields_Ata, 0);
    Ata::init(rt, a, i);
    at(rt, sf_app_HvCanvas_ata, i) = a;
  }
  // Has to come before DelvInit, which copies now_hp into the navi.
  if (group == 344) sf_app_HvCanvas_now_hp = sf_app_HvCanvas_max_hp;
  sf_app_HvCanvas_delv = tovra::new_object(rt, kClass_Delv, kFields_Delv, 0);
  Delv::init(rt, sf_app_HvCanvas_delv);
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t e = tovra::new_object(rt, kClass_Ene, kFields_Ene, 0);
    Ene::init(rt, e);
    at(rt, sf_app_HvCanvas_ene, i) = e;
  }
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t o = tovra::new_object(rt, kClass_Okimono, kFields_Okimono, 0);
    Okimono::init(rt, o, i);
    at(rt, sf_app_HvCanvas_okimono, i) = o;
  }
  // Waits until panels and attack objects exist, since it marks the start panel and may take an
  // attack slot.
  DelvInit(rt, sf_app_HvCanvas_delv);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      int32_t slot = 0;
      int32_t kind = 0;
      // A second pass over the board, because the field objects had to be created first. A cell of
      // 10 at index 8 puts kind 1 into slot 5 at column 2, row 1.
      if (cell_object(at(rt, g.cells, 6 * y + x), slot, kind)) ObjSet(rt, at(rt, sf_app_HvCanvas_okimono, slot), kind, x, y, 0, 0);
    }
  }
  sf_app_HvCanvas_step_cnt = 0;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t variant = at(rt, g.slots, 4 * i);
    const int32_t kind = at(rt, g.slots, 4 * i + 1);
    EneSet(rt, at(rt, sf_app_HvCanvas_ene, i), kind, at(rt, g.slots, 4 * i + 3), at(rt, g.slots, 4 * i + 2), variant, i);
    // There are four texts to a kind, one for each variant: kind 10 with variant 1 loads text 41.
    TextLoad(rt, canvas, i, kind * 4 + variant);
  }
  // A group without an enemy has no enemy to give the chip reward; such a
  // group is refused rather than left to divide by zero below.
  if (sf_app_HvCanvas_ene_cnt == 0) {
    std::cerr << "Enemy group " << group << " has no enemies: the battle cannot start" << std::endl;
    java::throw_arithmetic();
  }
  // The unsigned shift drops the sign, so the remainder is a valid index from 0 to ene_cnt - 1. A
  // random -1 becomes 2147483647, which picks enemy 1 of 3.
  const int32_t r = java::iushr(random_next_int(rt, sf_app_HvCanvas_rnd), 1);
  sf_app_HvCanvas_get_ene = java::rem_i32(r, sf_app_HvCanvas_ene_cnt);
  // Counts on the enemies filling the slots from 0 without a gap. Only rewards 1 and 2 are summed
  // here; the chip in entry 0 waits for the rank, in single_win.
  for (int32_t i = 0; i < sf_app_HvCanvas_ene_cnt; ++i) {
    const int32_t e = at(rt, sf_app_HvCanvas_ene, i);
    at(rt, sf_app_HvCanvas_ene_sum, 1) += Ene::Get(rt, e, 1, 0);
    at(rt, sf_app_HvCanvas_ene_sum, 2) += Ene::Get(rt, e, 2, 0);
  }
  // Counts of 2 and 1 give 5 + 2 + 2 = 9, and larger sums stop at 10. The cut of 2 for some maps
  // further down comes after this cap, so 10 becomes 8 there.
  sf_app_HvCanvas_max_sel = 5 + at(rt, sf_app_HvCanvas_part_cnt, 0) + 2 * at(rt, sf_app_HvCanvas_part_cnt, 1);
  if (sf_app_HvCanvas_max_sel > 10) sf_app_HvCanvas_max_sel = 10;
  if (Folder_regu(rt, at(rt, sf_app_HvCanvas_folder, sf_app_HvCanvas_now_fol)) != 0) sf_app_HvCanvas_regu_flg = 1;
  // Must run before scene is set to 1 below. If the scene is already 1, the scene remembered
  // earlier is kept, so that the results still lead back to it.
  if (sf_app_HvCanvas_scene != 1) sf_app_HvCanvas_back_menu = sf_app_HvCanvas_scene;
  if (sf_app_HvCanvas_back_menu == 3 && sf_app_HvCanvas_map_no >= 54 && sf_app_HvCanvas_map_no <= 57) sf_app_HvCanvas_max_sel -= 2;
  sf_app_HvCanvas_scene = 1;
}

}  // namespace qeb::QEB_NS::HvCanvas
