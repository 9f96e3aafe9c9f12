/*
 * Turns received bytes into a request and a response into bytes, keeping no state between calls.
 * The caller passes everything received so far to parse_http_request after each read, and gets
 * false until the head and the body it announces are both there. Framing that leaves the body's
 * end in doubt comes back as a finished request with a flag, so it can be answered instead of
 * waited on. The query rewriter stands apart from this path: the battle side uses it to shorten
 * values before the lobby sees them.
 */
#include "apps/server/lib/http.h"

#include <cstring>
#include <string_view>

#include "net/service_state.h"
#include "platform/platform.h"

namespace tovra::server {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A header's name is `known` in any case; only a name of its length is
// compared letter by letter.
bool header_is(std::string_view name, std::string_view known) {
  return name.size() == known.size() && equals_ci(std::string(name), std::string(known));
}

// Digits only (blanks around them allowed), at most `cap`.
bool read_content_length(std::string_view text, uint64_t cap, uint64_t& out) {
  size_t i = 0, end = text.size();
  while (i < end && is_blank(text[i])) ++i;
  while (end > i && is_blank(text[end - 1])) --end;
  // An empty or blank value is no number, not zero.
  if (i == end) return false;
  uint64_t v = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + static_cast<uint64_t>(text[i] - '0');
    // Checked after each digit, so v is within the cap before the next multiplication and a long
    // run of digits cannot overflow. With a cap of 100, "1000" goes 1, 10, 100, 1000 and is
    // refused at the last digit.
    if (v > cap) return false;
  }
  out = v;
  return true;
}

}  // namespace

bool parse_http_request(const uint8_t* bytes, size_t size, HttpRequest& out) {
  if (size < 4) return false;
  const char* text = reinterpret_cast<const char*>(bytes);
  // Only a CRLF pair ends the head; two bare line feeds do not.
  const char* end = static_cast<const char*>(memmem(text, size, "\r\n\r\n", 4));
  if (!end) return false;
  const size_t head_size = static_cast<size_t>(end - text);
  if (head_size == 0) return false;  // no request line at all
  // The poll loop parses after every read: the head is read in place, and
  // only what the request keeps is copied.
  const std::string_view head(text, head_size);
  size_t pos = 0;
  // The next line without its line break (and a CR before it); false past the head.
  auto next_line = [&](std::string_view& line) {
    if (pos > head.size()) return false;
    size_t lf = head.find('\n', pos);
    if (lf == std::string_view::npos) lf = head.size();
    line = head.substr(pos, lf - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // One past the line feed, or past the head's end after the last line, which is what stops the
    // next call. For the four bytes "A", CR, LF, "B", pos goes 0, 3, 5.
    pos = lf + 1;
    return true;
  };

  std::string_view request_line;
  next_line(request_line);
  size_t i = 0;
  // Takes the next run of non-blank characters. It is called twice, so in "GET /x HTTP/1.1" the
  // version is never looked at.
  auto word = [&]() {
    while (i < request_line.size() && is_blank(request_line[i])) ++i;
    size_t start = i;
    while (i < request_line.size() && !is_blank(request_line[i])) ++i;
    return request_line.substr(start, i - start);
  };
  const std::string_view method = word();
  const std::string_view target = word();
  if (method.empty() || target.empty()) return false;

  HeaderTable headers;
  // The test comes first because the unsigned subtraction would wrap for a head at the limit. A
  // head of 100 bytes leaves 262144 - 100 - 4 = 262040 for the body.
  const uint64_t body_cap = head_size + 4 >= kMaxRequestBytes ? 0 : kMaxRequestBytes - head_size - 4;
  uint64_t content_length = 0;
  bool chunked = false;
  bool lengths_refused = false;
  int lengths = 0;
  for (std::string_view line; next_line(line);) {
    if (line.empty()) continue;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    // Only leading spaces are dropped here; read_content_length trims the blanks around its own
    // value.
    size_t v = colon + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    const std::string_view value = line.substr(v);
    if (header_is(name, "Content-Length")) {
      // Two lengths, or one that is not a plain number within the cap, leave
      // the body's end in doubt: such a request is refused, never guessed at.
      if (++lengths > 1 || !read_content_length(value, body_cap, content_length)) lengths_refused = true;
    }
    // The value is not read: the header's presence alone is enough.
    if (header_is(name, "Transfer-Encoding")) chunked = true;
    // Keys keep the sender's spelling, so "Host" and "host" are two entries. For a name repeated
    // in the same spelling the last value wins.
    headers.insert_or_assign(std::string(name), std::string(value));
  }

  const size_t body_start = head_size + 4;
  if (chunked || lengths_refused) {
    out.method.assign(method);
    out.target.assign(target);
    out.headers = std::move(headers);
    out.body.clear();
    out.bad_framing = true;
    return true;
  }
  // Cannot wrap, since the head's end was found inside size. Up to here out is untouched, so a
  // false return leaves it as the caller passed it.
  if (size - body_start < content_length) return false;
  out.bad_framing = false;
  out.method.assign(method);
  out.target.assign(target);
  out.headers = std::move(headers);
  // Bytes after the announced length are ignored.
  out.body.assign(bytes + body_start, bytes + body_start + content_length);
  return true;
}

const char* reason_text(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 429:
      return "Too Many Requests";
    case 503:
      return "Service Unavailable";
    default:
      // A status without its own case gets this text, so a new one needs a case above.
      return "Bad Request";
  }
}

std::string serialize_http_response(const HttpResponse& response) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + reason_text(response.status) + "\r\n";
  // A length set by the endpoint, in any letter case, is sent as given and suppresses the computed
  // one.
  bool has_length = false;
  for (const auto& [name, value] : response.headers) {
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
    if (equals_ci(name, "Content-Length")) has_length = true;
  }
  if (!has_length) out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  out.append(response.body.begin(), response.body.end());
  return out;
}

uint64_t now_ms() { return static_cast<uint64_t>(platform::steady_ms()); }

std::string rewrite_query_values(const std::string& target, const QueryValueRewrite& replace) {
  const size_t q = target.find('?');
  if (q == std::string::npos) return target;
  std::string out = target.substr(0, q + 1);
  size_t pos = q + 1;
  // The equal case handles the empty piece after a trailing "&"; pos then becomes size + 1 and the
  // loop ends.
  while (pos <= target.size()) {
    size_t amp = target.find('&', pos);
    if (amp == std::string::npos) amp = target.size();
    const std::string piece = target.substr(pos, amp - pos);
    const size_t eq = piece.find('=');
    std::optional<std::string> value;
    if (eq != std::string::npos) value = replace(url_decode(piece.substr(0, eq)), piece.substr(eq + 1));
    // The name keeps its raw spelling and the new value goes in as it is, so replace must return
    // it already encoded. In "/p?a=1&b", replace is asked about "a" with "1", while "b" has no "="
    // and is copied unasked.
    out += value ? piece.substr(0, eq + 1) + *value : piece;
    if (amp < target.size()) out += '&';
    pos = amp + 1;
  }
  return out;
}

}  // namespace tovra::server
