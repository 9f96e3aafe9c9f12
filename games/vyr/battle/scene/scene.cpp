// The battle scene: one frame per call, its phase chosen from the battle's
// counters; here the opening wipe, the fighting frame and the time freeze.
#include "games/common/battle_limits.h"
#include "games/vyr/battle/scene/fight_passes.h"

#include <string>

#include "games/common/jlib.h"
#include "games/vyr/battle/scene/scene_steps.h"

namespace vyr::VYR_NS {

using tovra::games::kAttackSlots;
using tovra::games::kFullCustomGauge;
using namespace battle;
using namespace battle_passes;

namespace {

// Hands back a reference into the array, so callers assign entries through it as well as read
// them.
int32_t& soft_label(DojaRuntime& rt, int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_soft_no, i); }
int32_t& stack(DojaRuntime& rt, int32_t i) { return tovra::games::at(rt, Delv_parts(rt, sf_app_HvCanvas_delv), i); }

// Both tables are indexed by soul_form, which has to stay within 0..6. This one lengthens the
// charge: with stat_lv 3 and form 4 a full charge is 42 - 15 + 20 = 47.
constexpr int32_t kChargeBonus[7] = {0, 5, 0, 5, 20, 10, 10};
// The chip used when a charge is let go past full; a shorter charge uses id 0 instead.
constexpr int32_t kChargeChip[7] = {1, 263, 264, 265, 266, 267, 268};

// Uses chip id from stack entry `at` without moving the player's stack top.
void use_chip_at(DojaRuntime& rt, int32_t at, int32_t id) {
  // The stack top points at `at` only while TipUse runs and is then put back, so the player's own
  // next chip does not change.
  const int32_t keep = sf_app_Delv_tip_no;
  sf_app_Delv_tip_no = at;
  // A negative id uses whatever the entry already holds; any other id overwrites the entry, and
  // the old value is not restored.
  if (id >= 0) stack(rt, at) = tip_rec(rt, id);
  HvCanvas::TipUse(rt, sf_app_HvCanvas_delv, 0);
  sf_app_Delv_tip_no = keep;
}

// The caller has to end the frame after this, since the scene number has already moved on.
void open_custom(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_scene += 1;
  HvCanvas::TipDeal(rt, battle_folder(rt), sf_app_HvCanvas_cus_draw);
  HvCanvas::AniRewind(rt, canvas);
}

// Key input; false when the frame ends here (the custom screen opens).
bool input(DojaRuntime& rt, int32_t canvas) {
  // An alias of the global key: setting it to 0 consumes the press for everything that follows.
  int32_t& key = sf_app_HvCanvas_key_press;
  auto move = [&](int32_t dir) {
    // A direction is taken only while joutai is 0 and no move is pending. The key is consumed
    // either way, so a press made too early is dropped and not queued.
    if (sf_app_Delv_joutai == 0 && sf_app_Delv_move_cmd == 0) sf_app_Delv_move_cmd = dir;
    key = 0;
  };
  if (key == keys::kLeft) {
    move(1);
  } else if (key == keys::kRight) {
    move(3);
  } else if (key == keys::kUp) {
    move(2);
  } else if (key == keys::kDown) {
    move(4);
  } else if (key == keys::kSelect) {
    if (sf_app_Delv_use_tid < 0) HvCanvas::TipUse(rt, sf_app_HvCanvas_delv, 0);
    key = 0;
  } else if (key == keys::kSoft1 || key == keys::kSoft2) {
    key = 0;
    // The equality test relies on gauge_and_clocks cutting the gauge back to exactly
    // kFullCustomGauge.
    if (sf_app_HvCanvas_cus_gage == kFullCustomGauge) {
      open_custom(rt, canvas);
      return false;
    }
  }
  // A key handled above is already 0 here, so it cannot also match one of these values.
  if (sf_app_HvCanvas_debug_flg != 0) {
    if (key == 2) {
      // Entry 8 of the stack serves as the working entry for the debug chips; charge shots use
      // entry 5.
      use_chip_at(rt, 8, 256);
      key = 0;
    } else if (key == 4) {
      if (sf_app_HvCanvas_dbg_tip > 0) sf_app_HvCanvas_dbg_tip -= 1;
      key = 0;
    } else if (key == 8) {
      if (sf_app_HvCanvas_dbg_tip < 268) sf_app_HvCanvas_dbg_tip += 1;
      key = 0;
    } else if (key == 16) {
      use_chip_at(rt, 8, sf_app_HvCanvas_dbg_tip);
      key = 0;
    } else if (key == 32) {
      use_chip_at(rt, sf_app_Delv_tip_no, -1);
      key = 0;
    } else if (key == 256) {
      sf_app_HvCanvas_scene = 0;
      key = 0;
    } else if (key == 1) {
      sf_app_HvCanvas_teki_pt += 1;
      HvCanvas::BattleInit(rt, canvas, sf_app_HvCanvas_teki_pt);
      key = 0;
    }
  }
  // Charging needs the keys held down at this moment, not the single press in key_press, which may
  // already have been consumed.
  const int32_t held = tovra::games::keypad_state(rt, canvas, tovra::games::kAppCanvas);
  if (sf_app_Delv_use_tid < 0 && sf_app_Delv_bind_cnt == 0) {
    const int32_t full = 42 - 5 * sf_app_HvCanvas_stat_lv + kChargeBonus[sf_app_HvCanvas_soul_form];
    int32_t& chg = sf_app_HvCanvas_chg_cnt;
    if (chg < 0) {
      chg += 1;  // cool-down after a shot
    } else {
      // SELECT charges only while tip_no is negative; otherwise holding it leaves the charge
      // alone.
      const bool buster = (held & ((1 << 11) | (1 << 9) | (1 << 10) | (1 << 7))) != 0 ||
                          ((held & keys::kSelect) != 0 && sf_app_Delv_tip_no < 0);
      if (!buster) {
        // Letting go fires the shot. While tip_wait is not 0 the charge is kept, and the shot is
        // tried again on the next pass.
        if (chg > 0 && sf_app_Delv_tip_wait == 0) {
          // The counter stops at full + 1, so "> full" means that the step at full has been
          // passed. With full at 42, letting go at 42 still gives id 0 and at 43 the charged chip.
          use_chip_at(rt, 5, chg > full ? kChargeChip[sf_app_HvCanvas_soul_form] : 0);
          // Four passes bring -4 back to 0, and a new charge can start on the fifth.
          chg = -4;
        }
      } else if (sf_app_Delv_tip_used == 0 && sf_app_Delv_joutai == 0 && chg <= full) {
        // What BusterSet returns is taken off before the step below: 0 lets the count go on to 5,
        // while 1 holds it at 4, so that the call is repeated on the next pass.
        if (chg == 4) chg -= HvCanvas::BusterSet(rt, sf_app_HvCanvas_delv, 0);
        if (chg == full) HvCanvas::BusterSet(rt, sf_app_HvCanvas_delv, 1);
        chg += 1;
      }
    }
  }
  // Cleared only after the charge test, so a flag set earlier holds back the charge for this one
  // pass.
  sf_app_Delv_tip_used = 0;
  return true;
}

// A freeze asked for during a pass starts now; the frame ends.
bool freeze_check(int32_t extra) {
  // A stop_time other than 0 is the request, and its value is the length asked for. A request of
  // 30 with an extra of 20 gives 50; stop_cnt = 1 then sends the next BattleMain call to
  // time_freeze.
  if (sf_app_HvCanvas_stop_time == 0) return true;
  sf_app_HvCanvas_stop_time += extra;
  sf_app_HvCanvas_stop_cnt = 1;
  return false;
}

// trap_hit is below 100 while the trap waits to strike and 100 higher once it has struck. Trap 2
// sets attack 242, shows the name of record 157 and becomes 102, which time_freeze settles at its
// step 16.
bool trap_strike(DojaRuntime& rt) {
  if (sf_app_HvCanvas_trap_hit == 0 || Ene_hide_flg(rt, ene_at(rt, 0)) != 0) return true;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t e = ene_at(rt, i);
    if (Ene_on(rt, e) == 0) continue;
    int32_t s = HvCanvas::AtaGet(rt, 0);
    HvCanvas::AtaSet(rt, ata_at(rt, s), 240 + sf_app_HvCanvas_trap_hit, Ene_x(rt, e), Ene_y(rt, e), 1, -2);
    // Written again for each enemy in play, so the last one's attack object decides how long the
    // freeze lasts.
    sf_app_HvCanvas_stop_time = Ata_tf_flg(rt, ata_at(rt, s)) + 20;
    s = HvCanvas::AtaGet(rt, 0);
    HvCanvas::AtaSet(rt, ata_at(rt, s), 117, Ene_x(rt, e), Ene_y(rt, e), 0, 2);
    // A value above 0 marks the object as part of the freeze: time_freeze ends it with AtaEnd when
    // the freeze closes.
    Ata_tf_flg(rt, ata_at(rt, s)) = 1;
  }
  sf_app_HvCanvas_stop_cnt = 1;
  // Has to be read before 100 is added below, or the record index would be off by 100.
  sf_app_HvCanvas_stop_name = Tip_name(rt, tip_rec(rt, 155 + sf_app_HvCanvas_trap_hit));
  sf_app_HvCanvas_trap_hit += 100;
  return false;
}

