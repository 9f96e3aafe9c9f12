// The first game's custom gauge in battle (JP build): it fills one point a
// frame from the battle's start, and two once the navi's gauge chip has hit.
#define QEB_BUILD_EN 0
#include <gtest/gtest.h>

#include "runtime/java_random.h"
#include "tests/qeb/battle_frame.h"
#include "tests/assist/qeb_game.h"
#include "tools/fixtures/qeb_cartridge.h"

namespace {

using namespace qeb;
using namespace qeb::QEB_NS;
namespace cart = tovra::fixtures::qeb_cartridge;

// A battle against one enemy on plain panels, its start's wipe over.
struct GaugeBattle : BootedGame {
  GaugeBattle() {
    rt.get(sf_app_HvCanvas_rnd).seed = static_cast<int64_t>(tovra::java::Random(42).raw_seed());
    sf_app_HvCanvas_scene = 3;
    sf_app_HvCanvas_ivent_flg = -1;
    sf_app_HvCanvas_now_hp = 300;
    sf_app_HvCanvas_max_hp = 300;
    HvCanvas::BattleInit(rt, canvas, cart::kKindTestGroupBase);
    sf_app_HvCanvas_wipe_cnt = 0;
  }
  int32_t& at(int32_t array, int32_t i) { return *tovra::iaload(rt, array, i); }
  // Battle frames with no key from an empty gauge: how far it filled.
  int32_t filled(int frames) {
    sf_app_HvCanvas_cus_gage = 0;
    for (int i = 0; i < frames; ++i) {
      sf_app_HvCanvas_key_push = 0;
      HvCanvas::BattleMain(rt, canvas);
    }
    return sf_app_HvCanvas_cus_gage;
  }
};

int32_t gauge_chip() {
  for (const cart::RoleChip& r : cart::role_chips())
    if (r.role == cart::ChipRole::Shot && r.value == 19) return r.chip;
  return -1;
}

}  // namespace

TEST(CustomGaugeSpeedJp, OneAFrameWithoutTheGaugeChipTwoAfterIt) {
  const int32_t chip = gauge_chip();
  ASSERT_GT(chip, 0) << "the cartridge's gauge chip";
  GaugeBattle b;
  EXPECT_EQ(sf_app_HvCanvas_cus_step, 1) << "the battle starts at one point a frame";
  EXPECT_EQ(b.filled(10), 10) << "no gauge chip";
  // The gauge chip used from the hand, its shot run until it hits an enemy
  // that it cannot defeat (a won battle fills no gauge).
  const int32_t e = b.at(sf_app_HvCanvas_ene, 0);
  Ene_hp(b.rt, e) = Ene_hp_max(b.rt, e) = 9000;
  b.at(Delv_hand(b.rt, sf_app_HvCanvas_delv), 0) = b.at(sf_app_HvCanvas_tip, chip);
  sf_app_Delv_tip_no = 0;
  HvCanvas::TipUse(b.rt, sf_app_HvCanvas_delv, 0);
  for (int f = 0; f < 60 && sf_app_HvCanvas_cus_step == 1; ++f) {
    qeb_test::jp::battle_frame(b.rt, '-');
    for (int32_t i = 0; i < 30; ++i) {
      const int32_t a = b.at(sf_app_HvCanvas_ata, i);
      if (const int32_t layer = Ata_layer(b.rt, a); layer != 0) HvCanvas::AtaDraw(b.rt, a, layer, 1);
    }
  }
  ASSERT_EQ(sf_app_HvCanvas_cus_step, 2) << "the gauge chip's shot hit";
  EXPECT_EQ(b.filled(10), 20) << "after the gauge chip";
}
