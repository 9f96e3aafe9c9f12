// The bot of unattended runs and the round-start guess of the peer's keys.
// Both read only the match state, so two programs and every rerun agree.
#include <algorithm>

#include "games/common/battle_limits.h"
#include "games/common/keys.h"
#include "games/qeb/statics.h"
#include "pvp/qeb/driver.h"

namespace qeb::QEB_NS::pvp {

using tovra::games::kFullCustomGauge;

namespace {
using tovra::games::kBusterKeys;
using tovra::games::keys::kDown;
using tovra::games::keys::kLeft;
using tovra::games::keys::kRight;
using tovra::games::keys::kSelect;
using tovra::games::keys::kSoft1;
using tovra::games::keys::kUp;
// The bot fires the Buster with #.
constexpr uint32_t kBotBuster = tovra::games::keys::kPound;
// Turns the peer can be behind at most before combat waits for it.
constexpr uint32_t kBotLookBack = 12;
}  // namespace

uint32_t bot_input_for(const CombatState& c, int local_idx, int32_t cus_gage, int32_t stop_cnt) {
  const int l = local_idx & 1;
  const SideContext& me = c.sides[l];
  const SideContext& op = c.sides[1 - l];
  const uint32_t t = c.combat_turn;
  const uint32_t r = c.custom_round;
  if (r < 6 && cus_gage >= kFullCustomGauge && stop_cnt == 0 && me.tip_no < 0 && (t & 7u) == 4u * static_cast<uint32_t>(l))
    return kSoft1;
  // The two sides run the same pattern 11 turns apart.
  const uint32_t b = t + 11u * static_cast<uint32_t>(l);
  uint32_t move = 0;
  if (b % 10 == 0) {
    if (me.pos_y < op.pos_y) move = kDown;
    else if (me.pos_y > op.pos_y) move = kUp;
    else if (b % 30 == 0) move = me.pos_y != 0 ? kUp : kDown;
  } else if (b % 14 == 5) {
    move = me.pos_x < 2 ? kRight : kLeft;
  }
  if (me.tip_no >= 0 && (b % 12 == 2 || (me.pos_y == op.pos_y && b % 6 == 2))) return move | kSelect;
  if ((b & 31u) < 22 || ((b & 1u) && (b & 31u) >= 25)) return move | kBotBuster;
  return move;
}

uint32_t generate_bot_input(DojaRuntime&) {
  const PvpMatchState& m = pvp_match();
  const uint32_t t = m.combat.combat_turn;
  // The live state may rest on predicted peer inputs, which depend on how
  // the network went. The bot looks at the state kBotLookBack turns back,
  // which every input before it has settled (combat never runs that far
  // ahead of the peer), so a calm and a lossy run of one room play alike.
  const uint32_t seen = std::max(t >= kBotLookBack ? t - kBotLookBack : 0u, m.round_start_turn);
  const RollbackSlot& slot = m.rollback_slots[tovra::pvp::slot_index(seen)];
  CombatState view = m.combat;
  int32_t gage = sf_app_HvCanvas_cus_gage, stop = sf_app_HvCanvas_stop_cnt;
  if (seen < t && slot.turn == seen) {
    view = slot.combat;
    const auto statics_at = [&slot](int i, int32_t fallback) {
      return i < static_cast<int>(slot.statics.size()) ? static_cast<int32_t>(slot.statics[static_cast<size_t>(i)]) : fallback;
    };
    gage = statics_at(slot_HvCanvas_cus_gage, gage);
    stop = statics_at(slot_HvCanvas_stop_cnt, stop);
  }
  // The pattern runs on the present turn.
  view.combat_turn = t;
  return bot_input_for(view, m.local_idx, gage, stop);
}

uint32_t compute_round_initial_remote_buster_pred(int side) {
  const SideContext& s = pvp_match().combat.sides[side & 1];
  if (s.key_cnt < 1) return 0;
  const uint32_t k = s.prev_keys;
  if (k & kBusterKeys) return k & kBusterKeys;
  // With no chip in hand a held SELECT fires the Buster.
  if (s.tip_no < 0 && (k & kSelect)) return kSelect;
  return tovra::games::keys::kAsterisk;
}

}  // namespace qeb::QEB_NS::pvp
