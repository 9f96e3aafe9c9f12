/*
 * Follows a game's request through route_http_request, which puts the player's identity into the
 * headers and then gets the answer from the remote server or from the local ServiceState. The
 * tests cover the three outcomes: local because no server is set, remote, and local with a notice
 * after the server failed. The last one goes through make_http_transport, which wraps the same
 * routing for the runtime. ServiceState objects made in the tests keep accounts and ranking apart,
 * while the transport uses the process-wide service.
 */
#include <gtest/gtest.h>

#include "net/http_routing.h"
#include "net/service_state.h"
#include "runtime/doja_runtime.h"
#include "test_server.h"

using namespace tovra;
using tovra::test::OneShotHttpServer;

namespace {

using Bytes = std::vector<uint8_t>;

// Records what the router would show to the player. The sink captures this object's address, so a
// Notices must stay in place and outlive every sink taken from it.
struct Notices {
  std::vector<std::pair<std::string, int>> shown;
  NoticeSink sink() {
    return [this](const std::string& text, int frames) { shown.emplace_back(text, frames); };
  }
};

// A save as the game would send it, with the identity headers already set in two spellings.
// Routing has to replace both, or a game could pick its own account.
HttpConnectionState save_request(const Bytes& body) {
  HttpConnectionState st;
  st.url = "http://game.example.jp/salon/sreg/isr.php?ty=save&b0=1748";
  st.method = "POST";
  st.request_headers["X-TOVRA-UID"] = "forged";
  st.request_headers["x-tovra-name"] = "forged";
  st.request_headers["Content-Type"] = "application/octet-stream";
  st.request_body = std::make_shared<StreamData>();
  st.request_body->bytes = body;
  return st;
}

// The name holds a space and an ampersand on purpose, so that a missing encoding or decoding step
// shows.
RoutingSettings offline() {
  RoutingSettings s;
  s.player_uid = "NV1A2B3C";
  s.player_name = "Ann & Bo";
  return s;
}

}  // namespace

TEST(HttpRouting, OfflineAddsIdentityAndAnswersLocally) {
  ServiceState service;
  Notices notices;
  Bytes body(1748, 0x42);
  HttpConnectionState st = save_request(body);
  RoutingSettings settings = offline();
  settings.online_mode = true;  // online without a server address: served locally
  route_http_request(st, body, settings, notices.sink(), service);

  EXPECT_EQ(st.request_headers.at("X-TOVRA-UID"), "NV1A2B3C");
  // The space becomes "+" and the ampersand "%26" in the header; the service decodes it again, so
  // the account below holds "Ann & Bo".
  EXPECT_EQ(st.request_headers.at("X-TOVRA-NAME"), "Ann+%26+Bo");
  EXPECT_EQ(st.request_headers.count("x-tovra-name"), 0u);  // the game's own copy does not survive
  EXPECT_EQ(st.request_headers.at("Content-Type"), "application/octet-stream");
  EXPECT_EQ(st.response.status, 200);
  EXPECT_EQ(st.response.body, (Bytes{0x03, 0x03}));
  EXPECT_EQ(header_lookup_ci(st.response.headers, "x-helvar-status"), "OK");
  // Must come before the lookups with operator[], which would create the missing account.
  ASSERT_EQ(service.accounts.count("NV1A2B3C"), 1u);
  EXPECT_EQ(service.accounts["NV1A2B3C"].name, "Ann & Bo");
  EXPECT_EQ(service.accounts["NV1A2B3C"].qeb_save, body);
  // No server was tried, so there is no failure to report.
  EXPECT_TRUE(notices.shown.empty());
}

