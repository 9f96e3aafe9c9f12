// Field objects: what stands on a panel besides the fighters (obstacles,
// bombs, pushers, the punisher, a shooter, traps), with their per-frame
// action, their hits, their drawing and their removal.
#include "games/vyr/battle/battle_util.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace battle;

namespace {
// Runs the objects that stand on panels. ObjSet fills a slot from its kind's packed attributes and
// claims the panel, ObjMove advances the timers and acts by kind, ObjProc takes damage and ObjDraw
// shows the result. Objects act on fighters largely by starting attacks through set_attack, whose
// power, mode and element are written after it returns. Apart from kind 2, which clears up after
// itself, they end through ObjAtaSet, which has to give the panel back.
constexpr const char* kPunisher = kEnBuild ? "Punisher" : "バチアタリ";

int32_t set_attack(DojaRuntime& rt, int32_t id, int32_t x, int32_t y, int32_t side, int32_t mode) {
  const int32_t a = ata_at(rt, AtaGet(rt, 0));
  AtaSet(rt, a, id, x, y, side, mode);
  return a;
}
int32_t panel_side(DojaRuntime& rt, int32_t o) { return BtPanel_jin(rt, panel_at(rt, Okimono_x(rt, o), Okimono_y(rt, o))); }
// The explosion of kinds 3, 4 and 12: an attack at the object toward the
// side opposite its panel's.
int32_t explode(DojaRuntime& rt, int32_t o) {
  const int32_t a = set_attack(rt, 215, Okimono_x(rt, o), Okimono_y(rt, o), Okimono_side(rt, o), -2);
  Ata_pow(rt, a) = Okimono_pow(rt, o);
  // The panel's owner at the moment of the blast decides, not the object's side, so a panel that
  // has changed hands turns the blast round.
  Ata_mode(rt, a) = 1 - panel_side(rt, o);
  return a;
}
void freeze(DojaRuntime& rt, int32_t a) {
  sf_app_HvCanvas_stop_time = Ata_tf_flg(rt, a) + 20;
  sf_app_HvCanvas_stop_cnt = 1;
  sf_app_HvCanvas_stop_name = tovra::new_string_literal(rt, kPunisher);
}
}  // namespace

// The even slot of a pair remembers which of the two was there first, for AtaObjPut to replace
// when both are taken. Setting slot 3 while 2 is active stores 2; setting slot 2 while 3 is active
// stores 3.
void ObjPair(DojaRuntime& rt, int32_t o) {
  const int32_t i = Okimono_no(rt, o);
  if (i % 2 == 0) {
    Okimono_pair(rt, o) = Okimono_active(rt, oki_at(rt, i + 1)) != 0 ? i + 1 : i;
  } else {
    Okimono_pair(rt, oki_at(rt, i - 1)) = Okimono_active(rt, oki_at(rt, i - 1)) != 0 ? i - 1 : i;
  }
}

void ObjSet(DojaRuntime& rt, int32_t o, int32_t kind, int32_t x, int32_t y, int32_t side, int32_t power) {
  Okimono_kind(rt, o) = kind;
  Okimono_active(rt, o) = 1;
  Okimono_dx(rt, o) = 0;
  Okimono_dy(rt, o) = 0;
  Okimono_x(rt, o) = x;
  Okimono_y(rt, o) = y;
  Okimono_skip_draw(rt, o) = 0;
  Okimono_side(rt, o) = side;
  // The word packs hp / 10 in bits 0 to 7, the animation in 8 to 16, life / 10 in 17 to 24 and
  // four flags in 25 to 28. A low byte of 6 gives 60 hp.
  const int32_t e = tovra::games::at(rt, sf_app_HvCanvas_kind_attr, kind);
  Okimono_hp(rt, o) = (e & 0xFF) * 10;
  Okimono_ani(rt, o) = (e >> 8) & 0x1FF;
  Okimono_life(rt, o) = ((e >> 17) & 0xFF) * 10;
  Okimono_hit_pl(rt, o) = (e >> 25) & 1;
  Okimono_hit_en(rt, o) = (e >> 26) & 1;
  Okimono_trap(rt, o) = (e >> 27) & 1;
  Okimono_unique(rt, o) = (e >> 28) & 1;
  // Slots 0 and 1 show as occupants 10 and 11, the numbers PanelSet lets stay on a panel that side
  // 1 takes over; slots 2 and 3 do the same for side 0.
  BtPanel_occupant(rt, panel_at(rt, x, y)) = Okimono_no(rt, o) + 10;
  Okimono_ani_cnt(rt, o) = 0;
  Okimono_cnt(rt, o) = 0;
  ObjPair(rt, o);
  Okimono_trigger(rt, o) = 0;
  Okimono_pow(rt, o) = power;
  Okimono_ani_ovr(rt, o) = -1;
  Okimono_state(rt, o) = 0;
}

