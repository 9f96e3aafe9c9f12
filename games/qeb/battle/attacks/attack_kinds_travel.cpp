// Attack kinds that travel across the board: straight shots at three
// speeds, thrown objects on a height arc that act where they land, a shot
// that turns towards a target's row, an edge runner that comes back, and
// two formations that send objects down several rows with staggered starts.
#include <algorithm>

#include "games/qeb/battle/attacks/attack_kind_ops.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace kind_ops;
using tovra::DojaRuntime;

namespace {

// Height of a thrown object above its panel's centre line by cnt - 2; the
// long arc stays down one frame more.
constexpr int32_t kArc[14] = {0, -5, -10, -13, -15, -13, -10, -5, 3, 12, 20, 30, 40, 40};
constexpr int32_t kShortArcEnd = 14;  // cnt is held here for the 13-value arc
constexpr int32_t kLongArcEnd = 15;   // and here for the 14-value one

// Flies forward along the arc from cnt 2 on, cnt held at `hold`.
void fly_arc(DojaRuntime& rt, int32_t a, AttackFrame& f, int32_t hold, int32_t speed) {
  int32_t& cnt = Ata_cnt(rt, a);
  if (cnt > hold) cnt = hold;
  Ata_ofs_y(rt, a) = kArc[cnt - 2];
  Ata_mv(rt, a) = 1;
  f.spd_x = speed;
}

KindStep straight(AttackFrame& f, DojaRuntime& rt, int32_t a, int32_t speed) {
  f.spd_x = speed;
  Ata_mv(rt, a) = 1;
  return KindStep::kContinue;
}

KindStep kind8(DojaRuntime& rt, int32_t a, AttackFrame& f) {
  Ata_tx(rt, a) = Ata_x(rt, a);
  return straight(f, rt, a, 40);
}

KindStep kind16(DojaRuntime& rt, int32_t a, AttackFrame& f) {
  own_target(rt, a);
  return straight(f, rt, a, 10);
}

KindStep kind21(DojaRuntime& rt, int32_t a, AttackFrame& f) { return straight(f, rt, a, 20); }

// Ends as soon as it reaches a panel of the side it travels to.
KindStep kind22(DojaRuntime& rt, int32_t a, AttackFrame& f) {
  if (BtPanel_jin(rt, panel_at(rt, Ata_x(rt, a), Ata_y(rt, a))) == Ata_muki(rt, a)) return end(rt, a);
  return straight(f, rt, a, 20);
}

// Stands for two frames, then runs; it aims at the column to its left
// whichever way it faces.
KindStep kind25(DojaRuntime& rt, int32_t a, AttackFrame& f) {
  f.spd_x = 40;
  if (Ata_cnt(rt, a) == 2) Ata_mv(rt, a) = 1;
  Ata_tx(rt, a) = Ata_x(rt, a) - 1;
  return KindStep::kContinue;
}

KindStep kind35(DojaRuntime& rt, int32_t a, AttackFrame& f) {
  Ata_tx(rt, a) = Ata_x(rt, a) + forward(rt, a);
  return straight(f, rt, a, 40);
}

// Thrown object without an end of its own.
KindStep kind1(DojaRuntime& rt, int32_t a, AttackFrame& f) {
  if (Ata_cnt(rt, a) < 2) return KindStep::kContinue;
  fly_arc(rt, a, f, kShortArcEnd, 10);
  return KindStep::kContinue;
}

// Thrown object that spreads technique-33 children over random floor panels
// of the side it lands on.
KindStep kind11(DojaRuntime& rt, int32_t a, AttackFrame& f) {
  if (Ata_cnt(rt, a) < 2) return KindStep::kContinue;
  fly_arc(rt, a, f, kLongArcEnd, Ata_muki(rt, a) == 1 ? 10 : 8);
  if (Ata_cnt(rt, a) != 14) return KindStep::kContinue;
  const PanelList list = shuffled_side_panels(rt, Ata_muki(rt, a));
  // The list has 18 entries: a larger count stops at its end. An entry of
  // 100 lies off the board and makes no child.
  const int32_t count = std::min(work(rt, a, 11), 18);
  for (int32_t k = 0; k < count; ++k) spawn(rt, a, list.at[k] % 6, list.at[k] / 6, 2, 33);
  return KindStep::kContinue;
}

// Thrown object that flies light (power 10) and strikes with its full power
// where it lands on a hole.
KindStep kind12(DojaRuntime& rt, int32_t a, AttackFrame& f) {
  int32_t& power = Ata_power(rt, a);
  if (Ata_cnt(rt, a) == 0) {
    if (power > 190) work(rt, a, 10) = power;
    power -= 190;
  }
  if (Ata_cnt(rt, a) < 2) return KindStep::kContinue;
  fly_arc(rt, a, f, kShortArcEnd, 10);
  power = 10;
  if (Ata_cnt(rt, a) != 14) return KindStep::kContinue;
  const int32_t tx = Ata_tx(rt, a);
  const int32_t ty = Ata_ty(rt, a);
  // A target off the board has no floor to test: nothing lands there.
  if (!on_grid(tx, ty) || BtPanel_jou(rt, panel_at(rt, tx, ty)) >= 1) return KindStep::kContinue;
  power = work(rt, a, 10);
  const int32_t c = spawn(rt, a, tx, ty, 2, 44);
  if (c >= 0) AtaHitEff(rt, ata_at(rt, c), tx, ty);
  return KindStep::kContinue;
}

// Forward shot that turns, once, towards a row of its column that holds a
// target (the navi for enemy shots, an enemy for the player's).
KindStep kind3(DojaRuntime& rt, int32_t a, AttackFrame& f) {
  f.spd_x = 10;
  f.spd_y = 6;
  int32_t& mv = Ata_mv(rt, a);
  const int32_t cnt = Ata_cnt(rt, a);
  if (cnt == 0) mv = 1;
  if (cnt % 4 == 0 && mv == 1) {
    const int32_t x = Ata_x(rt, a);
    const int32_t y = Ata_y(rt, a);
    for (int32_t row : {(y + 1) % 3, (y + 2) % 3}) {
      const int32_t o = BtPanel_occ_no(rt, panel_at(rt, x, row));
      if (Ata_mode(rt, a) != 0) {
        if (o == 1) {
          mv = row > y ? 4 : 2;
          Ata_ofs_x(rt, a) = 0;
          Ata_ofs_y(rt, a) = 0;
        }
      } else if (o >= 2 && o <= 4) {
        mv = row > y ? 4 : 2;
      }
    }
  } else if (cnt % 4 == 2) {
    Ata_oki_hit(rt, a) = 0;
  }
  own_target(rt, a);
  return KindStep::kContinue;
}

// Runs to the far column, turns to the top row (the bottom row when it
// started on top) and comes back along it; it can hit every second frame.
KindStep kind7(DojaRuntime& rt, int32_t a, AttackFrame& f) {
  f.spd_x = 20;
  f.spd_y = 12;
  int32_t& dir_x = Ata_dir_x(rt, a);
  int32_t& dir_y = Ata_dir_y(rt, a);
  const int32_t cnt = Ata_cnt(rt, a);
  if (cnt == 0) {
    Ata_mv(rt, a) = 1;
    if (Ata_muki(rt, a) != 0) lock_navi_chips(work(rt, a, 11));
    dir_x = 1;
    dir_y = Ata_y(rt, a) == 0 ? 0 : 1;
  }
  if (dir_x != 0 && Ata_tx(rt, a) == Ata_muki(rt, a) * 5) {
    Ata_mv(rt, a) = 4 - 2 * dir_y;
    dir_x = 0;
  }
  if (dir_x == 0 && Ata_ty(rt, a) == (1 - dir_y) * 2) Ata_mv(rt, a) = 3;
  if (cnt % 2 != 0) {
    own_target(rt, a);
    Ata_chr_hit(rt, a) = 0;
    Ata_oki_hit(rt, a) = 0;
  }
  return KindStep::kContinue;
}

// Three rows at once: the object and two children of pattern 84 in the
// launching side's rear column, each starting further back.
KindStep kind15(DojaRuntime& rt, int32_t a, AttackFrame& f) {
  if (Ata_cnt(rt, a) == 0) {
    const int32_t fw = forward(rt, a);
    const int32_t rear = (1 - Ata_muki(rt, a)) * 5;
    Ata_ofs_x(rt, a) = fw * 50;
    int32_t c = spawn(rt, a, rear, 2, 3, 84);
    if (c >= 0) Ata_ofs_x(rt, ata_at(rt, c)) = fw * 90;
    c = spawn(rt, a, rear, 1, 3, 84);
    if (c >= 0) {
      const int32_t child = ata_at(rt, c);
      Ata_ofs_x(rt, child) = fw * 130;
      work(rt, child, 5) = 12;
    }
    lock_navi_chips(work(rt, a, 11));
  }
  own_target(rt, a);
  return straight(f, rt, a, 10);
}

// Stands 15 frames, then sends two children of pattern 91 down rows 2 and 1
// behind it and flies off itself.
KindStep kind31(DojaRuntime& rt, int32_t a, AttackFrame& f) {
  f.spd_x = 20;
  if (Ata_cnt(rt, a) != 15) return KindStep::kContinue;
  const int32_t fw = forward(rt, a);
  int32_t c = spawn(rt, a, Ata_x(rt, a), 2, 3, 91);
  if (c >= 0) Ata_ofs_x(rt, ata_at(rt, c)) = fw * 20;
  c = spawn(rt, a, Ata_x(rt, a), 1, 3, 91);
  if (c >= 0) Ata_ofs_x(rt, ata_at(rt, c)) = fw * 40;
  Ata_mv(rt, a) = 1;
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {1, kind1},   {3, kind3},   {7, kind7},   {8, kind8},   {11, kind11}, {12, kind12}, {15, kind15},
    {16, kind16}, {21, kind21}, {22, kind22}, {25, kind25}, {31, kind31}, {35, kind35},
};

}  // namespace

const std::span<const AttackKindRow> kTravelKinds{kRows};

}  // namespace qeb::QEB_NS::HvCanvas
