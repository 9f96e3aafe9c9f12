// Zip-entry lookup over the game's JAR file and over archives in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/peers.h"

namespace tovra {

class DojaRuntime;

// The largest entry the lookup produces: a deflated entry that would inflate
// further is cut there, as a damaged stream is. The phones' whole JAR files
// were a few hundred kilobytes.
inline constexpr uint64_t kMaxJarEntryBytes = 16u << 20;
// A JAR file larger than this is not read at all (as if it could not be opened).
inline constexpr uint64_t kMaxJarFileBytes = 64u << 20;

// The entry's bytes from the runtime's JAR file; empty when the file cannot
// be opened or the entry is not found.
std::vector<uint8_t> read_jar_entry(DojaRuntime& rt, const std::string& name);
// Finds an entry in an archive held in memory and stores its bytes in the
// stream; false (stream untouched) when not found.
bool jar_inflate_entry(const uint8_t* archive, size_t size, const std::string& name, StreamData& stream);

}  // namespace tovra
