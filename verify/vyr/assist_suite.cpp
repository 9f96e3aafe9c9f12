// The second game's assist suite: inside a running build, every assist
// option changes the game exactly where it should, and no option acts during
// an online battle. The first failed check ends the run.
#include "games/vyr/build.h"

#include <cstdio>
#include <string>

#include "assist/vyr/binding.h"
#include "games/vyr/hooks.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "host/config/host_settings.h"
#include "runtime/self_test_run.h"
#include "runtime/doja_runtime.h"
#include "runtime/self_test_fault.h"
#include "verify/vyr/assist_suite_run.h"
#include "verify/vyr/install.h"

namespace vyr::VYR_NS::verify {

void run_autosave_suite(tovra::DojaRuntime& rt, int32_t canvas);

namespace {

using tovra::DojaRuntime;
using Hooks = assist_binding::Hooks;

// The user's assist settings, put back on every way out of the suite: a
// suite run never writes the settings file, and none of its values outlives
// the checks.
struct UserSettings {
  DojaRuntime* rt = nullptr;
  tovra::AssistSettings assist;
  bool held = false;
  void hold(DojaRuntime& r) {
    rt = &r;
    assist = tovra::get_assist_settings(r);
    held = true;
  }
  void put_back() {
    if (!held) return;
    rt->set_pvp_active(false);
    tovra::get_assist_settings(*rt) = assist;
    held = false;
  }
};
UserSettings g_user;

constexpr const char* kFailTag = "[AssistSelfTest FAIL] ";

void assist_test_check(DojaRuntime& rt, bool ok, const char* text) {
  if (ok) return;
  g_user.put_back();
  fail_suite_run(rt, kFailTag, text);
}

int32_t& power(DojaRuntime& rt, int32_t ata) { return *tovra::field_i32(rt, ata, 10); }
int32_t ata(DojaRuntime& rt, int32_t i) { return *tovra::iaload(rt, sf_app_HvCanvas_ata, i); }

void checks(DojaRuntime& rt, int32_t canvas) {
  tovra::AssistSettings& a = tovra::get_assist_settings(rt);
  auto check = [&rt](bool ok, const char* text) { assist_test_check(rt, ok, text); };

  // A battle as a random encounter builds it.
  HvCanvas::ImgLoad(rt, 0);
  HvCanvas::MoveCntSet(rt, canvas);
  HvCanvas::MapLoad(rt, canvas, 0, 0);
  sf_app_HvCanvas_teki_pt = 0;
  sf_app_HvCanvas_boss_flg = 0;
  sf_app_HvCanvas_ivent_flg = -1;
  HvCanvas::BattleInit(rt, canvas, 0);

  if (tovra::self_test_fault(rt, tovra::kFaultSuiteThrow)) throw tovra::JavaException(1, "iaload", 30, 30);
  check(sf_app_HvCanvas_ata > 0 && tovra::array_length(rt, sf_app_HvCanvas_ata) >= 1,
        "sf_app_HvCanvas_ata initialized");
  const int32_t atk0 = ata(rt, 0);
  check(atk0 > 0, "atk[0] valid");

  sf_app_HvCanvas_ata_lv = 2;
  sf_app_HvCanvas_ata_add = 0;
  HvCanvas::AtaSet(rt, atk0, 0, 2, 1, 0, 0);
  const int32_t base = power(rt, atk0);
  check(base > 1, "base buster power >= 2 with ata_lv=2");
  a.buster_mult = 100;
  HvCanvas::AtaSet(rt, atk0, 0, 2, 1, 0, 0);
  check(power(rt, atk0) == base * 100, "buster_mult=100 gives 100x damage");
  a.buster_mult = 250;
  HvCanvas::AtaSet(rt, atk0, 0, 2, 1, 0, 0);
  check(power(rt, atk0) == base * 250, "custom buster_mult=250 gives 250x damage");
  const int32_t atk1 = ata(rt, 1);
  check(atk1 > 0, "atk[1] valid");
  power(rt, atk1) = 10;
  HvCanvas::AtaSet(rt, atk1, 0, 2, 1, 0, 1);
  check(power(rt, atk1) == 10, "enemy attack not boosted");

  check(sf_app_HvCanvas_delv > 0, "sf_app_HvCanvas_delv initialized");
  sf_app_HvCanvas_max_hp = 500;
  sf_app_Delv_hp = 500;
  sf_app_Delv_muteki_cnt = 0;
  sf_app_Delv_barrier_hp = 0;
  sf_app_HvCanvas_soul_form = 0;
  sf_app_Delv_foot_jou = 0;
  sf_app_HvCanvas_end_cnt = 0;
  a.damage_taken_pct = 40;
  int32_t hit = HvCanvas::Delv_Hit(rt, sf_app_HvCanvas_delv, 0, 100, 0);
  check(hit == 1 && sf_app_Delv_hp == 460, "damage_taken_pct=40 scales 100 -> 40");
  a.damage_taken_pct = 0;
  hit = HvCanvas::Delv_Hit(rt, sf_app_HvCanvas_delv, 0, 100, 0);
  check(hit == 0 && sf_app_Delv_hp == 460, "damage_taken_pct=0 grants invincibility");

  a.encounter_rate_pct = 0;
  sf_app_HvCanvas_move_cnt = 999;
  bool met = assist_encounter_gate(rt, 10, 999);
  check(!met && sf_app_HvCanvas_move_cnt == 0, "encounter_rate_pct=0 blocks encounters and locks move_cnt to 0");
  a.encounter_rate_pct = 100;
  check(!assist_encounter_gate(rt, 10, sf_app_HvCanvas_move_cnt),
        "disabling no-encounter does not immediately trigger encounter");
  a.encounter_rate_pct = 10000;
  check(assist_encounter_gate(rt, 800, 1), "encounter_rate_pct=10000 triggers on step 1");
  a.encounter_rate_pct = 100;
  a.wild_boss_only = true;
  sf_app_HvCanvas_map_no = 0;
  sf_app_HvCanvas_move_cnt = 999;
  met = assist_encounter_gate(rt, 10, 999);
  check(!met && sf_app_HvCanvas_move_cnt == 0,
        "wild_boss_only suppresses non-boss map encounters and locks move_cnt to 0");
  sf_app_HvCanvas_map_no = 1;
  check(assist_encounter_gate(rt, 10, 999), "wild_boss_only allows boss map encounters");

  int32_t group = -1;
  a.ex_boss_tier = 3;
  assist_spawn_wild_boss(rt, group, 5);
  check(group == 0 && sf_app_HvCanvas_teki_pt == 303, "wild_boss_only + ex_boss_tier=3 spawns SP boss");
  sf_app_HvCanvas_scene = 3;
  a.show_ex_boss = 1;
  assist_frame_update(rt, canvas);
  const std::string name = Hooks::resolve_boss_name(rt, 303, 0);
  std::printf("[AssistSelfTest] Resolved boss name (teki_pt=303): %s\n", name.c_str());
  check(!name.empty() && name != "Boss#0", "assist_resolve_boss_name resolves localized boss name");

  check(*tovra::iaload(rt, sf_app_HvCanvas_ene, 0) > 0, "ene[0] valid");
  a.zenny_rate_pct = 100;
  const int32_t x = assist_scale_enemy_zenny(rt, 1, 120);
  a.zenny_rate_pct = 500;
  const int32_t y = assist_scale_enemy_zenny(rt, 1, 120);
  check(x == 120 && y == 600, "zenny_rate_pct=500 scales Ene.Get(1) 5x");
  sf_app_HvCanvas_zenny = 1000;
  sf_app_HvCanvas_scene = 3;
  HvCanvas::GetItem(rt, 1, 0, 100);
  check(sf_app_HvCanvas_zenny == 1500, "GetItem scales Zenny 5x outside BattleMain");
  sf_app_HvCanvas_scene = 1;
  HvCanvas::GetItem(rt, 1, 0, 100);
  check(sf_app_HvCanvas_zenny == 1600, "GetItem does NOT double-scale Zenny inside BattleMain");

  a.run_speed_pct = 200;
  {
    const int32_t mx = sf_app_HvCanvas_map_x, my = sf_app_HvCanvas_map_y, sp = sf_app_HvCanvas_map_sp;
    assist_move_intercept(rt, canvas, 1, 0);
    check(sf_app_HvCanvas_map_x == mx && sf_app_HvCanvas_map_y == my && sf_app_HvCanvas_map_sp == sp &&
              !Hooks::passthrough,
          "MoveChack intercept restores map_x/map_y/map_sp and passthrough flag");
  }
  const int32_t tiles = sf_app_HvCanvas_map_dat;
  if (tiles > 0 && tovra::array_length(rt, tiles) > 51) {
    // One warp tile beside the player, in the way of a fast walk.
    int32_t* t = tovra::iaload(rt, tiles, 49);
    const int32_t k49 = t[0], k50 = t[1], k51 = t[2], warp = sf_app_HvCanvas_warp_flg;
    const int32_t mx = sf_app_HvCanvas_map_x, my = sf_app_HvCanvas_map_y, sp = sf_app_HvCanvas_map_sp;
    t[0] = 1;
    t[1] = 7;
    t[2] = 1;
    sf_app_HvCanvas_warp_flg = 0;
    sf_app_HvCanvas_map_x = 64;
    sf_app_HvCanvas_map_y = 67;
    sf_app_HvCanvas_map_sp = 5;
    Hooks::walk_carry = 0;
    a.run_speed_pct = 500;
    const int32_t v = assist_move_intercept(rt, canvas, 1, 0);
    const int32_t at = ((sf_app_HvCanvas_map_x + v) % 30 + 30) % 30;
    t = tovra::iaload(rt, tiles, 49);
    t[0] = k49;
    t[1] = k50;
    t[2] = k51;
    sf_app_HvCanvas_warp_flg = warp;
    sf_app_HvCanvas_map_x = mx;
    sf_app_HvCanvas_map_y = my;
    sf_app_HvCanvas_map_sp = sp;
    check(v >= 1 && v <= 24 && at >= 9 && at <= 21,
          "run_speed_pct=500 stops inside warp trigger zone instead of overshooting");
  }

  a.auto_full_hp = true;
  sf_app_HvCanvas_over_flg = 0;
  sf_app_HvCanvas_max_hp = 500;
  sf_app_Delv_hp = 123;
  sf_app_HvCanvas_now_hp = 123;
  sf_app_HvCanvas_scene = 1;
  assist_auto_full_hp(rt);
  check(sf_app_Delv_hp == 123, "auto_full_hp does NOT heal mid-wave when scene==1");
  sf_app_HvCanvas_scene = 3;
  assist_auto_full_hp(rt);
  check(sf_app_Delv_hp == 500 && sf_app_HvCanvas_now_hp == 500, "auto_full_hp heals when battle ends");

  a.always_escape = true;
  check(HvCanvas::EscCh(rt, canvas) == 1, "always_escape forces EscCh() == 1");
  a.custom_gauge_pct = 500;
  sf_app_HvCanvas_cus_gage = 10;
  Hooks::gauge = tovra::assist::GaugeCarry{0, 10};
  check(assist_scale_custom_gauge(rt, 1) == 5, "custom_gauge_pct=500 scales step 1 -> 5");
  a.drop_rank_mode = 2;
  check(assist_force_chip_drop(rt), "drop_rank_mode=2 forces chip drop");
  check(HvCanvas::BattleRank(rt, canvas) == 11, "drop_rank_mode=2 forces S-Rank (11)");

  a.buster_mult = 999;
  a.damage_taken_pct = 0;
  a.encounter_rate_pct = 0;
  a.wild_boss_only = true;
  a.zenny_rate_pct = 1000;
  a.run_speed_pct = 500;
  a.auto_full_hp = true;
  a.always_escape = true;
  a.custom_gauge_pct = 1000;
  a.drop_rank_mode = 2;
  rt.set_pvp_active(true);
  check(assist_scale_damage_taken(rt, 100) == 100, "PvP isolates Delv damage");
  check(!assist_always_escape(rt), "PvP isolates EscCh");
  check(!assist_force_chip_drop(rt), "PvP isolates chip drop");
  check(!assist_force_s_rank(rt), "PvP isolates S-Rank");
  check(assist_scale_custom_gauge(rt, 1) == 1, "PvP isolates custom gauge");
  check(assist_scale_enemy_zenny(rt, 1, 100) == 100, "PvP isolates Ene.Get zenny");
  check(assist_scale_item_zenny(rt, 1, 0, 100) == 100, "PvP isolates GetItem zenny");
  check(assist_move_intercept(rt, canvas, 1, 0) == -1, "PvP isolates MoveChack");
  HvCanvas::AtaSet(rt, atk0, 0, 2, 1, 0, 0);
  check(power(rt, atk0) == base, "PvP isolates Buster power");
  rt.set_pvp_active(false);
}

void run_assist_suite(DojaRuntime& rt, int32_t canvas) {
  if (!tovra::enter_self_test(rt)) return;
  std::printf("[AssistSelfTest] Running comprehensive QoL/Assist verification suite...\n");
  g_user.hold(rt);
  tovra::AssistSettings& a = tovra::get_assist_settings(rt);
  a.reset();
  a.master = true;
  a.hotkey_mode = 0;
  guard_suite_checks(rt, kFailTag, [&] { checks(rt, canvas); }, [] { g_user.put_back(); });
  g_user.put_back();
  std::printf("[AssistSelfTest] ALL CHECKS PASSED!\n");
  tovra::finish_self_test(rt, 0);
}

}  // namespace

void install_self_test_suites() {
  hooks.assist_self_test = run_assist_suite;
  hooks.autosave_self_test = run_autosave_suite;
}

}  // namespace vyr::VYR_NS::verify
