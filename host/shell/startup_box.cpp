// The startup guard's refusal shown in a message box.
#include <SDL.h>

#include "host/shell/startup_guard.h"

namespace tovra {

void show_startup_block_box(const std::string& title, const std::string& text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

}  // namespace tovra