// Layer 0 marks a free slot. The test comes right before each call, so an object ended during the
// sweep is passed over, and one set in a later slot still gets its turn.
void ata_sweep(DojaRuntime& rt, void (*fn)(DojaRuntime&, int32_t, int32_t), int32_t mode) {
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    const int32_t a = ata_at(rt, i);
    if (Ata_layer(rt, a) != 0) fn(rt, a, mode);
  }
}

void panel_pass(DojaRuntime& rt) {
  // The player's half from the left edge in, the enemies' from the right.
  for (int32_t x : {0, 1, 2, 5, 4, 3}) {
    for (int32_t y = 0; y < 3; ++y) HvCanvas::PanelProc(rt, panel_at(rt, x, y));
  }
}

void fight_draw(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  field_picture(rt, 0);
  HvCanvas::BattleDraw(rt, canvas, 1);
  HvCanvas::SprDraw(rt, 57, 0, 48, 40, 0);
  if (sf_app_HvCanvas_cus_gage < kFullCustomGauge) {
    tovra::games::set_rgb(rt, g, 198, 210, 234);
  } else {
    // A full gauge blinks every three frames: frame_cnt 0 to 2 gives v = 0, green, and 3 to 5
    // gives v = 248, nearly white.
    const int32_t v = tovra::java::rem_i32(tovra::java::div_i32(sf_app_HvCanvas_frame_cnt, 3), 2) * 248;
    tovra::games::set_rgb(rt, g, v, 248, v);
  }
  // The gauge value is itself the bar's width in pixels.
  tovra::games::fill_rect(rt, g, 56, 48, sf_app_HvCanvas_cus_gage, 6);
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
  HvCanvas::SoulDraw(rt, sf_app_HvCanvas_delv);
  HvCanvas::HideNameDraw(rt, sf_app_HvCanvas_delv);
  if (sf_app_HvCanvas_chain_disp > 0) {
    // A chain of 3 gives a bonus of (3 - 1) * 2 = 4 and sprite 42.
    sf_app_HvCanvas_chain_bonus = (sf_app_HvCanvas_chain_cnt - 1) * 2;
    HvCanvas::SprDraw(rt, 57, 39 + sf_app_HvCanvas_chain_cnt, 67, 65, 0);
    HvCanvas::SprDraw(rt, 57, 43, 122, 65, 0);
    sf_app_HvCanvas_chain_disp -= 1;
    if (sf_app_HvCanvas_chain_disp == 0) sf_app_HvCanvas_chain_cnt = 1;
  }
  // Drawn after the battle picture to cover what reaches past rows 40 to 199; TipNowDraw follows,
  // so the bars do not hide it.
  black_bars(rt);
  HvCanvas::TipNowDraw(rt, sf_app_HvCanvas_delv);
  if (sf_app_HvCanvas_debug_flg != 0) {
    tovra::games::set_rgb(rt, g, 255, 255, 255);
    const int32_t name = Tip_name(rt, tip_rec(rt, sf_app_HvCanvas_dbg_tip));
    const std::string text = "id:" + std::to_string(sf_app_HvCanvas_dbg_tip) + ":" + rt.get(name).text;
    HvCanvas::StrDraw(rt, tovra::new_string(rt, text), 15, 30);
  }
}

