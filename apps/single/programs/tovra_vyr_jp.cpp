// tovra_vyr_jp: the second game's JP build.
#include "apps/single/single_game.h"
#include "games/vyr/vyr.h"

// This build's assist hooks (assist/vyr/hooks.h, one copy per build).
namespace vyr::jp {
void install_assist_hooks();
}
// This build's online battle driver (pvp/vyr/driver.h, one copy per build).
namespace vyr::jp::pvp {
void install_pvp_driver();
}
// This build's verification suites (verify/vyr/).
namespace vyr::jp::verify {
void install_self_test_suites();
void install_pvp_suites();
}

int main(int argc, char** argv) {
  tovra::SingleGameBuild build;
  build.default_jar = "assets/VyR_jp/bin/VyR.jar";
  build.default_sp = "assets/VyR_jp/sp/VyR.sp";
  build.window_title = "Delvaro QUN: Valdrenne (JP Zoduzo)";
  build.app = tovra::get_vyr_app_descriptor();
  build.online_battle = true;
  build.pvp_suites = true;
  vyr::jp::install_assist_hooks();
  vyr::jp::pvp::install_pvp_driver();
  build.assist_suite = build.autosave_suite = true;
  vyr::jp::verify::install_self_test_suites();
  vyr::jp::verify::install_pvp_suites();
  return tovra::single_main(argc, argv, build);
}
