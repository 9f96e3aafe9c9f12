// Suite B: the chips that leave objects on the board: the RockCube that
// covers its owner and breaks, the Mine set off by walking onto it, the
// Wind and Fan that push and pull, and the satellite.
#include "games/common/jio.h"
#include "games/qeb/statics.h"
#include "verify/qeb/suite_b_groups.h"

namespace qeb::QEB_NS::verify::suite_b {

namespace {

// Field object k (0, 1 side 0's; 2, 3 side 1's) in side 0's view of the
// board.
struct FieldObject {
  // The defaults describe an empty slot. The checks read on = 0 as gone, whether the object broke
  // or the slot never held one.
  int32_t on = 0, kind = 0, hp = 0, x = 0, y = 0;
};
// Turns the board to side 0 first and leaves it so, which puts side 1's objects in side 0's
// coordinates too. A slot past the end of the array or a reference of 0 or less gives an all-zero
// result, so test `on` before using x, y or hp.
FieldObject field_object(const SuiteContext& ctx, int32_t k) {
  DojaRuntime& rt = ctx.rt;
  ensure_board_orient(rt, 0);
  const int32_t oki = sf_app_HvCanvas_okimono;
  const int32_t o = k < length_or_0(rt, oki) ? tovra::games::at(rt, oki, k) : 0;
  if (o <= 0) return {};
  // Integer fields by position: 1, 2, 3, 9 and 10 fill on, kind, hp, x and y in the order
  // FieldObject declares them, so reordering its members would mix up the values.
  auto f = [&](int32_t i) { return *tovra::field_i32(rt, o, i); };
  return {f(1), f(2), f(3), f(9), f(10)};
}

// The position lives in the working statics while a side is loaded, so the change has to sit
// between load and save. Setting pos_x and old_x together leaves no difference between them that
// could look like a step.
void set_column(const SuiteContext& ctx, int side, int32_t column) {
  load_side_context(ctx.rt, side);
  sf_app_Delv_pos_x = sf_app_Delv_old_x = column;
  save_side_context(ctx.rt, side);
}

// One walking step every sixth tick, across first, towards (x, y).
uint32_t walk_key(int32_t k, const SideContext& s, int32_t x, int32_t y) {
  // The five ticks without a key give a step time to land before pos_x and pos_y are read again.
  // From (1, 1) to (0, 2) this gives left at k = 0 and, once that step has landed, down at k = 6.
  if (k % 6 != 0) return 0;
  if (s.pos_x < x) return kKeyRight;
  if (s.pos_x > x) return kKeyLeft;
  if (s.pos_y < y) return kKeyDown;
  if (s.pos_y > y) return kKeyUp;
  return 0;
}

// Lets side 1 plant the mine, reads where it landed, walks side 0 onto it and compares the loss of
// HP with the chip's own power.
void mine_walk(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  const int32_t mine = witness(Witness::Mine);
  fresh_match(ctx);
  test_give_side_chips(ctx, 1, {mine});
  press_then_idle(ctx, 96, 1, kKeySelect);
  const FieldObject m = field_object(ctx, 2);
  // The walk needs a target side 0 can reach, so a mine that is absent or outside columns and rows
  // 0 to 2 is reported here and the walk is skipped.
  if (!(m.on != 0 && m.kind == 0 && m.x >= 0 && m.x <= 2 && m.y >= 0 && m.y <= 2)) {
    report_pvp_test_failure(ctx, "SuiteB-MinePlant",
                            "Expected P1 Mine in oki[2] on P0's red 3x3 area, got on=" + num(m.on) + " x=" + num(m.x) +
                                " y=" + num(m.y));
    return;
  }
  // Stops on the first tick that changes side 0's HP. Sixty ticks allow ten key presses (k = 0, 6,
  // ... 54), so a mine that never goes off ends in a failed check and not in an endless loop.
  for (int32_t k = 0; k < 60 && side_of(0).hp == 500; ++k) tick_side(ctx, 0, walk_key(k, side_of(0), m.x, m.y));
  const int32_t power = *tovra::field_i32(rt, tovra::games::at(rt, sf_app_HvCanvas_tip, mine), 3);
  const int32_t on = field_object(ctx, 2).on;
  // power >= 1 keeps a power of 0 from passing with nobody hurt. With a power of 100, say, side 0
  // must stand at exactly 400, and the mine must be gone.
  const bool ok = power >= 1 && side_of(0).hp == 500 - power && side_of(1).hp == 500 && on == 0;
  check_pvp_test(ctx, ok, "SuiteB-MineDetonate",
                 "Expected P1 Mine to deal " + num(power) + " dmg to P0 (" + num(500 - power) +
                     ") and keep P1=500, got P0=" + num(side_of(0).hp) + " P1=" + num(side_of(1).hp) +
                     " oki_on=" + num(on));
}

}  // namespace

void rock_cube_and_mine(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::RockCube) || !require_witness_tip(ctx, Witness::BreakingChip) ||
      !require_witness_tip(ctx, Witness::Mine))
    return;
  const int32_t cube = witness(Witness::RockCube);
  fresh_match(ctx);
  test_give_side_chips(ctx, 0, {cube});
  // Slot 0 belongs to side 0 and slot 2 to side 1, so the second cube must not replace the first.
  test_give_side_chips(ctx, 1, {cube});
  press_then_idle(ctx, 70, 0, kKeySelect);
  press_then_idle(ctx, 70, 1, kKeySelect);
  {
    const int32_t on0 = field_object(ctx, 0).on, on2 = field_object(ctx, 2).on;
    check_pvp_test(ctx, on0 != 0 && on2 != 0, "SuiteB-DualRockCube",
                   "Expected both players' RockCubes to coexist (on0=" + num(on0) + " on2=" + num(on2) + ")");
  }

  fresh_match(ctx);
  set_column(ctx, 0, 0);
  // The hand is used in order: the first select fires the Cannon, the second the breaking chip,
  // both at the same cube.
  test_give_side_chips(ctx, 0, {kCannon, witness(Witness::BreakingChip)});
  test_give_side_chips(ctx, 1, {cube});
  press_then_idle(ctx, 70, 1, kKeySelect);
  press_then_idle(ctx, 35, 0, kKeySelect);
  {
    const FieldObject c = field_object(ctx, 2);
    // The Cannon deals 40, so 160 means a cube of 200 took the whole shot, while side 1 behind it
    // keeps its 500.
    check_pvp_test(ctx, c.on != 0 && c.hp == 160 && side_of(1).hp == 500, "SuiteB-RockCubeCover",
                   "Expected P1 RockCube to absorb 40-dmg Cannon (hp=160, P1=500), got cube_on=" + num(c.on) +
                       " cube_hp=" + num(c.hp) + " P1=" + num(side_of(1).hp));
  }
  press_then_idle(ctx, 45, 0, kKeySelect);
  check_pvp_test(ctx, field_object(ctx, 2).on == 0, "SuiteB-RockCubeBreak",
                 "Expected Breaking chip to instantly destroy P1 RockCube");

  mine_walk(ctx);
}