void gauge_and_clocks(DojaRuntime& rt) {
  if (sf_app_HvCanvas_end_cnt > 0) {
    // The last enemy is gone: the clocks and the gauge stand still.
    if (sf_app_HvCanvas_chain_cnt > 1 && sf_app_HvCanvas_chain_disp == 0) sf_app_HvCanvas_chain_disp = 15;
    // Counts down to 10 and then jumps to -20; the negative value is what makes BattleMain switch
    // to victory_frame.
    sf_app_HvCanvas_end_cnt -= 1;
    if (sf_app_HvCanvas_end_cnt == 10) {
      HvCanvas::bgmPlay(rt, 1, 5);
      // The starting point that wait_since_end measures from.
      sf_app_HvCanvas_end_time = tovra::games::java_current_time_millis(rt);
      sf_app_HvCanvas_end_cnt = -20;
      sf_app_HvCanvas_key_press = 0;
    }
    return;
  }
  // With cus_slow set, the gauge grows only on even frames, at half speed.
  if (sf_app_HvCanvas_cus_slow == 0 || tovra::java::rem_i32(sf_app_HvCanvas_frame_cnt, 2) == 0)
    sf_app_HvCanvas_cus_gage += assist_scale_custom_gauge(rt, sf_app_HvCanvas_cus_step);
  if (sf_app_HvCanvas_cus_gage >= kFullCustomGauge) {
    if (soft_label(rt, 2) != 1) HvCanvas::bgmPlay(rt, 1, 21);
    soft_label(rt, 0) = soft_label(rt, 1) = 1;
    // Cut back to the exact limit, because input and BattleMain test for equality.
    sf_app_HvCanvas_cus_gage = kFullCustomGauge;
  }
  // The chain stays open while chain_time runs. After that a chain of 2 or more is shown for 15
  // frames, and fight_draw sets the count back to 1 when the display ends.
  if (sf_app_HvCanvas_chain_time > 0) {
    sf_app_HvCanvas_chain_time -= 1;
  } else if (sf_app_HvCanvas_chain_cnt > 1 && sf_app_HvCanvas_chain_disp == 0) {
    sf_app_HvCanvas_chain_disp = 15;
  } else if (sf_app_HvCanvas_chain_disp == 0) {
    sf_app_HvCanvas_chain_cnt = 1;
  }
  // A freeze or the custom screen ends the frame before this pass, so these clocks count only
  // complete fighting frames.
  sf_app_HvCanvas_ene_time += 1;
  sf_app_HvCanvas_btl_cnt += 1;
}

