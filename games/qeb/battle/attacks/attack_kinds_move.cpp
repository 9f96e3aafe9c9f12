// Attack kinds that travel across the board: straight shots, a column
// jumper, a returning shot, turning shots that split, the lobbed bombs and
// the crawler that turns towards the navi. None of them draws a number.
#include "games/qeb/battle/attacks/attack_kind_ops.h"

namespace qeb::QEB_NS::HvCanvas {

namespace {

using namespace kind_ops;
using tovra::DojaRuntime;

// A straight shot whose hits follow its column.
KindStep straight(DojaRuntime& rt, int32_t ata, AttackFrame& f, int32_t speed) {
  f.spd_x = speed;
  Ata_mv(rt, ata) = 1;
  Ata_tx(rt, ata) = Ata_x(rt, ata);
  return KindStep::kContinue;
}

KindStep k44(DojaRuntime& rt, int32_t ata, AttackFrame& f) { return straight(rt, ata, f, 10); }

KindStep k45(DojaRuntime& rt, int32_t ata, AttackFrame& f) {
  if (Ata_cnt(rt, ata) == 0) Ata_ofs_x(rt, ata) += (2 * Ata_muki(rt, ata) + 1) * 15;
  return straight(rt, ata, f, 8);
}

// Stands until frame 7, then flies; mv stays 1 from then on.
KindStep k55(DojaRuntime& rt, int32_t ata, AttackFrame& f) {
  f.spd_x = 20;
  if (Ata_cnt(rt, ata) == 7) Ata_mv(rt, ata) = 1;
  Ata_tx(rt, ata) = Ata_x(rt, ata);
  return KindStep::kContinue;
}

KindStep k43(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  if (Ata_cnt(rt, ata) % 4 == 3) {
    Ata_x(rt, ata) += forward(rt, ata);
    Ata_tx(rt, ata) = Ata_x(rt, ata);
  }
  return KindStep::kContinue;
}

KindStep k47(DojaRuntime& rt, int32_t ata, AttackFrame& f) {
  f.spd_x = 8;
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt == 0) Ata_mv(rt, ata) = 1;
  if (Ata_x(rt, ata) == 5 * Ata_muki(rt, ata) && Ata_ofs_x(rt, ata) < 0) Ata_mv(rt, ata) = 3;
  if (cnt % 5 == 4) {
    Ata_tx(rt, ata) = Ata_x(rt, ata);
    Ata_chr_hit(rt, ata) = 0;
  }
  return KindStep::kContinue;
}

// Forward, off its row at `turn`, backward at `back`; it splits at frame 6.
struct TurningShot {
  int32_t turn;
  int32_t back;
  int32_t child_pattern;
  int32_t child_kind;  // 0: the child keeps its pattern's kind
};

KindStep turning(DojaRuntime& rt, int32_t ata, AttackFrame& f, const TurningShot& t) {
  f.spd_x = 20;
  f.spd_y = 12;
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt == 0) {
    Ata_mv(rt, ata) = 1;
    sf_app_Delv_lock = 10;
  }
  if (cnt == t.turn) Ata_mv(rt, ata) = 4 - 2 * Ata_muki(rt, ata);
  if (cnt == t.back) Ata_mv(rt, ata) = 3;
  if (cnt == 6) {
    const int32_t c = spawn(rt, ata, Ata_x(rt, ata), Ata_y(rt, ata), 3, t.child_pattern);
    if (t.child_kind != 0) set_child_work(rt, c, 8, t.child_kind);
  }
  if (cnt % 2 == 1) {
    own_target(rt, ata);
    Ata_chr_hit(rt, ata) = 0;
    Ata_oki_hit(rt, ata) = 0;
  }
  return KindStep::kContinue;
}

KindStep k39(DojaRuntime& rt, int32_t ata, AttackFrame& f) { return turning(rt, ata, f, {6, 10, 50, 40}); }
KindStep k40(DojaRuntime& rt, int32_t ata, AttackFrame& f) { return turning(rt, ata, f, {8, 12, 24, 0}); }

// The lobbed bombs land on the panel their target rule gave, x - tx
// columns on (towards column 0).
bool lob_step(DojaRuntime& rt, int32_t ata, AttackFrame& f) {
  return lob_fly(rt, ata, f, Ata_x(rt, ata) - Ata_tx(rt, ata));
}

KindStep k46(DojaRuntime& rt, int32_t ata, AttackFrame& f) {
  if (!lob_step(rt, ata, f)) return KindStep::kEnded;
  if (lob_lands(rt, ata)) work(rt, ata, 5) = 2;
  return KindStep::kContinue;
}

KindStep k54(DojaRuntime& rt, int32_t ata, AttackFrame& f) {
  if (!lob_step(rt, ata, f)) return KindStep::kEnded;
  burst_on_landing(rt, ata);
  return KindStep::kContinue;
}

KindStep k52(DojaRuntime& rt, int32_t ata, AttackFrame& f) { return crawl(rt, ata, f, 95, nullptr); }

constexpr AttackKindRow kRows[] = {
    {39, k39}, {40, k40}, {43, k43}, {44, k44}, {45, k45},
    {46, k46}, {47, k47}, {52, k52}, {54, k54}, {55, k55},
};

}  // namespace

const std::span<const AttackKindRow> kMoveKinds{kRows};

}  // namespace qeb::QEB_NS::HvCanvas
