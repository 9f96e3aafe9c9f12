// The server's HTTP/1.1: one request per connection, a body only by
// Content-Length, every response closes the connection. Pure functions over
// bytes and texts; the poll loop owns all I/O.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/socket.h"
#include "runtime/http_connection.h"
#include "runtime/url.h"

namespace tovra::server {

using HeaderTable = std::unordered_map<std::string, std::string>;

// The most bytes of one request, head and body: a Content-Length that
// would pass it is refused as soon as the head is in.
inline constexpr size_t kMaxRequestBytes = 262144;

struct HttpRequest {
  std::string method;
  std::string target;
  HeaderTable headers;
  std::vector<uint8_t> body;
  // A request framed in a way this server does not read (Transfer-Encoding,
  // more than one Content-Length, or one that is not a number or would take
  // the request past kMaxRequestBytes): complete once its head is, without a body, and answered
  // as bad.
  bool bad_framing = false;
  // The sender's host address bytes, set by the loop (not by the parse).
  std::string peer;
};

// True when `bytes` (everything received so far) hold one whole request,
// which is then in `out`. A request that can never parse is also false, on
// every call, so a malformed request looks like one that never completes.
// A head with Transfer-Encoding or an unusable Content-Length completes at
// once with bad_framing set: its body could never be told from the next bytes.
bool parse_http_request(const uint8_t* bytes, size_t size, HttpRequest& out);
inline bool parse_http_request(const std::string& bytes, HttpRequest& out) {
  return parse_http_request(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

// Head and body of a response; adds Content-Length unless the endpoint set
// one, and always "Connection: close".
std::string serialize_http_response(const HttpResponse& response);
const char* reason_text(int status);

// The target's path alone, in origin form.
inline std::string target_path(const std::string& target) { return url_path_no_query(target); }


// The target with some query values replaced: `replace` gets each piece's
// decoded name and raw value and returns the new raw value, or nothing to
// keep the piece as it was. Pieces keep their order.
using QueryValueRewrite = std::function<std::optional<std::string>(const std::string& name, const std::string& raw)>;
std::string rewrite_query_values(const std::string& target, const QueryValueRewrite& replace);

// Milliseconds of the steady clock.
uint64_t now_ms();

}  // namespace tovra::server
