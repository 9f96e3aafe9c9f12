// The fixtures of the second game's battle suites on its JP build, over
// the generated cartridge: the test builds' clamps, the test match's seed
// and phase, the injected hand, the panel snapshot's orientation and the
// probe chip search.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#define VYR_BUILD_EN 0
#include "pvp/vyr/driver.h"
#include "runtime/java_exception.h"
#include "tests/vyr/field_env.h"
#include "verify/vyr/fixtures.h"

namespace {

using namespace vyr;
using namespace vyr::jp;
using namespace vyr::jp::verify;
using namespace vyr::jp::pvp;
namespace cart = tovra::fixtures::vyr_cartridge;

// A booted game, its start state and base build taken as the runner takes
// them.
struct Booted : vyr_field_test::Field {
  RuntimeCheckpoint checkpoint;
  StaticsSnapshot statics;
  FighterBuild base;
  int32_t failures = 0;
  Booted() : Field(false) {
    tovra::pvp::capture_runtime_checkpoint(rt, checkpoint);
    capture_game_statics(statics);
    base = sanitize_vyr_build(rt, extract_local_vyr_build(rt, cv));
  }
  Fixtures fixtures() { return Fixtures{rt, cv, &failures, checkpoint, statics, base, ProbeChips{}}; }
};

TEST(VyrSuiteFixtures, TestBuildsAreClampedCopiesOfTheBaseBuild) {
  auto g = std::make_unique<Booted>();
  const Fixtures f = g->fixtures();
  struct Case {
    int32_t hp, ext;
    uint8_t flag, bits;
    int32_t want_hp, want_ext;
    uint8_t want_flag, want_bits;
  };
  const Case cases[] = {
      {0, 0, 1, 63, 100, 0, 1, 63},          {50, 100, 1, 63, 100, 100, 1, 63},
      {3000, 99999, 0, 1, 3000, 99999, 1, 1}, {20000, 100000, 0, 0xFF, 9999, 99999, 1, 63},
      {500, -5, 0, 0, 500, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const FighterBuild b = make_test_build(f, "T", c.hp, c.flag, c.bits, c.ext);
    EXPECT_EQ(b.hp, c.want_hp) << c.hp;
    EXPECT_EQ(b.ext_byte, c.want_flag) << c.hp;
    EXPECT_EQ(b.ext_flags, c.want_bits) << c.hp;
    for (int32_t v : b.ext_values) EXPECT_EQ(v, c.want_ext) << c.hp;
    EXPECT_TRUE(b.has_vyr_v2);
    EXPECT_EQ(b.name, "T");
    EXPECT_EQ(b.folder, g->base.folder) << "the save's folder";
    EXPECT_EQ(b.level[0], g->base.level[0]);
  }
}

TEST(VyrSuiteFixtures, ATestMatchStartsFromTheRunsStartWithItsSeed) {
  auto g = std::make_unique<Booted>();
  const Fixtures f = g->fixtures();
  PvpMatchState& m = pvp_match();
  for (const auto& [seed, want] : std::vector<std::pair<uint32_t, uint32_t>>{{0, 0x2468ACE1u}, {0xC0002, 0xC0002}}) {
    for (int local : {0, 1}) {
      // Whatever the last match left, the next one starts afresh.
      sf_app_HvCanvas_scene = 7;
      m.bo3_wins[0] = 2;
      g->rt.suppress_side_effects = 0;
      start_self_match(f, 1200, 900, seed, local);
      EXPECT_EQ(m.match_seed, want);
      EXPECT_EQ(m.base_match_seed, want);
      EXPECT_EQ(m.local_idx, local);
      EXPECT_EQ(m.phase, tovra::pvp::Phase::COMBAT);
      EXPECT_EQ(m.bo3_wins[0], 0);
      EXPECT_EQ(m.match_winner, -2);
      EXPECT_EQ(sf_app_HvCanvas_scene, 1);
      EXPECT_EQ(g->rt.suppress_side_effects, 1);
      EXPECT_EQ(m.combat.board_orient, local) << "the local side's view";
      EXPECT_EQ(m.combat.sides[0].hp, 1200);
      EXPECT_EQ(m.combat.sides[1].hp, 900);
      EXPECT_EQ(m.builds[1].name, "SelfP0");
      EXPECT_EQ(m.builds[2].name, "SelfP1");
      EXPECT_EQ(m.builds[0].name, local == 0 ? "SelfP0" : "SelfP1");
      EXPECT_EQ(sf_app_Delv_hp, local == 0 ? 1200 : 900) << "the local side loaded";
    }
  }
}

TEST(VyrSuiteFixtures, AnInjectedHandUsesTheListsFirstChipFirst) {
  auto g = std::make_unique<Booted>();
  const Fixtures f = g->fixtures();
  struct Case {
    std::vector<uint16_t> list;
    std::vector<int32_t> slots;  // hand slots 0..8
    int32_t index;
  };
  const int32_t c = cart::kCannonChip;
  const Case cases[] = {
      {{2, 9, 11}, {11, 9, 2, 0, 0, 0, 0, 0, 0}, 2},
      // Chip 5 is a power-up (kind 5): the hand moves on to chip 9.
      {{5, 9, 11}, {11, 9, 5, 0, 0, 0, 0, 0, 0}, 1},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {9, 8, 7, 6, 5, 4, 3, 2, 1}, 8},
      {{static_cast<uint16_t>(c)}, {c, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {{}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, -1},
  };
  for (int side : {0, 1}) {
    for (const Case& k : cases) {
      start_self_match(f, 1000, 1000, 0x1111, 0);
      inject_custom_selection(g->rt, side, k.list);
      const VyrSideContext& s = pvp_match().combat.sides[side];
      EXPECT_EQ(std::vector<int32_t>(s.hand_tids.begin(), s.hand_tids.end()), k.slots) << side << " " << k.list.size();
      EXPECT_EQ(s.hand_idx, k.index) << side << " " << k.list.size();
      EXPECT_EQ(sf_app_Delv_tip_no, k.index) << "the side stays loaded";
      EXPECT_EQ(pvp_match().combat.board_orient, side);
    }
  }
}

TEST(VyrSuiteFixtures, APanelSnapshotReadsTheBoardInOrientationZero) {
  auto g = std::make_unique<Booted>();
  const Fixtures f = g->fixtures();
  start_self_match(f, 1000, 1000, 0x2222, 0);
  // Values of every kind on panels of both halves.
  const int32_t p = g->at(sf_app_HvCanvas_panel, 1, 4);
  BtPanel_jou(g->rt, p) = 2;
  BtPanel_hole_cnt(g->rt, p) = 33;
  BtPanel_jou_cnt(g->rt, p) = 44;
  BtPanel_aria_cnt(g->rt, p) = 55;
  BtPanel_yokoku(g->rt, p) = 1;
  BtPanel_wk10(g->rt, p) = 66;
  BtPanel_hole_cnt(g->rt, g->at(sf_app_HvCanvas_panel, 2, 0)) = 7;
  const PanelSnapshot zero = snapshot_panels(g->rt);
  EXPECT_EQ(zero[1][4], (std::array<int32_t, 7>{1, 2, 33, 44, 55, 1, 66}));
  EXPECT_EQ(zero[2][0][2], 7);
  EXPECT_EQ(zero[0][1][0], 0) << "side 0's half";
  mirror_board(g->rt);
  ASSERT_EQ(pvp_match().combat.board_orient, 1);
  EXPECT_EQ(snapshot_panels(g->rt), zero);
  EXPECT_EQ(pvp_match().combat.board_orient, 0) << "left in orientation 0";
  EXPECT_EQ(BtPanel_hole_cnt(g->rt, g->at(sf_app_HvCanvas_panel, 1, 4)), 33);
}

TEST(VyrSuiteFixtures, TheProbeSearchTakesTheFirstChipOfEachSort) {
  auto g = std::make_unique<Booted>();
  DojaRuntime& rt = g->rt;
  ProbeChips p = find_probe_chips(rt);
  EXPECT_EQ(p.tip_count, 271);
  EXPECT_EQ(p.tid_cannon, cart::kCannonChip);
  EXPECT_EQ(p.tid_probe_b, cart::kFreezeChip);
  EXPECT_EQ(p.dim_tid, cart::kDimFreezeChip);
  // Chips 0 and 1 are never chosen, however they qualify.
  const int32_t tips = sf_app_HvCanvas_tip;
  for (int32_t i : {0, 1}) {
    const int32_t t = g->at(tips, i);
    Tip_w2_b3(rt, t) = 0;
    Tip_power(rt, t) = 999;
    Tip_mark(rt, t) = 0;
    Tip_act(rt, t) = 0;
  }
  EXPECT_EQ(find_probe_chips(rt).tid_cannon, cart::kCannonChip);
  // The first qualifying id wins; a chip that qualifies no more is passed over.
  Tip_power(rt, g->at(tips, cart::kCannonChip)) = 19;
  EXPECT_GT(find_probe_chips(rt).tid_cannon, cart::kCannonChip);
  // No chip of a sort: -1.
  for (int32_t i = 2; i < 271; ++i) Tip_w2_b3(rt, g->at(tips, i)) = 5;
  p = find_probe_chips(rt);
  EXPECT_EQ(p.tid_cannon, -1);
  EXPECT_EQ(p.tid_probe_b, -1);
  EXPECT_EQ(p.dim_tid, -1);
  // An absent chip table counts as 271 entries, none of them a chip.
  sf_app_HvCanvas_tip = 0;
  p = find_probe_chips(rt);
  EXPECT_EQ(p.tip_count, 271);
  EXPECT_EQ(p.tid_cannon, -1);
  // A chip record with too few fields throws out of the search.
  sf_app_HvCanvas_tip = tips;
  g->at(tips, 2) = tovra::new_object(rt, vyr::kClass_Tip, 2, 0);
  EXPECT_THROW(find_probe_chips(rt), tovra::JavaException);
}

}  // namespace
