// The 16-bit digest the peers compare tick by tick: FNV-1a over whole words
// of the combat scalars and both sides' fighter values.
#include "pvp/common/state_hash.h"
#include "pvp/vyr/engine.h"

namespace vyr::VYR_NS::pvp {

uint32_t compute_combat_state_hash(const VyrCombatState& c) {
  tovra::pvp::WordStateHasher h;
  h.word(c.round_ticks);
  h.word_i32(c.custom_gauge);
  h.word(c.lcg_seed);
  h.word_i32(c.winner);
  h.word(c.freeze_state);
  for (int i = 0; i < 2; ++i) {
    const VyrSideContext& s = c.sides[i];
    for (int32_t v : {s.hp, s.delv_x, s.delv_y, s.soul_form, s.soul_cnt, s.hand_idx, s.guard_kind, s.barrier_hp,
                      s.trap_kind, s.muteki_cnt, c.damage_dealt[i]}) {
      h.word_i32(v);
    }
    h.word(s.fol_used_mask);
  }
  return h.folded();
}

}  // namespace vyr::VYR_NS::pvp
