// The branches of enemy kinds 26 to 31, bosses on the warp-and-strike cycle.
#include "games/vyr/battle/enemies/enemy_warp.h"

namespace vyr::VYR_NS::enemy {

namespace {

using battle::draw;

// A body attack sets out from the enemy's own panel, marked by the
// departure effect.
void body_attack(DojaRuntime& rt, int32_t e) {
  // Kinds 26 and 29 call this from their extra step, so it runs after the attack has been readied
  // and records the panel held at that moment.
  depart(rt, e);
  Ene_init_x(rt, e) = Ene_x(rt, e);
  Ene_init_y(rt, e) = Ene_y(rt, e);
}

int32_t wait_12(int32_t lv) { return 12 - 2 * lv; }
int32_t busy_30(int32_t lv) { return 30 - 2 * lv; }

// Kind 26 aims at the player: slot 0 when the player stands close in its
// row, slot 2 outside the middle row, else the body attacks 1 and 3.
void kind26(DojaRuntime& rt, int32_t e) {
  static const WarpKind k{wait_12, true, 15, busy_30,
                          [](DojaRuntime& rt, int32_t e) {
                            const int32_t s = Ene_ata_sel(rt, e);
                            // Slots 0 and 2 leave init_x and init_y as they were.
                            if (s == 1 || s == 3) body_attack(rt, e);
                          },
                          nullptr,
                          [](DojaRuntime& rt, int32_t e) {
                            if (Ene_act_cnt(rt, e) <= 2 + draw(rt, 3)) return false;
                            const int32_t x = Ene_x(rt, e), y = Ene_y(rt, e);
                            const int32_t px = sf_app_Delv_delv_x, py = sf_app_Delv_delv_y;
                            // Drawn before the row is compared, so this number is used up even
                            // when the player stands in another row.
                            const int32_t r = draw(rt, 4);
                            // With the enemy in column 4 and the player in column 1, 4 - 3 <= 1
                            // holds and slot 0 is taken unless r is 0. A player in column 3, right
                            // next to it, is struck whatever r is.
                            if (y == py && ((r != 0 && x - 3 <= px) || x - 1 == px)) {
                              Ene_ata_sel(rt, e) = 0;
                              // The jump has just cleared wait_cnt, so -5 makes this wait five
                              // counts longer before the attack.
                              Ene_wait_cnt(rt, e) = -5;
                              return true;
                            }
                            // The draw stands first in the test, so it is spent in the middle row
                            // as well.
                            if (draw(rt, 3) != 0 && y != 1) {
                              Ene_ata_sel(rt, e) = 2;
                              Ene_wait_cnt(rt, e) = -5;
                              return true;
                            }
                            Ene_ata_sel(rt, e) = 1 + 2 * draw(rt, 2);
                            // With the player in column 0 the choice is always slot 1 and no draw
                            // is made. Otherwise slot 3 needs both draws to fall its way, one time
                            // in four.
                            if (px == 0 || draw(rt, 2) == 0) Ene_ata_sel(rt, e) = 1;
                            return true;
                          }};
  warp_cycle(rt, e, k);
}

// Kind 27 fires a burst of slot 1, warping into the player's row after each
// shot, and ends it with slot 3.
void kind27(DojaRuntime& rt, int32_t e) {
  static const WarpKind k{[](int32_t lv) { return 10 - lv; }, true, 15, [](int32_t lv) { return 45 - 2 * lv; },
                          [](DojaRuntime& rt, int32_t e) {
                            const int32_t s = Ene_ata_sel(rt, e);
                            // After slot 2 there is no pause and the wait starts at 10. At level 1
                            // W is 9, so the gate is then held by the pose and movement tests
                            // alone.
                            if (s == 2) {
                              Ene_busy_cnt(rt, e) = 0;
                              Ene_wait_cnt(rt, e) = 10;
                            }
                            if (s != 1) return;
                            int32_t& left = Ene_act_cnt2(rt, e);
                            // At level 1 the count starts at 4 and falls to 3, 2 and 1, which
                            // makes three shots of slot 1. On reaching 1 the slot changes to 3 and
                            // the count is zeroed, so the closing attack skips this block and a
                            // later burst starts afresh.
                            if (left == 0) left = Ene_lv(rt, e) + 3;
                            left -= 1;
                            if (left != 0) {
                              // 20 is above the mark of 15, so the next decision attacks at once,
                              // without a jump or a call to choose that could change the slot.
                              Ene_act_cnt(rt, e) = 20;
                              Ene_busy_cnt(rt, e) = 0;
                              Ene_wait_cnt(rt, e) = 0;
                              if (left == 1) {
                                Ene_ata_sel(rt, e) = 3;
                                left = 0;
                              }
                            }
                            // If no panel is found warp_to changes nothing, and hold still runs.
                            warp_to(rt, e, HvCanvas::PanelRandom(rt, e, 3));
                            hold(rt, e);
                          },
                          nullptr,
                          [](DojaRuntime& rt, int32_t e) {
                            if (Ene_act_cnt(rt, e) <= 2 + draw(rt, 3)) return false;
                            // The draw covers slots 0 to 2; slot 3 is reached through the end of a
                            // burst.
                            Ene_ata_sel(rt, e) = draw(rt, 3);
                            return true;
                          }};
  warp_cycle(rt, e, k);
}

void kind28(DojaRuntime& rt, int32_t e) {
  static const WarpKind k{wait_12, true, 15, busy_30, nullptr, nullptr, [](DojaRuntime& rt, int32_t e) {
                            if (Ene_act_cnt(rt, e) <= 2 + draw(rt, 3)) return false;
                            // All four slots are equally likely, wherever the enemy or the player
                            // stands.
                            Ene_ata_sel(rt, e) = draw(rt, 4);
                            return true;
                          }};
  warp_cycle(rt, e, k);
}

void kind29(DojaRuntime& rt, int32_t e) {
  static const WarpKind k{[](int32_t lv) { return 9 - lv; }, true, 15, busy_30,
                          [](DojaRuntime& rt, int32_t e) {
                            const int32_t s = Ene_ata_sel(rt, e);
                            if (s == 1) body_attack(rt, e);
                            // Replaces the busy_30 pause already stored for this attack; at level
                            // 2 that is 80 in place of 26.
                            if (s == 2) Ene_busy_cnt(rt, e) = 80;
                          },
                          nullptr,
                          [](DojaRuntime& rt, int32_t e) {
                            if (Ene_act_cnt(rt, e) <= 1 + draw(rt, 2)) return false;
                            Ene_ata_sel(rt, e) = draw(rt, 2);
                            // This draw is made each time and overrides the one before, so slot 2
                            // comes one time in eight.
                            if (draw(rt, 8) == 0) Ene_ata_sel(rt, e) = 2;
                            return true;
                          }};
  warp_cycle(rt, e, k);
}

void kind30(DojaRuntime& rt, int32_t e) {
  static const WarpKind k{[](int32_t lv) { return 10 - 2 * lv; }, true, 15, [](int32_t lv) { return 25 - 2 * lv; },
                          nullptr, nullptr, [](DojaRuntime& rt, int32_t e) {
                            if (Ene_act_cnt(rt, e) <= 1 + draw(rt, 2)) return false;
                            Ene_ata_sel(rt, e) = draw(rt, 3);
                            // In the front column slot 3 wins two times in three; away from it
                            // slot 3 is not chosen at all.
                            if (at_front(rt, e) && draw(rt, 3) != 0) Ene_ata_sel(rt, e) = 3;
                            return true;
                          }};
  Ene_float_flg(rt, e) = 1;
  warp_cycle(rt, e, k);
}

// Kind 31 never leaves its panel: a count step takes the jump's place.
void kind31(DojaRuntime& rt, int32_t e) {
  static const WarpKind k{[](int32_t) { return 10; }, true, 15, [](int32_t) { return 50; }, nullptr,
                          [](DojaRuntime& rt, int32_t e) {
                            // These two stores are needed here: without the reset the gate would
                            // stay open, and without the count choose would not come to an attack.
                            Ene_wait_cnt(rt, e) = 0;
                            Ene_act_cnt(rt, e) += 1;
                          },
                          [](DojaRuntime& rt, int32_t e) {
                            // A count of 1 passes on a draw of 0 and a count of 2 passes on either
                            // draw, so an attack follows after at most two counts.
                            if (Ene_act_cnt(rt, e) <= draw(rt, 2)) return false;
                            Ene_ata_sel(rt, e) = draw(rt, 4);
                            return true;
                          }};
  Ene_ana_ok(rt, e) = 1;
  Ene_float_flg(rt, e) = 1;
  warp_cycle(rt, e, k);
}

constexpr EnemyKindRow kRows[] = {{26, kind26}, {27, kind27}, {28, kind28}, {29, kind29}, {30, kind30}, {31, kind31}};

}  // namespace

// The span points at an array with static storage, so it stays valid for the whole run.
std::span<const EnemyKindRow> kinds_26_31() { return kRows; }

}  // namespace vyr::VYR_NS::enemy
