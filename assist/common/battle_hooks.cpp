/*
 * Applies the assist settings to battle numbers and outcomes. The settings are read again on each
 * call, so a change takes effect at the next one; while the assists are inactive, numbers pass
 * through unchanged and the forcing hooks return false.
 */
#include "assist/common/battle_hooks.h"

#include "assist/common/rules.h"
#include "host/config/host_settings.h"
#include "runtime/doja_runtime.h"
#include "runtime/self_test_fault.h"

namespace tovra::assist {

// Changes the power field in place, so a second call for the same object would start from the
// already boosted value.
void scale_buster_power(DojaRuntime& rt, int32_t ata, int32_t kind, int32_t mode) {
  if (ata <= 0 || kind != 0 || mode != 0 || !assist_active(rt)) return;
  const int32_t m = get_assist_settings(rt).buster_mult;
  if (m <= 1) return;
  int32_t* pow = field_i32(rt, ata, kAtaPowField);
  *pow = boosted_power(*pow, m);
}

int32_t scale_damage_taken(DojaRuntime& rt, int32_t damage) {
  if (damage <= 0 || !assist_active(rt) || self_test_fault(kFaultRawDamage)) return damage;
  return scaled_damage(damage, get_assist_settings(rt).damage_taken_pct);
}

int32_t scale_enemy_zenny(DojaRuntime& rt, int32_t type, int32_t amount) {
  if (type != 1 || amount <= 0 || !assist_active(rt)) return amount;
  return scaled_zenny(amount, get_assist_settings(rt).zenny_rate_pct);
}

// Mode 1 forces the drop alone; mode 2 forces it and, through force_s_rank, the rank too.
bool force_chip_drop(DojaRuntime& rt) { return assist_active(rt) && get_assist_settings(rt).drop_rank_mode >= 1; }
bool always_escape(DojaRuntime& rt) { return assist_active(rt) && get_assist_settings(rt).always_escape; }
bool force_s_rank(DojaRuntime& rt) { return assist_active(rt) && get_assist_settings(rt).drop_rank_mode == 2; }

int32_t buster_mult_in_effect(DojaRuntime& rt) {
  if (!assist_active(rt)) return 1;
  const int32_t m = get_assist_settings(rt).buster_mult;
  return m > 1 ? m : 1;
}

}  // namespace tovra::assist
