// tovra_collection: both games, every build, with a launcher.
#include "apps/collection/lib/options.h"
#include "assist/qeb/hooks.h"
#include "assist/vyr/hooks.h"
#include "games/qeb/qeb.h"
#include "games/vyr/vyr.h"
#include "pvp/qeb/install.h"
#include "pvp/vyr/install.h"

int main(int argc, char** argv) {
  // Owned by this frame and passed on by reference, so it stays alive for the whole run.
  tovra::BuildDescriptors builds;
  builds.qeb_jp = tovra::get_qeb_app_descriptor();
  builds.qeb_en = tovra::get_qeb_en_app_descriptor();
  builds.vyr_jp = tovra::get_vyr_app_descriptor();
  builds.vyr_en = tovra::get_vyr_en_app_descriptor();
  // Each build has its own namespace and so its own pair of installs. They all finish before
  // collection_main, and therefore before its startup guard and option reading.
  qeb::jp::install_assist_hooks();
  qeb::jp::pvp::install_pvp_driver();
  qeb::en::install_assist_hooks();
  qeb::en::pvp::install_pvp_driver();
  vyr::jp::install_assist_hooks();
  vyr::jp::pvp::install_pvp_driver();
  vyr::en::install_assist_hooks();
  vyr::en::pvp::install_pvp_driver();
  return tovra::collection_main(argc, argv, builds);
}
