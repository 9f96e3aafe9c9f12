// The second game's JP build on the generated cartridge: the boss radar names
// the wild boss of a map from the game's own data blocks (block 31's groups,
// block 29's Shift_JIS names).
#include <gtest/gtest.h>

#include <string>

#define VYR_BUILD_EN 0
#include "games/vyr/hooks.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "host/config/host_settings.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "tools/fixtures/vyr_cartridge.h"

namespace {

namespace cart = tovra::fixtures::vyr_cartridge;

TEST(VyrCartridgeRadar, NamesTheMapsBossFromTheGamesData) {
  tovra::DojaRuntime rt;
  const std::string dir = std::string(TOVRA_BINARY_DIR) + "/cartridges/vyr/installed/assets/VyR_jp";
  rt.jar_path = dir + "/bin/VyR.jar";
  rt.sp_path = dir + "/sp/VyR.sp";
  ASSERT_TRUE(tovra::platform::read_file(rt.sp_path, rt.scratchpad));
  rt.data_offset = 0;
  tovra::create_standard_objects(rt);
  vyr::jp::restore_game_statics(tovra::StaticsSnapshot(vyr::jp::kStaticSlotCount, 0));
  vyr::jp::HvCanvas::clinit(rt);
  vyr::jp::HvCanvas::SysLoad(rt);
  tovra::AssistSettings& a = tovra::host_settings().assists.options;
  a.reset();
  a.show_ex_boss = 2;
  a.ex_boss_tier = 3;
  // Map 12 has boss 2 (from chapter 4) in this game only; its SP form is
  // group 311.
  vyr::jp::sf_app_HvCanvas_scene = 3;
  vyr::jp::sf_app_HvCanvas_map_no = 12;
  vyr::jp::sf_app_HvCanvas_episode_no = 0;
  std::string name;
  for (int32_t k = 1; k <= 3 && name.empty(); ++k) {
    const int32_t v = cart::enemy_group_word(311, k);
    if (v != 0) name = cart::enemy_name(v & 0xFF);
  }
  ASSERT_FALSE(name.empty());
  vyr::jp::assist_frame_update(rt, 0);
  const tovra::HostSettings& s = tovra::host_settings();
  EXPECT_EQ(s.assists.hud.status_text, "EX: " + name + " [可遇]");
  EXPECT_EQ(s.assists.hud.status_colour, 0xFFFFD874u);
  a.reset();
}

}  // namespace
