// The bot of unattended runs and the round-start guess of the peer's keys.
// Both read only the match state, so two programs and every rerun agree.
#include "games/qeb/statics.h"
#include "pvp/qeb/driver.h"

namespace qeb::QEB_NS::pvp {

namespace {
constexpr uint32_t kLeft = 0x10000, kUp = 0x20000, kRight = 0x40000, kDown = 0x80000;
constexpr uint32_t kSelect = 0x100000, kSoft1 = 0x200000;
constexpr uint32_t kBusterKeys = 0xE80, kBotBuster = 0x800;
}  // namespace

uint32_t generate_bot_input(DojaRuntime&) {
  const PvpMatchState& m = pvp_match();
  const int l = m.local_idx & 1;
  const SideContext& me = m.combat.sides[l];
  const SideContext& op = m.combat.sides[1 - l];
  const uint32_t t = m.combat.combat_turn;
  const uint32_t r = m.combat.custom_round;
  if (r < 6 && sf_app_HvCanvas_cus_gage >= 128 && sf_app_HvCanvas_stop_cnt == 0 && me.tip_no < 0 &&
      (t & 7u) == 4u * static_cast<uint32_t>(l))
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

uint32_t compute_round_initial_remote_buster_pred(int side) {
  const SideContext& s = pvp_match().combat.sides[side & 1];
  if (s.key_cnt < 1) return 0;
  const uint32_t k = s.prev_keys;
  if (k & kBusterKeys) return k & kBusterKeys;
  // With no chip in hand a held SELECT fires the Buster.
  if (s.tip_no < 0 && (k & kSelect)) return kSelect;
  return 1u << 10;
}

}  // namespace qeb::QEB_NS::pvp
