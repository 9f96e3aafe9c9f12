// The player's fighter in battle: its per-frame step, chip use, the buster,
// steps, the panel under it, damage, set-up, Soul forms and the HUD.
#include "games/vyr/battle/battle_util.h"
#include "games/common/jlib.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace battle;

namespace {
int32_t hand(DojaRuntime& rt, int32_t delv, int32_t i) { return tovra::games::at(rt, Delv_parts(rt, delv), i); }
// Entry 0 holds the bonus gathered for the chip now selected, entry 3 the bonus of the action
// already started. They are separate because TipNext rewrites entry 0 while that action is still
// pending.
int32_t& tip_plus(DojaRuntime& rt, int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_tip_st, i); }
int32_t prog(DojaRuntime& rt, int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_status, i); }
int32_t spawn(DojaRuntime& rt, int32_t id, int32_t x, int32_t y, int32_t side, int32_t mode) {
  return AtaSet(rt, ata_at(rt, AtaGet(rt, 0)), id, x, y, side, mode);
}
void end_buster(DojaRuntime& rt) {
  // A slot of -1 means no buster is out; in that case the charge count is left alone as well.
  if (sf_app_Delv_buster_ata < 0) return;
  AtaEnd(rt, ata_at(rt, sf_app_Delv_buster_ata));
  sf_app_Delv_buster_ata = -1;
  sf_app_HvCanvas_chg_cnt = 0;
}
// The chip action of attack record rec: its pose, delay and chip id.
void start_action(DojaRuntime& rt, int32_t delv, int32_t rec, int32_t tid) {
  DelvAniSet(rt, delv, TblRec_pose(rt, rec));
  // A use_tid of 0 or more marks an action as pending. DelvMove counts use_wait down and places
  // the attack when it reaches 0.
  sf_app_Delv_use_wait = TblRec_w2_b0(rt, rec);
  sf_app_Delv_use_tid = tid;
}
}  // namespace

void DelvAniSet(DojaRuntime&, int32_t, int32_t ani) {
  // While a pose other than 0 runs, just pose 0 is accepted. Code that must force a pose, as
  // DelvDead and Delv_Hit do, clears joutai first.
  if (sf_app_Delv_joutai != 0 && ani != 0) return;
  sf_app_Delv_ani_id = ani;
  sf_app_Delv_ani_cnt = 0;
  sf_app_Delv_joutai = ani;
}

int32_t DelvAtaSet(DojaRuntime& rt, int32_t, int32_t id) { return spawn(rt, id, sf_app_Delv_delv_x, sf_app_Delv_delv_y, 0, 3); }

// Returns 1 when a running pose refuses the shot and 0 when it is set. A slot already held is
// reused, so there is one buster attack at a time.
int32_t BusterSet(DojaRuntime& rt, int32_t, int32_t kind) {
  if (sf_app_Delv_joutai != 0) return 1;
  if (sf_app_Delv_buster_ata < 0) sf_app_Delv_buster_ata = AtaGet(rt, 0);
  const int32_t a = ata_at(rt, sf_app_Delv_buster_ata);
  AtaSet(rt, a, kind + 227, sf_app_Delv_delv_x, sf_app_Delv_delv_y, 1, 2);
  Ata_dx(rt, a) = 0;
  Ata_dy(rt, a) = 0;
  return 0;
}

