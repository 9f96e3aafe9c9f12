// The hooks as the games' builds call them: bound to the first game's and the
// second game's JP statics, every one giving the game's own value during an
// online battle, and the first game's ranking intercepts and frame update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#define QEB_BUILD_EN 0
#define VYR_BUILD_EN 0
#include "games/qeb/hooks.h"
#include "games/qeb/statics.h"
#include "games/vyr/hooks.h"
#include "games/vyr/statics.h"
#include "games/common/pass_through.h"
#include "host/config/host_settings.h"
#include "runtime/doja_runtime.h"
#include "tests/common/battle_stand_in.h"

namespace {

using tovra::DojaRuntime;

class BoundHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    tovra::create_standard_objects(rt);
    a().reset();
    a().hotkey_mode = 0;
    tovra::host_settings().overlay.notice_text.clear();
  }
  void TearDown() override { a().reset(); }
  static tovra::AssistSettings& a() { return tovra::host_settings().assists.options; }
  int32_t attack(int32_t pow) {
    const int32_t ata = tovra::new_object(rt, 2, 47, 0);
    *tovra::field_i32(rt, ata, 10) = pow;
    return ata;
  }
  int32_t pow(int32_t ata) { return *tovra::field_i32(rt, ata, 10); }
  DojaRuntime rt;
};

TEST_F(BoundHooks, BattleHooksOfBothGamesAndTheOnlineBattleRule) {
  tovra::test::BattleStandIn battle;
  a().buster_mult = 100;
  a().damage_taken_pct = 0;
  a().zenny_rate_pct = 500;
  a().always_escape = true;
  a().drop_rank_mode = 2;
  a().normalize();
  for (uint8_t pvp : {0, 1}) {
    for (uint8_t self_test : {0, 1}) {
      battle.match = pvp != 0;
      battle.suites = self_test != 0;
      const bool on = pvp == 0 && self_test == 0;
      SCOPED_TRACE(testing::Message() << "pvp " << int(pvp) << " self test " << int(self_test));
      int32_t q = attack(2), v = attack(2), enemy = attack(2), other_kind = attack(2);
      qeb::jp::assist_scale_buster_power(rt, q, 0, 0);
      vyr::jp::assist_scale_buster_power(rt, v, 0, 0);
      qeb::jp::assist_scale_buster_power(rt, enemy, 0, 1);
      vyr::jp::assist_scale_buster_power(rt, other_kind, 3, 0);
      EXPECT_EQ(pow(q), on ? 200 : 2);
      EXPECT_EQ(pow(v), on ? 200 : 2);
      EXPECT_EQ(pow(enemy), 2) << "an attack set up in mode 1 keeps its power";
      EXPECT_EQ(pow(other_kind), 2);
      EXPECT_EQ(qeb::jp::assist_scale_damage_taken(rt, 40), on ? 0 : 40);
      EXPECT_EQ(vyr::jp::assist_scale_damage_taken(rt, 40), on ? 0 : 40);
      EXPECT_EQ(qeb::jp::assist_scale_enemy_zenny(rt, 1, 120), on ? 600 : 120);
      EXPECT_EQ(vyr::jp::assist_scale_enemy_zenny(rt, 2, 120), 120);
      EXPECT_EQ(qeb::jp::assist_always_escape(rt), on);
      EXPECT_EQ(vyr::jp::assist_force_s_rank(rt), on);
      EXPECT_EQ(qeb::jp::assist_force_chip_drop(rt), on);
      EXPECT_EQ(qeb::jp::assist_buster_mult_active(rt), on);
      EXPECT_EQ(vyr::jp::assist_buster_mult(rt), on ? 100 : 1);
    }
  }
  battle.match = battle.suites = false;
  // A field access past the object's ints is the game's exception.
  const int32_t small = tovra::new_object(rt, 2, 5, 0);
  EXPECT_THROW(qeb::jp::assist_scale_buster_power(rt, small, 0, 0), tovra::JavaException);
  qeb::jp::assist_scale_buster_power(rt, 0, 0, 0);  // no object: nothing
}

