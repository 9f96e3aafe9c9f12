// Spawner kinds 44 to 71: fixed patterns, streams over a window of frames
// and short scripts of several stages.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

// On frame 0, drops five children in one call, a centre and its four neighbours, from five
// consecutive entries. With kprm26 = 40 the centre uses 40, then left 41, above 42, right 43 and
// below 44, so those entries must stay together and in this order.
KindStep plus_of_five(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  const int32_t x = Ata_x(rt, a), y = Ata_y(rt, a), r = Ata_kprm26(rt, a);
  spawn(rt, a, x, y, r);
  spawn(rt, a, x - 1, y, r + 1);
  spawn(rt, a, x, y - 1, r + 2);
  spawn(rt, a, x + 1, y, r + 3);
  spawn(rt, a, x, y + 1, r + 4);
  return KindStep::kContinue;
}

KindStep two_at_start(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
  spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm27(rt, a));
  return KindStep::kContinue;
}

// Both windows test the frame itself, not its distance from the window's start. With kprm28 = 10
// the first stream fires on 12, 15, 18, 21 and 24. Fifteen frames in steps of three and
// twenty-five in steps of five give five children each, unless the end on frame 65 cuts a window
// short.
KindStep triple_stream(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a), x = Ata_x(rt, a), y = Ata_y(rt, a);
  const int32_t p28 = Ata_kprm28(rt, a), p29 = Ata_kprm29(rt, a);
  if (f == 0) spawn(rt, a, x, y, 347);
  if (f >= p28 && f < p28 + 15 && f % 3 == 0) spawn(rt, a, x, y, Ata_kprm26(rt, a));
  if (f >= p29 && f < p29 + 25 && f % 5 == 0) spawn(rt, a, x, y, Ata_kprm27(rt, a));
  if (f == 65) AtaEnd(rt, a);
  return KindStep::kContinue;
}

// One child per frame while kprm28 <= frame < kprm29, so 4 and 7 give three children, on frames 4,
// 5 and 6. Equal bounds give none.
KindStep window_stream(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a);
  if (f >= Ata_kprm28(rt, a) && f < Ata_kprm29(rt, a)) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

KindStep two_stage_with_element(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a), x = Ata_x(rt, a), y = Ata_y(rt, a);
  if (f == 0) spawn(rt, a, x, y, Ata_kprm26(rt, a));
  if (f == Ata_kprm28(rt, a)) {
    const int32_t k = spawn(rt, a, x, y, Ata_kprm27(rt, a));
    // Written after the spawn because AtaSet resets the element to 0 when it fills a slot, so an
    // earlier value would be lost.
    Ata_elem(rt, ata_at(rt, k)) = 1;
    AtaEnd(rt, a);
  }
  return KindStep::kContinue;
}

// The column is fixed at 5, the last of the six, wherever the object itself stands.
KindStep back_column_trio(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) == Ata_kprm28(rt, a)) spawn_column_trio(rt, a, 5, false);
  return KindStep::kContinue;
}

// The pose is tested before anything is spawned, so no child appears on the call that ends the
// object. Frames 0 to 24 give seven children from kprm27, and from frame 28 on every fourth frame
// uses kprm26. There is no last frame here: only the pose test ends the stream.
KindStep stream_while_posing(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (joutai_free_or_hit()) return end_now(rt, a);
  const int32_t f = frame(rt, a);
  if (f % 4 == 0) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), f < 28 ? Ata_kprm27(rt, a) : Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

// Fires once, on frame kprm28, and fills the two columns next to the object: from column 1 these
// are columns 2 and 3.
KindStep block_ahead(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != Ata_kprm28(rt, a)) return KindStep::kContinue;
  for (int32_t c = 1; c <= 2; ++c) spawn_column(rt, a, Ata_x(rt, a) + c, Ata_y(rt, a), Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

// The window is 50 frames long and the frame itself must divide by three. A start at 0 gives 17
// pairs (0 to 48), a start at 1 gives 16 (3 to 48).
KindStep paired_children(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a), p28 = Ata_kprm28(rt, a);
  if (f < p28 || f >= p28 + 50 || f % 3 != 0) return KindStep::kContinue;
  // The second child follows the first wherever its set-up moved it.
  const int32_t first = ata_at(rt, spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a)));
  spawn(rt, a, Ata_x(rt, first), Ata_y(rt, first), Ata_kprm27(rt, a));
  return KindStep::kContinue;
}

KindStep scripted_spray(DojaRuntime& rt, int32_t a, AttackFrame&) {
  // From frame 45 the pairs zigzag over the columns two to four ahead.
  static constexpr struct {
    int8_t frame, dx, dy;
  } kPairs[6] = {{45, 2, -1}, {47, 3, 0}, {49, 4, 1}, {51, 2, 1}, {53, 3, 0}, {55, 4, -1}};
  const int32_t f = frame(rt, a), x = Ata_x(rt, a), y = Ata_y(rt, a);
  if (f == 0) spawn(rt, a, x, y, Ata_kprm26(rt, a));
  if (f == 35) spawn(rt, a, x, y, Ata_kprm27(rt, a));
  // Each entry matches one frame and puts two children on the same panel. From panel (1, 1), frame
  // 45 uses (3, 0), 47 uses (4, 1) and 49 uses (5, 2).
  for (const auto& p : kPairs) {
    if (f != p.frame) continue;
    spawn(rt, a, x + p.dx, y + p.dy, Ata_kprm28(rt, a));
    spawn(rt, a, x + p.dx, y + p.dy, Ata_kprm29(rt, a));
  }
  // Frame 55 is also the frame of the last pair, so the end has to stay behind the loop.
  if (f == 55) AtaEnd(rt, a);
  return KindStep::kContinue;
}

// Here kprm28 and kprm29 are spawn entries like the other two, not frames. The frame picks the
// entry: 0, 11, 22 and 33 give index 0 to 3, and the test against 33 keeps the index inside the
// array.
KindStep four_stage(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a);
  const int32_t recs[4] = {Ata_kprm26(rt, a), Ata_kprm27(rt, a), Ata_kprm28(rt, a), Ata_kprm29(rt, a)};
  if (f % 11 != 0 || f > 33) return KindStep::kContinue;
  spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), recs[f / 11]);
  if (f == 33) AtaEnd(rt, a);
  return KindStep::kContinue;
}

// Both bounds are exclusive, unlike the lower one in window_stream: 10 and 16 give children on
// frames 12 and 14 only.
KindStep every_other_frame(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a);
  if (f % 2 == 0 && f > Ata_kprm28(rt, a) && f < Ata_kprm29(rt, a)) {
    spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
  }
  return KindStep::kContinue;
}

KindStep three_ahead(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) == Ata_kprm28(rt, a)) spawn(rt, a, Ata_x(rt, a) + 3, Ata_y(rt, a), Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

// Kinds that share a step, such as 59, 63, 65 and 66, differ only in the parameters their slots
// carry, so a change to a shared step reaches all of them.
constexpr AttackKindRow kRows[] = {
    {44, plus_of_five},      {45, kind_bare_forward_pair}, {48, two_at_start},        {51, kind_ring_burst},
    {53, triple_stream},     {54, window_stream},          {55, two_stage_with_element}, {56, back_column_trio},
    {58, stream_while_posing}, {59, kind_child_at_p28},    {60, block_ahead},         {61, paired_children},
    {62, scripted_spray},    {63, kind_child_at_p28},      {64, four_stage},          {65, kind_child_at_p28},
    {66, kind_child_at_p28}, {69, every_other_frame},      {71, three_ahead},
};

}  // namespace

const std::span<const AttackKindRow> kKindsStream{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
