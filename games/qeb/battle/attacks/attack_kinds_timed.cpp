// Timed strike sequences: scripts on the frame counter that strike at fixed
// frames and, for the time-freeze techniques, release the freeze when the
// sequence is over. None of them moves.
#include "games/qeb/battle/attacks/attack_kind_ops.h"

namespace qeb::QEB_NS::HvCanvas {

namespace {

using namespace kind_ops;
using tovra::DojaRuntime;
using tovra::games::draw_random;

// The guard of the double strikes: nobody but the navi on the panel, a
// floor under it and a column left before the board's edge.
bool guard_fires(DojaRuntime& rt, int32_t ata) {
  const int32_t p = panel_at(rt, Ata_x(rt, ata), Ata_y(rt, ata));
  // One true test is enough, and column 5 counts whichever way the object faces. An occupant
  // number of 0 or 1 lets the sequence run.
  return BtPanel_occ_no(rt, p) > 1 || BtPanel_jou(rt, p) < 1 || Ata_x(rt, ata) == 5;
}

// The guard is asked on each call, not just at the start. With main 150 and a panel that changes
// at cnt 6, the strike of cnt 4 has already been made and 150 follows at once instead of at cnt 9.
KindStep guarded_double(DojaRuntime& rt, int32_t ata, int32_t main) {
  if (guard_fires(rt, ata)) {
    spawn(rt, ata, Ata_x(rt, ata), Ata_y(rt, ata), 2, main);
    AtaEnd(rt, ata);
    return KindStep::kEnded;
  }
  strikes(rt, ata, {{4, 18}, {9, main}});
  return KindStep::kContinue;
}
KindStep k94(DojaRuntime& rt, int32_t ata, AttackFrame&) { return guarded_double(rt, ata, 150); }
KindStep k95(DojaRuntime& rt, int32_t ata, AttackFrame&) { return guarded_double(rt, ata, 151); }
KindStep k96(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  if (guard_fires(rt, ata)) {
    // An object that ends here before cnt 9 does not reach the release below, so this exit has to
    // let the freeze go itself.
    release_freeze();
    AtaEnd(rt, ata);
    return KindStep::kEnded;
  }
  strikes(rt, ata, {{4, 18}});
  if (Ata_cnt(rt, ata) == 9) release_freeze();
  return KindStep::kContinue;
}

// The plain sequences: their strikes on the own panel, a release at
// `release` and, for some, their own end at `end` (the frame goes on).
struct Sequence {
  // Refers to a temporary array made for the call. A Sequence copied and kept after the call would
  // point at an array that is gone.
  std::initializer_list<Strike> hits;
  int32_t release;  // -1: none
  int32_t end;      // -1: none
};
// Strikes come before the end, so that they are made while the object still holds its slot.
// Release and end compare for equality: -1 matches nothing because AtaSet starts the counter at 0,
// and a counter that jumped over the value would miss the step.
KindStep sequence(DojaRuntime& rt, int32_t ata, const Sequence& s) {
  strikes(rt, ata, s.hits);
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt == s.release) release_freeze();
  if (cnt == s.end) AtaEnd(rt, ata);
  return KindStep::kContinue;
}
KindStep k97(DojaRuntime& rt, int32_t ata, AttackFrame&) { return sequence(rt, ata, {{{2, 153}}, 28, -1}); }
KindStep k102(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  // Comes one frame after the last strike and replaces the hold that AtaGraSet took from the pose
  // table.
  if (Ata_cnt(rt, ata) == 18) Ata_hold(rt, ata) = 15;
  return sequence(rt, ata, {{{7, 159}, {12, 159}, {17, 159}}, 26, -1});
}
KindStep k103(DojaRuntime& rt, int32_t ata, AttackFrame&) { return sequence(rt, ata, {{{12, 162}, {37, 163}}, 57, -1}); }
KindStep k104(DojaRuntime& rt, int32_t ata, AttackFrame&) { return sequence(rt, ata, {{{5, 165}}, 60, -1}); }
KindStep k108(DojaRuntime& rt, int32_t ata, AttackFrame&) { return sequence(rt, ata, {{{5, 172}}, -1, 11}); }
KindStep k111(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  // Two techniques alternate 11 frames apart; release and end both fall on cnt 55 and happen in
  // one call, the release first.
  return sequence(rt, ata, {{{5, 171}, {16, 173}, {27, 171}, {38, 173}}, 55, 55});
}
KindStep k113(DojaRuntime& rt, int32_t ata, AttackFrame&) { return sequence(rt, ata, {{{1, 178}}, 65, 65}); }
KindStep k114(DojaRuntime& rt, int32_t ata, AttackFrame&) { return sequence(rt, ata, {{{8, 179}}, -1, -1}); }
KindStep k115(DojaRuntime& rt, int32_t ata, AttackFrame&) { return sequence(rt, ata, {{{1, 179}}, -1, -1}); }
KindStep k118(DojaRuntime& rt, int32_t ata, AttackFrame&) { return sequence(rt, ata, {{{4, 187}}, -1, -1}); }

KindStep k98(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt == 7 && Ata_x(rt, ata) < 3) spawn(rt, ata, Ata_x(rt, ata), Ata_y(rt, ata), 2, 155);
  if (cnt == 10) {
    regraph(rt, ata, 121);
    // Written after the change of graphic, because loading a graphic through AtaGraSet overwrites
    // the delay.
    Ata_delay(rt, ata) = 25;
  }
  if (cnt == 35) release_freeze();
  return KindStep::kContinue;
}

