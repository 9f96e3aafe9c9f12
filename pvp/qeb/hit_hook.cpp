// The opponent stands in the game as enemy 0, so a hit on enemy 0 during a
// combat tick is a hit on the other side's navi: the defender's guard,
// substitute trap or the game's own navi damage apply, and the HP lost is
// credited to the attacker.
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "pvp/common/hit_sides.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/combat_util.h"

namespace qeb::QEB_NS::pvp {

using tovra::games::at;

namespace {

// Resolves a hit on the opponent by swapping sides. The game's statics hold one navi at a time, so
// pvp_hit_fighter_hook saves the attacker, loads the defender, and lets guard_answers, the
// substitute trap or Delv_Hit decide the outcome. It then credits the lost HP, saves the defender
// and loads the attacker again to finish off the attack object. Every save must come before the
// next load, or the changes of the side being swapped out are lost.
constexpr int32_t kDefaultGuardPower = 50;
constexpr int32_t kDefaultCounterPower = 100;
constexpr int32_t kSubstituteTrap = 5;
constexpr int32_t kSubstituteTicks = 10;

// A new attack of `kind` at (x, y); 0 when no object came of it.
int32_t new_attack(DojaRuntime& rt, int32_t from, int32_t kind, int32_t x, int32_t y, int32_t muki, int32_t mode) {
  // AtaGet gives a slot index; attack_at turns a slot without an object into 0, which callers test
  // for.
  const int32_t a = attack_at(rt, HvCanvas::AtaGet(rt, from));
  if (a > 0) HvCanvas::AtaSet(rt, a, kind, x, y, muki, mode);
  return a;
}

void end_guard(DojaRuntime& rt, int32_t guard) {
  if (guard > 0) HvCanvas::AtaEnd(rt, guard);
  sf_app_Delv_guard = 0;
  sf_app_Delv_guard_no = -1;
  sf_app_Delv_muteki = 0;
  // During a freeze the set-aside invulnerability count is cleared too, so that it cannot bring
  // back what the ended guard gave.
  if (sf_app_HvCanvas_stop_cnt != 0) sf_app_Delv_tmp_muteki_cnt = 0;
}

// The defender's guard answers the hit; false when it was broken instead.
bool guard_answers(DojaRuntime& rt, bool breaking) {
  const int32_t g = attack_at(rt, sf_app_Delv_guard_no);
  if (breaking) {
    end_guard(rt, g);
    return false;
  }
  // Read before the guard can be ended below; without a guard object the default power stands in.
  const int32_t p = g > 0 ? Ata_power(rt, g) : kDefaultGuardPower;
  const int32_t from = sf_app_Delv_guard_no;
  const int32_t x = sf_app_Delv_pos_x, y = sf_app_Delv_pos_y;
  auto counter_shot = [&](int32_t row) {
    const int32_t a = new_attack(rt, from, 89, x, row, 1, -2);
    if (a <= 0) return;
    // Written after AtaSet has run inside new_attack, so these values are the ones that last.
    Ata_mode(rt, a) = 0;
    Ata_power(rt, a) = p;
  };
  switch (sf_app_Delv_guard) {
    case 1: {
      const int32_t a = new_attack(rt, from, 52, x, y, 1, 0);
      if (a > 0) Ata_power(rt, a) = p;
      break;
    }
    case 2: counter_shot(y); break;
    case 3:
      // Covers the defender's row and its neighbours within rows 0 to 2; from row 0 it fires in
      // rows 0 and 1.
      for (int32_t row = y - 1; row <= y + 1; ++row)
        if (row >= 0 && row <= 2) counter_shot(row);
      break;
    default: break;
  }
  // Kept because end_guard sets the static to 0. A guard of kind 1 stays up after answering, the
  // others are used up by one hit.
  const int32_t kind = sf_app_Delv_guard;
  HvCanvas::DelvAtaSet(rt, sf_app_HvCanvas_delv, 12);
  if (kind != 1) end_guard(rt, g);
  return true;
}

}  // namespace

int32_t pvp_hit_fighter_hook(DojaRuntime& rt, int32_t target, int32_t kind, int32_t damage, int32_t element) {
  PvpMatchState& m = pvp_match();
  const auto hit =
      tovra::pvp::opponent_hit(rt, sf_app_HvCanvas_ene, target, {m.in_combat_tick != 0, m.active_side, m.current_ata});
  // -1 tells the caller that this was no hit on the other side; a guarded or dodged hit returns 0
  // instead.
  if (!hit) return -1;
  const auto [t, u, a] = *hit;
  CombatState& c = m.combat;
  const bool breaking = a > 0 && Ata_brk_flg(rt, a) != 0;

  // Loading the defender overwrites the shared statics, so the attacker goes into its record
  // first. The trap code below reads the attacker's HP and position from there.
  save_side_context(rt, t);
  ensure_board_orient(rt, u);
  load_side_context(rt, u);
  sync_opponent_as_enemy(rt, u);
  const int32_t h0 = non_negative(sf_app_Delv_hp);
  bool guard_done = false;
  bool dodged = false;
  int32_t result = 0;

  if (sf_app_Delv_guard > 0 && damage > 0 && sf_app_Delv_guard_no >= 0 && sf_app_Delv_guard_no <= 29)
    guard_done = guard_answers(rt, breaking);
  if (!guard_done) {
    // An attack object's own power takes precedence over the damage passed in; a hit of no power
    // does not spend the trap.
    const int32_t s = a > 0 ? Ata_power(rt, a) : damage;
    if (sf_app_Delv_wana == kSubstituteTrap && sf_app_Delv_muteki == 0 && sf_app_Delv_bari == 0 && s > 0) {
      const SideContext& att = c.sides[t];
      const int32_t own = c.sides[u].tf_power_tbl[0];
      const int32_t counter = own > 0 ? own : kDefaultCounterPower;
      sf_app_Delv_wana = 0;
      sf_app_Delv_muteki = kSubstituteTicks;
      // During a freeze the set-aside count is raised as well, never lowered, so the dodge lasts
      // beyond the freeze.
      if (sf_app_HvCanvas_stop_cnt != 0) sf_app_Delv_tmp_muteki_cnt = std::max(sf_app_Delv_tmp_muteki_cnt, kSubstituteTicks);
      sf_app_Delv_hide = kSubstituteTicks;
      new_attack(rt, 0, 59, sf_app_Delv_pos_x, sf_app_Delv_pos_y, 0, 2);
      if (att.hp > 0) {
        // Each side sees itself on the left, so the attacker's column is mirrored: its column 1 is
        // column 4 on the defender's board. Rows are the same for both.
        const int32_t back = new_attack(rt, 0, 99, 5 - clamp_i(att.pos_x, 0, 5), clamp_i(att.pos_y, 0, 2), 1, -2);
        if (back > 0) {
          Ata_mode(rt, back) = 0;
          Ata_power(rt, back) = counter;
          Ata_elem(rt, back) = 0;
        }
      }
      dodged = true;
    } else if (sf_app_Delv_muteki > 0 && a > 0) {
      result = 0;
    } else {
      // Delv_Hit may shorten the set-aside count during a freeze; the larger value is kept, so 10
      // before and 3 after stays 10.
      const int32_t k = sf_app_Delv_tmp_muteki_cnt;
      result = HvCanvas::Delv_Hit(rt, sf_app_HvCanvas_delv, kind, damage, element);
      if (sf_app_HvCanvas_stop_cnt != 0) sf_app_Delv_tmp_muteki_cnt = std::max(k, sf_app_Delv_tmp_muteki_cnt);
      if (sf_app_HvCanvas_stop_cnt > 0 && result != 0) c.tf_saved[u].hitstun = 1;
    }
  }

  const int32_t h1 = non_negative(sf_app_Delv_hp);
  // Both values are floored at 0, so overkill is not credited: 30 HP hit for 50 counts as 30.
  if (h1 < h0) c.damage_dealt[t] += h0 - h1;
  sf_app_HvCanvas_now_hp = sf_app_Delv_hp;
  save_side_context(rt, u);
  ensure_board_orient(rt, t);
  load_side_context(rt, t);

  // Done with the attacker loaded again, because the attack object belongs to its side.
  if (a > 0) {
    if (guard_done) {
      HvCanvas::AtaEnd(rt, a);
      Ata_eff(rt, a) = 0;
      Ata_hit_now(rt, a) = 1;
    } else if (dodged) {
      Ata_hit_bits(rt, a) |= 4;
      Ata_hit_now(rt, a) = 1;
      Ata_eff(rt, a) = 0;
      const int32_t w = Ata_w(rt, a);
      // A dodged attack is ended only if entry 3 of this array is 2; otherwise it flies on, marked
      // as having hit.
      if (length_of(rt, w) > 3 && at(rt, w, 3) == 2) HvCanvas::AtaEnd(rt, a);
    }
  }
  // Ending the attack may have changed the attacker's statics since they were loaded, so they are
  // saved once more. The sync then shows the attacker its enemy's new state.
  save_side_context(rt, t);
  sync_opponent_as_enemy(rt, t);
  return result;
}

void install_hit_hook() { hooks.pvp_hit = &pvp_hit_fighter_hook; }

}  // namespace qeb::QEB_NS::pvp
