// The warp-and-strike cycle and the branches of enemy kinds 20 to 25.
#include "games/vyr/battle/enemies/enemy_warp.h"

namespace vyr::VYR_NS::enemy {

using battle::draw;

// Panel p splits into column p % 6 and row p / 6, so p 16 is column 4 of row 2. A p of 100 or more
// returns before depart, so a failed pick leaves the position, the effect and the old panel
// untouched. The panel released at the end comes from old_x and old_y, since x and y already hold
// the new place.
void warp_to(DojaRuntime& rt, int32_t e, int32_t p) {
  if (p >= 100) return;
  depart(rt, e);
  Ene_x(rt, e) = p % 6;
  Ene_y(rt, e) = p / 6;
  HvCanvas::PanelFreeChk(rt, e, Ene_x(rt, e), Ene_y(rt, e));
  HvCanvas::PanelLeave(rt, battle::panel_at(rt, Ene_old_x(rt, e), Ene_old_y(rt, e)), Ene_float_flg(rt, e));
}

bool at_front(DojaRuntime& rt, int32_t e) {
  // The column to the left is tested against the grid before its panel record is looked up.
  const int32_t x = Ene_x(rt, e) - 1, y = Ene_y(rt, e);
  return battle::on_grid(x, y) && BtPanel_jin(rt, battle::panel_at(rt, x, y)) == 0;
}

void warp_cycle(DojaRuntime& rt, int32_t e, const WarpKind& k) {
  const int32_t lv = Ene_lv(rt, e);
  // The comparison is strict: with a W of 8 the gate opens at 9. A choose that stores a negative
  // wait_cnt therefore lengthens the next wait.
  if (Ene_wait_cnt(rt, e) <= k.wait(lv) || Ene_move_st(rt, e) != 0) return;
  // wait_cnt is not cleared on this return, so the decision falls as soon as the standing pose is
  // back.
  if (k.standing && Ene_pose(rt, e) != pose_no(rt, e, 0)) return;
  if (Ene_act_cnt(rt, e) > k.mark) {
    HvCanvas::EneAtaReady(rt, e, Ene_ata_sel(rt, e));
    Ene_busy_cnt(rt, e) = k.busy(lv);
    Ene_act_cnt(rt, e) = 0;
    Ene_wait_cnt(rt, e) = 0;
    // extra runs last so that it can overwrite the busy, act and wait counts stored just above;
    // kind 24 keeps its burst going that way.
    if (k.extra) k.extra(rt, e);
    return;
  }
  // A kind's own jump must raise act_cnt and clear wait_cnt itself, because the cycle does so for
  // the plain warp alone.
  if (k.jump) {
    k.jump(rt, e);
  } else {
    warp_to(rt, e, HvCanvas::PanelRandom(rt, e, 0));
    hold(rt, e);
    Ene_act_cnt(rt, e) += 1;
    Ene_wait_cnt(rt, e) = 0;
  }
  // choose sees the count already raised by the jump. 100 lies above both marks in use, 15 and 99,
  // so the next open gate attacks with the slot held in ata_sel.
  if (k.choose(rt, e)) Ene_act_cnt(rt, e) = 100;
}

namespace {

int32_t lv_of(DojaRuntime& rt, int32_t e) { return Ene_lv(rt, e); }

// Kind 20: slot 0 only, from the player's row after enough jumps; a failed
// jump counts 31.
void kind20(DojaRuntime& rt, int32_t e) {
  // The table is built once and shared by all enemies of the kind, so its functions keep no state;
  // what differs between enemies lives in their Ene_ fields.
  static const WarpKind k{
      [](int32_t lv) { return 14 - 2 * lv; }, false, 99, [](int32_t) { return 20; }, nullptr,
      [](DojaRuntime& rt, int32_t e) {
        const int32_t p = HvCanvas::PanelRandom(rt, e, 0);
        warp_to(rt, e, p);
        // Failed jumps run the count 31, 62, 93, 124. The fourth passes the mark of 99, so an
        // enemy with nowhere to go attacks even outside the player's row.
        if (p >= 100) Ene_act_cnt(rt, e) += 30;
        hold(rt, e);
        Ene_act_cnt(rt, e) += 1;
        Ene_wait_cnt(rt, e) = 0;
      },
      [](DojaRuntime& rt, int32_t e) {
        // The level is halved as an integer: level 1 still needs 4 jumps, levels 2 and 3 need 3.
        return Ene_act_cnt(rt, e) >= 4 - lv_of(rt, e) / 2 && Ene_y(rt, e) == sf_app_Delv_delv_y;
      }};
  // ata_sel stays 0 from the placement: kind 20 always arms slot 0.
  warp_cycle(rt, e, k);
}

// Kind 21 steps up or down its column instead of warping.
void kind21(DojaRuntime& rt, int32_t e) {
  static const WarpKind k{
      [](int32_t lv) { return 15 - 2 * lv; }, true, 99, [](int32_t lv) { return 36 - 6 * lv; }, nullptr,
      [](DojaRuntime& rt, int32_t e) {
        // One draw picks which way is tried first, and the other way is the fallback. If both are
        // refused dy stays 0, yet the decision still counts, so a boxed-in enemy reaches its
        // attack too.
        const int32_t d0 = draw(rt, 2);
        int32_t dy = 0;
        for (int32_t i = 0; i < 2; ++i) {
          const int32_t step = (d0 + i) % 2 == 0 ? -1 : 1;
          if (HvCanvas::EneStep(rt, e, 0, step) == 1) {
            dy = step;
            break;
          }
        }
        depart(rt, e);
        Ene_y(rt, e) += dy;
        hold(rt, e);
        Ene_act_cnt(rt, e) += 1;
        Ene_wait_cnt(rt, e) = 0;
      },
      [](DojaRuntime& rt, int32_t e) {
        // The threshold is drawn anew after each step, so the number of steps before an attack
        // varies.
        if (Ene_act_cnt(rt, e) <= 1 + draw(rt, 3)) return false;
        Ene_ata_sel(rt, e) = Ene_y(rt, e) == sf_app_Delv_delv_y ? 1 : 0;
        return true;
      }};
  warp_cycle(rt, e, k);
}

int32_t wait_10(int32_t lv) { return 10 - lv; }
int32_t busy_25(int32_t lv) { return 25 - 2 * lv; }

void kind22(DojaRuntime& rt, int32_t e) {
  static const WarpKind k{[](int32_t lv) { return 8 - lv; }, true, 15, busy_25, nullptr, nullptr,
                          [](DojaRuntime& rt, int32_t e) {
                            if (Ene_act_cnt(rt, e) <= 1 + draw(rt, 2)) return false;
                            Ene_ata_sel(rt, e) = draw(rt, 3);
                            // The second draw is made in the middle row alone, where slot 3
                            // replaces the drawn slot one time in three.
                            if (Ene_y(rt, e) == 1 && draw(rt, 3) == 0) Ene_ata_sel(rt, e) = 3;
                            return true;
                          }};
  warp_cycle(rt, e, k);
}

void kind23(DojaRuntime& rt, int32_t e) {
  static const WarpKind k{wait_10, true, 15, busy_25, nullptr, nullptr, [](DojaRuntime& rt, int32_t e) {
                            if (Ene_act_cnt(rt, e) <= 2 + draw(rt, 3)) return false;
                            Ene_ata_sel(rt, e) = 1 + draw(rt, 2);
                            // Slot 0 can be chosen just from the front column, on half of the
                            // draws; elsewhere the choice stays between 1 and 2.
                            if (at_front(rt, e) && draw(rt, 2) == 0) Ene_ata_sel(rt, e) = 0;
                            return true;
                          }};
  warp_cycle(rt, e, k);
}

// Kind 24 fires slot 1 three times with one jump between the shots.
void kind24(DojaRuntime& rt, int32_t e) {
  static const WarpKind k{wait_10, true, 15, busy_25,
                          [](DojaRuntime& rt, int32_t e) {
                            if (Ene_ata_sel(rt, e) != 1) return;
                            int32_t& left = Ene_act_cnt2(rt, e);
                            // A burst starts at 3 and drops to 2, 1 and 0 with its shots. While
                            // some are left, act_cnt 10 is below the mark of 15, so a jump comes
                            // next, and above the choose threshold, so that jump leads straight to
                            // the next shot. After the last shot the normal busy pause stands.
                            if (left == 0) left = 3;
                            left -= 1;
                            if (left != 0) {
                              Ene_act_cnt(rt, e) = 10;
                              Ene_busy_cnt(rt, e) = 0;
                              Ene_wait_cnt(rt, e) = 0;
                            }
                          },
                          nullptr,
                          [](DojaRuntime& rt, int32_t e) {
                            if (Ene_act_cnt(rt, e) <= 2 + draw(rt, 3)) return false;
                            // Within a burst the slot must stay 1, so this returns ahead of the
                            // draws that would pick a new one.
                            if (Ene_act_cnt2(rt, e) != 0) return true;
                            Ene_ata_sel(rt, e) = draw(rt, 2);
                            if (draw(rt, 6) == 0) Ene_ata_sel(rt, e) = 2;
                            return true;
                          }};
  warp_cycle(rt, e, k);
}

void kind25(DojaRuntime& rt, int32_t e) {
  static const WarpKind k{wait_10, true, 15, [](int32_t lv) { return 45 - 2 * lv; }, nullptr, nullptr,
                          [](DojaRuntime& rt, int32_t e) {
                            if (Ene_act_cnt(rt, e) <= 2 + draw(rt, 3)) return false;
                            if (Ene_act_cnt2(rt, e) == 0) Ene_ata_sel(rt, e) = draw(rt, 2);
                            // While object 2 is inactive, slot 2 replaces the earlier choice four
                            // times in five.
                            if (Okimono_active(rt, battle::oki_at(rt, 2)) == 0 && draw(rt, 5) != 0)
                              Ene_ata_sel(rt, e) = 2;
                            return true;
                          }};
  // Stored ahead of the cycle because warp_to passes this flag on when it releases the old panel.
  Ene_float_flg(rt, e) = 1;
  warp_cycle(rt, e, k);
}

constexpr EnemyKindRow kRows[] = {{20, kind20}, {21, kind21}, {22, kind22}, {23, kind23}, {24, kind24}, {25, kind25}};

}  // namespace

std::span<const EnemyKindRow> kinds_20_25() { return kRows; }

}  // namespace vyr::VYR_NS::enemy