void TipUse(DojaRuntime& rt, int32_t delv, int32_t b) {
  if (sf_app_Delv_joutai != 0 || sf_app_Delv_tip_no < 0 || sf_app_Delv_tip_wait > 0 || sf_app_Delv_bind_cnt > 0) return;
  if (sf_app_Delv_move_cmd != 0) {
    // During a step the use is put off: the value is kept times 4, and DelvMove shifts it back and
    // calls TipUse again.
    sf_app_Delv_tip_use = (b + sf_app_Delv_tip_no) * 4;
    return;
  }
  end_buster(rt);
  const int32_t c = hand(rt, delv, sf_app_Delv_tip_no);
  start_action(rt, delv, tovra::games::at(rt, sf_app_HvCanvas_waza, Tip_act(rt, c)), Tip_tid(rt, c));
  // Entry 3 must take the bonus before TipNext below replaces entry 0 with that of the following
  // chip. Chips of class 3 and up, and those at hand places 5 and up, get none.
  tip_plus(rt, 3) = 0;
  if (Tip_w2_b3(rt, c) < 3 && sf_app_Delv_tip_no < 5) tip_plus(rt, 3) = tip_plus(rt, 0);
  if (sf_app_HvCanvas_soul_form == 2 && Tip_elem(rt, c) == 2 && Tip_w2_b3(rt, c) != 2) {
    // Five percent in whole numbers: a maximum of 500 gives 25 HP, cut off at the maximum.
    sf_app_Delv_hp += sf_app_HvCanvas_max_hp * 5 / 100;
    if (sf_app_Delv_hp > sf_app_HvCanvas_max_hp) sf_app_Delv_hp = sf_app_HvCanvas_max_hp;
  }
  if (sf_app_Delv_tip_no < 5) {
    // tip_num counts the chip together with the plus chips joined to it. From place 4 with a
    // tip_num of 3 the next search starts at place 1. Places 5 and up are not used up here.
    sf_app_Delv_tip_no -= sf_app_Delv_tip_num;
    sf_app_HvCanvas_plus_add = 0;
    TipNext(rt, delv);
  }
  sf_app_Delv_tip_use = -1;
  sf_app_Delv_tip_used = 1;
}

// Starts an action from a chip id instead of a hand place, so the hand does not move on and the
// caller supplies the bonus. Unlike TipUse it does not wait for a step to end.
void Delv_Action2(DojaRuntime& rt, int32_t delv, int32_t tid, int32_t bonus) {
  if (sf_app_Delv_joutai != 0 || sf_app_Delv_tip_wait > 0 || sf_app_Delv_bind_cnt > 0) return;
  end_buster(rt);
  const int32_t t = tovra::games::at(rt, sf_app_HvCanvas_tip, tid);
  start_action(rt, delv, tovra::games::at(rt, sf_app_HvCanvas_waza, Tip_act(rt, t)), tid);
  tip_plus(rt, 3) = bonus;
  sf_app_Delv_tip_use = -1;
  sf_app_Delv_tip_used = 1;
}

// Searches down from tip_no for a chip of class below 4 and then joins the plus chips lying
// directly under it. With class 1 at place 4, class 4 of power 10 at 3, class 5 of power 20 at 2
// and class 0 at 1, the bonus is 30 and tip_num is 3.
void TipNext(DojaRuntime& rt, int32_t delv) {
  tip_plus(rt, 0) = 0;
  for (int32_t i = sf_app_Delv_tip_no; i >= 0; --i) {
    const int32_t k = Tip_w2_b3(rt, hand(rt, delv, i));
    if (k >= 4) continue;
    sf_app_Delv_tip_no = i;
    sf_app_Delv_tip_num = 1;
    for (int32_t j = i - 1; j >= 0; --j) {
      const int32_t e = hand(rt, delv, j);
      const int32_t cls = Tip_w2_b3(rt, e);
      // Class 4 joins chips of class below 2 and class 5 joins class 1 alone. The first chip that
      // does not fit ends the group, even if a fitting one lies further down.
      if (!((cls == 4 && k < 2) || (cls == 5 && k == 1))) break;
      tip_plus(rt, 0) += Tip_power(rt, e);
      sf_app_Delv_tip_num += 1;
    }
    break;
  }
  if (sf_app_Delv_tip_no < 0 || sf_app_Delv_tip_no >= 5) return;
  static constexpr int32_t kSoulBonus[7] = {0, 40, 20, 20, 10, 40, 30};
  const int32_t elem = Tip_elem(rt, hand(rt, delv, sf_app_Delv_tip_no));
  // The table is indexed by form, and entry 0 is 0, so without a form a chip of element 0 matches
  // but gains nothing.
  if (elem == sf_app_HvCanvas_soul_form) tip_plus(rt, 0) += kSoulBonus[sf_app_HvCanvas_soul_form];
  if (elem == 0 && sf_app_HvCanvas_soul_form == 5) tip_plus(rt, 0) += 10;
}

