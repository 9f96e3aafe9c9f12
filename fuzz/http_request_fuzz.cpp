// The server's request parser over everything a client may have sent,
// whole and cut at every tenth of its length (the poll loop parses after
// each read).
#include "apps/server/lib/http.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t k = 1; k <= 10; ++k) {
    tovra::server::HttpRequest req;
    const size_t n = size * k / 10;
    if (tovra::server::parse_http_request(data, n, req)) {
      (void)tovra::server::target_path(req.target);
    }
  }
  return 0;
}