// Leaves attack 40 in the object's place and frees the panel with keep 0, so a cracked panel falls
// in as the object goes.
void ObjAtaSet(DojaRuntime& rt, int32_t o) {
  Okimono_active(rt, o) = 0;
  set_attack(rt, 40, Okimono_x(rt, o), Okimono_y(rt, o), 0, 3);
  PanelLeave(rt, panel_at(rt, Okimono_x(rt, o), Okimono_y(rt, o)), 0);
}

// Moves the object's claim but not its coordinates: on 1 the caller must add the step itself, or
// claim and position part ways. The grid edge and an occupant refuse the step with 0; the target
// panel's state is not looked at. The old panel is left with keep 1, so a cracked one holds.
int32_t ObjStep(DojaRuntime& rt, int32_t o, int32_t dx, int32_t dy) {
  const int32_t nx = Okimono_x(rt, o) + dx, ny = Okimono_y(rt, o) + dy;
  if (!on_grid(nx, ny)) return 0;
  const int32_t p = panel_at(rt, nx, ny);
  if (BtPanel_occupant(rt, p) != 0) return 0;
  BtPanel_occupant(rt, p) = Okimono_no(rt, o) + 10;
  PanelLeave(rt, panel_at(rt, Okimono_x(rt, o), Okimono_y(rt, o)), 1);
  return 1;
}

int32_t PanelPick(DojaRuntime& rt, int32_t side) {
  const int32_t list = tovra::new_int_array(rt, 18);
  int32_t n = 0;
  for (int32_t j = 0; j < 18; ++j) {
    const int32_t p = panel_at(rt, j % 6, j / 6);
    if (BtPanel_jin(rt, p) == side && BtPanel_jou(rt, p) > 0) tovra::games::at(rt, list, n++) = j;
  }
  if (n == 0) return 100;
  // Favours the fighters' own panels. With sf_app_HvCanvas_ene_cnt at 2 the draw is 0 to 4: for
  // side 0 a 0 picks the player's panel, and for side 1 a value below 3 picks that enemy if it is
  // on. Other draws fall through to a random panel from the list.
  const int32_t h = draw(rt, sf_app_HvCanvas_ene_cnt + 3);
  if (h < 3) {
    if (side == 0) {
      if (h == 0) return sf_app_Delv_delv_x + 6 * sf_app_Delv_delv_y;
    } else {
      const int32_t e = ene_at(rt, h);
      if (Ene_on(rt, e) != 0) return Ene_x(rt, e) + 6 * Ene_y(rt, e);
    }
  }
  return tovra::games::at(rt, list, draw(rt, n));
}

void ObjProc(DojaRuntime& rt, int32_t o, int32_t damage, int32_t breaking, int32_t element) {
  // State 7 halves damage, rounding up: 25 becomes 13 and 1 stays 1.
  if (BtPanel_jou(rt, panel_at(rt, Okimono_x(rt, o), Okimono_y(rt, o))) == 7) damage = (damage + 1) / 2;
  const int32_t kind = Okimono_kind(rt, o);
  int32_t& hp = Okimono_hp(rt, o);
  if (kind != 13) {
    hp -= damage;
    if (breaking != 0) hp = 0;
  }
  // Element 1 sets off kind 12 whatever hp it has left; the zero written here then ends it through
  // the test below.
  if (element == 1 && kind == 12) {
    Ata_elem(rt, explode(rt, o)) = 1;
    hp = 0;
  }
  if (hp <= 0) {
    hp = 0;
    ObjAtaSet(rt, o);
  }
  // ObjDraw leaves out one drawing for this flag and clears it, so a struck object that has power
  // blinks.
  if (Okimono_pow(rt, o) > 0) Okimono_skip_draw(rt, o) = 1;
}

