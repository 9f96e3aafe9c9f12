// tovra_collection: both games, every build, with a launcher.
#include "games/qeb/qeb.h"
#include "games/vyr/vyr.h"
#include "host/shell/collection.h"

// Each build's online battle driver (pvp/qeb/driver.h, one copy per build).
namespace qeb::jp::pvp {
void install_pvp_driver();
}
namespace qeb::en::pvp {
void install_pvp_driver();
}
namespace vyr::jp::pvp {
void install_pvp_driver();
}
namespace vyr::en::pvp {
void install_pvp_driver();
}

int main(int argc, char** argv) {
  tovra::BuildDescriptors builds;
  builds.qeb_jp = tovra::get_qeb_app_descriptor();
  builds.qeb_en = tovra::get_qeb_en_app_descriptor();
  builds.vyr_jp = tovra::get_vyr_app_descriptor();
  builds.vyr_en = tovra::get_vyr_en_app_descriptor();
  qeb::jp::pvp::install_pvp_driver();
  qeb::en::pvp::install_pvp_driver();
  vyr::jp::pvp::install_pvp_driver();
  vyr::en::pvp::install_pvp_driver();
  return tovra::collection_main(argc, argv, builds);
}
