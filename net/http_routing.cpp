/*
 * Stamps each game request with the player's identity and gets it answered by the remote server or
 * the in-process service. The transport built here fetches the settings anew per request, so a
 * changed mode or server applies from the next one.
 */
#include "net/http_routing.h"

#include "net/http_client.h"
#include "net/service_state.h"
#include "runtime/url.h"

namespace tovra {

void route_http_request(HttpConnectionState& state, const std::vector<uint8_t>& body,
                        const RoutingSettings& settings, const NoticeSink& notice, ServiceState& service,
                        int32_t timeout_ms) {
  // Replace the game's own entries whatever case it wrote them in, so that
  // exactly one identity reaches the service.
  for (auto it = state.request_headers.begin(); it != state.request_headers.end();) {
    if (equals_ci(it->first, "X-TOVRA-UID") || equals_ci(it->first, "X-TOVRA-NAME"))
      it = state.request_headers.erase(it);
    else
      ++it;
  }
  state.request_headers["X-TOVRA-UID"] = settings.player_uid;
  // Encoded because a name may hold bytes that do not belong in a header line; the local service
  // decodes it again.
  state.request_headers["X-TOVRA-NAME"] = url_encode(settings.player_name);

  if (settings.online_mode && !settings.server_address.empty()) {
    HttpResponse remote;
    // Any positive status counts as an answer, so a 404 or 500 from the server goes to the game
    // without a fallback.
    if (http_request(settings.server_address, state.method, state.url, state.request_headers, body, remote,
                     timeout_ms)) {
      state.response = std::move(remote);
      return;
    }
    if (notice) notice(kFallbackNotice, kFallbackNoticeFrames);
  }
  state.response = service.handle_request(state.method, state.url, state.request_headers, body);
}

HttpTransport make_http_transport(RoutingSettingsSource settings, NoticeSink notice) {
  return [settings = std::move(settings), notice = std::move(notice)](
             DojaRuntime&, HttpConnectionState& state, const std::vector<uint8_t>& body) {
    // Without a source the defaults apply: online mode is off and the local service answers.
    RoutingSettings now = settings ? settings() : RoutingSettings{};
    route_http_request(state, body, now, notice, service_state());
  };
}

void install_http_routing(RoutingSettingsSource settings, NoticeSink notice) {
  set_http_transport(make_http_transport(std::move(settings), std::move(notice)));
}

}  // namespace tovra
