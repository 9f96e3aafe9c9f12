// The battle assists inside the first game's JP battle on the generated
// cartridge: the plain Buster shot that AtaSet sets up is multiplied, the
// charge shot is not, and with the damage at 0 % a hit on the navi does
// nothing.
#include <gtest/gtest.h>

#include <memory>

#define QEB_BUILD_EN 0
#include "games/qeb/classes.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/shell/main_loop.h"
#include "games/qeb/statics.h"
#include "host/config/host_settings.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_random.h"
#include "tests/assist/qeb_game.h"
#include "tests/common/battle_stand_in.h"

namespace {

using namespace qeb;
using namespace qeb::jp;
using tovra::DojaRuntime;

// The game booted on the installed cartridge in its net-map scene, as the
// first game's battle tests boot it.
struct Booted : BootedGame {
  Booted() {
    rt.get(sf_app_HvCanvas_rnd).seed = static_cast<int64_t>(tovra::java::Random(42).raw_seed());
    sf_app_HvCanvas_scene = 3;
    sf_app_HvCanvas_ivent_flg = -1;
    sf_app_HvCanvas_now_hp = 100;
    sf_app_HvCanvas_max_hp = 300;
  }
  int32_t ata(int32_t i) { return *tovra::iaload(rt, sf_app_HvCanvas_ata, i); }
};

class QebBattleAssists : public ::testing::Test {
 protected:
  void SetUp() override { a().reset(); }
  void TearDown() override { a().reset(); }
  static tovra::AssistSettings& a() { return tovra::host_settings().assists.options; }
};

TEST_F(QebBattleAssists, BusterShotOneHundredTimesAsStrong) {
  Booted b;
  HvCanvas::BattleInit(b.rt, b.canvas, 1);
  sf_app_HvCanvas_ata_lv = 2;
  auto shot = [&b](int32_t kind) {
    const int32_t at = b.ata(HvCanvas::AtaGet(b.rt, 0));
    HvCanvas::AtaSet(b.rt, at, kind, 1, 1, 1, 0);
    const int32_t p = Ata_power(b.rt, at);
    HvCanvas::AtaEnd(b.rt, at);
    return p;
  };
  const int32_t plain = shot(0), charged = shot(1);
  ASSERT_GT(plain, 0);
  a().buster_mult = 100;
  a().normalize();
  EXPECT_EQ(shot(0), 100 * plain);
  EXPECT_EQ(shot(1), charged) << "only the plain shot";
  {
    tovra::test::BattleStandIn battle;
    battle.match = true;
    EXPECT_EQ(shot(0), plain) << "never in an online battle";
  }
  a().master = false;
  EXPECT_EQ(shot(0), plain) << "assists off";
}

TEST_F(QebBattleAssists, NoDamageTakenAtZeroPercent) {
  Booted b;
  HvCanvas::BattleInit(b.rt, b.canvas, 1);
  sf_app_Delv_muteki = 0;
  const int32_t before = sf_app_Delv_hp;
  ASSERT_GT(before, 20);
  a().damage_taken_pct = 0;
  EXPECT_EQ(HvCanvas::Delv_Hit(b.rt, sf_app_HvCanvas_delv, 0, 20, 0), 0);
  EXPECT_EQ(sf_app_Delv_hp, before);
  a().damage_taken_pct = 50;
  EXPECT_EQ(HvCanvas::Delv_Hit(b.rt, sf_app_HvCanvas_delv, 0, 20, 0), 1);
  EXPECT_EQ(sf_app_Delv_hp, before - 10);
}

}  // namespace
