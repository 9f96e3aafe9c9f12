// What the game's requests to its online service share: the isr.php
// address, the connection, the judgement of the reply's status header and
// the clean-up after a failure.
#pragma once
#include <cstdint>

#include "games/common/java_text.h"
#include "games/common/jlib.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::service_io {

using tovra::DojaRuntime;
using tovra::JavaException;
using tovra::games::JavaStringBuffer;

inline constexpr const char* kConnector = "javax/microedition/io/Connector";
inline constexpr const char* kHttp = "com/nttdocomo/io/HttpConnection";
inline constexpr const char* kIn = "java/io/InputStream";

inline int32_t literal(DojaRuntime& rt, const char* text) { return tovra::new_string_literal(rt, text); }

// srv_url + srv_dir + the isr.php query that every request of the game starts with.
inline JavaStringBuffer& isr_url(JavaStringBuffer& sb) {
  return sb.str(sf_app_HvCanvas_srv_url)
      .str(sf_app_HvCanvas_url_dir)
      .lit("salon/sreg/isr.php?uid=RYYECIKLOWCX&k=")
      .str(sf_app_HvCanvas_app_id)
      .lit("&v0=")
      .str(sf_app_HvCanvas_app_param);
}

inline int32_t open_connection(DojaRuntime& rt, int32_t url) {
  return tovra::games::open_connection(rt, url, int32_t{3}, int32_t{1});
}

// The reply's "X-HELVAR-STATUS" judged as the game judges it; -1 for "OK".
inline int32_t status_code(DojaRuntime& rt, int32_t header) {
  if (header == 0) return 200;
  auto is = [&](const char* v) {
    return tovra::games::string_compare_to(rt, header, literal(rt, v)) == 0;
  };
  if (is("NG")) return 100;
  if (is("MT")) return 150;
  if (is("OK")) return -1;
  return 255;
}

// Connects and judges the reply's status header; on "OK" opens the body
// (its stream in `in`), reads it once into buf and gives -1, else the
// verdict.
inline int32_t connect_and_read(DojaRuntime& rt, int32_t conn, int32_t buf, int32_t& in) {
  tovra::games::http_connect(rt, conn);
  const int32_t header = tovra::games::http_header_field(rt, conn, literal(rt, "X-HELVAR-STATUS"));
  const int32_t code = status_code(rt, header);
  if (code >= 0) return code;
  in = tovra::games::http_open_input(rt, conn);
  tovra::games::read_array(rt, in, buf);
  return -1;
}

// A close on a stream or connection never obtained fails, and ends the
// clean-up there.
inline bool close_ref(DojaRuntime& rt, const char* cls, int32_t ref) {
  if (ref == 0) return false;
  try {
    tovra::games::close_of(rt, cls, ref);
  } catch (const JavaException&) {
    return false;
  }
  return true;
}


}  // namespace qeb::QEB_NS::service_io
