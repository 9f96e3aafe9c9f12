// Placeholder until the real definition is merged.
#include "runtime/io/jar.h"

namespace tovra {

std::vector<uint8_t> read_jar_entry(DojaRuntime&, const std::string&) { return {}; }

}  // namespace tovra
