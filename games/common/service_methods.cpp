#include "games/common/service_methods.h"

#include "games/common/java_text.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_exception.h"

namespace tovra::games {

namespace {
constexpr const char* kString = "java/lang/String";

int32_t string_length(DojaRuntime& rt, int32_t s) { return jcall_int(rt, kString, "length", "()I", s); }
int32_t index_of(DojaRuntime& rt, int32_t s, int32_t ch, int32_t from) {
  return jcall_int(rt, kString, "indexOf", "(II)I", s, ch, from);
}
}  // namespace

int32_t HvCanvas_UrlCut(DojaRuntime& rt, int32_t text, int32_t separator) {
  const int32_t len = string_length(rt, text);
  if (len == 0 || jcall_int(rt, kString, "charAt", "(I)C", text, len - 1) != separator) {
    JavaStringBuffer sb(rt);
    text = sb.str(text).chr(separator).to_string();
  }
  int32_t count = 0;
  for (int32_t at = index_of(rt, text, separator, 0); at >= 0; at = index_of(rt, text, separator, at + 1)) ++count;
  const int32_t pieces = new_ref_array(rt, count);
  int32_t start = 0;
  int32_t i = 0;
  for (int32_t at = index_of(rt, text, separator, 0); at >= 0; at = index_of(rt, text, separator, at + 1)) {
    const int32_t piece = jcall_int(rt, kString, "substring", "(II)Ljava/lang/String;", text, start, at);
    *iaload(rt, pieces, i++) = piece;
    start = at + 1;
    java_gc(rt);
  }
  return pieces;
}

int32_t HvCanvas_ResRead(DojaRuntime& rt, int32_t url, int32_t array) {
  int32_t count = 0;
  try {
    const int32_t in = jcall_int(rt, "javax/microedition/io/Connector", "openInputStream",
                                 "(Ljava/lang/String;)Ljava/io/InputStream;", url);
    count = jcall_int(rt, "java/io/InputStream", "read", "([B)I", in, array);
  } catch (const JavaException& e) {
    JavaStringBuffer sb(rt);
    java_println(rt, sb.str(url).lit("   e:").obj(e.ref).to_string());
  }
  return count;
}

}  // namespace tovra::games