// One pass of the fighting frame; false when the frame ends after it.
bool run_pass(DojaRuntime& rt, int32_t canvas, FightPass pass) {
  switch (pass) {
    case FightPass::kInput:
      tovra::games::set_rgb(rt, sf_app_HvCanvas_scr_g, 0, 0, 0);
      // Only the input is skipped once the battle is decided; returning true keeps the other
      // passes running.
      if (sf_app_HvCanvas_end_cnt != 0 || sf_app_HvCanvas_over_cnt != 0) return true;
      return input(rt, canvas);
    case FightPass::kEnemies:
      for (int32_t i = 0; i < 3; ++i) HvCanvas::EneAction(rt, ene_at(rt, i));
      return true;
    case FightPass::kFreezeAfterEnemies: return freeze_check(20);
    case FightPass::kTrapStrike: return trap_strike(rt);
    case FightPass::kPlayer: HvCanvas::DelvMove(rt, sf_app_HvCanvas_delv); return true;
    case FightPass::kFreezeAfterPlayer: return freeze_check(20);
    case FightPass::kFieldObjects:
      for (int32_t i = 0; i < 6; ++i) HvCanvas::ObjMove(rt, oki_at(rt, i));
      return true;
    case FightPass::kFreezeAfterObjects: return freeze_check(5);
    case FightPass::kAtaHitBefore: ata_sweep(rt, HvCanvas::AtaHit, -1); return true;
    case FightPass::kAtaAction: ata_sweep(rt, HvCanvas::AtaAction, 1); return true;
    case FightPass::kAtaHitAfter: ata_sweep(rt, HvCanvas::AtaHit, 0); return true;
    case FightPass::kPanels: panel_pass(rt); return true;
    case FightPass::kDraw: fight_draw(rt, canvas); return true;
    case FightPass::kGauge: gauge_and_clocks(rt); return true;
  }
  return true;
}

// The first pass to return false stops the loop, so on such a frame fight_draw and the clocks are
// not reached.
void fighting_frame(DojaRuntime& rt, int32_t canvas) {
  for (FightPass p : kFightPasses) {
    if (!run_pass(rt, canvas, p)) return;
  }
}

