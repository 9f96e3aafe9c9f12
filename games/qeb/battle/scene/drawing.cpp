// The battle's drawing: warning marks, then row by row the enemies, the navi,
// the field objects and the attack objects, the top layer, the enemies' HP
// and the bar at the top. Drawing moves the animations on and ends poses and
// objects whose animation has run out, so it runs whether or not a picture
// is wanted (the runtime drops the picture and the sound when told to).
#include "games/common/battle_limits.h"
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace {
// The cell of frame f of animation a of sprite set s (the spare entry after
// the end mark included).
int32_t cell_at(DojaRuntime& rt, int32_t s, int32_t a, int32_t f) { return at(rt, at(rt, sf_app_HvCanvas_anm_cell, s, a), f); }
}  // namespace

// Rows run from 0 to 2, so what stands lower on the screen is painted over what stands behind it.
// advance is the number of frames the poses step after being drawn: a fight frame passes 1, while
// the opening wipe and a frozen frame pass 0 and redraw the same poses.
void BattleDraw(DojaRuntime& rt, int32_t, int32_t advance) {
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 6; ++x) MarkDraw(rt, at(rt, sf_app_HvCanvas_panel, y, x));
  for (int32_t r = 0; r < 3; ++r) {
    for (int32_t i = 0; i < 3; ++i) {
      const int32_t e = at(rt, sf_app_HvCanvas_ene, i);
      if (Ene_live(rt, e) != 0 && Ene_y(rt, e) == r) EneDraw(rt, e, advance);
    }
    if (sf_app_Delv_pos_y == r) DelvDraw(rt, sf_app_HvCanvas_delv, advance);
    for (int32_t i = 0; i < 6; ++i) {
      const int32_t o = at(rt, sf_app_HvCanvas_okimono, i);
      if (Okimono_y(rt, o) == r) ObjDraw(rt, o);
    }
    for (int32_t i = 0; i < kAttackSlots; ++i) {
      const int32_t a = at(rt, sf_app_HvCanvas_ata, i);
      if (Ata_y(rt, a) == r) AtaDraw(rt, a, 1, advance);
    }
  }
  // AtaDraw returns at once unless the slot's layer matches, so the row loop takes layer 1 and
  // this one layer 2, over everything on the field. Slots of layer 0 match neither.
  for (int32_t i = 0; i < kAttackSlots; ++i) AtaDraw(rt, at(rt, sf_app_HvCanvas_ata, i), 2, advance);
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t e = at(rt, sf_app_HvCanvas_ene, i);
    if (Ene_live(rt, e) != 0) EneNumDraw(rt, e);
  }
  set_color(rt, sf_app_HvCanvas_scr_g, rgb(rt, 0, 0, 0));
  fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 0, 240, 40);
}

// Draws the navi part by part with one shared frame number. b adds 16 to the row, far below the
// three rows of the field, when hide is set or muteki is odd; that is how the navi vanishes or
// flickers.
void DelvDraw(DojaRuntime& rt, int32_t delv, int32_t advance) {
  int32_t b = (sf_app_Delv_hide + sf_app_Delv_muteki % 2) * 16;
  // A bound navi stays in view whatever hide and muteki say.
  if (sf_app_Delv_bind != 0) b = 0;
  // Copied before DelvAnime counts them down, so they hold the values this call started with.
  // save_frm below likewise takes the frame just drawn, before it steps on.
  Delv_save_delay(rt, delv) = sf_app_Delv_delay;
  Delv_save_loop(rt, delv) = sf_app_Delv_loop;
  Delv_save_hold(rt, delv) = sf_app_Delv_hold;
  if (advance != 0) DelvAnime(rt, delv);
  const int32_t flip = pvp_draw_side < 0 ? 1 : pvp_draw_side;
  for (int32_t i = 0; i < sf_app_Delv_parts; ++i) {
    auto draw = [&] {
      return FlipSprDraw(rt, at(rt, sf_app_Delv_delv_pose_a, i), at(rt, sf_app_Delv_delv_pose_b, i), sf_app_Delv_frm, sf_app_Delv_pos_x, sf_app_Delv_pos_y + b,
                         sf_app_Delv_ofs_x + sf_app_Delv_stun_old % 3, sf_app_Delv_ofs_y, flip);
    };
    // -2 means the frame number has reached the end mark. If the first part uses animation 0 the
    // frame wraps to 0, otherwise the navi falls back to pose 0. The second draw reads the new
    // state, so the part is not missing for a frame.
    if (draw() == -2) {
      if (at(rt, sf_app_Delv_delv_pose_b, 0) != 0) {
        DelvPoseSet(rt, delv, 0);
      } else {
        sf_app_Delv_frm = 0;
      }
      draw();
    }
  }
  Delv_save_frm(rt, delv) = sf_app_Delv_frm;
  // A stunned navi keeps its frame and shakes instead: stun_old % 3 above shifts it by 2, 1, 0 for
  // counts 5, 4, 3.
  if (sf_app_Delv_stun_old == 0 && sf_app_Delv_ani_flg != 0) sf_app_Delv_frm += advance;
  // Copied after the drawing, so a new stun shows from the next call on.
  sf_app_Delv_stun_old = sf_app_Delv_stun_cnt;
}

