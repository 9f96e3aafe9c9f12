// The opponent stands in the game as enemy 0, so a hit on enemy 0 during a
// combat tick is a hit on the other side's fighter: the defender's guard,
// anti-damage trap or the game's own player damage apply, and the hp lost is
// credited to the attacker. The hook enters and leaves with the attacker
// loaded, so the side step that hit goes on unchanged.
#include <algorithm>

#include "games/vyr/classes.h"
#include "games/vyr/hooks.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "pvp/common/hit_sides.h"
#include "pvp/vyr/engine.h"
#include "pvp/vyr/combat_util.h"
#include "runtime/seeded_faults.h"

namespace vyr::VYR_NS::pvp {

using namespace vyr::pvp_util;

namespace {

constexpr int32_t kDefaultGuardPower = 50;
constexpr int32_t kAntiDamageTrap = 5;
// How long the defender stays invincible and hidden once the anti-damage
// trap springs.
constexpr int32_t kAntiDamageHideTicks = 10;
// AtaGet's answer when no slot below it is free.
constexpr int32_t kNoFreeSlot = 29;
// A work-array entry 7 of this value breaks a barrier.
constexpr int32_t kBarrierBreak = 18;

void end_guard(DojaRuntime& rt, int32_t guard) {
  if (guard > 0) HvCanvas::AtaEnd(rt, guard);
  sf_app_Delv_guard_pow = 0;
  sf_app_Delv_guard_ata = -1;
  sf_app_Delv_muteki_cnt = 0;
  if (sf_app_HvCanvas_stop_cnt != 0) sf_app_Delv_tmp_muteki_cnt = 0;
}

// The guard's counter shots take their power and extra from the guard.
struct GuardCounter {
  DojaRuntime& rt;
  int32_t power;
  int32_t extra;
  void spawn(int32_t kind, int32_t row, int32_t dy) const {
    const int32_t a = free_attack(rt, sf_app_Delv_guard_ata);
    if (a <= 0) return;
    HvCanvas::AtaSet(rt, a, kind, sf_app_Delv_delv_x, row, 1, dy);
    Ata_mode(rt, a) = 0;
    Ata_pow(rt, a) = power;
    if (extra != 0) {
      Ata_tbl6(rt, a) = 3;
      Ata_spec_flg(rt, a) = 1;
    }
  }
};

}  // namespace

int32_t free_attack(DojaRuntime& rt, int32_t from) {
  const int32_t i = HvCanvas::AtaGet(rt, from);
  if (i < 0 || i >= kNoFreeSlot) return 0;
  return ata_at(rt, i);
}

int32_t pvp_hit_fighter_hook(DojaRuntime& rt, int32_t ene, int32_t cls, int32_t power, int32_t element) {
  PvpMatchState& m = pvp_match();
  const auto hit = tovra::pvp::opponent_hit(rt, sf_app_HvCanvas_ene, ene, {m.in_combat_tick != 0, m.active_side, m.current_ata});
  if (!hit) return -1;
  const auto [atk, def, h] = *hit;
  // The attack objects belong to the side loaded: what the hitting object
  // carries is read while the attacker's are in place.
  const bool pierce = h > 0 && Ata_tbl9(rt, h) != 0;
  const int32_t p = h > 0 ? Ata_pow(rt, h) : power;
  const bool breaks_barrier =
      h > 0 && length_of(rt, Ata_prm(rt, h)) > 7 && entry_or_0(rt, Ata_prm(rt, h), 7) == kBarrierBreak;
  VyrCombatState& c = m.combat;

  save_side_context(rt, atk);
  switch_to_side(rt, def);
  const int32_t before = std::max(sf_app_Delv_hp, 0);
  const bool harms = std::max(p, power) > 0;
  const int32_t delv = sf_app_HvCanvas_delv;
  const bool freezing = sf_app_HvCanvas_stop_cnt != 0;
  bool reflected = false, trapped = false;
  int32_t result = 0;
  if (tovra::seeded_fault("invis-lets-hits-through")) sf_app_Delv_muteki_cnt = 0;
  int32_t invincible = sf_app_Delv_muteki_cnt;

  const int32_t guard_kind = sf_app_Delv_guard_pow;
  if (guard_kind > 0 && harms && sf_app_Delv_guard_ata >= 0 && sf_app_Delv_guard_ata <= 29) {
    const int32_t g = ata_at(rt, sf_app_Delv_guard_ata);
    if (pierce) {
      end_guard(rt, g);
      invincible = 0;
    } else {
      const GuardCounter counter{rt, g > 0 ? Ata_pow(rt, g) : kDefaultGuardPower, g > 0 ? Ata_spec_flg(rt, g) : 0};
      const int32_t y = sf_app_Delv_delv_y;
      switch (guard_kind) {
        case 1: counter.spawn(84, y, 0); break;
        case 2: counter.spawn(240, y, -2); break;
        case 3:
          for (int32_t row = y - 1; row <= y + 1; ++row)
            if (row >= 0 && row <= 2) counter.spawn(240, row, -2);
          break;
        default: break;
      }
      if (delv > 0) HvCanvas::DelvAtaSet(rt, delv, 37);
      if (guard_kind != 1) end_guard(rt, g);
      reflected = true;
    }
  }

  if (!reflected) {
    if (sf_app_Delv_name_mask == kAntiDamageTrap && invincible == 0 && sf_app_Delv_barrier_hp == 0 && harms) {
      sf_app_Delv_name_mask = 0;
      const int32_t own = c.sides[def].trap_vals[0];
      const int32_t strike = own > 0 ? own : kDefaultTrapPower;
      sf_app_Delv_muteki_cnt = kAntiDamageHideTicks;
      if (freezing) sf_app_Delv_tmp_muteki_cnt = std::max(sf_app_Delv_tmp_muteki_cnt, kAntiDamageHideTicks);
      sf_app_Delv_hide_cnt = kAntiDamageHideTicks;
      if (delv > 0) HvCanvas::DelvAtaSet(rt, delv, 225);
      const VyrSideContext& attacker = c.sides[atk];
      if (attacker.hp >= 1) {
        const int32_t a = free_attack(rt, 0);
        if (a > 0) {
          HvCanvas::AtaSet(rt, a, 245, std::clamp(5 - attacker.delv_x, 0, 5), std::clamp(attacker.delv_y, 0, 2), 1, -2);
          Ata_mode(rt, a) = 0;
          Ata_pow(rt, a) = strike;
          Ata_elem(rt, a) = 0;
        }
      }
      trapped = true;
    } else if (!(h > 0 && invincible > 0)) {
      if (breaks_barrier) {
        sf_app_Delv_barrier_hp = 0;
        sf_app_Delv_barrier_ata = -1;
      }
      const int32_t next_before = sf_app_Delv_tmp_muteki_cnt;
      result = delv > 0 ? HvCanvas::Delv_Hit(rt, delv, cls, power, element) : 0;
      if (freezing) sf_app_Delv_tmp_muteki_cnt = std::max(next_before, sf_app_Delv_tmp_muteki_cnt);
      if (sf_app_HvCanvas_stop_cnt > 0 && result != 0) c.freeze_sides[def].hit = 1;
    }
  }

  const int32_t after = std::max(sf_app_Delv_hp, 0);
  if (after < before) c.damage_dealt[atk] += before - after;
  sf_app_HvCanvas_now_hp = sf_app_Delv_hp;
  save_side_context(rt, def);
  switch_to_side(rt, atk);
  if (h > 0 && reflected) {
    HvCanvas::AtaEnd(rt, h);
    Ata_hit_ani(rt, h) = 0;
    Ata_hit_flg(rt, h) = 1;
  } else if (h > 0 && trapped) {
    Ata_wk40(rt, h) = 1;
    Ata_wk22(rt, h) = 1;
    Ata_hit_flg(rt, h) = 1;
  }
  save_side_context(rt, atk);
  apply_side_panel_marks(rt, atk);
  return result;
}

void install_hit_hook() { hooks.pvp_hit = &pvp_hit_fighter_hook; }

}  // namespace vyr::VYR_NS::pvp
