// The one blocking HTTP/1.1 client of the program: one request per
// connection, "Connection: close", read until the peer closes or goes quiet.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/http_connection.h"

namespace tovra {

// Default port of a server address that names none.
inline constexpr uint16_t kDefaultServerPort = 8765;

// Sends `method` on `target` (a URL or request target; only its path and
// query are sent) to the server named by `server` ("host[:port]", a scheme
// and a path are allowed and ignored). Every single wait (connect, each send,
// each receive) is bounded by timeout_ms. True when an answer with a positive
// status was read into `response`; every failure is false.
bool http_request(const std::string& server, const std::string& method, const std::string& target,
                  const std::unordered_map<std::string, std::string>& headers, const std::vector<uint8_t>& body,
                  HttpResponse& response, int32_t timeout_ms);

// Parses a received answer (status line, headers, body after the blank
// line); false when it is shorter than 12 bytes or has no blank line (then
// `response` is unchanged) or when its status is not positive.
bool parse_http_answer(const std::vector<uint8_t>& received, HttpResponse& response);

}  // namespace tovra
