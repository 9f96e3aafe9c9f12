// The settings overlay drawn over the picture.
#pragma once

namespace tovra {

// Drawn over the picture while the menu is open.
void draw_settings_menu();

}  // namespace tovra
