// The one blocking HTTP/1.1 client of the program: one request per
// connection, "Connection: close", read until the peer closes or goes quiet,
// never past a size cap or an overall deadline.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/http_connection.h"
#include "runtime/url.h"

namespace tovra {

// The largest answer read: the biggest legitimate one is the 365 KB data
// slice of a download; the rest is room for its head. A longer answer fails.
inline constexpr size_t kMaxAnswerBytes = 384 * 1024;
// The whole request (connect, send, receive) ends after this many times the
// per-wait time-out, so a peer that trickles bytes cannot hold it longer.
inline constexpr int32_t kDeadlineWaits = 4;

// Sends `method` on `target` (a URL or request target; only its path and
// query are sent) to `server` (read from "host[:port]"; a scheme and a path
// are allowed and ignored). Every single wait (connect, each send,
// each receive) is bounded by timeout_ms, and the whole request by
// kDeadlineWaits * timeout_ms. True when an answer with a positive status
// was read into `response`; every failure is false, an answer longer than
// kMaxAnswerBytes or one still arriving at the deadline included.
bool http_request(const ServerAddress& server, const std::string& method, const std::string& target,
                  const std::unordered_map<std::string, std::string>& headers, const std::vector<uint8_t>& body,
                  HttpResponse& response, int32_t timeout_ms);

// Parses a received answer (status line, headers, body after the blank
// line); false when it is shorter than 12 bytes or has no blank line (then
// `response` is unchanged) or when its status is not positive.
bool parse_http_answer(const std::vector<uint8_t>& received, HttpResponse& response);

}  // namespace tovra
