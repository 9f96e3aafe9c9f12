// The system's fonts folder and the font files in it.
#pragma once
#include <string>

namespace tovra::platform {

// The system's fonts folder: the "Fonts" folder under WINDIR when that
// variable is set and not empty, else /usr/share/fonts.
std::string fonts_dir();

// Path of the font file called `name` in the system's fonts folder, or empty
// when there is none. A Windows fonts folder is flat: its entry of that name.
// /usr/share/fonts is a tree: its files are searched at every depth, names
// compared without case, the first path in byte order winning; and the few
// Windows font files the program asks for by name are served there by the
// system font that fills the same role (see the table in the source).
std::string find_system_font(const std::string& name);

}  // namespace tovra::platform
