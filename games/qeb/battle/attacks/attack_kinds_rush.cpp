// Attack kinds that rush along a row or home in on the navi: fast dashes,
// the stampedes over all three rows, the slow homing crawlers, a dash that
// halts on a drawn column and the staggered row shots.
#include "games/qeb/battle/attacks/attack_kind_ops.h"

namespace qeb::QEB_NS::HvCanvas {

namespace {

using namespace kind_ops;
using tovra::DojaRuntime;
using tovra::games::draw_random;

KindStep dash(DojaRuntime& rt, int32_t ata, AttackFrame& f, int32_t ahead) {
  f.spd_x = 20;
  Ata_mv(rt, ata) = 1;
  Ata_tx(rt, ata) = Ata_x(rt, ata) + ahead * forward(rt, ata);
  return KindStep::kContinue;
}
KindStep k72(DojaRuntime& rt, int32_t ata, AttackFrame& f) { return dash(rt, ata, f, 0); }
KindStep k68(DojaRuntime& rt, int32_t ata, AttackFrame& f) { return dash(rt, ata, f, 1); }

// A runner of technique 121 entering row `row` at column `col`, `behind`
// px behind that column's centre.
void runner(DojaRuntime& rt, int32_t ata, int32_t col, int32_t row, int32_t behind) {
  const int32_t s = spawn(rt, ata, col, row, 2, 121);
  if (s >= 0) Ata_ofs_x(rt, ata_at(rt, s)) = behind;
}

// The first frame of a stampede: the object takes the first row of a
// shuffled order and two runners follow on the other rows from `col`.
std::array<int32_t, 3> stampede_start(DojaRuntime& rt, int32_t ata, int32_t col) {
  std::array<int32_t, 3> r{0, 1, 2};
  shuffle_rows(rt, r);
  Ata_y(rt, ata) = r[0];
  Ata_ty(rt, ata) = r[0];
  Ata_ofs_x(rt, ata) = 50;
  runner(rt, ata, col, r[1], 170);
  runner(rt, ata, col, r[2], 290);
  return r;
}

KindStep k69(DojaRuntime& rt, int32_t ata, AttackFrame& f) {
  dash(rt, ata, f, 0);
  if (Ata_cnt(rt, ata) == 0) stampede_start(rt, ata, (1 - Ata_muki(rt, ata)) * 5);
  return KindStep::kContinue;
}

KindStep k70(DojaRuntime& rt, int32_t ata, AttackFrame& f) {
  dash(rt, ata, f, 0);
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt == 0) stampede_start(rt, ata, 5);
  if (cnt == 13) {
    std::array<int32_t, 3> r{0, 1, 2};
    // Two waves on one order: the second shuffle goes on from the first.
    for (int32_t wave = 0; wave < 2; ++wave) {
      shuffle_rows(rt, r);
      for (int32_t k = 0; k < 3; ++k) runner(rt, ata, 5, r[k], 190 + 120 * k + 360 * wave);
    }
  }
  return KindStep::kContinue;
}

// The homing crawler's companion stands one or two columns towards column
// 5 and a row off. From column 5 there is no such panel: that crawler ends
// at the board's edge instead of drawing for ever.
bool companion(DojaRuntime& rt, int32_t ata, int32_t c, int32_t r) {
  if (c >= 5) {
    AtaEnd(rt, ata);
    return false;
  }
  int32_t d = 0;
  int32_t g = 0;
  do {
    d = c + draw_random(rt, sf_app_HvCanvas_rnd, 2) + 1;
    g = r + 2 * draw_random(rt, sf_app_HvCanvas_rnd, 2) - 1;
  } while (!(d <= 5 && g >= 0 && g <= 2));
  spawn(rt, ata, d, g, 2, 123);
  return true;
}
KindStep k73(DojaRuntime& rt, int32_t ata, AttackFrame& f) { return crawl(rt, ata, f, 167, companion); }
KindStep k74(DojaRuntime& rt, int32_t ata, AttackFrame& f) { return crawl(rt, ata, f, 167, nullptr); }

KindStep k79(DojaRuntime& rt, int32_t ata, AttackFrame& f) {
  f.spd_x = 40;
  Ata_mv(rt, ata) = 1;
  int32_t& phase = work(rt, ata, 10);
  if (phase == 1) {
    work(rt, ata, 11) = Ata_x(rt, ata) - draw_random(rt, sf_app_HvCanvas_rnd, 3);
    phase = 2;
  }
  if (phase > 1 && Ata_x(rt, ata) == work(rt, ata, 11)) {
    f.spd_x = 0;
    Ata_ofs_x(rt, ata) = 0;
    phase += 1;
    if (phase > 65) phase = 0;
  }
  Ata_tx(rt, ata) = Ata_x(rt, ata);
  return KindStep::kContinue;
}

// A row shot of technique 130 that waits `wait` before it flies.
void row_shot(DojaRuntime& rt, int32_t ata, int32_t row, int32_t wait) {
  set_child_work(rt, spawn(rt, ata, Ata_x(rt, ata), row, 2, 130), 10, wait);
}

KindStep k87(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt == 0) {
    std::array<int32_t, 3> r{0, 1, 2};
    shuffle_rows(rt, r);
    row_shot(rt, ata, r[0], 30);
    work(rt, ata, 10) = r[1];
    work(rt, ata, 11) = r[2];
  }
  if (cnt == 10) row_shot(rt, ata, work(rt, ata, 10), 25);
  if (cnt == 20) {
    row_shot(rt, ata, work(rt, ata, 11), 20);
    AtaEnd(rt, ata);
  }
  return KindStep::kContinue;
}

KindStep k88(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  int32_t& wait = work(rt, ata, 10);
  if (wait > 1) {
    Ata_ofs_x(rt, ata) = 0;
    wait += 1;
    if (wait > 50) wait = 0;
  } else {
    work(rt, ata, 8) = 3;
    Ata_cnt(rt, ata) = -1;
    Ata_mv(rt, ata) = 1;
  }
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {68, k68}, {69, k69}, {70, k70}, {72, k72}, {73, k73}, {74, k74}, {79, k79}, {87, k87}, {88, k88},
};

}  // namespace

const std::span<const AttackKindRow> kRushKinds{kRows};

}  // namespace qeb::QEB_NS::HvCanvas
