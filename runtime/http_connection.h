// Per-connection state of the games' HttpConnection objects. The runtime keeps
// the state and runs the request once; where the request goes (a remote
// server or the in-process service) is the installed HttpTransport's choice.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/peers.h"

namespace tovra {

class DojaRuntime;

struct HttpResponse {
  int32_t status = 200;
  std::unordered_map<std::string, std::string> headers;
  std::vector<uint8_t> body;
};

struct HttpConnectionState {
  std::string url;
  std::string method = "GET";
  std::unordered_map<std::string, std::string> request_headers;
  std::shared_ptr<StreamData> request_body;  // absent until openOutputStream
  HttpResponse response;
  bool connected = false;
};

// Sends one request. It may add headers to `state.request_headers`, and fills
// `state.response`. `body` is the request body (empty when the game opened no
// output stream).
using HttpTransport = std::function<void(DojaRuntime&, HttpConnectionState& state, const std::vector<uint8_t>& body)>;

// Installs the transport used by every later connect (empty: answers are left
// as created, status 200 and an empty body).
void set_http_transport(HttpTransport transport);

// The state of a connection reference, created empty when missing.
HttpConnectionState& http_connection_state(DojaRuntime& rt, int32_t ref);
// Runs the request once; later calls reuse the answer.
void http_connection_connect(DojaRuntime& rt, HttpConnectionState& state);
// Case-insensitive header lookup; empty when absent.
std::string response_header_lookup(const HttpResponse& response, const std::string& name);
// Forgets a connection's state; false when there was none.
bool erase_http_connection(DojaRuntime& rt, int32_t ref);

}  // namespace tovra