// Each battle setting at the values next to its thresholds: the drop mode's
// forced drop from 1 and S rank only at 2, the multiplier in effect from 2,
// and a 1-zenny drop still scaled.
TEST_F(BoundHooks, BattleSettingsAtTheirThresholds) {
  struct Case {
    int32_t drop_rank_mode, buster_mult, zenny_pct, zenny_in;
    bool chip_drop, s_rank;
    int32_t mult, zenny_out;
  };
  const Case cases[] = {{0, 1, 100, 1, false, false, 1, 1},
                        {1, 2, 200, 1, true, false, 2, 2},
                        {2, 3, 300, 1, true, true, 3, 3},
                        {1, 2, 250, 0, true, false, 2, 0}};
  for (const Case& k : cases) {
    a().drop_rank_mode = k.drop_rank_mode;
    a().buster_mult = k.buster_mult;
    a().zenny_rate_pct = k.zenny_pct;
    a().normalize();
    SCOPED_TRACE(testing::Message() << "drop mode " << k.drop_rank_mode << " multiplier " << k.buster_mult);
    EXPECT_EQ(qeb::jp::assist_force_chip_drop(rt), k.chip_drop);
    EXPECT_EQ(vyr::jp::assist_force_s_rank(rt), k.s_rank);
    EXPECT_EQ(qeb::jp::assist_force_s_rank(rt), k.s_rank);
    EXPECT_EQ(vyr::jp::assist_buster_mult(rt), k.mult);
    EXPECT_EQ(qeb::jp::assist_buster_mult_active(rt), k.mult > 1);
    EXPECT_EQ(qeb::jp::assist_scale_enemy_zenny(rt, 1, k.zenny_in), k.zenny_out);
  }
}

TEST_F(BoundHooks, FieldHooksTouchTheirOwnGamesStatics) {
  a().encounter_rate_pct = 0;
  qeb::jp::sf_app_HvCanvas_move_cnt = 70;
  vyr::jp::sf_app_HvCanvas_move_cnt = 80;
  EXPECT_FALSE(qeb::jp::assist_encounter_gate(rt, 10, 999));
  EXPECT_EQ(qeb::jp::sf_app_HvCanvas_move_cnt, 0);
  EXPECT_EQ(vyr::jp::sf_app_HvCanvas_move_cnt, 80);
  EXPECT_FALSE(vyr::jp::assist_encounter_gate(rt, 10, 999));
  EXPECT_EQ(vyr::jp::sf_app_HvCanvas_move_cnt, 0);
  // The wild-boss tables differ: map 3 has boss 2 in the first game and boss
  // 1 in the second.
  a().encounter_rate_pct = 100;
  a().wild_boss_only = true;
  a().ex_boss_tier = 3;
  qeb::jp::sf_app_HvCanvas_map_no = vyr::jp::sf_app_HvCanvas_map_no = 3;
  int32_t qb = -1, vb = -1;
  qeb::jp::assist_spawn_wild_boss(rt, qb, 4);
  vyr::jp::assist_spawn_wild_boss(rt, vb, 4);
  EXPECT_EQ(qb, 2);
  EXPECT_EQ(qeb::jp::sf_app_HvCanvas_teki_pt, 311);
  EXPECT_EQ(vb, 1);
  EXPECT_EQ(vyr::jp::sf_app_HvCanvas_teki_pt, 307);
  // Map 12 has a boss only in the second game's table.
  qeb::jp::sf_app_HvCanvas_map_no = vyr::jp::sf_app_HvCanvas_map_no = 12;
  qeb::jp::sf_app_HvCanvas_move_cnt = vyr::jp::sf_app_HvCanvas_move_cnt = 5;
  EXPECT_FALSE(qeb::jp::assist_encounter_gate(rt, 1, 6));
  EXPECT_TRUE(vyr::jp::assist_encounter_gate(rt, 1, 6));
  // HP after a battle: the first game's battle HP is Delv's, the second's too.
  a().auto_full_hp = true;
  qeb::jp::sf_app_HvCanvas_scene = vyr::jp::sf_app_HvCanvas_scene = 3;
  qeb::jp::sf_app_Delv_hp = 123;
  qeb::jp::sf_app_HvCanvas_max_hp = 500;
  qeb::jp::sf_app_HvCanvas_over_flg = 0;
  qeb::jp::assist_auto_full_hp(rt);
  EXPECT_EQ(qeb::jp::sf_app_HvCanvas_now_hp, 500);
  EXPECT_EQ(qeb::jp::sf_app_Delv_hp, 500);
  vyr::jp::sf_app_Delv_hp = 7;
  vyr::jp::sf_app_HvCanvas_max_hp = 90;
  vyr::jp::sf_app_HvCanvas_over_flg = 0;
  vyr::jp::assist_auto_full_hp(rt);
  EXPECT_EQ(vyr::jp::sf_app_HvCanvas_now_hp, 90);
}