TEST(HttpRouting, RemoteAnswerIsPassedOnUnchanged) {
  OneShotHttpServer server("HTTP/1.1 404 Not Found\r\nX-From: remote\r\n\r\nnope");
  ASSERT_TRUE(server.ok());
  ServiceState service;
  Notices notices;
  HttpConnectionState st;
  st.url = "http://game.example.jp/i/sreg/dataget.php?path=data%2Fdata.dat&offset=0";
  st.request_headers["X-TOVRA-UID"] = "game-set";
  RoutingSettings settings = offline();
  settings.online_mode = true;
  settings.server_address = server.address();
  route_http_request(st, {}, settings, notices.sink(), service);

  // An error status is still an answer: 404 goes to the game as it is and does not start the
  // fallback. The local service would have answered 200.
  EXPECT_EQ(st.response.status, 404);
  EXPECT_EQ(st.response.headers.at("X-From"), "remote");
  EXPECT_EQ(std::string(st.response.body.begin(), st.response.body.end()), "nope");
  EXPECT_TRUE(notices.shown.empty());
  EXPECT_TRUE(service.accounts.empty());

  std::string req = server.request();
  // Only the path and query of the game's URL go out, to the settings' server.
  EXPECT_EQ(req.rfind("GET /i/sreg/dataget.php?path=data%2Fdata.dat&offset=0 HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(req.find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"), std::string::npos);
  EXPECT_NE(req.find("\r\nContent-Length: 0\r\n"), std::string::npos);
  EXPECT_NE(req.find("\r\nX-TOVRA-UID: NV1A2B3C\r\n"), std::string::npos);
  EXPECT_NE(req.find("\r\nX-TOVRA-NAME: Ann+%26+Bo\r\n"), std::string::npos);
  EXPECT_EQ(req.find("game-set"), std::string::npos);
  EXPECT_EQ(req.find("game.example.jp"), std::string::npos);
}

TEST(HttpRouting, FailedServerFallsBackWithNotice) {
  const std::string url = "http://h/salon/sreg/isr.php?ty=qunfg&x0=1002";
  // Owns the server of a case so that it is still there when the loop reaches it; the refused case
  // has none.
  struct Case {
    const char* what;
    std::string server;
    std::unique_ptr<OneShotHttpServer> keep;
  };
  std::vector<Case> cases;
  cases.push_back({"refused", "127.0.0.1:" + std::to_string(tovra::test::closed_local_port()), nullptr});
  auto silent = std::make_unique<OneShotHttpServer>("", OneShotHttpServer::Behaviour::Silent);
  std::string silent_addr = silent->address();
  cases.push_back({"silent", silent_addr, std::move(silent)});
  auto garbled = std::make_unique<OneShotHttpServer>("HTTP/1.1 000 None\r\n\r\n");  // no positive status
  std::string garbled_addr = garbled->address();
  cases.push_back({"garbled", garbled_addr, std::move(garbled)});

  // A second service with the same ranking gives the expected answer. The ranking entry asked for
  // here does not depend on the date, so both answers can be compared byte for byte.
  ServiceState reference;
  reference.fill_npc_ranking();
  HttpResponse expected = reference.handle_request("GET", url, {{"X-TOVRA-UID", "NV1A2B3C"}}, {});
  // One leading byte and 30 two-byte values. A two-byte refusal would fail here instead of
  // becoming the expected answer.
  ASSERT_EQ(expected.body.size(), 61u);

  for (Case& c : cases) {
    ServiceState service;
    service.fill_npc_ranking();
    Notices notices;
    HttpConnectionState st;
    st.url = url;
    RoutingSettings settings = offline();
    settings.online_mode = true;
    settings.server_address = c.server;
    route_http_request(st, {}, settings, notices.sink(), service, 200);
    EXPECT_EQ(st.response.status, 200) << c.what;
    EXPECT_EQ(st.response.body, expected.body) << c.what;
    EXPECT_EQ(st.response.headers, expected.headers) << c.what;
    // Exactly one notice per failed request; the assert also guards the indexing below.
    ASSERT_EQ(notices.shown.size(), 1u) << c.what;
    EXPECT_EQ(notices.shown[0].first, "服务器未连接，已自动回退本地模拟");
    EXPECT_EQ(notices.shown[0].second, 90);
    EXPECT_EQ(service.accounts.count("NV1A2B3C"), 0u) << c.what;  // a read makes no account
  }
}

TEST(HttpRouting, TransportReadsSettingsPerRequest) {
  int asked = 0;
  Notices notices;
  // The settings come from a callback, not a stored copy, so a change by the player takes effect
  // with the next request.
  HttpTransport transport = make_http_transport(
      [&] {
        ++asked;
        return offline();
      },
      notices.sink());
  DojaRuntime rt;
  HttpConnectionState st;
  st.url = "http://h/salon/sreg/isr.php";
  // A date check stores nothing, so these calls leave no account behind in the shared service. The
  // second call reuses the same state, with the first answer still in it.
  transport(rt, st, {});
  transport(rt, st, {});
  EXPECT_EQ(asked, 2);
  // One leading byte and a four-byte date; only the size is compared because the date changes.
  EXPECT_EQ(st.response.body.size(), 5u);  // the date check of the process-wide service
  EXPECT_EQ(st.request_headers.at("X-TOVRA-UID"), "NV1A2B3C");
}