// Mode 0 tests a step and shows the effect at the panel being left, mode 1 carries it out, and
// mode 2 just tests. It returns 1 if the step is possible. The coordinates are not changed here:
// DelvMove adds the offset itself.
int32_t DelvStep(DojaRuntime& rt, int32_t delv, int32_t dx, int32_t dy, int32_t mode) {
  const int32_t nx = sf_app_Delv_delv_x + dx, ny = sf_app_Delv_delv_y + dy;
  if (!on_grid(nx, ny)) return 0;
  const int32_t p = panel_at(rt, nx, ny);
  if (BtPanel_jin(rt, p) != 0) return 0;
  // With air_flg set, the player may also enter panels whose jou is 0 or less.
  if (sf_app_Delv_air_flg == 0 && BtPanel_jou(rt, p) <= 0) return 0;
  if (BtPanel_occupant(rt, p) != 0 && PanelFreeChk(rt, delv, nx, ny) != 0) return 0;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t e = ene_at(rt, i);
    if (Ene_on(rt, e) != 0 && Ene_x(rt, e) == nx && Ene_y(rt, e) == ny) return 0;
  }
  if (mode == 0) spawn(rt, 225, sf_app_Delv_delv_x, sf_app_Delv_delv_y, 0, 2);
  if (mode != 1) return 1;
  BtPanel_occupant(rt, p) = 1;
  sf_app_Delv_step_cnt += 1;
  sf_app_Delv_step_flg = 1;
  // This relies on DelvMove having stored old_x and old_y earlier in the same frame; stale values
  // would release some other panel.
  PanelLeave(rt, panel_at(rt, sf_app_Delv_old_x, sf_app_Delv_old_y), sf_app_Delv_float_flg);
  spawn(rt, 225, nx, ny, 0, 2);
  return 1;
}

void DelvPanelChk(DojaRuntime& rt, int32_t delv) {
  const int32_t p = panel_at(rt, sf_app_Delv_delv_x, sf_app_Delv_delv_y);
  // Stored before any hit below, because Delv_Hit reads foot_jou to halve the damage on kind 7.
  sf_app_Delv_foot_jou = BtPanel_jou(rt, p);
  // Damage waiting on the panel is dealt once and then cleared. It comes before the float test, so
  // a floating player takes it too.
  if (BtPanel_wk10(rt, p) > 0) {
    Delv_Hit(rt, delv, 1, BtPanel_wk10(rt, p), 0);
    DelvAtaSet(rt, delv, 40);
    BtPanel_wk10(rt, p) = 0;
  }
  if (sf_app_Delv_float_flg != 0) return;
  switch (sf_app_Delv_foot_jou) {
    case 3:
      // The panel turns to kind 1 just when the hit counted; while the player is invulnerable
      // Delv_Hit returns 0 and the panel stays as it is.
      if (sf_app_HvCanvas_soul_form != 1 && Delv_Hit(rt, delv, 1, 50, 1) != 0) {
        DelvAtaSet(rt, delv, 40);
        PanelSet(rt, p, 1, 0);
      }
      break;
    case 4:
      if (sf_app_HvCanvas_soul_form == 4) {
        // Adds 1 HP on every other frame.
        sf_app_Delv_hp += sf_app_HvCanvas_frame_cnt % 2;
        if (sf_app_Delv_hp > sf_app_HvCanvas_max_hp) sf_app_Delv_hp = sf_app_HvCanvas_max_hp;
      }
      break;
    case 6:
      if (sf_app_HvCanvas_frame_cnt % 2 == 0) {
        // The barrier is set to 0 for the call so that this damage reaches the HP instead of
        // wearing the barrier down. Clearing hide_cnt then undoes the hiding that the hit switched
        // on.
        const int32_t keep = sf_app_Delv_barrier_hp;
        sf_app_Delv_barrier_hp = 0;
        Delv_Hit(rt, delv, 0, 1, 0);
        sf_app_Delv_hide_cnt = 0;
        sf_app_Delv_barrier_hp = keep;
      }
      break;
    default: break;
  }
}

