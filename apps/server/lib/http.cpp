#include "apps/server/lib/http.h"

#include <cstring>

#include "net/service_state.h"
#include "platform/platform.h"

namespace tovra::server {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Digits only (blanks around them allowed), at most `cap`.
bool read_content_length(const std::string& text, uint64_t cap, uint64_t& out) {
  size_t i = 0, end = text.size();
  while (i < end && is_blank(text[i])) ++i;
  while (end > i && is_blank(text[end - 1])) --end;
  if (i == end) return false;
  uint64_t v = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + static_cast<uint64_t>(text[i] - '0');
    if (v > cap) return false;
  }
  out = v;
  return true;
}

}  // namespace

bool parse_http_request(const uint8_t* bytes, size_t size, HttpRequest& out) {
  if (size < 4) return false;
  const char* text = reinterpret_cast<const char*>(bytes);
  const char* end = static_cast<const char*>(memmem(text, size, "\r\n\r\n", 4));
  if (!end) return false;
  const size_t head_size = static_cast<size_t>(end - text);
  if (head_size == 0) return false;  // no request line at all
  const std::string head(text, head_size);

  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos <= head.size()) {
    size_t lf = head.find('\n', pos);
    if (lf == std::string::npos) lf = head.size();
    std::string line = head.substr(pos, lf - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    pos = lf + 1;
  }

  const std::string& request_line = lines[0];
  size_t i = 0;
  auto word = [&]() {
    while (i < request_line.size() && is_blank(request_line[i])) ++i;
    size_t start = i;
    while (i < request_line.size() && !is_blank(request_line[i])) ++i;
    return request_line.substr(start, i - start);
  };
  std::string method = word();
  std::string target = word();
  if (method.empty() || target.empty()) return false;

  HeaderTable headers;
  const uint64_t body_cap = head_size + 4 >= kMaxRequestBytes ? 0 : kMaxRequestBytes - head_size - 4;
  uint64_t content_length = 0;
  bool chunked = false;
  bool lengths_refused = false;
  int lengths = 0;
  for (size_t n = 1; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (line.empty()) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    size_t v = colon + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    std::string value = line.substr(v);
    if (equals_ci(name, "Content-Length")) {
      // Two lengths, or one that is not a plain number within the cap, leave
      // the body's end in doubt: such a request is refused, never guessed at.
      if (++lengths > 1 || !read_content_length(value, body_cap, content_length)) lengths_refused = true;
    }
    if (equals_ci(name, "Transfer-Encoding")) chunked = true;
    headers[std::move(name)] = std::move(value);
  }

  const size_t body_start = head_size + 4;
  if (chunked || lengths_refused) {
    out.method = std::move(method);
    out.target = std::move(target);
    out.headers = std::move(headers);
    out.body.clear();
    out.bad_framing = true;
    return true;
  }
  if (size - body_start < content_length) return false;
  out.bad_framing = false;
  out.method = std::move(method);
  out.target = std::move(target);
  out.headers = std::move(headers);
  out.body.assign(bytes + body_start, bytes + body_start + content_length);
  return true;
}

const char* reason_text(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 429:
      return "Too Many Requests";
    case 503:
      return "Service Unavailable";
    default:
      return "Bad Request";
  }
}

std::string serialize_http_response(const HttpResponse& response) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + reason_text(response.status) + "\r\n";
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

std::string json_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20) continue;
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

uint64_t now_ms() { return static_cast<uint64_t>(platform::steady_ms()); }

std::string rewrite_query_values(const std::string& target, const QueryValueRewrite& replace) {
  const size_t q = target.find('?');
  if (q == std::string::npos) return target;
  std::string out = target.substr(0, q + 1);
  size_t pos = q + 1;
  while (pos <= target.size()) {
    size_t amp = target.find('&', pos);
    if (amp == std::string::npos) amp = target.size();
    const std::string piece = target.substr(pos, amp - pos);
    const size_t eq = piece.find('=');
    std::optional<std::string> value;
    if (eq != std::string::npos) value = replace(url_decode(piece.substr(0, eq)), piece.substr(eq + 1));
    out += value ? piece.substr(0, eq + 1) + *value : piece;
    if (amp < target.size()) out += '&';
    pos = amp + 1;
  }
  return out;
}

}  // namespace tovra::server