KindStep k100(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt == 10) {
    Ata_hold(rt, ata) = 40;
    spawn(rt, ata, Ata_x(rt, ata), Ata_y(rt, ata), 2, 157);
  }
  // 50 is the 10 at which the hold was set plus its 40 frames.
  if (cnt == 50) {
    release_freeze();
    regraph(rt, ata, 122);
  }
  if (cnt == 58) release_freeze();
  return KindStep::kContinue;
}

KindStep k105(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t cnt = Ata_cnt(rt, ata);
  // Covers the object's whole column, its own row included.
  if (cnt == 2)
    for (int32_t r = 0; r < 3; ++r) spawn(rt, ata, Ata_x(rt, ata), r, 2, 167);
  if (cnt == 50) release_freeze();
  return KindStep::kContinue;
}

KindStep k106(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  // Copied once at cnt 0; a later change of the object's own flag does not reach the companion.
  if (Ata_cnt(rt, ata) == 0) Ata_stop_flg(rt, companion_effect(rt, ata, 102)) = Ata_stop_flg(rt, ata);
  strikes(rt, ata, {{14, 168}});
  return KindStep::kContinue;
}

KindStep k107(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t cnt = Ata_cnt(rt, ata);
  // True at cnt 4, 8 and so on up to 40, which makes ten children, each with a row of its own
  // draw. The generator is shared, so one draw more or less shifts the results that follow.
  if (cnt > 3 && cnt % 4 == 0 && cnt < 44) {
    const int32_t row = draw_random(rt, sf_app_HvCanvas_rnd, 3);
    spawn(rt, ata, Ata_x(rt, ata), row, 2, 127);
  }
  if (cnt == 50) release_freeze();
  return KindStep::kContinue;
}

KindStep k112(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  // Screen offsets, not turned by the facing.
  static constexpr int32_t kRing[6][2] = {{1, -1}, {1, 0}, {1, 1}, {0, -1}, {0, 1}, {-1, 0}};
  const int32_t cnt = Ata_cnt(rt, ata);
  // The frame picks the kRing entry, so these limits must match its six rows. Near an edge some
  // places lie off the board, where AtaSet sets nothing up: from column 5, row 0, the first entry
  // gives column 6, row -1.
  if (cnt >= 5 && cnt <= 10) {
    const int32_t i = cnt - 5;
    const int32_t k = spawn(rt, ata, Ata_x(rt, ata) + kRing[i][0], Ata_y(rt, ata) + kRing[i][1], 2, 176);
    // Later children get smaller values: 40, 37, 34, 31, 28, 25.
    set_child_work(rt, k, 10, 40 - i * 3);
  }
  if (cnt == 65) {
    release_freeze();
    AtaEnd(rt, ata);
  }
  return KindStep::kContinue;
}

KindStep k116(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t cnt = Ata_cnt(rt, ata);
  // Runs at cnt 1, 6 and so on up to 31, seven times.
  if (cnt > 0 && cnt % 5 == 1 && cnt < 35) spawn(rt, ata, Ata_x(rt, ata), Ata_y(rt, ata), 2, 183);
  // Runs at cnt 10, 15 and so on up to 35, six times; cnt 5 is left out.
  if (cnt > 5 && cnt % 5 == 0 && cnt < 40) spawn(rt, ata, Ata_x(rt, ata), Ata_y(rt, ata), 2, 184);
  if (cnt == 50) release_freeze();
  return KindStep::kContinue;
}

KindStep k117(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t cnt = Ata_cnt(rt, ata);
  // Work value 11 carries the child's slot number from this call to the one at cnt 41, replacing
  // the pattern's byte.
  if (cnt == 0) work(rt, ata, 11) = spawn(rt, ata, Ata_x(rt, ata), Ata_y(rt, ata), 2, 170);
  // The first child is ended by slot, whatever now holds that slot.
  if (cnt == 41) AtaEnd(rt, ata_at(rt, work(rt, ata, 11)));
  if (cnt == 45) {
    // Must precede the spawn, since a child takes over its parent's power. The place is fixed:
    // middle row, column 2 for facing 0 and column 3 for facing 1.
    Ata_power(rt, ata) = 300;
    spawn(rt, ata, 2 + Ata_muki(rt, ata), 1, 2, 186);
  }
  if (cnt == 60) release_freeze();
  return KindStep::kContinue;
}

// Pairs a kind number with its routine; 109 shares the one of 108.
constexpr AttackKindRow kRows[] = {
    {94, k94},   {95, k95},   {96, k96},   {97, k97},   {98, k98},   {100, k100}, {102, k102}, {103, k103},
    {104, k104}, {105, k105}, {106, k106}, {107, k107}, {108, k108}, {109, k108}, {111, k111}, {112, k112},
    {113, k113}, {114, k114}, {115, k115}, {116, k116}, {117, k117}, {118, k118},
};

}  // namespace

const std::span<const AttackKindRow> kTimedKinds{kRows};

}  // namespace qeb::QEB_NS::HvCanvas
