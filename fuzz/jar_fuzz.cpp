// Zip-entry lookup over an archive in memory, for the name of the first
// local header and for one that no entry has, and the start's check of the
// archive's directory.
#include <string>

#include "runtime/io/jar.h"
#include "runtime/peers.h"

namespace {

std::string first_name(const uint8_t* d, size_t size) {
  if (size < 30) return "a";
  const size_t n = static_cast<size_t>(d[26]) | static_cast<size_t>(d[27]) << 8;
  if (30 + n > size) return "a";
  return std::string(reinterpret_cast<const char*>(d + 30), n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovra::StreamData s;
  const std::string name = first_name(data, size);
  if (tovra::jar_inflate_entry(data, size, name, s) && s.bytes.size() > tovra::kMaxJarEntryBytes) __builtin_trap();
  tovra::jar_inflate_entry(data, size, "/" + name, s);
  tovra::jar_inflate_entry(data, size, "no/such/entry", s);
  (void)tovra::jar_archive_problem(data, size);
  return 0;
}
