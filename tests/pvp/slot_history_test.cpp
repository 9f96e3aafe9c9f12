// The first game's rollback slots over its real battle code: a slot loaded
// from the history of undo records leaves the heap as a whole image taken
// at the slot's save leaves it, through random play with loads and replays.
#undef QEB_BUILD_EN
#define QEB_BUILD_EN 0
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/pvp/heap_as_imaged.h"
#include "tests/pvp/two_sided_arena.h"

namespace {

using namespace qeb_pvp_test::jp;
using tovra::pvp::HeapImage;
using tovra::pvp::testing::array_contents;
using tovra::pvp::testing::expect_heap_as_imaged;

const std::string kCartridge = std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/installed/assets/QeB_jp";

// The six sound arrays: a load leaves them as the present had them.
std::vector<int32_t> audio_arrays() {
  return {sf_app_HvCanvas_m_audio, sf_app_HvCanvas_ch_cnt, sf_app_HvCanvas_ch_pri,
          sf_app_HvCanvas_ch_se,   sf_app_HvCanvas_se_no,  sf_app_HvCanvas_se_pri};
}

}  // namespace

TEST(SlotHistoryJp, EveryLoadGivesTheHeapOfAWholeImageTakenAtTheSave) {
  Arena a(kCartridge);
  for (SideContext& s : a.c().sides) s.hp = s.max_hp = 30000;
  PvpMatchState& m = a.m();
  Bot bots[2] = {Bot(21), Bot(22)};
  std::mt19937 rng(9);
  std::vector<HeapImage> whole(tovra::pvp::kRollbackSlotCount);
  const uint32_t first = a.c().combat_turn;
  int loads = 0;
  for (int step = 0; step < 700 && !::testing::Test::HasFatalFailure(); ++step) {
    const uint32_t t = a.c().combat_turn;
    // No soft keys: the round goes on.
    const uint32_t in0 = bots[0].next() & ~(kSoft1 | kSoft2), in1 = bots[1].next() & ~(kSoft1 | kSoft2);
    save_rollback_slot(a.rt, m, t, in0, in1, 0, compute_combat_state_hash(a.rt, m.combat));
    HeapImage& image = whole[tovra::pvp::slot_index(t)];
    image.object_count = 0;
    tovra::pvp::capture_heap_image(a.rt, image, m.heap_watermark);
    a.tick(in0, in1);
    ASSERT_EQ(a.c().winner, -2) << "the battle ended";
    if (rng() % 8 != 0 || t < first + 2) continue;
    // Back to a turn the slots still hold, up to the deepest rollback.
    const uint32_t back = t - static_cast<uint32_t>(rng() % std::min<uint32_t>(t - first, 126));
    const std::vector<std::vector<int32_t>> present = array_contents(a.rt, audio_arrays());
    ASSERT_TRUE(restore_rollback_slot(a.rt, m, back)) << "turn " << back;
    EXPECT_EQ(a.c().combat_turn, back);
    expect_heap_as_imaged(a.rt, whole[tovra::pvp::slot_index(back)], audio_arrays(), present);
    ++loads;
  }
  EXPECT_GT(loads, 40);
}
