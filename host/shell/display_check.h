// Whether a windowed start has a real display to open its window on.
#pragma once
#include <string>

namespace tovra {

// Starts SDL's video. Without DISPLAY or WAYLAND_DISPLAY, SDL falls back to
// its off-screen driver, where a window opens that nobody sees and the
// program waits for keys that never come. Empty when a real display (or a
// driver named on purpose with SDL_VIDEODRIVER, as the tests do) is in use;
// otherwise the line that says there is none and points at --headless.
std::string missing_display_line();

}  // namespace tovra
