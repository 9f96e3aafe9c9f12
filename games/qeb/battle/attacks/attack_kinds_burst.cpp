// Attack kinds that stand still and make further objects: two bursts, a
// shooter held by the navi's pose, random strikes on the target side, two
// copies of the own technique and a line of effects laid forward.
#include "games/qeb/battle/attacks/attack_kind_ops.h"

namespace qeb::QEB_NS::HvCanvas {

namespace {

using namespace kind_ops;
using tovra::DojaRuntime;

KindStep k38(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  if (Ata_cnt(rt, ata) != 0) return KindStep::kContinue;
  const int32_t x = Ata_x(rt, ata);
  const int32_t y = Ata_y(rt, ata);
  spawn(rt, ata, x, y + 1, 3, 81);
  spawn(rt, ata, x, y - 1, 3, 81);
  spawn(rt, ata, x - 1, y, 3, 81);
  spawn(rt, ata, x + 1, y, 3, 81);
  return KindStep::kContinue;
}

KindStep k41(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  if (Ata_cnt(rt, ata) != 5) return KindStep::kContinue;
  const int32_t x = Ata_x(rt, ata);
  const int32_t y = Ata_y(rt, ata);
  for (int32_t i = 0; i < 3; ++i) {
    spawn(rt, ata, x, y - 1 + i, 1, 74);
    spawn(rt, ata, x + 1, y - 1 + i, 1, 74);
  }
  return KindStep::kContinue;
}

// A shot set up straight from technique `tech` on (x, y); its fields are
// written even when AtaSet refused the position, as the slot was taken.
int32_t direct_shot(DojaRuntime& rt, int32_t ata, int32_t start, int32_t tech, int32_t x, int32_t y) {
  const int32_t s = ata_at(rt, AtaGet(rt, start));
  AtaSet(rt, s, tech, x, y, Ata_muki(rt, ata), -2);
  Ata_power(rt, s) = Ata_power(rt, ata);
  Ata_mode(rt, s) = 1 - Ata_muki(rt, ata);
  return s;
}

KindStep k42(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t pose = sf_app_Delv_pose;
  if (pose == 0 || pose == 1) {
    AtaEnd(rt, ata);
    return KindStep::kEnded;
  }
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt == 0) work(rt, ata, 5) = 100;
  if (cnt % 5 == 0) {
    const int32_t s = direct_shot(rt, ata, 0, 25, Ata_x(rt, ata) - forward(rt, ata), Ata_y(rt, ata));
    Ata_hit_type(rt, s) = Ata_hit_type(rt, ata);
  }
  return KindStep::kContinue;
}

KindStep k48(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  // Ended when its animation's hold runs out, yet this frame's strike and
  // the common part still happen.
  if (Ata_hold(rt, ata) == 0) AtaEnd(rt, ata);
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt > 0 && cnt % 8 == 0) {
    const int32_t p = PanelPick(rt, Ata_muki(rt, ata));
    const int32_t s = direct_shot(rt, ata, Ata_no(rt, ata), 80, p % 6, p / 6);
    Ata_stop_flg(rt, s) = Ata_stop_flg(rt, ata);
    Ata_elem(rt, s) = Ata_elem(rt, ata);
  }
  return KindStep::kContinue;
}

// A fresh object of the own technique on row y + dir_y at frame `at`, unless
// it has hurt a character or stands in an edge column.
KindStep copy_self(DojaRuntime& rt, int32_t ata, int32_t at_cnt) {
  const int32_t x = Ata_x(rt, ata);
  if (Ata_cnt(rt, ata) == at_cnt && Ata_chr_hit(rt, ata) == 0 && x >= 1 && x <= 4)
    spawn(rt, ata, x, Ata_y(rt, ata) + Ata_dir_y(rt, ata), 0, 0);
  return KindStep::kContinue;
}

KindStep k51(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  if (Ata_cnt(rt, ata) == 0) {
    int32_t& dy = Ata_dir_y(rt, ata);
    dy = 0;
    if (sf_app_Delv_pos_y < Ata_y(rt, ata)) dy -= 1;
    if (Ata_y(rt, ata) < sf_app_Delv_pos_y) dy += 1;
  }
  return copy_self(rt, ata, 10);
}

KindStep k56(DojaRuntime& rt, int32_t ata, AttackFrame&) { return copy_self(rt, ata, 7); }

KindStep k53(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt > 0) {
    const int32_t c = Ata_x(rt, ata) + forward(rt, ata) * (cnt - 1);
    set_child_work(rt, spawn(rt, ata, c, Ata_y(rt, ata), 2, 153), 8, 0);
  }
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {38, k38}, {41, k41}, {42, k42}, {48, k48}, {51, k51}, {53, k53}, {56, k56},
};

}  // namespace

const std::span<const AttackKindRow> kBurstKinds{kRows};

}  // namespace qeb::QEB_NS::HvCanvas
