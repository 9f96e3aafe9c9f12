// The second game's online battle driver, one copy per build.
#pragma once

// Each makes the game's main loop call its build's driver.
namespace vyr::jp::pvp {
void install_pvp_driver();
}
namespace vyr::en::pvp {
void install_pvp_driver();
}