void DelvMove(DojaRuntime& rt, int32_t delv) {
  if (sf_app_Delv_tip_use >= 0) {
    const int32_t n = sf_app_Delv_tip_use >> 2;
    const int32_t keep = sf_app_Delv_tip_no;
    // Places above 4 lie outside the normal order, so tip_no is borrowed for the call and put
    // back. For the lower places TipUse moves tip_no on, and that change must remain.
    if (n > 4) sf_app_Delv_tip_no = n;
    TipUse(rt, delv, sf_app_Delv_tip_use & 3);
    if (n > 4) sf_app_Delv_tip_no = keep;
  }
  if (sf_app_Delv_tip_wait > 0) sf_app_Delv_tip_wait -= 1;
  if (sf_app_Delv_bind_cnt > 0) sf_app_Delv_bind_cnt -= 1;
  if (sf_app_Delv_hide_cnt > 0) sf_app_Delv_hide_cnt -= 1;
  // DelvDead starts this count at 16. Effects appear at 15, 12 and 9. From 6 down muteki_cnt falls
  // each frame, which makes DelvDraw blink the figure, and at 0 over_cnt becomes 1. The return
  // keeps steps and attacks from running meanwhile.
  if (sf_app_Delv_dead_cnt > 0) {
    sf_app_Delv_dead_cnt -= 1;
    const int32_t d = sf_app_Delv_dead_cnt;
    if (d == 15 || d == 12 || d == 9) DelvAtaSet(rt, delv, 40);
    if (d < 7) sf_app_Delv_muteki_cnt -= 1;
    if (d == 0) sf_app_HvCanvas_over_cnt = 1;
    return;
  }
  // Must come before the step below, which releases the panel named by these two.
  sf_app_Delv_old_x = sf_app_Delv_delv_x;
  sf_app_Delv_old_y = sf_app_Delv_delv_y;
  DelvPanelChk(rt, delv);
  static constexpr int32_t kDx[5] = {0, -1, 0, 1, 0}, kDy[5] = {0, 0, -1, 0, 1};
  int32_t& cmd = sf_app_Delv_move_cmd;
  // A step takes two frames. A request of 1 to 4 (left, up, right, down) is raised by 5 further
  // down, and the 6 to 9 that results is carried out here on the next frame. The target is tested
  // again then, and a refused step gives moved 0, so the position stays.
  if (cmd > 5) {
    const int32_t dir = cmd - 5;
    const int32_t moved = DelvStep(rt, delv, kDx[dir], kDy[dir], 1);
    sf_app_Delv_delv_x += kDx[dir] * moved;
    sf_app_Delv_delv_y += kDy[dir] * moved;
    cmd = 0;
    // On a panel of kind 5 the player slides: the same direction is requested again if the next
    // panel can be entered, and the block below starts it in this same frame. Floating and form 2
    // prevent it.
    if (sf_app_Delv_float_flg == 0 && sf_app_HvCanvas_soul_form != 2 &&
        BtPanel_jou(rt, panel_at(rt, sf_app_Delv_delv_x, sf_app_Delv_delv_y)) == 5) {
      cmd = DelvStep(rt, delv, kDx[dir], kDy[dir], 2) != 0 ? dir : 0;
    }
  }
  if (sf_app_Delv_joutai == 0 && cmd != 0) {
    // A bound player loses the request, whereas during a pose it stays pending.
    if (sf_app_Delv_bind_cnt > 0) {
      cmd = 0;
    } else if (cmd >= 1 && cmd <= 4) {
      DelvStep(rt, delv, kDx[cmd], kDy[cmd], 0);
      cmd += 5;
    }
  }
  // A stunned player's pending action is frozen rather than lost; the countdown goes on once
  // stun_cnt is 0.
  if (sf_app_Delv_use_tid >= 0 && sf_app_Delv_stun_cnt == 0) {
    if (sf_app_Delv_use_wait == 0) {
      const int32_t s = AtaGet(rt, 0);
      const int32_t a = ata_at(rt, s);
      AtaSet(rt, a, sf_app_Delv_use_tid, sf_app_Delv_delv_x, sf_app_Delv_delv_y, 1, 0);
      sf_app_Delv_use_tid = -1;
      if (Ata_tf_flg(rt, a) != 0) {
        sf_app_HvCanvas_stop_time = Ata_tf_flg(rt, a);
        sf_app_HvCanvas_stop_ata = s;
        sf_app_HvCanvas_stop_step = 0;
        // TipUse has already moved tip_no below the used chip, so the name is looked for upwards.
        // With the chip at place 4 and a plus chip at 3, tip_no may now be 2: place 3 is passed
        // over as class 4 and place 4 gives the name.
        for (int32_t i = 1; i <= 5; ++i) {
          const int32_t c = hand(rt, delv, sf_app_Delv_tip_no + i);
          if (Tip_w2_b3(rt, c) < 4) {
            sf_app_HvCanvas_stop_name = Tip_name(rt, c);
            break;
          }
        }
      }
    }
    sf_app_Delv_use_wait -= 1;
  }
  // These attacks are tied to the player and follow each step; a slot of -1 is not in use.
  for (int32_t slot : {sf_app_Delv_buster_ata, sf_app_Delv_barrier_ata, sf_app_HvCanvas_hit_ata, sf_app_Delv_guard_ata}) {
    if (slot < 0) continue;
    Ata_x(rt, ata_at(rt, slot)) = sf_app_Delv_delv_x;
    Ata_y(rt, ata_at(rt, slot)) = sf_app_Delv_delv_y;
  }
  if (sf_app_Delv_muteki_cnt > 0) sf_app_Delv_muteki_cnt -= 1;
  if (sf_app_Delv_stun_cnt > 0) sf_app_Delv_stun_cnt -= 1;
}

