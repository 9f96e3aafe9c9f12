// Where MediaManager.getSound reads "resource:///" names from.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tovra {

class DojaRuntime;

using SoundResourceReader = std::vector<uint8_t> (*)(DojaRuntime&, const std::string&);
// Replaces the reader (the game's JAR by default); null restores the JAR.
void set_sound_resource_reader(SoundResourceReader reader);

}  // namespace tovra
