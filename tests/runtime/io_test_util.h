// Calling the stream, Connector, JarInflater and HttpConnection rows the way
// translated code does.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/dispatch.h"
#include "runtime/doja_runtime.h"

namespace tovra::testing_util {

// References travel as ints in 64-bit slots; 0 is null.
inline uint64_t ref_slot(int32_t ref) { return slot_from_int(ref); }

// Takes at most 8 arguments. The slots are padded with zeros to 8, but the row is told the real
// count.
inline uint64_t call(DojaRuntime& rt, const char* cls, const char* method, const char* desc,
                     std::initializer_list<uint64_t> args = {}) {
  std::vector<uint64_t> a(args);
  a.resize(8, 0);
  // A pattern no test expects, so a row that leaves its result slot unwritten is noticed.
  uint64_t out = 0xDEADBEEFDEADBEEFULL;
  invoke_native(rt, &out, cls, method, desc, a.data(), static_cast<int>(args.size()));
  return out;
}

// For int and reference results. Use call to see the whole 64-bit slot, such as a long or the high
// half of an int.
inline int32_t call_int(DojaRuntime& rt, const char* cls, const char* method, const char* desc,
                        std::initializer_list<uint64_t> args = {}) {
  return slot_int(call(rt, cls, method, desc, args));
}

inline int32_t str(DojaRuntime& rt, const std::string& s) { return new_string(rt, s); }

inline int32_t open_in(DojaRuntime& rt, const std::string& url) {
  return call_int(rt, "javax/microedition/io/Connector", "openInputStream",
                  "(Ljava/lang/String;)Ljava/io/InputStream;", {ref_slot(str(rt, url))});
}
inline int32_t open_out(DojaRuntime& rt, const std::string& url) {
  return call_int(rt, "javax/microedition/io/Connector", "openOutputStream",
                  "(Ljava/lang/String;)Ljava/io/OutputStream;", {ref_slot(str(rt, url))});
}

// Gives the whole contents whatever the position, so bytes already read are included. A record
// without a stream gives an empty vector too; check the object's kind to tell the two apart.
inline std::vector<uint8_t> stream_bytes(DojaRuntime& rt, int32_t ref) {
  auto& s = rt.get(ref).stream;
  return s ? s->bytes : std::vector<uint8_t>{};
}

inline int32_t byte_array(DojaRuntime& rt, const std::vector<uint8_t>& b) {
  return new_byte_array_from(rt, b.data(), b.size());
}
inline std::vector<uint8_t> array_bytes(DojaRuntime& rt, int32_t ref) {
  const auto& b = rt.get(ref).bytes;
  return std::vector<uint8_t>(b.begin(), b.end());
}

}  // namespace tovra::testing_util
