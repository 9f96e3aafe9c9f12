// What the lobby client sends and how it reads the answers, against a
// one-request HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include "../net/test_server.h"
#include "net/http_client.h"
#include "net/lobby_client.h"
#include "net/loopback_relay.h"

using namespace tovra;
using tovra::test::OneShotHttpServer;

namespace {

// Builds a complete HTTP answer. The Content-Length is taken from the body, so the two agree for
// any body passed in.
std::string answer(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

TEST(LobbyClientRequests, CreateSendsTheFormatAndReadsTheAnswer) {
  // The format in the answer wins over the one asked for, and without one the session keeps what
  // it asked: asked bo3 and answered "single" gives single, asked bo3 with no answer stays bo3.
  struct Case {
    bool asked;
    std::string reply_format;  // empty: no member
    bool bo3;
  } cases[] = {{true, "\"single\"", false}, {true, "", true}, {false, "\"triple\"", true}, {false, "", false}};
  for (auto& c : cases) {
    // The format values in the table carry their own quotes, so they are pasted in as they are.
    std::string body = "{\"ok\":true,\"room_id\":1005,\"slot\":1,\"token\":65537" +
                       (c.reply_format.empty() ? std::string() : ",\"format\":" + c.reply_format) + "}";
    OneShotHttpServer server(answer(200, body));
    ASSERT_TRUE(server.ok());
    PvpSession s;
    s.bo3_asked = c.asked;
    ASSERT_TRUE(create_room(s, server.address(), "u 1", "N&m", "qeb"));
    std::string req = server.request();
    std::string format = c.asked ? "bo3" : "single";
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // request begins with the expected line. It also shows the coding of the parameters: "u 1" is
    // sent as u+1 and "N&m" as N%26m.
    EXPECT_EQ(req.rfind("POST /pvp/create?uid=u+1&name=N%26m&game=qeb&format=" + format + " HTTP/1.1\r\n", 0), 0u)
        << req;
    EXPECT_NE(req.find("Content-Type: application/json\r\n"), std::string::npos);
    // The 13 counts the characters of the JSON body around the format: 11 before it and 2 after
    // it.
    EXPECT_EQ(req.substr(req.size() - format.size() - 13), "{\"format\":\"" + format + "\"}");
    EXPECT_EQ(s.room_id, 1005u);
    EXPECT_EQ(s.token, 65537u);
    EXPECT_EQ(s.slot, 1);
    EXPECT_EQ(s.bo3, c.bo3);
    EXPECT_TRUE(s.socket_open());
    close_relay_socket(s);
    s.lobby_server = {};  // the server is gone: no lobby leave at the end
  }
  // Status 200 is not enough: without "ok":true the create fails, and no relay socket is left
  // open.
  OneShotHttpServer refuse(answer(200, "{\"ok\":false}"));
  PvpSession s;
  EXPECT_FALSE(create_room(s, refuse.address(), "u", "n", "qeb"));
  EXPECT_FALSE(s.socket_open());
}

TEST(LobbyClientRequests, JoinErrorsAndQuickMatchTarget) {
  // Room 0 asks for a quick match and sends no room parameter. The error is the one named in the
  // answer, or else "http_" with the status, even for a 200 that is not ok.
  struct Case {
    std::string reply;
    uint32_t room;
    std::string target;
    std::string error;
  } cases[] = {
      {answer(409, "{\"ok\":false,\"error\":\"same_uid\"}"), 1001, "/pvp/join?uid=g&name=n&game=vyr&room=1001",
       "same_uid"},
      {answer(500, ""), 0, "/pvp/join?uid=g&name=n&game=vyr", "http_500"},
      {answer(200, "{\"ok\":false}"), 0, "/pvp/join?uid=g&name=n&game=vyr", "http_200"},
  };
  for (auto& c : cases) {
    OneShotHttpServer server(c.reply);
    PvpSession s;
    EXPECT_FALSE(join_room(s, server.address(), c.room, "g", "n", "vyr"));
    EXPECT_EQ(s.last_lobby_error, c.error);
    EXPECT_EQ(server.request().rfind("POST " + c.target + " HTTP/1.1\r\n", 0), 0u);
  }
  OneShotHttpServer ok(answer(200, "{\"ok\":true,\"room_id\":9,\"slot\":2,\"token\":131074,\"host\":\"H\\\"x\\u0007\","
                                   "\"format\":\"bo3\"}"));
  PvpSession s;
  ASSERT_TRUE(join_room(s, ok.address(), 0, "g", "n", "qeb"));
  EXPECT_EQ(s.slot, 2);
  EXPECT_EQ(s.token, 131074u);
  EXPECT_TRUE(s.bo3);
  EXPECT_EQ(s.peer_name, "H\"xu0007");
  close_relay_socket(s);
  s.lobby_server = {};
}

TEST(LobbyClientRequests, StatusLineAndLeaveWithoutRoom) {
  OneShotHttpServer three(answer(200, "{\"ok\":false,\"open_rooms\":3,\"active_matches\":1}"));
  std::string out = "old";
  // The counts are read whatever "ok" says, and a missing count reads as 0, as the empty object
  // below shows.
  ASSERT_TRUE(fetch_lobby_status(three.address(), 1500, out));
  EXPECT_EQ(out, "房间:3 对战中:1");
  OneShotHttpServer none(answer(200, "{}"));
  ASSERT_TRUE(fetch_lobby_status(none.address(), 1500, out));
  EXPECT_EQ(out, "房间:0 对战中:0");
  OneShotHttpServer bad(answer(503, "{\"open_rooms\":3}"));
  out = "kept";
  // On an error status the caller's text stays as it was, though the body holds a count.
  EXPECT_FALSE(fetch_lobby_status(bad.address(), 1500, out));
  EXPECT_EQ(out, "kept");

  PvpSession s;  // no room: nothing is sent, nothing breaks
  leave_room(s);
  EXPECT_EQ(s.room_id, 0u);
}

TEST(LobbyClientRequests, LoopbackAnswersWithStatusLinesAndReasons) {
  LoopbackRelay relay;
  ASSERT_TRUE(relay.start());
  HttpResponse r;
  // The call succeeds once an answer arrives, even a 404, so the status has to be checked
  // separately.
  ASSERT_TRUE(http_request(relay.address(), "GET", "/pvp/create", {}, {}, r, 1500));
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "{\"ok\":false,\"error\":\"unknown_endpoint\"}");
  // This opens room 1001 for uid "a". The join that follows uses the same uid and is therefore
  // refused with 409.
  ASSERT_TRUE(http_request(relay.address(), "POST", "/pvp/create?uid=a", {}, {}, r, 1500));
  ASSERT_TRUE(http_request(relay.address(), "POST", "/pvp/join?room=1001&uid=a", {}, {}, r, 1500));
  EXPECT_EQ(r.status, 409);
  EXPECT_EQ(r.headers["Content-Type"], "application/json");
}
