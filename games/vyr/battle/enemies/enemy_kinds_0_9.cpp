// The branches of enemy kinds 0 to 9: each decides when to move, where to,
// and which attack slot to arm; the action frame plays the rest.
#include "games/vyr/battle/enemies/enemy_kinds.h"

namespace vyr::VYR_NS::enemy {

namespace {

using battle::draw;

// Kind 0 takes turns with the other kind-0 enemies: only the one whose
// busy_cnt is not negative decides.
void kind0(DojaRuntime& rt, int32_t e) {
  const int32_t lv = Ene_lv(rt, e);
  // A turn handed over sets busy_cnt to 10, so 9 is the first full frame of the turn; the waiting
  // pose is dropped here.
  if (Ene_act_st(rt, e) == 5 && Ene_busy_cnt(rt, e) == 9) {
    HvCanvas::AtaPoseSet(rt, e, 138);
    Ene_pose_base(rt, e) = pose_no(rt, e, 0);
    Ene_act_st(rt, e) = 0;
  }
  // The decision interval falls with the version: 17 frames at lv 0, 11 at lv 3.
  if (gate(rt, e, 17 - 2 * lv)) {
    if (step_to_row(rt, e)) {
      Ene_pose_base(rt, e) = pose_no(rt, e, 0);
      Ene_act_st(rt, e) = 0;
    } else {
      HvCanvas::EneAtaReady(rt, e, 0);
      // Set before the turn is passed: a lone enemy gets it straight back, and its 10 must
      // overwrite this -1.
      Ene_busy_cnt(rt, e) = -1;
      if (lv == 0) HvCanvas::EneTurnNext(rt, e, 0);
    }
  }
  if (Ene_busy_cnt(rt, e) < 0 && lv != 0) {
    int32_t& busy = Ene_busy_cnt(rt, e);
    busy -= 1;
    // busy is a reference, so if this enemy is the only one of its kind, EneTurnNext sets it to 10
    // and the -25 mark is not reached. With a partner it keeps falling and takes the waiting pose.
    if (busy == -20 && HvCanvas::EneTurnNext(rt, e, 0) > 1) {
      HvCanvas::AtaPoseSet(rt, e, 136);
      Ene_pose_base(rt, e) = pose_no(rt, e, 2);
    }
    if (busy == -25) Ene_act_st(rt, e) = 5;
  }
}

void kind1(DojaRuntime& rt, int32_t e) {
  if (Ene_ani_no(rt, e) == pose_no(rt, e, 2)) Ene_act_st(rt, e) = 5;
  // This gate keeps wait_cnt running.
  if (Ene_wait_cnt(rt, e) <= 0 || Ene_move_st(rt, e) != 0) return;
  if (Ene_act_cnt(rt, e) == 0) {
    if (Ene_y(rt, e) == sf_app_Delv_delv_y) {
      // It attacks only from the standing pose; from the alternate one it first plays 143 and
      // decides again on a later frame.
      if (Ene_ani_no(rt, e) == pose_no(rt, e, 0)) {
        arm(rt, e, 0, 30);
        Ene_wait_cnt(rt, e) = 0;
      } else {
        // Requested before the base changes, or AtaPoseSet would refuse it.
        HvCanvas::AtaPoseSet(rt, e, 143);
        Ene_pose_base(rt, e) = pose_no(rt, e, 0);
        Ene_act_st(rt, e) = 0;
      }
    } else if (Ene_lv(rt, e) != 0 && Ene_act_st(rt, e) != 5) {
      HvCanvas::AtaPoseSet(rt, e, 141);
      Ene_pose_base(rt, e) = pose_no(rt, e, 2);
      Ene_busy_cnt(rt, e) = 4;
    }
  } else if (Ene_busy_cnt(rt, e) == 0) {
    Ene_act_cnt(rt, e) += 1;
    if (Ene_act_cnt(rt, e) == 4) {
      arm(rt, e, 1, 30 - 4 * Ene_lv(rt, e));
      Ene_wait_cnt(rt, e) = 0;
    }
  }
}

void kind2(DojaRuntime& rt, int32_t e) {
  Ene_spd_x(rt, e) = 5;
  Ene_spd_y(rt, e) = 2;
  if (gate(rt, e, 15)) {
    // The signal attack comes before any movement. The flag is shared, so clearing it leaves one
    // attack per signal, taken by the first kind-2 enemy whose gate opens.
    if (sf_app_Delv_ene_sig != 0) {
      HvCanvas::EneAtaReady(rt, e, 1);
      Ene_busy_cnt(rt, e) = 25;
      sf_app_Delv_ene_sig = 0;
    } else if (step_to_row(rt, e)) {
    } else if (try_step(rt, e, 1)) {
    } else if (Ene_y(rt, e) == sf_app_Delv_delv_y) {
      HvCanvas::EneAtaReady(rt, e, 0);
      Ene_busy_cnt(rt, e) = 25 - 3 * Ene_lv(rt, e);
    }
  }
  // The battle clock's marks, taken once each.
  if (sf_app_HvCanvas_stop_time == 0 && (sf_app_HvCanvas_ene_time == 130 || sf_app_HvCanvas_ene_time == 260)) {
    sf_app_Delv_ene_sig = 1;
    sf_app_HvCanvas_ene_time += 1;
  }
}

// Kinds 3 and 6 sweep their column: act_cnt bits 0..3 count the decisions
// since the last attack decision, bit 4 is the direction (1 up).
void sweep(DojaRuntime& rt, int32_t e, int32_t mark, bool ride, bool kind3_turns) {
  int32_t& cnt = Ene_act_cnt(rt, e);
  const int32_t r = draw(rt, 3);
  // At lv 2 with mark 3 and a draw of 1 the limit is 3, so the fourth counted decision ends the
  // sweep.
  if ((cnt & 15) > r + mark - Ene_lv(rt, e) / 2) {
    // It attacks only with the player to its left; otherwise the count restarts without an attack.
    if (Ene_x(rt, e) > sf_app_Delv_delv_x) {
      if (ride) {
        // Keeps the departure point, since launch moves a riding enemy to its attack's position.
        Ene_init_x(rt, e) = Ene_x(rt, e);
        Ene_init_y(rt, e) = Ene_y(rt, e);
        HvCanvas::EneAtaReady(rt, e, 0);
        Ene_busy_cnt(rt, e) = 45;
      } else {
        HvCanvas::EneAtaReady(rt, e, 0);
        Ene_busy_cnt(rt, e) = 35 - 5 * Ene_lv(rt, e);
      }
    }
    // Keeps the direction bit and drops the count, which the increment at the end makes 1.
    cnt &= 16;
  } else if ((cnt >> 4) != 0) {
    if (!try_step(rt, e, 2)) {
      // Clears the up bit. The wait then resumes from 10 rather than 0, so the turn costs less
      // time than a step.
      cnt -= 16;
      Ene_wait_cnt(rt, e) = 10;
      if (kind3_turns && draw(rt, 30) == 0) cnt -= 1;
    }
  } else if (!try_step(rt, e, 4)) {
    cnt += 16;
    Ene_wait_cnt(rt, e) = 10;
    // Cancels the increment at the end, so this turn is not counted as a decision.
    if (kind3_turns && draw(rt, 30) != 0) cnt -= 1;
  }
  cnt += 1;
}

void kind3(DojaRuntime& rt, int32_t e) {
  Ene_spd_y(rt, e) = 2;
  if (gate(rt, e, 14)) sweep(rt, e, 3, false, true);
}

void kind4(DojaRuntime& rt, int32_t e) {
  Ene_spd_y(rt, e) = 2;
  // Lets EneStep accept panels whose jou is 0 or less, so it can cross holes.
  Ene_ana_ok(rt, e) = 1;
  Ene_float_flg(rt, e) = 1;
  if (gate(rt, e, 12)) {
    // Refused at one end, it turns (and attacks from row 0 or row 2).
    if (Ene_act_cnt(rt, e) != 0) {
      if (!try_step(rt, e, 2)) {
        Ene_act_cnt(rt, e) = 0;
        if (Ene_y(rt, e) == 0) {
          HvCanvas::EneAtaReady(rt, e, 0);
          Ene_busy_cnt(rt, e) = 25;
        }
      }
    } else if (!try_step(rt, e, 4)) {
      Ene_act_cnt(rt, e) = 1;
      if (Ene_y(rt, e) == 2) {
        HvCanvas::EneAtaReady(rt, e, 0);
        Ene_busy_cnt(rt, e) = 35;
      }
    }
  }
  if (Ene_busy_cnt(rt, e) == 1) {
    // Busy 1 is the last busy frame. The pose is forced to the base so that 150 is accepted over
    // an attack pose.
    Ene_pose(rt, e) = Ene_pose_base(rt, e);
    HvCanvas::AtaPoseSet(rt, e, 150);
  }
  Ene_act_st(rt, e) = Ene_pose(rt, e) == Ene_pose_base(rt, e) ? 5 : 0;
}

void kind5(DojaRuntime& rt, int32_t e) {
  // It never steps. The gate opens after a single idle frame, so it attacks almost as soon as the
  // player enters its row.
  if (gate(rt, e, 1) && Ene_y(rt, e) == sf_app_Delv_delv_y) {
    HvCanvas::EneAtaReady(rt, e, 0);
    Ene_busy_cnt(rt, e) = 45 - 3 * Ene_lv(rt, e);
    Ene_wait_cnt(rt, e) = 0;
  }
}

void kind6(DojaRuntime& rt, int32_t e) {
  Ene_spd_y(rt, e) = 3;
  if (gate(rt, e, 9)) sweep(rt, e, 8, true, false);
}

void kind7(DojaRuntime& rt, int32_t e) {
  Ene_spd_x(rt, e) = 1;
  if (Ene_wait_cnt(rt, e) >= 35 && Ene_move_st(rt, e) == 0 && Ene_act_cnt2(rt, e) == 0) {
    Ene_wait_cnt(rt, e) = 0;
    // Set by hand rather than through try_step, so the lunge plays even when the panel could not
    // be reserved.
    Ene_move_st(rt, e) = 1;
    const int32_t x = Ene_x(rt, e) - 1, y = Ene_y(rt, e);
    // Changed before EneStep tests the panel, and only where a panel exists; off the grid the
    // helper gives -1.
    if (jou_or_none(rt, x, y) > 0) HvCanvas::PanelSet(rt, battle::panel_at(rt, x, y), 8, 0);
    if (HvCanvas::EneStep(rt, e, -1, 0) == 1) {
      Ene_act_cnt2(rt, e) = 1;
    } else {
      Ene_act_cnt(rt, e) = 1;  // a lunge over a panel not reserved
    }
  }
  if (Ene_wait_cnt(rt, e) == 24) {
    if (Ene_act_cnt(rt, e) == 1) {
      // Turns the lunge round. At 1 pixel a frame it has already wrapped into the left column by
      // now, and the step right brings it back to its own.
      Ene_move_st(rt, e) = 3;
      Ene_act_cnt2(rt, e) = 1;
    }
    Ene_act_cnt(rt, e) = 2;
  }
  // Both outcomes of the lunge set act_cnt2, so the attack follows either way. Clearing it allows
  // the next lunge.
  if (Ene_wait_cnt(rt, e) == 50 && Ene_act_cnt2(rt, e) != 0) {
    HvCanvas::EneAtaReady(rt, e, 0);
    Ene_busy_cnt(rt, e) = 35;
    Ene_wait_cnt(rt, e) = 0;
    Ene_act_cnt2(rt, e) = 0;
  }
}

void kind8(DojaRuntime& rt, int32_t e) {
  Ene_spd_y(rt, e) = 1;
  Ene_ana_ok(rt, e) = 1;
  Ene_float_flg(rt, e) = 1;
  // The order counts: the gate restarts the wait, a step toward the row comes next, and it attacks
  // only when it ordered no step and already shares the row.
  if (gate(rt, e, 25) && !step_to_row(rt, e) && Ene_y(rt, e) == sf_app_Delv_delv_y) {
    Ene_init_x(rt, e) = Ene_x(rt, e);
    Ene_init_y(rt, e) = Ene_y(rt, e);
    // Placed before the launch, while x and y still name the panel it leaves.
    depart(rt, e);
    HvCanvas::EneAtaReady(rt, e, 0);
    Ene_busy_cnt(rt, e) = 15;
  }
  Ene_act_st(rt, e) = Ene_ani_no(rt, e) == pose_no(rt, e, 2) ? 0 : 5;
}

// Kind 9 sends streams along the rows and pushes a standing player; the
// version's parity picks the direction.
void kind9(DojaRuntime& rt, int32_t e) {
  const int32_t t = sf_app_HvCanvas_btl_cnt;
  const bool odd = Ene_lv(rt, e) % 2 != 0;
  if (t % 4 == 0) {
    const int32_t s = HvCanvas::AtaGet(rt, 0);
    // The row cycles every 12 frames: at t = 20 the remainder is 8, giving row 2.
    HvCanvas::AtaSet(rt, battle::ata_at(rt, s), odd ? 76 : 75, odd ? 0 : 2, (t % 12) / 4, odd ? 1 : 0, -2);
  }
  // The push works in the first 5 of every 20 frames, and only on a player with no move command
  // who has kept the same panel.
  if (t % 20 < 5 && sf_app_Delv_move_cmd == 0 && sf_app_Delv_old_x == sf_app_Delv_delv_x &&
      sf_app_Delv_old_y == sf_app_Delv_delv_y) {
    const int32_t dx = odd ? 1 : -1;
    const int32_t x = sf_app_Delv_delv_x;
    // The answer of DelvStep scales the shift, so 0 leaves the player's column unchanged.
    sf_app_Delv_delv_x = x + dx * HvCanvas::DelvStep(rt, sf_app_HvCanvas_delv, dx, 0, 1);
  }
}

constexpr EnemyKindRow kRows[] = {{0, kind0}, {1, kind1}, {2, kind2}, {3, kind3}, {4, kind4},
                         {5, kind5}, {6, kind6}, {7, kind7}, {8, kind8}, {9, kind9}};

}  // namespace

std::span<const EnemyKindRow> kinds_0_9() { return kRows; }

}  // namespace vyr::VYR_NS::enemy