void DelvDead(DojaRuntime& rt, int32_t delv) {
  sf_app_HvCanvas_over_cnt = -1;
  sf_app_Delv_dead_cnt = sf_app_Delv_muteki_cnt = sf_app_Delv_stun_cnt = sf_app_Delv_shake_cnt = 16;
  // Without this DelvAniSet would refuse pose 2 while another pose runs.
  sf_app_Delv_joutai = 0;
  DelvAniSet(rt, delv, 2);
  end_buster(rt);
}

// Returns 0 when the hit is ignored and 1 when it counted, even if a barrier took it. Type 0 does
// damage alone, types above 0 also stun, type 1 adds 30 frames of invulnerability, and type 3
// gives the longer stun with its own effect.
int32_t Delv_Hit(DojaRuntime& rt, int32_t delv, int32_t type, int32_t damage, int32_t element) {
  damage = assist_scale_damage_taken(rt, damage);
  // Invulnerability does not hold while stop_cnt runs, so several hits of one stopped attack can
  // land.
  if (damage == 0 || sf_app_HvCanvas_end_cnt > 0 || (sf_app_Delv_muteki_cnt > 0 && sf_app_HvCanvas_stop_cnt == 0)) {
    return 0;
  }
  // The Soul form that each element hits double (0 none).
  static constexpr int32_t kWeakForm[7] = {0, 4, 1, 2, 3, 0, 0};
  if (sf_app_HvCanvas_soul_form != 0) {
    // Stands in for Java's array bounds check. It is reached just when a form is active, so
    // without one an element out of range passes.
    if (element < 0 || element > 6) throw tovra::JavaException(1, "iaload", element, 7);
    if (kWeakForm[element] == sf_app_HvCanvas_soul_form) {
      damage *= 2;
      DelvAtaSet(rt, delv, 38);
    }
  }
  // Rounded up, so 25 becomes 13 and a damage of 1 stays 1. It follows the doubling for a weak
  // form.
  if (sf_app_Delv_foot_jou == 7) damage = (damage + 1) / 2;
  if (sf_app_Delv_barrier_hp > 0) {
    // The barrier takes the whole hit: with 10 left, a hit of 50 ends it and the other 40 is
    // dropped. Both returns skip the stun and the invulnerability.
    sf_app_Delv_barrier_hp -= damage;
    if (sf_app_Delv_barrier_hp > 0) return 1;
    sf_app_Delv_barrier_hp = 0;
    AtaEnd(rt, ata_at(rt, sf_app_Delv_barrier_ata));
    sf_app_Delv_barrier_ata = -1;
    return 1;
  }
  const int32_t old = sf_app_Delv_hp;
  if (!(sf_app_HvCanvas_debug_flg != 0 && sf_app_HvCanvas_dbg_muteki != 0)) sf_app_Delv_hp -= damage;
  if (sf_app_Delv_hp <= 0) {
    // With this entry set, a fatal hit leaves 1 HP if there was more than 1 before; at exactly 1
    // HP the player still dies.
    if (prog(rt, 9) != 0 && old > 1) {
      sf_app_Delv_hp = 1;
    } else {
      DelvDead(rt, delv);
      sf_app_Delv_hp = 0;
      return 1;
    }
  }
  // Kept so that the cases below that cancel the stun can restore the earlier count instead of
  // clearing it.
  const int32_t s = sf_app_Delv_stun_cnt;
  if (type == 1) sf_app_Delv_muteki_cnt = 30;
  if (type > 0) {
    sf_app_Delv_stun_cnt = 15;
    sf_app_Delv_hit_cnt += 1;
  }
  if (type == 3) {
    // Form 4 turns a type 3 hit into plain damage.
    if (sf_app_HvCanvas_soul_form == 4) {
      sf_app_Delv_stun_cnt = s;
      type = 0;
    } else {
      sf_app_Delv_stun_cnt = 25;
      if (sf_app_HvCanvas_hit_ata < 0) sf_app_HvCanvas_hit_ata = AtaGet(rt, 0);
      const int32_t a = ata_at(rt, sf_app_HvCanvas_hit_ata);
      AtaSet(rt, a, 229, sf_app_Delv_delv_x, sf_app_Delv_delv_y, 0, 3);
      Ata_dx(rt, a) = 0;
      Ata_dy(rt, a) = 0;
    }
  }
  if (sf_app_HvCanvas_stop_cnt != 0) {
    // During a stop the new invulnerability is set aside in tmp_muteki_cnt, so it does not apply
    // to the stop's further hits.
    sf_app_Delv_tmp_muteki_cnt = sf_app_Delv_muteki_cnt;
    sf_app_Delv_muteki_cnt = 0;
  }
  if (damage > 0) sf_app_Delv_hide_cnt = 1;
  // The damage stays but the stun is taken back, and type 0 skips the interruption below. The 30
  // frames given by type 1 remain.
  if ((prog(rt, 5) != 0 || sf_app_HvCanvas_soul_form == 4) && type != 3) {
    sf_app_Delv_stun_cnt = s;
    type = 0;
  }
  if (type <= 0) return 1;
  // From here the hit interrupts the player: the requested step and the pending chip are dropped,
  // and joutai is cleared so that the pose for being hit is accepted.
  sf_app_Delv_move_cmd = 0;
  sf_app_Delv_use_tid = -1;
  sf_app_Delv_joutai = 0;
  DelvAniSet(rt, delv, 2);
  end_buster(rt);
  sf_app_Delv_shake_cnt = sf_app_Delv_stun_cnt;
  return 1;
}

