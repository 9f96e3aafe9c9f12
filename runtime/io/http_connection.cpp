// The games' HttpConnection objects: their requests and replies by the
// connection's reference, and the transport that sends them.
#include "runtime/http_connection.h"

#include <cctype>

namespace tovra {

namespace {

// Keyed by the connection object's reference. Only the game thread opens,
// connects and closes connections, so the map takes no lock.
std::unordered_map<int32_t, HttpConnectionState>& connections() {
  static std::unordered_map<int32_t, HttpConnectionState> map;
  return map;
}

HttpTransport& transport() {
  static HttpTransport t;
  return t;
}

unsigned char ascii_lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

}  // namespace

void set_http_transport(HttpTransport t) { transport() = std::move(t); }

HttpConnectionState& http_connection_state(DojaRuntime&, int32_t ref) { return connections()[ref]; }

void http_connection_connect(DojaRuntime& rt, HttpConnectionState& state) {
  if (state.connected) return;
  state.connected = true;
  static const std::vector<uint8_t> kEmpty;
  const std::vector<uint8_t>& body = state.request_body ? state.request_body->bytes : kEmpty;
  if (transport()) transport()(rt, state, body);
}

std::string response_header_lookup(const HttpResponse& response, const std::string& name) {
  for (const auto& [key, value] : response.headers) {
    if (key.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < key.size() && same; ++i)
      same = ascii_lower(static_cast<unsigned char>(key[i])) == ascii_lower(static_cast<unsigned char>(name[i]));
    if (same) return value;
  }
  return {};
}

bool erase_http_connection(DojaRuntime&, int32_t ref) { return connections().erase(ref) > 0; }

}  // namespace tovra
