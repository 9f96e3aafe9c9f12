// Text functions shared by the network code and the URLEncoder class:
// server addresses, request targets, percent-encoding, query strings and a
// flat JSON value extractor.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

namespace tovra {

// The server's port: where it listens unless told otherwise, and the port
// of a server address that names none.
inline constexpr uint16_t kDefaultServerPort = 8765;

bool parse_server_address(const std::string& text, uint16_t default_port, std::string& host, uint16_t& port);

// A server address read once, where it enters, and handed down as it is:
// the text as given (what notices show) and the host and port it names.
// Not valid when the text names nothing the server answers on; whatever is
// sent to it then fails.
struct ServerAddress {
  ServerAddress() = default;
  // Implicit, so that an address written out is read at the call, once.
  ServerAddress(const std::string& text);
  ServerAddress(const char* text) : ServerAddress(std::string(text)) {}

  std::string text;
  std::string host;
  uint16_t port = 0;
  bool valid = false;
};
std::string url_path(const std::string& url);
std::string url_path_no_query(const std::string& url);
std::string url_encode(const std::string& bytes);
std::string url_decode(const std::string& text);
std::unordered_map<std::string, std::string> parse_query(const std::string& url);
std::string json_field(const std::string& text, const std::string& key);
bool equals_ci(const std::string& a, const std::string& b);

}  // namespace tovra
