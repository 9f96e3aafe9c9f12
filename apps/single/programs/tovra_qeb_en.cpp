// tovra_qeb_en: the first game's EN build.
#include "apps/single/single_game.h"
#include "assist/qeb/hooks.h"
#include "games/qeb/qeb.h"
#include "pvp/common/run_mode.h"
#include "pvp/qeb/install.h"
#include "verify/qeb/install.h"

// Describes this build in a SingleGameBuild, installs its hooks, battle driver and suites, and
// leaves the rest to single_main, whose result is the exit code.
int main(int argc, char** argv) {
  tovra::SingleGameBuild build;
  build.default_jar = "assets/QeB/bin/QeB.jar";
  build.default_sp = "assets/QeB/sp/QeB.sp";
  build.window_title = "Sorvent Zentrova: Ombrasil (EN Zoduzo)";
  build.app = tovra::get_qeb_en_app_descriptor();
  build.online_battle = true;
  build.set_pvp_auto_bot = tovra::pvp::set_auto_bot;
  build.set_pvp_suites_driving = tovra::pvp::set_suites_driving;
  build.pvp_suites = true;
  qeb::en::install_assist_hooks();
  qeb::en::pvp::install_pvp_driver();
  // single_main trusts these flags when it accepts a self-test switch, so they must match the
  // install calls.
  build.assist_suite = build.autosave_suite = true;
  qeb::en::verify::install_self_test_suites();
  qeb::en::verify::install_pvp_suites();
  return tovra::single_main(argc, argv, build);
}
