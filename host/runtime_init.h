// Pieces of runtime initialisation that tests and the program entries share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tovra {

// The .sav overlay's place in a data directory for a build.
std::string overlay_path_in_data_dir(const std::string& data_dir, const std::string& sp_path, bool en_build);
// Whether the JAR entry "data/new/sys_mes2.dat" marks the EN build.
bool is_en_build_text(const std::vector<uint8_t>& entry);
// Whether the image (or, without its marker, the path) belongs to the second game.

}  // namespace tovra