void EneDraw(DojaRuntime& rt, int32_t ene, int32_t advance) {
  // When the hook returns true, the rest is skipped for this enemy, its timer included.
  if (draw_pvp_opponent_side(rt, ene, advance)) return;
  const int32_t b = (Ene_muteki(rt, ene) % 2) * 16 + Ene_hit_flg(rt, ene) * 16;
  Ene_delay_old(rt, ene) = Ene_delay(rt, ene);
  Ene_loop_old(rt, ene) = Ene_loop(rt, ene);
  Ene_hold_old(rt, ene) = Ene_hold(rt, ene);
  if (advance != 0) EneAnime(rt, ene);
  const int32_t ani = Ene_ani(rt, ene);
  for (int32_t j = 0; j < Ene_parts(rt, ene); ++j) {
    auto draw = [&] {
      return FlipSprDraw(rt, Ene_spr(rt, ene), at(rt, ani, j), Ene_frm(rt, ene), Ene_x(rt, ene), Ene_y(rt, ene) + b,
                         Ene_ofs_x(rt, ene) + Ene_stun_old(rt, ene) % 3, Ene_ofs_y(rt, ene), 0);
    };
    if (draw() == -2) {
      if (at(rt, ani, 0) != 0) {
        // Unlike the navi, which drops to pose 0, an enemy restarts the pose it is in.
        EnePoseSet(rt, ene, Ene_pose(rt, ene));
      } else {
        Ene_frm(rt, ene) = 0;
      }
      draw();
    }
  }
  Ene_frm_old(rt, ene) = Ene_frm(rt, ene);
  if (Ene_stun_old(rt, ene) == 0 && Ene_ani_flg(rt, ene) != 0) Ene_frm(rt, ene) += advance;
  Ene_stun_old(rt, ene) = Ene_stun_cnt(rt, ene);
}

void ObjDraw(DojaRuntime& rt, int32_t obj) {
  if (Okimono_on(rt, obj) == 0 || Okimono_spr(rt, obj) == 0) return;
  if (Okimono_flash(rt, obj) != 0) {
    // The flash hides the object for one call, which also leaves its frame and offsets as they
    // are.
    Okimono_flash(rt, obj) = 0;
    return;
  }
  auto draw = [&] {
    return FlipSprDraw(rt, Okimono_spr(rt, obj), Okimono_ani(rt, obj), Okimono_frm(rt, obj), Okimono_x(rt, obj),
                       Okimono_y(rt, obj), Okimono_ofs_x(rt, obj), Okimono_ofs_y(rt, obj), Okimono_aim(rt, obj));
  };
  if (draw() == -2) {
    Okimono_frm(rt, obj) = 0;
    draw();
  }
  // The offsets count for one drawing; code that shifts the object has to set them again before
  // the next.
  Okimono_ofs_x(rt, obj) = 0;
  Okimono_ofs_y(rt, obj) = 0;
  // There is no advance argument here, so a drawn object steps on in wipe and frozen frames too.
  Okimono_frm(rt, obj) += 1;
}

