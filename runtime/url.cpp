/*
 * Splits server addresses and URLs into their parts, escapes and unescapes form text, and picks
 * single fields out of JSON text by plain search. parse_query cuts the query up first and then
 * passes the pieces through url_decode, and url_path_no_query trims what url_path returns. The
 * functions keep no state between calls. Apart from parse_server_address, which reports failure,
 * they answer missing parts with a default or an empty string.
 */
#include "runtime/url.h"

#include <cstdlib>

namespace tovra {

// Folds ASCII letters only, whatever the locale; other bytes compare exactly.
static char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ci(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Use host and port only when this returns true: a host refused by the last test has already been
// written to both.
bool parse_server_address(const std::string& text, uint16_t default_port, std::string& host, uint16_t& port) {
  std::string s = text;
  if (s.size() > 2) {
    size_t p = s.find("://");
    if (p != std::string::npos) s = s.substr(p + 3);
  }
  // The path goes before the port is looked for, so a colon in the path is not mistaken for the
  // port's.
  size_t slash = s.find('/');
  if (slash != std::string::npos) s = s.substr(0, slash);
  if (s.empty()) return false;
  // Taking the last colon leaves any earlier one in the host, where the final check refuses it:
  // "a:1:2" gives the host "a:1".
  size_t colon = s.rfind(':');
  if (colon != std::string::npos) {
    host = s.substr(0, colon);
    // atol gives 0 when no number follows, so "host:" and "host:abc" fall back to the default
    // port, as "host:70000" does for being out of range.
    long v = std::atol(s.c_str() + colon + 1);
    port = (v >= 1 && v <= 65535) ? static_cast<uint16_t>(v) : default_port;
  } else {
    host = s;
    port = default_port;
  }
  // What is left must be a name or an IPv4 address: the server listens on
  // IPv4, and a host still holding ':' (an IPv6 address, a second port) or
  // brackets resolves to nothing it answers on.
  return !host.empty() && host.find_first_of(":[]") == std::string::npos;
}

ServerAddress::ServerAddress(const std::string& t) : text(t) {
  valid = parse_server_address(text, kDefaultServerPort, host, port);
}

std::string url_path(const std::string& url) {
  if (url.empty()) return "/";
  if (url[0] == '/') return url;
  // Starts the search behind the scheme, whose own slashes would otherwise pass for the path.
  size_t from = 0;
  size_t scheme = url.find("://");
  if (scheme != std::string::npos) from = scheme + 3;
  size_t slash = url.find('/', from);
  if (slash != std::string::npos) return url.substr(slash);
  size_t q = url.find('?', from);
  if (q != std::string::npos) return "/" + url.substr(q);
  return "/";
}

std::string url_path_no_query(const std::string& url) {
  std::string p = url_path(url);
  size_t q = p.find('?');
  return q == std::string::npos ? p : p.substr(0, q);
}

std::string url_encode(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  // The bytes must be unsigned: with a negative char, c >> 4 would index outside the hex digits
  // for values from 0x80 up.
  for (unsigned char c : bytes) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

static int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string url_decode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it is kept as it stands, so "100%" comes back unchanged.
    // "%4A" gives 4 * 16 + 10 = 74, the letter J.
    char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
               hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::unordered_map<std::string, std::string> parse_query(const std::string& url) {
  std::unordered_map<std::string, std::string> out;
  size_t q = url.find('?');
  if (q == std::string::npos) return out;
  size_t pos = q + 1;
  // pos may equal the size after a trailing '&'; substr allows that and gives an empty piece,
  // which is skipped. After the last piece pos is size + 1 and the loop ends.
  while (pos <= url.size()) {
    size_t amp = url.find('&', pos);
    if (amp == std::string::npos) amp = url.size();
    std::string piece = url.substr(pos, amp - pos);
    if (!piece.empty()) {
      // Splitting before decoding keeps an escaped %3D or %26 inside its name or value. Only the
      // first '=' divides, so "a=b=c" maps a to "b=c"; a repeated name keeps its last value.
      size_t eq = piece.find('=');
      if (eq == std::string::npos)
        out[url_decode(piece)] = std::string();
      else
        out[url_decode(piece.substr(0, eq))] = url_decode(piece.substr(eq + 1));
    }
    pos = amp + 1;
  }
  return out;
}

// Takes the first place where the quoted key is directly followed by a colon, at whatever depth it
// lies. A missing field and an empty one both give an empty string.
std::string json_field(const std::string& text, const std::string& key) {
  std::string needle = "\"" + key + "\":";
  size_t p = text.find(needle);
  if (p == std::string::npos) return {};
  p += needle.size();
  while (p < text.size() && text[p] == ' ') ++p;
  std::string out;
  if (p < text.size() && text[p] == '"') {
    for (++p; p < text.size() && text[p] != '"'; ++p) {
      // A backslash makes the next byte literal; a final one stays as it is.
      if (text[p] == '\\' && p + 1 < text.size()) ++p;
      out.push_back(text[p]);
    }
    return out;
  }
  // Unquoted values such as true or -7 run up to the first other byte, usually a comma or brace.
  // An object or array gives an empty string.
  while (p < text.size()) {
    char c = text[p];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) break;
    out.push_back(c);
    ++p;
  }
  return out;
}

}  // namespace tovra