namespace {
// The pusher and the puller: a wave every 4 frames over rows 0, 1, 2, and
// one enemy moved a column during the first 15 frames of each 45.
void push_enemies(DojaRuntime& rt, int32_t o, int32_t id, int32_t col, int32_t side, int32_t dir) {
  const int32_t cnt = Okimono_cnt(rt, o);
  if (cnt % 4 == 0) set_attack(rt, id, col, (cnt % 12) / 4, side, -2);
  // Of a 45 frame round, counts 0 to 4 try enemy 0, 5 to 9 enemy 1 and 10 to 14 enemy 2.
  const int32_t k = (cnt % 15) / 5;
  if (cnt % 45 >= 15) return;
  const int32_t e = ene_at(rt, k);
  if (Ene_kind(rt, e) == 31 || Ene_move_st(rt, e) != 0 || Ene_old_x(rt, e) != Ene_x(rt, e) ||
      Ene_old_y(rt, e) != Ene_y(rt, e))
    return;
  Ene_x(rt, e) += dir * EneStep(rt, e, dir, 0);
}

// Kinds 8 and 13 fire and publish their element against a pending mask.
void publish(int32_t e) {
  // The mask is cleared on a match, so one shot answers it once.
  if (sf_app_Delv_name_mask == e) {
    sf_app_HvCanvas_trap_hit = e;
    sf_app_Delv_name_mask = 0;
  }
}
}  // namespace

