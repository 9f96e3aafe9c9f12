// Replacing a file often, inside a frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tovra::platform {

// Writes "<path>.tmp", flushes it and renames it over the file, without then
// waiting for the folder's entry to reach the disk: after a power loss the
// file holds the old bytes or the new ones, whole. Where the rename is
// refused, the file is written in place. For files written often inside a
// frame, where the previous version is as good as lost work. A symbolic
// link is written through to its target, as write_file_atomic does.
bool write_file_replacing(const std::string& path, const std::vector<uint8_t>& data);

}  // namespace tovra::platform