// Takes the form number less one, so -1 means no form, as DelvInit uses it. The duration is 3 plus
// entry 24, at most 5.
void SoulSet(DojaRuntime& rt, int32_t, int32_t n) {
  PalLoad(rt, 0, n + 1);
  sf_app_HvCanvas_soul_form = n + 1;
  sf_app_Delv_soul_cnt = 3 + prog(rt, 24);
  if (sf_app_Delv_soul_cnt > 5) sf_app_Delv_soul_cnt = 5;
  if (sf_app_HvCanvas_soul_form == 1) {
    // Form 1 draws one card more than the base, up to 8; a base of 5 gives 6.
    sf_app_HvCanvas_cus_draw = sf_app_HvCanvas_tip_base + 1;
    if (sf_app_HvCanvas_cus_draw > 8) sf_app_HvCanvas_cus_draw = 8;
  } else {
    sf_app_HvCanvas_cus_draw = sf_app_HvCanvas_tip_base;
  }
  sf_app_HvCanvas_redeal_cnt = sf_app_HvCanvas_soul_form == 6 ? 3 : 0;
}

void DelvInit(DojaRuntime& rt, int32_t delv) {
  tovra::games::java_gc(rt);
  // Every hand place gets chip 0, so code that reads the hand before chips are chosen finds a
  // valid record.
  for (int32_t i = 0; i < 9; ++i) tovra::games::at(rt, Delv_parts(rt, delv), i) = tovra::games::at(rt, sf_app_HvCanvas_tip, 0);
  Delv_ani_frame(rt, delv) = 0;
  sf_app_Delv_tip_no = -1;
  sf_app_Delv_hp = sf_app_HvCanvas_now_hp;
  sf_app_Delv_delv_x = 1;
  sf_app_Delv_delv_y = 1;
  sf_app_Delv_ani_cnt = 0;
  sf_app_Delv_dead_cnt = -1;
  sf_app_Delv_muteki_cnt = sf_app_Delv_tmp_muteki_cnt = sf_app_Delv_stun_cnt = sf_app_Delv_shake_cnt = 0;
  sf_app_Delv_use_tid = -1;
  BtPanel_occupant(rt, panel_at(rt, 1, 1)) = 1;
  sf_app_Delv_buster_ata = sf_app_Delv_barrier_ata = -1;
  sf_app_Delv_tip_wait = sf_app_Delv_bind_cnt = 0;
  sf_app_Delv_guard_pow = 0;
  sf_app_Delv_guard_ata = -1;
  sf_app_Delv_barrier_hp = 0;
  sf_app_Delv_name_mask = 0;
  tip_plus(rt, 0) = 0;
  tip_plus(rt, 3) = 0;
  sf_app_Delv_tip_num = 1;
  sf_app_Delv_tip_use = -1;
  sf_app_Delv_step_cnt = sf_app_Delv_hit_cnt = 0;
  SoulSet(rt, delv, -1);
  // SoulSet has just stored a duration of 3 or more even for no form, so this must follow it.
  sf_app_Delv_soul_cnt = 0;
  sf_app_HvCanvas_hit_ata = -1;
  if (prog(rt, 6) != 0) spawn(rt, 270, sf_app_Delv_delv_x, sf_app_Delv_delv_y, 1, 0);
  sf_app_Delv_air_flg = prog(rt, 7);
  sf_app_Delv_float_flg = prog(rt, 8);
  DelvAniSet(rt, delv, 0);
}

