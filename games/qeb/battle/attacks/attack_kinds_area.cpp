// Attack kinds that stay put and place further objects: at fixed frames of
// their life, over every panel of one side or of the whole board, one row
// at a time towards the navi, or as a rain of strikes over one side.
#include "games/qeb/battle/attacks/attack_kind_ops.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace kind_ops;
using tovra::DojaRuntime;

namespace {

// Where a child goes relative to the object, and the code it gets.
struct Placement {
  int32_t behind;  // columns behind the object (0 or 1)
  int32_t dy;
  int32_t m;
  int32_t c;
};

// Places the children in order at one frame; one whose panel is off the
// board is left out and the others are still made.
KindStep place_at(DojaRuntime& rt, int32_t a, int32_t at_cnt, std::initializer_list<Placement> children) {
  if (Ata_cnt(rt, a) != at_cnt) return KindStep::kContinue;
  for (const Placement& p : children) {
    spawn(rt, a, Ata_x(rt, a) - p.behind * forward(rt, a), Ata_y(rt, a) + p.dy, p.m, p.c);
  }
  return KindStep::kContinue;
}

KindStep kind9(DojaRuntime& rt, int32_t a, AttackFrame&) {
  return place_at(rt, a, 5, {{0, -1, 1, 74}, {0, 0, 1, 74}, {0, 1, 1, 74}});
}
KindStep kind13(DojaRuntime& rt, int32_t a, AttackFrame&) { return place_at(rt, a, 0, {{0, -1, 3, 81}, {0, 1, 3, 81}}); }
KindStep kind18(DojaRuntime& rt, int32_t a, AttackFrame&) { return place_at(rt, a, 0, {{0, 1, 3, 85}, {0, 2, 3, 85}}); }
KindStep kind26(DojaRuntime& rt, int32_t a, AttackFrame&) { return place_at(rt, a, 0, {{1, 0, 1, 34}}); }
KindStep kind27(DojaRuntime& rt, int32_t a, AttackFrame&) { return place_at(rt, a, 0, {{1, -1, 1, 96}, {1, 1, 1, 96}}); }
KindStep kind28(DojaRuntime& rt, int32_t a, AttackFrame&) { return place_at(rt, a, 0, {{0, 1, 3, 97}, {0, 2, 3, 97}}); }

// A technique-30 child on its own panel in every frame its animation shows
// frame 4, away from the edge columns.
KindStep kind2(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t x = Ata_x(rt, a);
  if (Ata_frm(rt, a) == 4 && x >= 1 && x <= 4) spawn(rt, a, x, Ata_y(rt, a), 2, 30);
  return KindStep::kContinue;
}

// A chain that steps one row towards the navi's row every 6 frames, until
// one of its objects has hit a character.
KindStep kind14(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t x = Ata_x(rt, a);
  if (Ata_cnt(rt, a) != 6 || Ata_chr_hit(rt, a) != 0 || x < 1 || x > 4) return KindStep::kContinue;
  const int32_t navi_y = sf_app_Delv_pos_y;
  int32_t row = Ata_y(rt, a);
  if (navi_y < row) row -= 1;
  if (row < navi_y) row += 1;
  spawn(rt, a, x, row, 0, 0);
  return KindStep::kContinue;
}

// Children of pattern w[11] over the board: on every panel (all), or on
// those of the side it does not face. The pattern and the side are read
// once: with every slot busy the children take slot 29, and an object there
// replaces itself with its first child.
KindStep spread(DojaRuntime& rt, int32_t a, bool all) {
  if (Ata_cnt(rt, a) != 0) return KindStep::kContinue;
  const int32_t pattern = work(rt, a, 11);
  const int32_t side = Ata_muki(rt, a);
  for (int32_t x = 0; x < 6; ++x)
    for (int32_t y = 0; y < 3; ++y)
      if (all || BtPanel_jin(rt, panel_at(rt, x, y)) != side) spawn(rt, a, x, y, 3, pattern);
  return KindStep::kContinue;
}

KindStep kind29(DojaRuntime& rt, int32_t a, AttackFrame&) { return spread(rt, a, false); }
KindStep kind30(DojaRuntime& rt, int32_t a, AttackFrame&) { return spread(rt, a, true); }

// Two markers without a step of their own: on its panel, then one ahead.
KindStep kind34(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t cnt = Ata_cnt(rt, a);
  if (cnt != 1 && cnt != 2) return KindStep::kContinue;
  const int32_t c = spawn(rt, a, Ata_x(rt, a) + forward(rt, a) * (cnt - 1), Ata_y(rt, a), 3, 112);
  if (c >= 0) work(rt, ata_at(rt, c), 8) = 0;
  return KindStep::kContinue;
}

// A rain of technique-80 strikes, one every third frame from cnt 15 to
// 102, over the panels of side muki from column 5 down, each column row 0
// to 2. Its end by a finished animation does not stop the frame.
KindStep kind37(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (Ata_hold(rt, a) == 0) AtaEnd(rt, a);
  const int32_t cnt = Ata_cnt(rt, a);
  if (cnt <= 14 || cnt >= 105 || cnt % 3 != 0) return KindStep::kContinue;
  const int32_t side = Ata_muki(rt, a);
  // A side without a panel has nowhere to strike.
  bool owns_panel = false;
  for (int32_t i = 0; i < 18 && !owns_panel; ++i) owns_panel = BtPanel_jin(rt, panel_at(rt, i % 6, i / 6)) == side;
  if (!owns_panel) return KindStep::kContinue;
  const int32_t p = SidePanelGet(rt, a, side, 0, (cnt - 15) / 3);
  const int32_t strike = ata_at(rt, AtaGet(rt, 0));
  AtaSet(rt, strike, 80, 5 - p / 3, p % 3, side, -2);
  // Read after the set-up: the strike may have taken this object's own slot.
  Ata_power(rt, strike) = Ata_power(rt, a);
  Ata_mode(rt, strike) = 1 - side;
  Ata_stop_flg(rt, strike) = Ata_stop_flg(rt, a);
  Ata_elem(rt, strike) = 1;
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {2, kind2},   {9, kind9},   {13, kind13}, {14, kind14}, {18, kind18}, {26, kind26},
    {27, kind27}, {28, kind28}, {29, kind29}, {30, kind30}, {34, kind34}, {37, kind37},
};

}  // namespace

const std::span<const AttackKindRow> kAreaKinds{kRows};

}  // namespace qeb::QEB_NS::HvCanvas
