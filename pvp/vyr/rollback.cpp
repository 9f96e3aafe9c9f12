// One snapshot of the battle per tick: the combat state, the game's statics
// and the battle's part of the heap.
#include <algorithm>

#include "games/vyr/statics.h"
#include "pvp/vyr/driver.h"
#include "pvp/vyr/engine.h"
#include "pvp/vyr/combat_util.h"

namespace vyr::VYR_NS::pvp {

using namespace vyr::pvp_util;

namespace {

// What passes through a restore unchanged: the frame clock and the queued
// sound effects.
struct PresentAudio {
  int64_t mill = 0;
  std::vector<int32_t> queues[2];

  // Has to be built before the statics or the heap are restored, because it copies the values
  // present at that moment.
  explicit PresentAudio(DojaRuntime& rt) : mill(sf_app_HvCanvas_mill) {
    const int32_t arrays[2] = {sf_app_HvCanvas_se_que, sf_app_HvCanvas_se_pri};
    for (int i = 0; i < 2; ++i) {
      for (int32_t k = 0; k < length_of(rt, arrays[i]); ++k) queues[i].push_back(elem(rt, arrays[i], k));
    }
  }
  void put_back(DojaRuntime& rt) const {
    sf_app_HvCanvas_mill = mill;
    const int32_t arrays[2] = {sf_app_HvCanvas_se_que, sf_app_HvCanvas_se_pri};
    for (int i = 0; i < 2; ++i) {
      // The queues are found again through the statics, which the restore may have pointed at
      // other arrays, so the shorter length limits the copy.
      const int32_t n = std::min<int32_t>(length_of(rt, arrays[i]), static_cast<int32_t>(queues[i].size()));
      for (int32_t k = 0; k < n; ++k) elem(rt, arrays[i], k) = queues[i][static_cast<size_t>(k)];
    }
  }
};

}  // namespace

void save_rollback_slot(DojaRuntime& rt, PvpMatchState& m, uint32_t turn, int32_t input0, int32_t input1,
                        uint8_t predicted, uint16_t hash) {
  tovra::pvp::save_slot(rt, m.rollback_slots, m.slot_heaps, m.heap_watermark,
                        {turn, static_cast<uint32_t>(input0), static_cast<uint32_t>(input1), predicted, hash}, m.combat,
                        [](tovra::StaticsSnapshot& s) { capture_game_statics(s); });
}

// Returns what load_slot reports. The outer lambda takes the present audio only when load_slot
// calls it, and hands back the inner one, which owns that copy and writes it over the restored
// values.
bool restore_rollback_slot(DojaRuntime& rt, PvpMatchState& m, uint32_t turn) {
  return tovra::pvp::load_slot(
      rt, m.rollback_slots, m.slot_heaps, turn, pvp_match().combat,
      [](const tovra::StaticsSnapshot& s) { restore_game_statics(s); },
      [&rt] { return [&rt, audio = PresentAudio(rt)] { audio.put_back(rt); }; });
}

void restore_battle_keeping_audio(DojaRuntime& rt, const VyrCombatState& combat, const tovra::StaticsSnapshot& statics,
                                  const tovra::pvp::HeapImage& heap) {
  // Taken first and put back last: the restores in between would otherwise set the clock and the
  // queued effects back to the snapshot's. The copy holds values, not references, so replacing
  // heap records does not disturb it.
  const PresentAudio audio(rt);
  pvp_match().combat = combat;
  restore_game_statics(statics);
  tovra::pvp::restore_heap_image(rt, heap);
  audio.put_back(rt);
}

}  // namespace vyr::VYR_NS::pvp
