/*
 * Splits separator-delimited text, and reads resources and HTTP replies into arrays that the
 * caller supplies. Strings, arrays, streams and connections are all int32_t handles. Both readers
 * catch a JavaException from opening or reading and report the outcome through the returned count.
 */
#include "games/common/service_methods.h"

#include "games/common/jlib.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_exception.h"

namespace tovra::games {

int32_t HvCanvas_UrlCut(DojaRuntime& rt, int32_t text, int32_t separator) {
  const int32_t len = string_length(rt, text);
  if (len == 0 || string_char_at(rt, text, len - 1) != separator) {
    JavaStringBuffer sb(rt);
    text = sb.str(text).chr(separator).to_string();
  }
  // Counting first gives the array its exact size, and the second scan finds the same separators.
  // With ',' the text "a,,b" becomes "a,,b," and yields "a", "" and "b".
  int32_t count = 0;
  for (int32_t at = string_index_of(rt, text, separator, 0); at >= 0; at = string_index_of(rt, text, separator, at + 1)) ++count;
  const int32_t pieces = new_ref_array(rt, count);
  int32_t start = 0;
  int32_t i = 0;
  for (int32_t at = string_index_of(rt, text, separator, 0); at >= 0; at = string_index_of(rt, text, separator, at + 1)) {
    const int32_t piece = substring(rt, text, start, at);
    *iaload(rt, pieces, i++) = piece;
    start = at + 1;
    java_gc(rt);
  }
  return pieces;
}

int32_t HvCanvas_ResRead(DojaRuntime& rt, int32_t url, int32_t array) {
  int32_t count = 0;
  try {
    const int32_t in = open_input(rt, url);
    count = read_array(rt, in, array);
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
  // Zero marks a handle not yet obtained, so the catch block closes only what was opened.
  int32_t conn = 0, in = 0;
  // Encoding happens outside the try, so a JavaException thrown here reaches the caller.
  path = url_encode(rt, path);
  try {
    JavaStringBuffer url(rt);
    url.lit(script).str(path).lit("&").str(offset_part).lit("&").str(length_part).lit("&").str(check_part);
    conn = open_connection(rt, url.to_string(), int32_t{1});
    http_set_request_method(rt, conn, new_string_literal(rt, "GET"));
    http_connect(rt, conn);
    in = http_open_input(rt, conn);
    count = read_array(rt, in, dst);
    close_input(rt, in);
    http_close(rt, conn);
  } catch (const JavaException& e) {
    if (failure_label != nullptr) {
      JavaStringBuffer line(rt);
      java_println(rt, line.lit(failure_label).obj(e.ref).to_string());
    }
    try {
      if (in != 0) close_input(rt, in);
      if (conn != 0) http_close(rt, conn);
    } catch (const JavaException&) {
    }
  }
  // The count survives a failure in closing: 10 bytes read still return 10, whereas a reply of 1
  // byte returns -1.
  return count < 2 ? -1 : count;
}

}  // namespace tovra::games