void ObjMove(DojaRuntime& rt, int32_t o) {
  if (Okimono_active(rt, o) == 0) return;
  int32_t& cnt = Okimono_cnt(rt, o);
  const int32_t x = Okimono_x(rt, o), y = Okimono_y(rt, o), side = Okimono_side(rt, o), pow = Okimono_pow(rt, o);
  Okimono_life(rt, o) -= 1;
  // Tested after the decrement: a life of 100 ends the object on its 99th call, while a life that
  // starts at 0 goes negative and sets no time limit.
  if (Okimono_life(rt, o) == 1) {
    ObjAtaSet(rt, o);
    cnt += 1;
    return;
  }
  switch (Okimono_kind(rt, o)) {
    case 2: {
      int32_t& trig = Okimono_trigger(rt, o);
      if (trig == 1) {
        const int32_t a = set_attack(rt, 222, sf_app_Delv_delv_x, sf_app_Delv_delv_y, 0, 1);
        freeze(rt, a);
        Ata_pow(rt, a) = pow;
      } else if (trig == 2) {
        sf_app_HvCanvas_trap_obj = 1;
        // The attacks put on the enemies carry power 0; the object's own power is handed over in
        // this entry instead.
        tovra::games::at(rt, sf_app_HvCanvas_btl_side, 2) = pow;
        for (int32_t i = 0; i < 3; ++i) {
          const int32_t e = ene_at(rt, i);
          if (Ene_on(rt, e) == 0) continue;
          Ene_stun_cnt(rt, e) += 1;
          const int32_t a = set_attack(rt, 222, Ene_x(rt, e), Ene_y(rt, e), 1, -2);
          Ata_mode(rt, a) = 0;
          freeze(rt, a);
          Ata_pow(rt, a) = 0;
        }
      }
      if (trig != 0) {
        const int32_t a = set_attack(rt, 121, x, y, 1, 4);
        Ata_tf_flg(rt, a) = 1;
        Okimono_active(rt, o) = 0;
        PanelLeave(rt, panel_at(rt, x, y), 0);
        trig = 0;
      }
      break;
    }
    case 3:
    case 4:
      // cnt starts at 0 and grows by 1 per call, so the fuse runs out on the 56th call.
      if (cnt == 55) {
        explode(rt, o);
        ObjAtaSet(rt, o);
      }
      break;
    case 5:
      if (cnt % 10 == 0) {
        const int32_t p = PanelPick(rt, side);
        // With no panel (100) the position is refused; the slot's fields
        // are written all the same.
        const int32_t a = set_attack(rt, 80, p % 6, p / 6, side, -2);
        Ata_pow(rt, a) = pow;
        Ata_mode(rt, a) = 1 - side;
        Ata_elem(rt, a) = 1;
      }
      break;
    case 6: push_enemies(rt, o, 75, 2 + side, side, 1); break;
    case 7: push_enemies(rt, o, 76, 5 * side, 1 - side, -1); break;
    case 8:
      if (cnt > 0) {
        int32_t& st = Okimono_state(rt, o);
        // The shot is drawn at 102 and fired at 120, which leaves 18 frames for the override
        // animation belonging to st.
        if (cnt == 102) {
          st = draw(rt, 3);
          Okimono_ani_ovr(rt, o) = 263 + st;
          Okimono_ani_cnt(rt, o) = 0;
        }
        if (cnt == 120) {
          static constexpr int32_t kId[3] = {256, 198, 257};
          static constexpr int32_t kElem[3] = {1, 2, 0};
          const int32_t a = set_attack(rt, kId[st], x, y, side, -2);
          Ata_pow(rt, a) = pow;
          Ata_mode(rt, a) = 1 - side;
          Ata_elem(rt, a) = kElem[st];
          publish(kElem[st]);
          // The increment after the switch makes this 2, so the next shot comes 119 calls later.
          cnt = 1;
        }
      }
      break;
    case 12:
      if (BtPanel_jou(rt, panel_at(rt, x, y)) == 3) {
        Ata_elem(rt, explode(rt, o)) = 1;
        Okimono_hp(rt, o) = 0;
        ObjAtaSet(rt, o);
      }
      break;
    case 13: {
      // Gives back the decrement made above, so this kind does not time out; life is loaded in
      // tens, so the test for 1 is not met on the way.
      Okimono_life(rt, o) += 1;
      if (cnt > 0) {
        if (cnt == 102) {
          const int32_t a = set_attack(rt, 112, x, y, 0, 2);
          Ata_dx(rt, a) = 0;
          Ata_dy(rt, a) = 0;
        }
        if (cnt == 115) {
          const int32_t a = set_attack(rt, 21, x + 1, y, side, -2);
          Ata_pow(rt, a) = pow;
          Ata_mode(rt, a) = 1 - side;
          Ata_elem(rt, a) = 3;
          publish(3);
          cnt = 1;
        }
      }
      if (cnt % 20 == 0) {
        int32_t& dir = Okimono_state(rt, o);
        // Below 16 the object heads down the rows, otherwise up. A blocked step just flips the
        // direction, so the object stays put until the next multiple of 20.
        if (static_cast<uint32_t>(dir) < 16u) {
          if (ObjStep(rt, o, 0, 1) != 0) {
            Okimono_y(rt, o) += 1;
          } else {
            dir += 16;
          }
        } else if (ObjStep(rt, o, 0, -1) != 0) {
          Okimono_y(rt, o) -= 1;
        } else {
          dir -= 16;
        }
      }
      break;
    }
    default: break;
  }
  cnt += 1;
}

void ObjDraw(DojaRuntime& rt, int32_t o, int32_t advance) {
  if (Okimono_active(rt, o) == 0 || Okimono_ani(rt, o) == 0) return;
  if (Okimono_skip_draw(rt, o) != 0) {
    Okimono_skip_draw(rt, o) = 0;
    return;
  }
  // Panels are 40 by 24 pixels with row 0 at y 105: column 3, row 2 is drawn at (120, 153) before
  // the offsets.
  const int32_t x = Okimono_x(rt, o) * 40 + Okimono_dx(rt, o);
  const int32_t y = Okimono_y(rt, o) * 24 + 105 + Okimono_dy(rt, o);
  const int32_t side = Okimono_side(rt, o);
  int32_t& frame = Okimono_ani_cnt(rt, o);
  int32_t& ovr = Okimono_ani_ovr(rt, o);
  if (ovr < 0) {
    if (AniDraw(rt, Okimono_ani(rt, o), frame, x, y, side, 0) != 0) {
      frame = 0;
      AniDraw(rt, Okimono_ani(rt, o), 0, x, y, side, 0);
    }
  } else if (AniDraw(rt, ovr, frame, x, y, side, 0) == 2) {
    ovr = -1;
    frame = 0;
    AniDraw(rt, Okimono_ani(rt, o), 0, x, y, side, 0);
  }
  if (advance != 0) frame += 1;
}

}  // namespace vyr::VYR_NS::HvCanvas
