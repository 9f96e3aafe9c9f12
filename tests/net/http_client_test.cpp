/*
 * Runs parse_http_answer on raw bytes, then http_request against real sockets on the local
 * machine. A socket test gives a OneShotHttpServer its canned reply or a behaviour, makes a
 * request to its address() and checks the HttpResponse; where the sent bytes matter it also reads
 * them back through request(). Failure is a false return, and several tests put a marker in status
 * beforehand so that a failed call that touched the response shows.
 */
#include <gtest/gtest.h>

#include "net/http_client.h"
#include "platform/platform.h"
#include "test_server.h"

using namespace tovra;
using tovra::test::OneShotHttpServer;

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

TEST(HttpAnswer, ParsesOrRejects) {
  struct Case {
    std::string received;
    bool ok;
    int status;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
  } cases[] = {
      {"HTTP/1.1 404 Not Found\r\n\r\n", true, 404, {}, ""},
      {"NOSPACE\r\nX-A: 1\r\n\r\n", true, 200, {{"X-A", "1"}}, ""},
      {"HTTP/1.1 200 OK\r\nA:   spaced  \r\nB:x\r\nnocolon\r\nA: again\r\n\r\nbody", true, 200,
       {{"A", "again"}, {"B", "x"}}, "body"},
      // The body is everything after the blank line; Content-Length is not used.
      {"HTTP/1.0 201 Created\r\nContent-Length: 2\r\n\r\nfour\r\n\r\n", true, 201, {{"Content-Length", "2"}},
       "four\r\n\r\n"},
      // Bare LF header lines are accepted.
      {"HTTP/1.1 200 OK\nK: v\r\n\r\n", true, 200, {{"K", "v"}}, ""},
      {"HTTP/1.\r\n\r\n", false, 0, {}, ""},              // 11 bytes
      {"HTTP/1.1 200 OK\r\nno blank line", false, 0, {}, ""},
      {"HTTP/1.1 0 Zero\r\n\r\n", false, 0, {}, ""},
      {"HTTP/1.1 abc\r\n\r\n", false, 0, {}, ""},
      {"HTTP/1.1 -5 Neg\r\n\r\n", false, 0, {}, ""},
  };
  for (const Case& c : cases) {
    HttpResponse r;
    // Stale values go in first, so a successful parse must overwrite them: the NOSPACE case has to
    // turn 777 into 200, and its empty body has to replace the byte 9.
    r.status = 777;
    r.body = {9};
    bool ok = parse_http_answer(bytes(c.received), r);
    EXPECT_EQ(ok, c.ok) << c.received;
    // For a rejected answer only the return value is checked in this loop; the two cases that must
    // leave the response alone follow it.
    if (!c.ok) continue;
    EXPECT_EQ(r.status, c.status) << c.received;
    // The count is compared before the lookups because operator[] inserts a missing name. In the
    // third case the line without a colon is skipped and the second A replaces the first, so four
    // lines give two headers.
    EXPECT_EQ(r.headers.size(), c.headers.size()) << c.received;
    for (auto& [k, v] : c.headers) EXPECT_EQ(r.headers[k], v) << c.received << " " << k;
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), c.body) << c.received;
  }
  // Too short or without the blank line: the response is left as it was.
  HttpResponse kept;
  kept.status = 777;
  EXPECT_FALSE(parse_http_answer(bytes("HTTP/1.\r\n\r\n"), kept));
  EXPECT_FALSE(parse_http_answer(bytes("HTTP/1.1 200 OK\r\nX: y"), kept));
  EXPECT_EQ(kept.status, 777);
}

TEST(HttpClient, SendsRequestAndReadsAnswer) {
  OneShotHttpServer server("HTTP/1.1 202 Accepted\r\nX-Reply: yes\r\nContent-Length: 5\r\n\r\nhello");
  ASSERT_TRUE(server.ok());
  // Three of these names belong to headers the client writes itself, here in other letter case.
  // They must be dropped whatever their case, while X-Custom goes through.
  std::unordered_map<std::string, std::string> headers = {
      {"X-Custom", "v1"}, {"host", "evil"}, {"connection", "keep-alive"}, {"CONTENT-LENGTH", "999"}};
  HttpResponse r;
  // The first argument decides only where to connect and what Host says; its /ignored/path is not
  // sent. The request line takes path and query from the third argument, whose host is not
  // contacted.
  ASSERT_TRUE(http_request("http://" + server.address() + "/ignored/path", "POST",
                           "http://game.example/i/sreg/isr.php?ty=save&b0=2192", headers, bytes("abcde"), r, 3000));
  EXPECT_EQ(r.status, 202);
  EXPECT_EQ(r.headers["X-Reply"], "yes");
  EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "hello");

  std::string req = server.request();
  std::string expect_head = "POST /i/sreg/isr.php?ty=save&b0=2192 HTTP/1.1\r\nHost: 127.0.0.1:" +
                            std::to_string(server.port()) + "\r\nConnection: close\r\nContent-Length: 5\r\n";
  EXPECT_EQ(req.substr(0, expect_head.size()), expect_head);
  EXPECT_NE(req.find("\r\nX-Custom: v1\r\n"), std::string::npos);
  EXPECT_EQ(req.find("evil"), std::string::npos);
  EXPECT_EQ(req.find("keep-alive"), std::string::npos);
  EXPECT_EQ(req.find(": 999\r\n"), std::string::npos);  // not the port, which may hold 999
  // Nine bytes are the four of the blank line and the five of the body, so nothing may follow the
  // body.
  EXPECT_EQ(req.substr(req.size() - 9), "\r\n\r\nabcde");
}