void EneNumDraw(DojaRuntime& rt, int32_t ene) {
  if (Ene_hp(rt, ene) <= 0 || Ene_nohit(rt, ene) != 0) return;
  // A panel is 40 wide and 24 high: an enemy at column 4, row 1 without offsets gets its number at
  // x 160, y 143.
  NumDraw(rt, Ene_hp(rt, ene), 40 * Ene_x(rt, ene) + Ene_ofs_x(rt, ene), 24 * Ene_y(rt, ene) + 119 + Ene_ofs_y(rt, ene), 40, 2, 0);
}

void HpDraw(DojaRuntime& rt, int32_t, int32_t x, int32_t y) { HpBoxDraw(rt, sf_app_Delv_hp, x, y); }

#if QEB_BUILD_EN
void EnSprDraw(DojaRuntime& rt) {
  if (sf_app_HvCanvas_bat_time <= 1) SprDraw(rt, 43, 44, 3, 143, 0);
}
#endif

namespace {
// The animation timer shared by the navi, the enemies and the attack
// objects: the start delay, the loop section, then the hold on the last
// frame (hold < 0: for ever). A loop count of the navi and the enemies stops
// at 0; an attack's count of -1 loops without end.
struct Timer {
  // Result of run_timer: 1 lets the caller step frm after drawing, 0 keeps the frame.
  int32_t& ani_flg;
  int32_t& delay;
  int32_t& loop;
  int32_t loop_s;
  int32_t loop_e;
  int32_t& hold;
  int32_t& frm;
};

template <class NextCell>
void run_timer(const Timer& t, NextCell next_cell, bool loop_stops_at_zero) {
  t.ani_flg = 1;
  t.delay -= 1;
  // A delay of 3 holds for three calls (2, 1, 0); the fourth reaches -1, is put back to 0 and goes
  // on.
  if (t.delay >= 0) {
    t.ani_flg = 0;
    return;
  }
  t.delay = 0;
  if (t.loop != 0) {
    // loop counts repeats, and loop_e belongs to the section: with loop_s 2, loop_e 4 and loop 1,
    // frame 5 turns into 2 and loop into 0, so frames 2 to 4 play twice. While loop is not 0, the
    // end check below is not reached.
    if (t.frm == t.loop_e + 1) {
      t.frm = t.loop_s;
      t.loop -= 1;
      if (loop_stops_at_zero && t.loop < 0) t.loop = 0;
    }
    return;
  }
  if (next_cell() != -2) return;
  if (t.hold < 0) {
    t.ani_flg = 0;
    return;
  }
  t.hold -= 1;
  if (t.hold < 0) {
    // Back to 0, since a negative hold would mean for ever. ani_flg stays 1, so the caller steps
    // onto the end mark and its next draw returns -2. A hold of 2 thus keeps the last frame for
    // two extra calls.
    t.hold = 0;
  } else {
    t.ani_flg = 0;
  }
}
}  // namespace

// The first part's animation alone tells the timer where the pose ends, as the parts share one
// frame number.
void DelvAnime(DojaRuntime& rt, int32_t) {
  run_timer({sf_app_Delv_ani_flg, sf_app_Delv_delay, sf_app_Delv_loop, sf_app_Delv_loop_s, sf_app_Delv_loop_e, sf_app_Delv_hold, sf_app_Delv_frm},
            [&] { return cell_at(rt, at(rt, sf_app_Delv_delv_pose_a, 0), at(rt, sf_app_Delv_delv_pose_b, 0), sf_app_Delv_frm + 1); }, true);
}

void EneAnime(DojaRuntime& rt, int32_t ene) {
  run_timer({Ene_ani_flg(rt, ene), Ene_delay(rt, ene), Ene_loop(rt, ene), Ene_loop_s(rt, ene), Ene_loop_e(rt, ene),
             Ene_hold(rt, ene), Ene_frm(rt, ene)},
            [&] { return cell_at(rt, Ene_spr(rt, ene), at(rt, Ene_ani(rt, ene), 0), Ene_frm(rt, ene) + 1); }, true);
}

