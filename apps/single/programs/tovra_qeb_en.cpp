// tovra_qeb_en: the first game's EN build.
#include "apps/single/single_game.h"
#include "games/qeb/qeb.h"

int main(int argc, char** argv) {
  tovra::SingleGameBuild build;
  build.default_jar = "assets/QeB/bin/QeB.jar";
  build.default_sp = "assets/QeB/sp/QeB.sp";
  build.window_title = "Sorvent Zentrova: Ombrasil (EN Zoduzo)";
  build.app = tovra::get_qeb_en_app_descriptor();
  return tovra::single_main(argc, argv, build);
}