void PlayerLvCalc(DojaRuntime& rt, int32_t t) {
  const int32_t level = battle::player_level(tovra::games::at(rt, sf_app_HvCanvas_pl_prm, Tip_w1_b8(rt, t)));
  // Computed from power2 and not from the current power, so repeated calls do not add up. A power2
  // of 100 with 10 per level at level 3 gives 130.
  Tip_power(rt, t) = Tip_power2(rt, t) + Tip_w1_b16(rt, t) * level;
}

void DelvDraw(DojaRuntime& rt, int32_t delv, int32_t advance) {
  // h is multiplied by the row height of 24, so a value of 16 draws the figure 384 pixels lower.
  // That makes it blink on odd muteki counts and vanish while hide_cnt is set. A bound player is
  // drawn in place.
  int32_t h = (sf_app_Delv_muteki_cnt % 2) * 16 + sf_app_Delv_hide_cnt * 16;
  if (sf_app_Delv_bind_cnt != 0) h = 0;
  const int32_t x = sf_app_Delv_delv_x * 40 + sf_app_Delv_ofs_x + sf_app_Delv_shake_cnt % 3;
  const int32_t y = (h + sf_app_Delv_delv_y) * 24 + sf_app_Delv_ofs_y + 105;
  const int32_t side = pvp_draw_side;
  const int32_t flip = side >= 0 ? side : 1;
  const int32_t r = AniDraw(rt, sf_app_Delv_ani_id, sf_app_Delv_ani_cnt, x, y, flip, 0);
  // On either result the pose starts again and is drawn a second time in the same call. Result 2
  // also goes back to pose 0, unless that is the pose already shown.
  if (r == 1 || r == 2) {
    if (r == 2 && sf_app_Delv_ani_id != 0) {
      DelvAniSet(rt, delv, 0);
    } else {
      sf_app_Delv_ani_cnt = 0;
    }
    AniDraw(rt, sf_app_Delv_ani_id, sf_app_Delv_ani_cnt, x, y, flip, 0);
  }
  Delv_ani_frame(rt, delv) = sf_app_Delv_ani_cnt;
  // The pose stands still while the figure shakes. shake_cnt is then reloaded from stun_cnt, so
  // the shaking ends with the stun.
  if (sf_app_Delv_shake_cnt == 0) sf_app_Delv_ani_cnt += advance;
  sf_app_Delv_shake_cnt = sf_app_Delv_stun_cnt;
}

