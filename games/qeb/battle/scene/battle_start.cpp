// The battle start: an enemy group becomes a ready battle (board, objects,
// enemies, field objects, rewards, custom-window size).
#include <iostream>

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

void unpack_enemy(DojaRuntime& rt, const GroupRead& g, int32_t slot, int32_t word) {
  at(rt, g.slots, 4 * slot) = word & 3;
  at(rt, g.slots, 4 * slot + 1) = (word >> 2) & 63;
  at(rt, g.slots, 4 * slot + 2) = (word >> 8) & 15;
  const int32_t column = (word >> 12) & 15;
  at(rt, g.slots, 4 * slot + 3) = column == 0 ? 10 : column;
}

void unpack_row(DojaRuntime& rt, const GroupRead& g, int32_t y, int32_t r) {
  for (int32_t x = 0; x < 6; ++x) at(rt, g.cells, 6 * y + x) = (r >> (4 * (5 - x))) & 15;
}

void read_group(DojaRuntime& rt, const GroupRead& g, int32_t group) {
  try {
    const int32_t buf = tovra::new_byte_array(rt, 4);
    if (HV(rank_run) != 0) {
      for (int32_t i = 0; i < 3; ++i) unpack_enemy(rt, g, i, at(rt, HV(rank_bt_b), group, i));
      for (int32_t i = 0; i < 3; ++i) unpack_row(rt, g, i, at(rt, HV(rank_bt_a), group, i));
      return;
    }
    int32_t in = DataOpen(rt, 31);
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
    if (HV(ren_idx) == 0) {
      if (group == 292 || group == 293 || group > 295) HV(boss_flg) = 1;
      if (group == 299 || (group >= 344 && group <= 347)) HV(boss_flg) = 8;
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

void BattleInit(DojaRuntime& rt, int32_t canvas, int32_t group) {
  const GroupRead g{tovra::new_int_array(rt, 12), tovra::new_int_array(rt, 18)};
  HV(boss_no) = -1;
  HV(cus_step) = 1;
  HV(ene_cnt) = 0;
  HV(win_cnt) = 0;
  HV(bat_time) = 0;
  HV(recov_cnt) = 0;
  HV(lose_cnt) = 0;
  HV(del_num) = 1;
  HV(del_cnt) = 0;
  HV(del_disp) = 0;
  for (int32_t i = 0; i < 3; ++i) at(rt, HV(ene_sum), i) = 0;
  HV(bat_cnt) = 0;
  HV(del_bonus) = 0;
  HV(sec_cha) = at(rt, HV(part_cnt), 15);
  HV(ata_cnt) = 0;
  HV(noesc_flg) = 0;
  HV(boss_flg) = 0;

  read_group(rt, g, group);

  if (HV(boss_flg) != 0 || HV(rank_run) != 0 || HV(ren_idx) != 0 || HV(ivent_flg) >= 0) HV(noesc_flg) = 1;
  bgmPlay(rt, 1, HV(boss_flg) + 1);
  if (HV(scene) == 5) {
    HV(col_r) = 155;
    HV(col_g) = 255;
    HV(col_b) = 210;
  } else {
    HV(col_r) = HV(bg_r);
    HV(col_g) = HV(bg_g);
    HV(col_b) = HV(bg_b);
  }
  set_color(rt, HV(buf_g), rgb(rt, HV(col_r), HV(col_g), HV(col_b)));
  fill_rect(rt, HV(buf_g), 0, 0, 240, 240);

  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const int32_t v = at(rt, g.cells, 6 * y + x);
      const int32_t p = at(rt, HV(panel), y, x);
      PanelInit(rt, p, x, y, v < 9 ? v - 1 : 1);
      PanelDraw(rt, p, -1, 1);
    }
  }
  FolderReset(rt, at(rt, HV(folder), HV(now_fol)));
  for (int32_t i = 0; i < 30; ++i) {
    const int32_t a = tovra::new_object(rt, kClass_Ata, kFields_Ata, 0);
    Ata::init(rt, a, i);
    at(rt, HV(ata), i) = a;
  }
  if (group == 344) HV(now_hp) = HV(max_hp);
  HV(delv) = tovra::new_object(rt, kClass_Delv, kFields_Delv, 0);
  Delv::init(rt, HV(delv));
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t e = tovra::new_object(rt, kClass_Ene, kFields_Ene, 0);
    Ene::init(rt, e);
    at(rt, HV(ene), i) = e;
  }
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t o = tovra::new_object(rt, kClass_Okimono, kFields_Okimono, 0);
    Okimono::init(rt, o, i);
    at(rt, HV(okimono), i) = o;
  }
  DelvInit(rt, HV(delv));
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      int32_t slot = 0;
      int32_t kind = 0;
      if (cell_object(at(rt, g.cells, 6 * y + x), slot, kind)) ObjSet(rt, at(rt, HV(okimono), slot), kind, x, y, 0, 0);
    }
  }
  HV(step_cnt) = 0;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t variant = at(rt, g.slots, 4 * i);
    const int32_t kind = at(rt, g.slots, 4 * i + 1);
    EneSet(rt, at(rt, HV(ene), i), kind, at(rt, g.slots, 4 * i + 3), at(rt, g.slots, 4 * i + 2), variant, i);
    TextLoad(rt, canvas, i, kind * 4 + variant);
  }
  // A group without an enemy has no enemy to give the chip reward; such a
  // group is refused rather than left to divide by zero below.
  if (HV(ene_cnt) == 0) {
    std::cerr << "Enemy group " << group << " has no enemies: the battle cannot start" << std::endl;
    java::throw_arithmetic();
  }
  const int32_t r = java::iushr(jcall_int(rt, "java/util/Random", "nextInt", "()I", HV(rnd)), 1);
  HV(get_ene) = java::rem_i32(r, HV(ene_cnt));
  for (int32_t i = 0; i < HV(ene_cnt); ++i) {
    const int32_t e = at(rt, HV(ene), i);
    at(rt, HV(ene_sum), 1) += Ene::Get(rt, e, 1, 0);
    at(rt, HV(ene_sum), 2) += Ene::Get(rt, e, 2, 0);
  }
  HV(max_sel) = 5 + at(rt, HV(part_cnt), 0) + 2 * at(rt, HV(part_cnt), 1);
  if (HV(max_sel) > 10) HV(max_sel) = 10;
  if (Folder_regu(rt, at(rt, HV(folder), HV(now_fol))) != 0) HV(regu_flg) = 1;
  if (HV(scene) != 1) HV(back_menu) = HV(scene);
  if (HV(back_menu) == 3 && HV(map_no) >= 54 && HV(map_no) <= 57) HV(max_sel) -= 2;
  HV(scene) = 1;
}

}  // namespace qeb::QEB_NS::HvCanvas