void AtaDraw(DojaRuntime& rt, int32_t ata, int32_t layer, int32_t step) {
  if (Ata_layer(rt, ata) != layer) return;
  if (Ata_no(rt, ata) == sf_app_Delv_ata_no && sf_app_Delv_hide != 0) return;
  const int32_t stop = Ata_stop_flg(rt, ata);
  // Freeze objects wait until the counter reaches 15, the count at which frozen_frame stops
  // showing the name.
  if (stop != 0 && sf_app_HvCanvas_stop_cnt < 15) return;
  Ata_delay_old(rt, ata) = Ata_delay(rt, ata);
  Ata_loop_old(rt, ata) = Ata_loop(rt, ata);
  Ata_hold_old(rt, ata) = Ata_hold(rt, ata);
  // A freeze object has to animate although frozen frames pass a step of 0.
  if (step != 0 || stop != 0) AtaAnime(rt, ata);
  Ata_frm_old(rt, ata) = Ata_frm(rt, ata);
  // Sound is asked for while se_flg is 0 and the object is moving on. The first such drawing that
  // returns 0 or more sets se_flg, which silences the later ones.
  const int32_t silent = Ata_se_flg(rt, ata) == 0 && (stop != 0 || step != 0) ? 0 : 1;
  const int32_t r = AtaSprDraw(rt, Ata_spr(rt, ata), Ata_ani(rt, ata), Ata_frm(rt, ata), Ata_x(rt, ata), Ata_y(rt, ata),
                               Ata_ofs_x(rt, ata), Ata_ofs_y(rt, ata), Ata_muki(rt, ata), Ata_se(rt, ata), silent);
  if (silent == 0 && r >= 0) Ata_se_flg(rt, ata) = 1;
  if (r == -2) {
    AtaEnd(rt, ata);
    return;
  }
  if (Ata_ani_flg(rt, ata) == 0) return;
  // Freeze objects step by 1 whatever the caller passed; other attacks stand still while the
  // freeze counter runs.
  if (stop != 0) {
    Ata_frm(rt, ata) += 1;
  } else if (sf_app_HvCanvas_stop_cnt == 0) {
    Ata_frm(rt, ata) += step;
  }
}

void AtaAnime(DojaRuntime& rt, int32_t ata) {
  run_timer({Ata_ani_flg(rt, ata), Ata_delay(rt, ata), Ata_loop(rt, ata), Ata_loop_s(rt, ata), Ata_loop_e(rt, ata),
             Ata_hold(rt, ata), Ata_frm(rt, ata)},
            [&] { return cell_at(rt, Ata_spr(rt, ata), Ata_ani(rt, ata), Ata_frm(rt, ata) + 1); }, false);
}

void EneWarp(DojaRuntime& rt, int32_t ata) {
  const int32_t no = Ata_ene_no(rt, ata);
  const int32_t e = at(rt, sf_app_HvCanvas_ene, no);
  Ata_x(rt, ata) = 5;
  Ata_y(rt, ata) = sf_app_Delv_pos_y;
  Ata_ofs_x(rt, ata) = 32;
  Ene_bari(rt, e) = 1;
  Ene_pose(rt, e) = 0;
  for (int32_t i = 1; i <= 2; ++i) {
    // Looks at the other two enemy slots: for no 1 these are 2 and then 0. One of the same kind on
    // the chosen row moves the choice down a row, from row 2 round to row 0.
    const int32_t o = at(rt, sf_app_HvCanvas_ene, (no + i) % 3);
    if (Ene_kind(rt, o) == Ene_kind(rt, e) && Ene_y(rt, o) == Ata_y(rt, ata)) Ata_y(rt, ata) = (Ata_y(rt, ata) + 1) % 3;
  }
  EnePoseSet(rt, e, 0);
  Ene_x(rt, e) = Ata_x(rt, ata);
  Ene_y(rt, e) = Ata_y(rt, ata);
  // The attack's offset was set to 32 above, so the enemy lands at 24.
  Ene_ofs_x(rt, e) = Ata_ofs_x(rt, ata) - 8;
  Ene_ofs_y(rt, e) = Ata_ofs_y(rt, ata);
  Ene_pose(rt, e) = 0;
}

}  // namespace qeb::QEB_NS::HvCanvas