void wind_and_fan(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::Wind) || !require_witness_tip(ctx, Witness::Fan)) return;
  fresh_match(ctx);
  test_give_side_chips(ctx, 0, {witness(Witness::Wind)});
  press_then_idle(ctx, 45, 0, kKeySelect);
  // Each side's pos_x counts in its own view, with 0 at the back and 2 next to the opponent. A
  // push therefore ends at 0 and a pull at 2.
  check_pvp_test(ctx, side_of(1).pos_x == 0, "SuiteB-WindPush",
                 "Expected Wind to push P1 to pos_x=0, got " + num(side_of(1).pos_x));
  fresh_match(ctx);
  test_give_side_chips(ctx, 1, {witness(Witness::Fan)});
  press_then_idle(ctx, 45, 1, kKeySelect);
  check_pvp_test(ctx, side_of(0).pos_x == 2, "SuiteB-FanPull",
                 "Expected P1's Fan to pull P0 to pos_x=2, got " + num(side_of(0).pos_x));
}

void satellite(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::Satelit1)) return;
  fresh_match(ctx);
  test_give_side_chips(ctx, 1, {witness(Witness::Satelit1)});
  press_then_idle(ctx, 110, 1, kKeySelect);
  // The amount of damage is left open; what counts is that side 0 is hurt and the user is not.
  check_pvp_test(ctx, side_of(0).hp < 500 && side_of(1).hp == 500, "SuiteB-Satelit1",
                 "Expected P1 Satelit1 to damage P0 (<500) and keep P1=500, got P0=" + num(side_of(0).hp) +
                     " P1=" + num(side_of(1).hp));
}

}  // namespace qeb::QEB_NS::verify::suite_b
