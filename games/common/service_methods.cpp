#include "games/common/service_methods.h"

#include "games/common/jlib.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_exception.h"

namespace tovra::games {

int32_t HvCanvas_UrlCut(DojaRuntime& rt, int32_t text, int32_t separator) {
  const int32_t len = string_length(rt, text);
  if (len == 0 || jcall_int(rt, kString, "charAt", "(I)C", text, len - 1) != separator) {
    JavaStringBuffer sb(rt);
    text = sb.str(text).chr(separator).to_string();
  }
  int32_t count = 0;
  for (int32_t at = string_index_of(rt, text, separator, 0); at >= 0; at = string_index_of(rt, text, separator, at + 1)) ++count;
  const int32_t pieces = new_ref_array(rt, count);
  int32_t start = 0;
  int32_t i = 0;
  for (int32_t at = string_index_of(rt, text, separator, 0); at >= 0; at = string_index_of(rt, text, separator, at + 1)) {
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

int32_t HvCanvas_DataGet(DojaRuntime& rt, const char* script, int32_t path, int32_t offset, int32_t length,
                         int32_t checkmodel, int32_t dst, const char* failure_label) {
  JavaStringBuffer q1(rt);
  const int32_t offset_part = q1.lit("offset=").num(offset).to_string();
  JavaStringBuffer q2(rt);
  const int32_t length_part = q2.lit("length=").num(length).to_string();
  JavaStringBuffer q3(rt);
  const int32_t check_part = q3.lit("checkmodel=").lit(checkmodel != 0 ? "true" : "false").to_string();
  int32_t count = 0;
  int32_t conn = 0, in = 0;
  path = jcall_int(rt, "com/nttdocomo/net/URLEncoder", "encode", "(Ljava/lang/String;)Ljava/lang/String;", path);
  try {
    JavaStringBuffer url(rt);
    url.lit(script).str(path).lit("&").str(offset_part).lit("&").str(length_part).lit("&").str(check_part);
    conn = jcall_int(rt, "javax/microedition/io/Connector", "open",
                     "(Ljava/lang/String;I)Ljavax/microedition/io/Connection;", url.to_string(), int32_t{1});
    jcall(rt, "com/nttdocomo/io/HttpConnection", "setRequestMethod", "(Ljava/lang/String;)V", conn,
          new_string_literal(rt, "GET"));
    jcall(rt, "com/nttdocomo/io/HttpConnection", "connect", "()V", conn);
    in = jcall_int(rt, "com/nttdocomo/io/HttpConnection", "openInputStream", "()Ljava/io/InputStream;", conn);
    count = jcall_int(rt, "java/io/InputStream", "read", "([B)I", in, dst);
    jcall(rt, "java/io/InputStream", "close", "()V", in);
    jcall(rt, "com/nttdocomo/io/HttpConnection", "close", "()V", conn);
  } catch (const JavaException& e) {
    if (failure_label != nullptr) {
      JavaStringBuffer line(rt);
      java_println(rt, line.lit(failure_label).obj(e.ref).to_string());
    }
    try {
      if (in != 0) jcall(rt, "java/io/InputStream", "close", "()V", in);
      if (conn != 0) jcall(rt, "com/nttdocomo/io/HttpConnection", "close", "()V", conn);
    } catch (const JavaException&) {
    }
  }
  return count < 2 ? -1 : count;
}

}  // namespace tovra::games
