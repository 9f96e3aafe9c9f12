// Replacing a file often, inside a frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tovra::platform {

// As write_file_atomic with the bytes flushed before the rename, without then
// waiting for the folder's entry to reach the disk: after a power loss the
// file holds the old bytes or the new ones, whole. For files written often
// inside a frame, where the previous version is as good as lost work.
bool write_file_replacing(const std::string& path, const std::vector<uint8_t>& data);

}  // namespace tovra::platform