void opening_wipe(DojaRuntime& rt, int32_t canvas) {
  field_picture(rt, 0);
  HvCanvas::BattleDraw(rt, canvas, 0);
  // Lowered before FillDraw, so the last step of the wipe is drawn with 0.
  sf_app_HvCanvas_wipe_cnt -= 1;
  HvCanvas::FillDraw(rt, sf_app_HvCanvas_wipe_cnt);
  black_bars(rt);
  if (sf_app_HvCanvas_wipe_cnt == 0) {
    // The field's bar counter handed its count to this wipe and ends with it;
    // left standing, the field would start another battle on its return.
    sf_app_HvCanvas_fill_cnt = 0;
    HvCanvas::TipDeal(rt, battle_folder(rt), sf_app_HvCanvas_cus_draw);
    sf_app_HvCanvas_scene += 1;
    if (sf_app_HvCanvas_ev_btl_no > 0) sf_app_HvCanvas_cas_cnt = 0;
  }
  sf_app_HvCanvas_key_press = 0;
}

// Runs from stop_cnt 1 until four steps past stop_time. Only attack objects act here; enemies,
// player, field objects and panels stand still because their passes are not called.
void time_freeze(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_HvCanvas_stop_cnt == 1) {
    HvCanvas::AniRewind(rt, canvas);
    // The muteki values are saved on the first step and put back on the last, so changes made to
    // them during the freeze do not outlast it.
    sf_app_Delv_tmp_muteki_cnt = sf_app_Delv_muteki_cnt;
    for (int32_t i = 0; i < 3; ++i) Ene_muteki_bak(rt, ene_at(rt, i)) = Ene_muteki(rt, ene_at(rt, i));
  }
  // Steps 0, 1 and 2 darken the field. In FieldDraw step 0 also saves the colour, so it has to
  // come first: 200 goes to 160, 128 and 102.
  if (sf_app_HvCanvas_stop_cnt < 4) field_fade(rt, canvas, 0, sf_app_HvCanvas_stop_cnt - 1, 0);
  sf_app_HvCanvas_stop_cnt += 1;
  // Taken after the increment, so the first freeze frame has s = 2 and the name shows for s = 2 to
  // 14.
  const int32_t s = sf_app_HvCanvas_stop_cnt;
  field_through_copy(rt);
  ata_sweep(rt, HvCanvas::AtaAction, 0);
  ata_sweep(rt, HvCanvas::AtaHit, 0);
  HvCanvas::BattleDraw(rt, canvas, 0);
  HvCanvas::SprDraw(rt, 57, 0, 48, 40, 0);
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
  HvCanvas::TipNowDraw(rt, sf_app_HvCanvas_delv);
  HvCanvas::SoulDraw(rt, sf_app_HvCanvas_delv);
  if (s < 15) {
    tovra::games::set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 255);
    HvCanvas::StrDraw(rt, sf_app_HvCanvas_stop_name, 37 + 95 * sf_app_HvCanvas_stop_flg, 76);
  }
  // Equality with 16 makes the trap settle on one frame only.
  if (s == 16 && (sf_app_HvCanvas_trap_hit >= 100 || sf_app_HvCanvas_trap_obj != 0)) {
    int32_t& pow0 = tovra::games::at(rt, sf_app_HvCanvas_btl_side, 0);
    for (int32_t i = 0; i < 3; ++i) {
      const int32_t e = ene_at(rt, i);
      if (Ene_on(rt, e) == 0) continue;
      const int32_t opt = sf_app_HvCanvas_trap_hit - 100;
      const int32_t p = panel_at(rt, Ene_x(rt, e), Ene_y(rt, e));
      const int32_t jou = BtPanel_jou(rt, p);
      // The static itself doubles: a second enemy on such a panel doubles it again.
      if ((opt == 1 && jou == 4) || (opt == 3 && jou == 5)) pow0 *= 2;
      if ((opt == 1 && jou == 4) || (opt == 2 && jou == 3)) HvCanvas::PanelSet(rt, p, 1, 0);
      // An enemy whose act_st is not 0 takes no hit; attack 37 is set on its square instead.
      if (Ene_act_st(rt, e) != 0) {
        const int32_t s2 = HvCanvas::AtaGet(rt, 0);
        HvCanvas::AtaSet(rt, ata_at(rt, s2), 37, Ene_x(rt, e), Ene_y(rt, e), 0, 2);
        Ata_tf_flg(rt, ata_at(rt, s2)) = 1;
      } else {
        int32_t damage = pow0;
        if (sf_app_HvCanvas_trap_obj == 1) {
          damage = tovra::games::at(rt, sf_app_HvCanvas_btl_side, 2);
          // Makes the last argument of DelvHitChk 0, for this enemy and for those after it.
          sf_app_HvCanvas_trap_hit = 100;
        }
        HvCanvas::DelvHitChk(rt, e, 1, damage, sf_app_HvCanvas_trap_hit - 100);
        Ene_flash(rt, e) = 0;
      }
    }
    // Left standing, trap_hit would set off trap_strike again as soon as the fighting resumes.
    sf_app_HvCanvas_trap_hit = 0;
    sf_app_HvCanvas_trap_obj = 0;
  }
  HvCanvas::HideNameDraw(rt, sf_app_HvCanvas_delv);
  black_bars(rt);
  if (s >= sf_app_HvCanvas_stop_time) {
    // With stop_time 50, s = 50 to 54 gives k = 0 to 4 and fade steps 4 down to 0; step 0 is the
    // one that puts the saved colour back.
    const int32_t k = s - sf_app_HvCanvas_stop_time;
    field_fade(rt, canvas, 1, 4 - k, 0);
    if (k == 4) {
      for (int32_t i = 0; i < kAttackSlots; ++i) {
        const int32_t a = ata_at(rt, i);
        if (Ata_layer(rt, a) != 0 && Ata_tf_flg(rt, a) > 0) HvCanvas::AtaEnd(rt, a);
      }
      sf_app_Delv_muteki_cnt = sf_app_Delv_tmp_muteki_cnt;
      for (int32_t i = 0; i < 3; ++i) {
        const int32_t e = ene_at(rt, i);
        Ene_muteki(rt, e) = Ene_muteki_bak(rt, e);
        Ene_muteki_bak(rt, e) = 0;
      }
      // Both have to be cleared: stop_cnt leads BattleMain back to the fighting, and a stop_time
      // left over would make the next freeze_check start another freeze.
      sf_app_HvCanvas_stop_cnt = 0;
      sf_app_HvCanvas_stop_time = 0;
    }
  }
  sf_app_HvCanvas_key_press = 0;
}

}  // namespace