TEST(HttpClient, TargetFormsOnTheWire) {
  struct Case {
    const char* target;
    const char* line;
  } cases[] = {
      {"http://h:1/a/b?x=1", "GET /a/b?x=1 HTTP/1.1\r\n"},
      {"http://h?x=1", "GET /?x=1 HTTP/1.1\r\n"},
      {"http://h", "GET / HTTP/1.1\r\n"},
      {"", "GET / HTTP/1.1\r\n"},
  };
  for (const Case& c : cases) {
    OneShotHttpServer server("HTTP/1.1 200 OK\r\n\r\n");
    ASSERT_TRUE(server.ok());
    HttpResponse r;
    EXPECT_TRUE(http_request(server.address(), "GET", c.target, {}, {}, r, 3000)) << c.target;
    std::string req = server.request();
    EXPECT_EQ(req.substr(0, std::string(c.line).size()), c.line) << c.target;
    EXPECT_NE(req.find("Content-Length: 0\r\n"), std::string::npos);
  }
}

TEST(HttpClient, LargeBodiesBothWays) {
  std::string big(300000, 'q');
  // Marks every 997th byte with a changing letter (a at 0, j at 997, s at 1994, b at 2991), so a
  // lost, repeated or swapped chunk shows in the comparison.
  for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  // Without a Content-Length in the reply, only the end of the connection tells the client that
  // the body is complete.
  OneShotHttpServer server("HTTP/1.1 200 OK\r\n\r\n" + big);
  ASSERT_TRUE(server.ok());
  HttpResponse r;
  ASSERT_TRUE(http_request(server.address(), "POST", "/up", {}, bytes(big), r, 3000));
  EXPECT_EQ(std::string(r.body.begin(), r.body.end()), big);
  std::string req = server.request();
  EXPECT_EQ(req.substr(req.size() - big.size()), big);
}

TEST(HttpClient, FailuresAreFalse) {
  HttpResponse r;
  // One response is shared by all the failures below and checked once at the end, so none of them
  // may write to it.
  r.status = 555;
  // Nothing listening.
  uint16_t closed = tovra::test::closed_local_port();
  EXPECT_FALSE(http_request("127.0.0.1:" + std::to_string(closed), "GET", "/", {}, {}, r, 1000));
  // No host in the address text.
  EXPECT_FALSE(http_request("http:///x", "GET", "/", {}, {}, r, 1000));
  {
    OneShotHttpServer hangs_up("", OneShotHttpServer::Behaviour::HangUp);
    ASSERT_TRUE(hangs_up.ok());
    EXPECT_FALSE(http_request(hangs_up.address(), "GET", "/", {}, {}, r, 1000));
  }
  {
    // The connection works here, but the 11-byte answer is one the parser rejects, and
    // http_request has to pass that on as false.
    OneShotHttpServer short_answer("HTTP/1.\r\n\r\n");
    EXPECT_FALSE(http_request(short_answer.address(), "GET", "/", {}, {}, r, 1000));
  }
  EXPECT_EQ(r.status, 555);
}

TEST(HttpClient, SilentServerTimesOut) {
  OneShotHttpServer silent("", OneShotHttpServer::Behaviour::Silent);
  ASSERT_TRUE(silent.ok());
  HttpResponse r;
  int64_t start = tovra::platform::steady_ms();
  EXPECT_FALSE(http_request(silent.address(), "GET", "/slow", {}, {}, r, 200));
  int64_t spent = tovra::platform::steady_ms() - start;
  // The lower bound shows that the call really waited instead of failing at once; it sits 50 ms
  // under the 200 ms timeout to allow for timer rounding.
  EXPECT_GE(spent, 150);
  EXPECT_NE(silent.request().find("GET /slow HTTP/1.1"), std::string::npos);
}

// A server that never stops sending, and one that sends a byte now and then:
// the first ends at the answer cap, the second at the overall deadline, both
// as failures and long before the server would stop on its own.
TEST(HttpClient, EndlessAndTricklingAnswersAreCut) {
  struct Case {
    OneShotHttpServer::Behaviour behaviour;
    int32_t timeout_ms;
  } cases[] = {{OneShotHttpServer::Behaviour::Stream, 1000}, {OneShotHttpServer::Behaviour::Trickle, 150}};
  for (const Case& c : cases) {
    OneShotHttpServer server("HTTP/1.1 200 OK\r\n\r\n", c.behaviour);
    ASSERT_TRUE(server.ok());
    HttpResponse r;
    r.status = 555;
    int64_t start = tovra::platform::steady_ms();
    EXPECT_FALSE(http_request(server.address(), "GET", "/", {}, {}, r, c.timeout_ms));
    int64_t spent = tovra::platform::steady_ms() - start;
    // The whole exchange may last kDeadlineWaits times the timeout, plus a second of slack. The
    // product is taken in 64 bits.
    EXPECT_LT(spent, int64_t(c.timeout_ms) * kDeadlineWaits + 1000);
    // The server had already sent a complete header block with status 200, yet a cut answer must
    // not reach the caller in part.
    EXPECT_EQ(r.status, 555);
  }
  // The largest legitimate answer still comes through whole.
  std::string slice(365281, 'd');
  // 365,281 is the length of the first game's data slice, 368677 - 3396 in the service tests. An
  // answer cap lowered below this plus the headers would break that download.
  OneShotHttpServer whole("HTTP/1.1 200 OK\r\nContent-Length: 365281\r\n\r\n" + slice);
  HttpResponse r;
  ASSERT_TRUE(http_request(whole.address(), "GET", "/", {}, {}, r, 3000));
  EXPECT_EQ(r.body.size(), slice.size());
}
