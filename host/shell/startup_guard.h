// The startup guard with the game programs' message box.
#pragma once
#include <string>

#include "startup/startup_guard.h"

namespace tovra {

// An SDL error message box without a parent window.
void show_startup_block_box(const std::string& title, const std::string& text);

}  // namespace tovra
