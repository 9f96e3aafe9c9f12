// tovra_vyr_jp: the second game's JP build.
#include "apps/single/single_game.h"
#include "assist/vyr/hooks.h"
#include "games/vyr/vyr.h"
#include "pvp/common/run_mode.h"
#include "pvp/vyr/install.h"
#include "verify/vyr/install.h"

// Fills in this build's paths, title, descriptor and battle callbacks, installs the matching
// hooks, driver and suites, and then runs single_main.
int main(int argc, char** argv) {
  tovra::SingleGameBuild build;
  build.default_jar = "assets/VyR_jp/bin/VyR.jar";
  build.default_sp = "assets/VyR_jp/sp/VyR.sp";
  build.window_title = "Delvaro QUN: Valdrenne (JP Zoduzo)";
  build.app = tovra::get_vyr_app_descriptor();
  build.online_battle = true;
  build.set_pvp_auto_bot = tovra::pvp::set_auto_bot;
  build.set_pvp_suites_driving = tovra::pvp::set_suites_driving;
  // This flag lets --pvp-self-test through, so it belongs together with the install_pvp_suites
  // call below.
  build.pvp_suites = true;
  vyr::jp::install_assist_hooks();
  vyr::jp::pvp::install_pvp_driver();
  build.assist_suite = build.autosave_suite = true;
  vyr::jp::verify::install_self_test_suites();
  vyr::jp::verify::install_pvp_suites();
  return tovra::single_main(argc, argv, build);
}