void HpDraw(DojaRuntime& rt, int32_t, int32_t x, int32_t y) { HpBoxDraw(rt, sf_app_Delv_hp, x, y); }

void SoulDraw(DojaRuntime& rt, int32_t) {
  const int32_t f = sf_app_HvCanvas_soul_form;
  if (f == 0) return;
  SprDraw(rt, 58, 151 + f, 2, 64, 0);
  SprDraw(rt, 58, 123 + f, 4, 66, 0);
  SprDraw(rt, 58, 158 + sf_app_Delv_soul_cnt, 21, 68, 0);
}

namespace {
int32_t text_of(DojaRuntime& rt, const std::string& s) { return tovra::new_string_literal(rt, s.c_str()); }
int32_t concat(DojaRuntime& rt, int32_t a, int32_t b) {
  return tovra::new_string(rt, rt.get(a).text + rt.get(b).text);
}
}  // namespace

void TipNowDraw(DojaRuntime& rt, int32_t delv) {
  const int32_t no = sf_app_Delv_tip_no;
  if (no < 0) return;
  if (sf_app_Delv_joutai != 21) {
    // Drawn from place 0 up to the current chip, each 2 pixels further right and down, so the
    // current one lies on top. With no at 2 the offsets are -4, -2 and 0.
    for (int32_t i = 0; i <= no; ++i) {
      TipCardDraw(rt, tovra::games::at(rt, sf_app_HvCanvas_tip, Tip_tid(rt, hand(rt, delv, i))),
                  sf_app_Delv_delv_x * 40 + 16 + 2 * (i - no), sf_app_Delv_delv_y * 24 + 60 + 2 * (i - no), 0, 1);
    }
  }
  const int32_t g = sf_app_HvCanvas_scr_g;
  const int32_t c = hand(rt, delv, no);
  const int32_t name = Tip_name(rt, c);
  tovra::games::set_color(rt, g, tovra::games::rgb(rt, 255, 255, 255));
  StrDraw(rt, name, 5, 215);
  if (Tip_w2_b3(rt, c) > 2) return;
  int32_t lost = sf_app_HvCanvas_max_hp - sf_app_Delv_hp;
  // The power of chip 173 is the HP lost, at most 999. It is refreshed before the power text is
  // made, so the text shows the present value if that chip is selected.
  Tip_power(rt, tovra::games::at(rt, sf_app_HvCanvas_tip, 173)) = lost < 999 ? lost : 999;
  tovra::games::set_color(rt, g, tovra::games::rgb(rt, 255, 255, 0));
  const int32_t power = text_of(rt, " " + std::to_string(Tip_power(rt, c)));
  const int32_t font = sf_app_HvCanvas_font;
  StrDraw(rt, power, 5 + tovra::games::string_width(rt, font, name), 215);
  if (tip_plus(rt, 0) != 0) {
    // The bonus starts after the measured width of name and power together, so it does not overlap
    // them.
    StrDraw(rt, text_of(rt, "+" + std::to_string(tip_plus(rt, 0))), 5 + tovra::games::string_width(rt, font, concat(rt, name, power)),
            215);
  }
}

void HideNameDraw(DojaRuntime& rt, int32_t) {
  if (sf_app_Delv_name_mask == 0) return;
  tovra::games::set_color(rt, sf_app_HvCanvas_scr_g, tovra::games::rgb(rt, 255, 255, 255));
  StrDraw(rt, text_of(rt, "????"), 5, 95);
}

}  // namespace vyr::VYR_NS::HvCanvas
