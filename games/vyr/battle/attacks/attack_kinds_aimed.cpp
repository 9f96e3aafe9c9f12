// Repeating, aimed and random spawner kinds: rhythms, strikes on the
// player's panel, random scatters and shuffled placements.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

// A child on the own panel every 5 frames: P27 before frame `late`, P26 from it.
void rhythm(DojaRuntime& rt, int32_t a, int32_t late) {
  // With late = 10, frames 0 and 5 use P27 and frame 10 is the first with P26. With late = 44 the
  // change shows at frame 45, the next multiple of 5.
  const int32_t f = frame(rt, a);
  if (f % 5 == 0) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), f < late ? Ata_kprm27(rt, a) : Ata_kprm26(rt, a));
}

KindStep rhythm_while_acting(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (joutai_free_or_hit()) return end_now(rt, a);
  rhythm(rt, a, 10);
  return KindStep::kContinue;
}

KindStep random_scatter(DojaRuntime& rt, int32_t a, AttackFrame&) {
  // Each draw gives 0 to 2, so the offsets run from -1 to 1 and the own panel can be hit too.
  const int32_t dx = 1 - draw(rt, 3);
  const int32_t dy = 1 - draw(rt, 3);
  spawn(rt, a, Ata_x(rt, a) + dx, Ata_y(rt, a) + dy, Ata_kprm26(rt, a));
  // Tested after the spawn, so the last frame still gives a child.
  if (frame(rt, a) == Ata_kprm28(rt, a)) return end_now(rt, a);
  return KindStep::kContinue;
}

KindStep aimed_rain(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a);
  if (f % 4 == 0) {
    // A panel number counts along the rows of six: 8 is column 2, row 1.
    const int32_t p = PanelPick(rt, Ata_side(rt, a));
    spawn(rt, a, p % 6, p / 6, f < 32 ? Ata_kprm27(rt, a) : Ata_kprm26(rt, a));
  }
  if (f == Ata_kprm28(rt, a)) return end_now(rt, a);
  return KindStep::kContinue;
}

KindStep rhythm_late_switch(DojaRuntime& rt, int32_t a, AttackFrame&) {
  rhythm(rt, a, 44);
  if (frame(rt, a) == Ata_kprm28(rt, a)) return end_now(rt, a);
  return KindStep::kContinue;
}

KindStep strikes_on_player(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a), period = Ata_kprm28(rt, a);
  // A period of 0 raises Java's arithmetic error, as the game does.
  if (tovra::java::rem_i32(f, period) == 0) spawn(rt, a, sf_app_Delv_delv_x, sf_app_Delv_delv_y, Ata_kprm26(rt, a));
  // With work[11] = 3 and a period of 10, strikes fall on frames 0, 10 and 20 and the object ends
  // on frame 29, just before a fourth.
  if (f == work(rt, a, 11) * period - 1) AtaEnd(rt, a);
  return KindStep::kContinue;
}

KindStep advancing_trigger(DojaRuntime& rt, int32_t a, AttackFrame&) {
  Ata_wk9(rt, a) = 1;
  const int32_t x = Ata_x(rt, a);
  // Only columns are compared: from column 3 it fires once the player is in column 2 or higher,
  // whatever the row.
  if (frame(rt, a) % 4 == 0 && sf_app_Delv_delv_x >= x - 1) {
    spawn(rt, a, x, Ata_y(rt, a), Ata_kprm26(rt, a));
    AtaEnd(rt, a);
  }
  return KindStep::kContinue;
}

KindStep middle_row_drop(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a), x = Ata_x(rt, a);
  if (f == Ata_kprm28(rt, a)) spawn(rt, a, x, 1, Ata_kprm26(rt, a));
  if (f != Ata_kprm29(rt, a)) return KindStep::kContinue;
  // One column to either side by a single draw. From column 2 a draw of 0 gives 3, which falls
  // back to 1 if side 1 owns that panel; from column 0 a draw of 1 gives -1, which becomes 1.
  int32_t c = (x + 1) - 2 * draw(rt, 2);
  // Column 6 is no panel, so it never counts as the other side's.
  if (c > 1 && owner_is(rt, c, Ata_y(rt, a), 1)) c = x - 1;
  if (c < 0) c = 1;
  spawn(rt, a, c, 1, Ata_kprm27(rt, a));
  return end_now(rt, a);
}

KindStep shuffled_rows(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  // These become the children's dx. Swaps only reorder them, so each row gets a different one. A
  // child moving in direction 1 at speed 10 needs 4, 14 or 24 calls to leave column 5, which
  // staggers the rows.
  std::array<int32_t, 3> back = {220, 120, 20};
  draw_swaps(rt, back, 10, 3);
  for (int32_t r = 0; r < 3; ++r) {
    const int32_t k = spawn(rt, a, 5, r, Ata_kprm26(rt, a));
    if (k >= 0) Ata_dx(rt, ata_at(rt, k)) = back[static_cast<size_t>(r)];
  }
  return KindStep::kContinue;
}

KindStep three_random_panels(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) != 0) return KindStep::kContinue;
  std::array<int32_t, 18> list{};
  int32_t count = 0;
  for (int32_t p = 0; p < 18; ++p) {
    // The filler is written before the match is stored. count never exceeds p here, so matches
    // gather at the front and no later filler overwrites them.
    list[static_cast<size_t>(p)] = 100;
    const int32_t pn = panel_at(rt, p % 6, p / 6);
    if (BtPanel_jin(rt, pn) == Ata_side(rt, a) && BtPanel_jou(rt, pn) > 0) list[static_cast<size_t>(count++)] = p;
  }
  // Drawing below count shuffles only the real panels and keeps the fillers behind them. With two
  // matches the third entry stays 100; with none there is nothing to draw from.
  if (count != 0) draw_swaps(rt, list, 50, count);
  // An entry of 100 lies at row 16: no child.
  for (size_t k = 0; k < 3; ++k) spawn(rt, a, list[k] % 6, list[k] / 6, Ata_kprm26(rt, a));
  AtaEnd(rt, a);
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {130, rhythm_while_acting}, {132, random_scatter},     {133, aimed_rain},      {134, rhythm_late_switch},
    {143, strikes_on_player},   {147, advancing_trigger},  {151, middle_row_drop}, {154, shuffled_rows},
    {158, kind_bare_forward_pair}, {160, three_random_panels},
};

}  // namespace

const std::span<const AttackKindRow> kKindsAimed{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