TEST_F(BoundHooks, RankingRunWithTheBoostIsRefusedAndWarned) {
  auto& s = tovra::host_settings();
  qeb::jp::sf_app_HvCanvas_scene = 1;
  qeb::jp::sf_app_HvCanvas_rank_run = 1;
  a().buster_mult = 2;
  a().normalize();
  qeb::jp::assist_frame_update(rt, 0);
  EXPECT_EQ(s.overlay.notice_text, "警告: 炮强化/减伤已开，本次排行记录无效!");
  EXPECT_EQ(s.overlay.notice_frames, 180);
  EXPECT_TRUE(s.assists.hud.warning_shown);
  EXPECT_EQ(s.assists.hud.warning_text, "! 炮强化/减伤已生效: 本次排行记录无效 !");
  // Switched off again: the run stays void.
  a().buster_mult = 1;
  qeb::jp::assist_frame_update(rt, 0);
  EXPECT_TRUE(qeb::jp::assist_intercept_rank_upload(rt));
  EXPECT_EQ(s.overlay.notice_text, "因启用炮强化/受伤减免，排行成绩无效，已拦截上传!");
  EXPECT_TRUE(qeb::jp::assist_intercept_rank_record(rt));
  EXPECT_EQ(s.overlay.notice_text, "因启用炮强化/受伤减免，本次排行成绩无效，未保存/未上传");
  // During an online battle nothing is tainted and the frame does nothing.
  {
    tovra::test::BattleStandIn battle;
    battle.match = true;
    EXPECT_FALSE(qeb::jp::assist_intercept_rank_upload(rt));
    s.assists.hud.warning_shown = false;
    qeb::jp::assist_frame_update(rt, 0);
    EXPECT_FALSE(s.assists.hud.warning_shown);
  }
  // The run ends on the field: clean again.
  qeb::jp::sf_app_HvCanvas_rank_run = 0;
  qeb::jp::sf_app_HvCanvas_scene = 3;
  qeb::jp::assist_frame_update(rt, 0);
  EXPECT_FALSE(qeb::jp::assist_intercept_rank_upload(rt));
  EXPECT_FALSE(s.assists.hud.warning_shown);
  // Only the zenny and walking assists: never tainted.
  a().zenny_rate_pct = 900;
  a().run_speed_pct = 300;
  qeb::jp::sf_app_HvCanvas_rank_run = 1;
  qeb::jp::sf_app_HvCanvas_scene = 1;
  qeb::jp::assist_frame_update(rt, 0);
  EXPECT_FALSE(qeb::jp::assist_intercept_rank_record(rt));
  qeb::jp::sf_app_HvCanvas_rank_run = 0;
}

TEST_F(BoundHooks, SecondGamesCustomScreenTaps) {
  vyr::jp::sf_app_HvCanvas_cas_cnt = vyr::jp::sf_app_HvCanvas_esc_mode = vyr::jp::sf_app_HvCanvas_mes_cnt = 0;
  vyr::jp::sf_app_HvCanvas_cus_draw = 5;
  vyr::jp::sf_app_HvCanvas_cus_cnt = 0;
  vyr::jp::sf_app_HvCanvas_cus_hand = tovra::new_int_array(rt, 10);
  *tovra::iaload(rt, vyr::jp::sf_app_HvCanvas_cus_hand, 1) = 1;
  auto tap = [this](int32_t x, int32_t y) {
    vyr::jp::sf_app_HvCanvas_key_press = 0;
    rt.tap_x = x;
    rt.tap_y = y;
    rt.tap_frames = 2;
    vyr::jp::custom_screen_touch_input(rt);
    return vyr::jp::sf_app_HvCanvas_key_press;
  };
  EXPECT_EQ(tap(25, 150), 1 << 20) << "slot 1 can be picked";
  EXPECT_EQ(vyr::jp::sf_app_HvCanvas_cus_area, 0);
  EXPECT_EQ(vyr::jp::sf_app_HvCanvas_cus_cur, 1);
  EXPECT_EQ(tap(10, 150), 0) << "slot 0 cannot";
  EXPECT_EQ(vyr::jp::sf_app_HvCanvas_cus_cur, 0);
  // Below OK: the Soul while one is free, else the re-deal while one is left.
  vyr::jp::sf_app_HvCanvas_cus_flg = 1;
  vyr::jp::sf_app_HvCanvas_soul_lock = 1;
  vyr::jp::sf_app_HvCanvas_soul_sel = 0;
  vyr::jp::sf_app_HvCanvas_redeal_cnt = 2;
  EXPECT_EQ(tap(100, 185), 1 << 20);
  EXPECT_EQ(vyr::jp::sf_app_HvCanvas_cus_area, 2);
  vyr::jp::sf_app_HvCanvas_soul_sel = 1;
  EXPECT_EQ(tap(100, 185), 1 << 20);
  EXPECT_EQ(vyr::jp::sf_app_HvCanvas_cus_area, 3);
  vyr::jp::sf_app_HvCanvas_redeal_cnt = 0;
  vyr::jp::sf_app_HvCanvas_cus_area = 1;
  EXPECT_EQ(tap(100, 185), 0);
  EXPECT_EQ(vyr::jp::sf_app_HvCanvas_cus_area, 1);
  // While the closing slide runs a tap is dropped.
  vyr::jp::sf_app_HvCanvas_cas_cnt = 3;
  EXPECT_EQ(tap(100, 160), 0);
  EXPECT_EQ(rt.tap_frames, 0);
  vyr::jp::sf_app_HvCanvas_cas_cnt = 0;
  vyr::jp::sf_app_HvCanvas_cus_flg = 0;
}

