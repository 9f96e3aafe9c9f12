// Attack kinds tied to something outside themselves: the navi's pose, bind
// or trap, an enemy they carry, or the panels of one side (a jumper that
// places field objects, a ball bouncing over its side).
#include "games/qeb/battle/attacks/attack_kind_ops.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace kind_ops;
using tovra::DojaRuntime;

namespace {

// Places field objects of kind w[11]; with kind 0 it also jumps to a random
// free floor panel of its side in every frame.
KindStep kind4(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t kind = work(rt, a, 11);
  if (kind == 0) {
    const int32_t p = SidePanelGet(rt, a, Ata_muki(rt, a), 1, 0);
    if (Ata_frm(rt, a) == 1) AtaObjPut(rt, a, kind);
    // No free panel (p 100) puts it off the board, where the next frame ends it.
    Ata_x(rt, a) = p % 6;
    Ata_y(rt, a) = p / 6;
  }
  // Off the board there is no panel to put an object on.
  if (Ata_frm(rt, a) == Ata_stop_flg(rt, a) && on_grid(Ata_x(rt, a), Ata_y(rt, a))) AtaObjPut(rt, a, kind);
  return KindStep::kContinue;
}

// One diagonal step of the ball within side muki: the first of up to four
// turned directions that lands on the side, or false when none does.
bool turn_within_side(DojaRuntime& rt, int32_t a, int32_t& dir_x, int32_t& dir_y, int32_t& nx, int32_t& ny) {
  const int32_t side = Ata_muki(rt, a);
  for (int32_t t = 0; t < 4; ++t) {
    const int32_t d = dir_x + 2 * dir_y;
    if (d == 0 || d == 2) {
      dir_x = 1 - dir_x;
    } else {
      dir_y = 1 - dir_y;
    }
    nx = Ata_x(rt, a) + 2 * dir_x - 1;
    if (nx < 0 || nx > 5) {
      dir_x = 1 - dir_x;
      nx = Ata_x(rt, a) + 2 * dir_x - 1;
    }
    ny = Ata_y(rt, a) + 2 * dir_y - 1;
    if (ny < 0 || ny > 2) {
      dir_y = 1 - dir_y;
      ny = Ata_y(rt, a) + 2 * dir_y - 1;
    }
    if (BtPanel_jin(rt, panel_at(rt, nx, ny)) == side) return true;
  }
  return false;
}

// A ball that bounces diagonally over its side's panels for w[11] frames,
// marking the panel it stands on so that nobody steals it meanwhile.
KindStep kind5(DojaRuntime& rt, int32_t a, AttackFrame&) {
  BtPanel_lock_flg(rt, panel_at(rt, Ata_x(rt, a), Ata_y(rt, a))) = 0;
  int32_t& dir_x = Ata_dir_x(rt, a);
  int32_t& dir_y = Ata_dir_y(rt, a);
  const int32_t side = Ata_muki(rt, a);
  const int32_t x = Ata_x(rt, a);
  const int32_t y = Ata_y(rt, a);
  if (Ata_cnt(rt, a) == 0) {
    dir_x = side;
    dir_y = side;
    if (side == 1) {
      if (x == 5) dir_x = 0;
      if (y == 2) dir_y = 0;
    } else {
      if (x == 0) dir_x = 1;
      if (y == 0) dir_y = 1;
    }
    return KindStep::kContinue;
  }
  if (Ata_cnt(rt, a) == work(rt, a, 11)) return end(rt, a);
  int32_t nx = x + 2 * dir_x - 1;
  int32_t ny = y + 2 * dir_y - 1;
  if (BtPanel_jin(rt, panel_at(rt, x, y)) == side) {
    if (!(on_grid(nx, ny) && BtPanel_jin(rt, panel_at(rt, nx, ny)) == side) &&
        !turn_within_side(rt, a, dir_x, dir_y, nx, ny)) {
      return end(rt, a);
    }
  }
  // On the other side it crosses back without looking.
  Ata_x(rt, a) = nx;
  Ata_y(rt, a) = ny;
  if (nx == 0 || nx == 5) dir_x = 1 - dir_x;
  if (ny == 0 || ny == 2) dir_y = 1 - dir_y;
  own_target(rt, a);
  if (on_grid(nx, ny)) BtPanel_lock_flg(rt, panel_at(rt, nx, ny)) = 1;
  return KindStep::kContinue;
}

// Lives while the navi holds an attack pose; it may hit a field object
// again in every frame.
KindStep kind10(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (sf_app_Delv_pose == 0 || sf_app_Delv_pose == 1) return end(rt, a);
  Ata_oki_hit(rt, a) = 0;
  return KindStep::kContinue;
}

// Zigzag charge: down (or forward from the bottom row), then every 4 frames
// it turns, so it climbs or drops to the far row, steps forward, and turns
// back. An enemy's object carries its enemy along.
KindStep kind17(DojaRuntime& rt, int32_t a, AttackFrame& f) {
  f.spd_x = 10;
  f.spd_y = 6;
  int32_t& mv = Ata_mv(rt, a);
  const int32_t cnt = Ata_cnt(rt, a);
  const int32_t y = Ata_y(rt, a);
  if (cnt == 0) {
    if (Ata_muki(rt, a) != 0) lock_navi_chips(work(rt, a, 11));
    mv = y == 2 ? 1 : 4;
  } else if (cnt % 4 == 0) {
    if (mv == 1) {
      mv = y == 0 ? 4 : 2;
    } else if (mv == 2 && y == 0) {
      mv = 1;
    } else if (mv == 4 && y == 2) {
      mv = 1;
    }
  }
  own_target(rt, a);
  if (Ata_muki(rt, a) != 0) return KindStep::kContinue;
  // An object that carries no enemy has nobody to move.
  if (const int32_t e = linked_enemy(rt, a); e >= 0) {
    Ene_x(rt, e) = Ata_x(rt, a);
    Ene_y(rt, e) = y;
    Ene_ofs_x(rt, e) = Ata_ofs_x(rt, a) - (mv == 1 ? f.spd_x : 0);
    Ene_ofs_y(rt, e) = Ata_ofs_y(rt, a);
  }
  if (cnt % 4 == 0) {
    const int32_t n = BtPanel_occ_no(rt, panel_at(rt, Ata_x(rt, a), y)) - 10;
    if (n >= 0) {
      const int32_t o = at(rt, sf_app_HvCanvas_okimono, n);
      if (Okimono_on(rt, o) != 0 && Okimono_kind(rt, o) == 0) PanelFreeChk(rt, at(rt, sf_app_HvCanvas_ene, 0), Ata_x(rt, a), y);
    }
    Ata_oki_hit(rt, a) = 0;
    Ata_chr_hit(rt, a) = 0;
  }
  return KindStep::kContinue;
}

// A guard on the navi (kind w[10]) that lasts while the navi stays bound
// (w[11] frames).
KindStep kind23(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (Ata_cnt(rt, a) == 0) {
    sf_app_Delv_bind = work(rt, a, 11);
    sf_app_Delv_muteki = work(rt, a, 11);
    sf_app_Delv_guard = work(rt, a, 10);
    sf_app_Delv_guard_no = Ata_no(rt, a);
  }
  if (sf_app_Delv_bind == 0) {
    sf_app_Delv_guard = 0;
    sf_app_Delv_guard_no = -1;
    return end(rt, a);
  }
  return KindStep::kContinue;
}

// Arms a trap for the navi once the animation has left its first frame.
void arm_trap(DojaRuntime& rt, int32_t a, int32_t trap) {
  if (Ata_frm(rt, a) == 0) return;
  sf_app_Delv_wana = trap;
  // Nothing else makes the trap's power table; the first trap does, one
  // entry a side.
  if (sf_app_HvCanvas_wana_pow == 0) sf_app_HvCanvas_wana_pow = tovra::new_int_array(rt, 2);
  at(rt, sf_app_HvCanvas_wana_pow, Ata_mode(rt, a)) = Ata_power(rt, a);
}

KindStep kind32(DojaRuntime& rt, int32_t a, AttackFrame&) {
  arm_trap(rt, a, Ata_elem(rt, a));
  return KindStep::kContinue;
}

KindStep kind33(DojaRuntime& rt, int32_t a, AttackFrame&) {
  arm_trap(rt, a, work(rt, a, 11));
  return KindStep::kContinue;
}

// Kinds 6, 19, 20 and 24 have no step, and kind 36's does nothing: they run
// only the frame's common part.
constexpr AttackKindRow kRows[] = {
    {4, kind4}, {5, kind5}, {10, kind10}, {17, kind17}, {23, kind23}, {32, kind32}, {33, kind33},
};

}  // namespace

const std::span<const AttackKindRow> kBoundKinds{kRows};

}  // namespace qeb::QEB_NS::HvCanvas
