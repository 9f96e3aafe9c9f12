// Where the games' HttpConnection requests go: the player's identity headers
// are added, then the remote server named in the settings answers (online
// mode) or, when it cannot, the in-process service does.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/http_connection.h"

namespace tovra {

class ServiceState;

// The settings the routing reads, taken afresh for every request.
struct RoutingSettings {
  std::string player_uid;
  std::string player_name;
  bool online_mode = false;
  std::string server_address;  // "host:port"
};

using RoutingSettingsSource = std::function<RoutingSettings()>;
// Shows one notice line for a number of frames.
using NoticeSink = std::function<void(const std::string& text, int frames)>;

inline constexpr int32_t kRemoteServiceTimeoutMs = 2500;
// Shown when the remote server fails and the local service answers instead.
inline constexpr const char* kFallbackNotice = "服务器未连接，已自动回退本地模拟";
inline constexpr int kFallbackNoticeFrames = 90;

// Sends one connection's request: sets X-TOVRA-UID and X-TOVRA-NAME (over any
// the game set), tries the remote server when online mode names one, and
// otherwise or on failure fills the answer from `service`.
void route_http_request(HttpConnectionState& state, const std::vector<uint8_t>& body,
                        const RoutingSettings& settings, const NoticeSink& notice, ServiceState& service,
                        int32_t timeout_ms = kRemoteServiceTimeoutMs);

// The transport for the runtime, answering locally from service_state().
HttpTransport make_http_transport(RoutingSettingsSource settings, NoticeSink notice);
// Installs make_http_transport(...) with set_http_transport.
void install_http_routing(RoutingSettingsSource settings, NoticeSink notice);

}  // namespace tovra