TEST_F(BoundHooks, HoldModeActsOnlyWhileF6IsHeld) {
  auto& s = tovra::host_settings();
  a().hotkey_mode = 1;
  a().master = false;
  a().damage_taken_pct = 50;
  s.assists.hotkey_down = true;
  EXPECT_EQ(qeb::jp::assist_scale_damage_taken(rt, 100), 50);
  s.assists.hotkey_down = false;
  EXPECT_EQ(qeb::jp::assist_scale_damage_taken(rt, 100), 100);
  a().hotkey_mode = 0;
  a().master = true;
  EXPECT_EQ(vyr::jp::assist_scale_damage_taken(rt, 100), 50);
}

// Records every hook that still passes the game's value through.
class PassThroughSeen : public tovra::games::HookProbe {
 public:
  PassThroughSeen() { tovra::games::set_hook_probe(this); }
  ~PassThroughSeen() override { tovra::games::set_hook_probe(nullptr); }
  bool hook(const char* build, const char* name, int64_t&) override {
    seen.push_back(std::string(build) + " " + name);
    return false;
  }
  std::vector<std::string> seen;
};

// The hooks both games' builds have alike.
#define CALL_SHARED_ASSIST_HOOKS(ns)            \
  do {                                          \
    int32_t boss = -1;                          \
    ns::assist_frame_update(rt, 0);             \
    ns::choose_continue_slot(rt, 0);            \
    ns::assist_move_intercept(rt, 0, 1, 0);     \
    ns::assist_encounter_gate(rt, 1, 2);        \
    ns::assist_spawn_wild_boss(rt, boss, 0);    \
    ns::assist_scale_custom_gauge(rt, 4);       \
    ns::assist_force_s_rank(rt);                \
    ns::assist_auto_full_hp(rt);                \
    ns::assist_scale_item_zenny(rt, 1, 0, 10);  \
    ns::custom_screen_touch_input(rt);          \
    ns::assist_scale_buster_power(rt, 0, 0, 0); \
    ns::assist_scale_enemy_zenny(rt, 1, 10);    \
    ns::assist_force_chip_drop(rt);             \
    ns::assist_always_escape(rt);               \
    ns::assist_scale_damage_taken(rt, 10);      \
  } while (0)

// Each build's table holds the assist in every assist entry once the program
// has filled it in: none is left at the pass-through it starts with, which
// would run that assist's option silently as off. (A battle room keeps each
// hook's work short.)
TEST_F(BoundHooks, EveryAssistEntryOfTheTableIsTheAssists) {
  tovra::test::BattleStandIn battle;
  battle.match = true;
  PassThroughSeen probe;
  CALL_SHARED_ASSIST_HOOKS(qeb::jp);
  qeb::jp::assist_ranking_tainted(rt);
  qeb::jp::assist_intercept_rank_record(rt);
  qeb::jp::assist_intercept_rank_upload(rt);
  qeb::jp::assist_buster_mult_active(rt);
  CALL_SHARED_ASSIST_HOOKS(vyr::jp);
  vyr::jp::assist_buster_mult(rt);
  EXPECT_EQ(probe.seen, std::vector<std::string>{});
  // The probe does see a hook that passes through: the online battle's frame
  // hook, which no engine fills in here.
  qeb::jp::pvp_frame_guarded(rt, 0);
  EXPECT_EQ(probe.seen, std::vector<std::string>{"qeb::jp pvp_frame_guarded"});
}

#undef CALL_SHARED_ASSIST_HOOKS

}  // namespace
