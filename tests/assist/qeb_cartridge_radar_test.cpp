// The first game's JP build on the generated cartridge: the boss radar names
// the wild boss of the map from the game's own data blocks (the group's first
// enemy in block 31, its name in block 29), and the name is read once.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#define QEB_BUILD_EN 0
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "host/config/host_settings.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "tools/fixtures/qeb_cartridge.h"

namespace {

namespace cart = tovra::fixtures::qeb_cartridge;

// The name the cartridge gives the first enemy of a group.
std::string first_enemy_name(int32_t group) {
  for (int32_t k = 1; k <= 3; ++k) {
    const int32_t v = cart::enemy_group_word(group, k);
    if (v == 0) continue;
    char buf[16];
    std::snprintf(buf, sizeof buf, "ENEMY%03d", v & 0xFF);
    return buf;
  }
  return "";
}

TEST(QebCartridgeRadar, NamesTheMapsBossFromTheGamesData) {
  tovra::DojaRuntime rt;
  const std::string dir = std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/installed/assets/QeB_jp";
  rt.jar_path = dir + "/bin/QeB.jar";
  rt.sp_path = dir + "/sp/QeB.sp";
  ASSERT_TRUE(tovra::platform::read_file(rt.sp_path, rt.scratchpad));
  rt.data_offset = 0;
  tovra::create_standard_objects(rt);
  qeb::jp::restore_game_statics(tovra::StaticsSnapshot(qeb::jp::kStaticSlotCount, 0));
  qeb::jp::HvCanvas::clinit(rt);
  qeb::jp::HvCanvas::SysLoad(rt);
  tovra::AssistSettings& a = tovra::host_settings().assists.options;
  a.reset();
  a.show_ex_boss = 1;
  // Map 3's boss is boss 2, from chapter 4; ex_lv[2] = 1 asks for form 1.
  qeb::jp::sf_app_HvCanvas_scene = 3;
  qeb::jp::sf_app_HvCanvas_map_no = 3;
  qeb::jp::sf_app_HvCanvas_chap_no = 1;
  if (qeb::jp::sf_app_HvCanvas_ev_flg12 <= 0) qeb::jp::sf_app_HvCanvas_ev_flg12 = tovra::new_int_array(rt, 12);
  *tovra::iaload(rt, qeb::jp::sf_app_HvCanvas_ev_flg12, 2) = 1;
  const std::string name = first_enemy_name(300 + 4 * 2 + 1);
  ASSERT_FALSE(name.empty());
  qeb::jp::assist_frame_update(rt, 0);
  const tovra::HostSettings& s = tovra::host_settings();
  EXPECT_EQ(s.assists.hud.status_text, "EX: " + name + " (第4章解锁)");
  EXPECT_EQ(s.assists.hud.status_colour, 0xFFD0A870u);
  // The next frames take the name from the cache: no stream is opened.
  const uint64_t objects = rt.object_count();
  qeb::jp::assist_frame_update(rt, 0);
  EXPECT_EQ(rt.object_count(), objects);
  EXPECT_EQ(s.assists.hud.status_text, "EX: " + name + " (第4章解锁)");
  // Stealth on a map without a boss; off the net map no line.
  a.wild_boss_only = true;
  qeb::jp::sf_app_HvCanvas_map_no = 0;
  qeb::jp::assist_frame_update(rt, 0);
  EXPECT_EQ(s.assists.hud.status_text, "潜行中: 本区无野生Boss");
  qeb::jp::sf_app_HvCanvas_scene = 5;
  qeb::jp::assist_frame_update(rt, 0);
  EXPECT_EQ(s.assists.hud.status_text, "");
  a.reset();
}

}  // namespace
