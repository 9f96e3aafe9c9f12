// Replacing a file often, inside a frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tovra::platform {

// Whether a replace may land on `target` (a path write_target gave): true
// when nothing is there or a regular file that may be written is. Anything
// else (a folder, a FIFO, a device, a socket) is never replaced, by
// write_file_atomic and write_file_replacing alike: false, with errno
// EISDIR for a folder and EINVAL for the others. Nor is a file made
// read-only, though its folder would let a rename replace it: one with no
// write bit at all (as root too) or one the process may not write gives
// false with errno EACCES (or the reason the system gives, EROFS on a
// read-only mount).
bool replaceable_file(const std::string& target);
// Why a write of `path` failed with `error`, as a line says it:
// kNotRegularFile when what stands there (links followed) is neither a
// regular file nor a folder, else the system's text for the error.
std::string write_failure_reason(const std::string& path, int error);

// Writes "<path>.tmp<pid>", flushes it and renames it over the file, without then
// waiting for the folder's entry to reach the disk: after a power loss the
// file holds the old bytes or the new ones, whole. Where the rename is
// refused, the file is written in place. For files written often inside a
// frame, where the previous version is as good as lost work. A symbolic
// link is written through to its target, as write_file_atomic does, and a
// target that is no regular file is left as it is.
bool write_file_replacing(const std::string& path, const std::vector<uint8_t>& data);

}  // namespace tovra::platform
