/*
 * Starts SDL's video part unless it already runs, then judges the driver SDL settled on. An empty
 * answer leaves video running for the window to come; an unseen driver is given up again before
 * the error line is returned.
 */
#include "host/shell/display_check.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace tovra {

namespace {

// An unset or empty variable counts as no choice; letter case is ignored.
bool named_on_purpose(const char* driver) {
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  return wanted && *wanted && driver && SDL_strcasecmp(wanted, driver) == 0;
}

// Drivers that open no window anyone can see.
bool is_unseen_driver(const char* driver) {
  return driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0 ||
                    SDL_strcasecmp(driver, "evdev") == 0);
}

}  // namespace

std::string missing_display_line() {
  const char* const hint =
      "; run with --headless to play without a window, or start it where a display is (set DISPLAY or "
      "WAYLAND_DISPLAY)";
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return std::string("No display to open a window on: ") + SDL_GetError() + hint;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || (is_unseen_driver(driver) && !named_on_purpose(driver))) {
    // Copied before the video part is quit, as the name belongs to SDL's driver.
    const std::string name = driver ? driver : "none";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return "No display to open a window on: SDL found only its '" + name + "' video driver" + hint;
  }
  return "";
}

}  // namespace tovra
