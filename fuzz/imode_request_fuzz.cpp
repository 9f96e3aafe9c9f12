// The i-mode request handler as the server runs it, over a run of requests
// on one service state: the input is cut at each "\r\n\r\n\r\n" into
// requests, each parsed by the server's request parser and answered.
#include <string>

#include "apps/server/lib/http.h"
#include "net/service_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovra::ServiceState service;
  service.fill_npc_ranking();
  service.server_file_form = true;
  service.refuse_unstored_saves = true;
  service.max_accounts = 16;
  const std::string all(reinterpret_cast<const char*>(data), size);
  size_t pos = 0;
  for (int n = 0; n < 16 && pos < all.size(); ++n) {
    size_t end = all.find("\r\n\r\n\r\n", pos);
    if (end == std::string::npos) end = all.size();
    const std::string piece = all.substr(pos, end - pos) + "\r\n\r\n";
    pos = end + 6;
    tovra::server::HttpRequest request;
    if (!tovra::server::parse_http_request(piece, request) || request.bad_framing) continue;
    tovra::HttpResponse r =
        service.handle_request(request.method, request.target, request.headers, request.body, nullptr);
    if (r.status != 200 || r.body.size() > 2 + tovra::kMaxLoadLength + 1024) __builtin_trap();
    std::lock_guard<std::mutex> lock(service.mutex);
    if (service.accounts.size() > 16) __builtin_trap();
  }
  return 0;
}