namespace HvCanvas {

// Called when a freeze or the custom screen begins, both points where the frame ended before
// fight_draw. Counters at 0 or below and unused slots are left alone.
void AniRewind(DojaRuntime& rt, int32_t) {
  if (sf_app_Delv_ani_cnt > 0) sf_app_Delv_ani_cnt = Delv_ani_frame(rt, sf_app_HvCanvas_delv);
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t e = ene_at(rt, i);
    if (Ene_on(rt, e) != 0 && Ene_ani_cnt(rt, e) > 0) Ene_ani_cnt(rt, e) = Ene_ani_last(rt, e);
  }
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    const int32_t a = ata_at(rt, i);
    if (Ata_layer(rt, a) != 0) Ata_frame(rt, a) = Ata_frame_old(rt, a);
  }
}

void BattleMain(DojaRuntime& rt, int32_t canvas) {
  soft_label(rt, 0) = soft_label(rt, 1) = sf_app_HvCanvas_cus_gage == kFullCustomGauge ? 1 : 0;
  // The order sets the priority: victory, result and defeat all go before a freeze. A positive
  // end_cnt matches none of these tests, so the fight keeps running during that countdown.
  if (sf_app_HvCanvas_wipe_cnt > 0) {
    opening_wipe(rt, canvas);
  } else if (sf_app_HvCanvas_end_cnt < 0) {
    victory_frame(rt, canvas);
  } else if (sf_app_HvCanvas_result_flg != 0) {
    result_frame(rt, canvas);
  } else if (sf_app_HvCanvas_over_flg != 0) {
    game_over_frame(rt, canvas);
  } else if (sf_app_HvCanvas_over_cnt > 0) {
    defeat_frame(rt, canvas);
  } else if (sf_app_HvCanvas_stop_cnt > 0) {
    time_freeze(rt, canvas);
  } else {
    fighting_frame(rt, canvas);
  }
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
