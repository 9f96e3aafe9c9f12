/*
 * Feeds literal text to the HTTP and JSON helpers and compares the results byte for byte, with no
 * server or socket behind them. Requests go through the parser into a record, targets are split
 * into path and query, responses are turned back into text, and single JSON fields are escaped or
 * read. Most checks are tables whose rows go on after a failure and print the row's name or input.
 * The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "apps/server/lib/http.h"
#include "net/relay_lobby.h"

namespace tovra::server {
namespace {

// The parser's return value is `complete`: false means more bytes are needed, and then the other
// fields are not compared. A refused request is complete too, and still gives its method and
// target.
struct ParseCase {
  const char* name;
  std::string bytes;
  bool complete;
  std::string method, target;
  std::string body;
  bool refused = false;  // complete with bad_framing, without a body
};

TEST(HttpParse, CompleteIncompleteAndMalformed) {
  // The 6 is the digits of the length itself and the 4 the two line ends closing the head. `fits +
  // 1` must keep six digits as well, or the row past the limit would miss it by more than one
  // byte.
  const std::string cap_head = "POST /s HTTP/1.1\r\nContent-Length: ";
  // The largest length that still fits the request limit with this head.
  const size_t fits = kMaxRequestBytes - (cap_head.size() + 6 + 4);
  // A length is taken whole or refused: "2ab" is not read as 2, and two lengths are refused even
  // when equal. With length 5 and seven bytes behind the head, the body is "abcde" and "fg" stays
  // out.
  const std::vector<ParseCase> cases = {
      {"health", "GET /health HTTP/1.1\r\n\r\n", true, "GET", "/health", ""},
      {"no version", "GET /x\r\n\r\n", true, "GET", "/x", ""},
      {"tabs between words", "POST\t/a\t HTTP/1.0\r\n\r\n", true, "POST", "/a", ""},
      {"one word never completes", "GET\r\n\r\n", false, "", "", ""},
      {"head starts with blank line", "\r\n\r\nGET / HTTP/1.1\r\n\r\n", false, "", "", ""},
      {"no end of head", "GET / HTTP/1.1\r\nHost: x\r\n", false, "", "", ""},
      {"under four bytes", "GET", false, "", "", ""},
      {"short body", "POST /s HTTP/1.1\r\nContent-Length: 5\r\n\r\nabc", false, "", "", ""},
      {"extra bytes after body", "POST /s HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcdefg", true, "POST", "/s", "abcde"},
      {"lower-case name, no blank", "POST /s HTTP/1.1\r\ncontent-length:3\r\n\r\nxyz", true, "POST", "/s", "xyz"},
      {"blanks around the digits", "POST /s HTTP/1.1\r\nContent-Length:  2 \t\r\n\r\nxyz", true, "POST", "/s", "xy"},
      {"zero", "POST /s HTTP/1.1\r\nContent-Length: 0\r\n\r\nxyz", true, "POST", "/s", ""},
      {"digits then letters", "POST /s HTTP/1.1\r\nContent-Length: 2ab\r\n\r\nxyz", true, "POST", "/s", "", true},
      {"negative length", "POST /s HTTP/1.1\r\nContent-Length: -4\r\n\r\nxyz", true, "POST", "/s", "", true},
      {"plus sign", "POST /s HTTP/1.1\r\nContent-Length: +3\r\n\r\nxyz", true, "POST", "/s", "", true},
      {"not a number", "POST /s HTTP/1.1\r\nContent-Length: many\r\n\r\nxyz", true, "POST", "/s", "", true},
      {"empty length", "POST /s HTTP/1.1\r\nContent-Length: \r\n\r\nxyz", true, "POST", "/s", "", true},
      {"two lengths", "POST /s HTTP/1.1\r\nContent-Length: 1\r\ncontent-LENGTH: 2\r\n\r\nxyz", true, "POST", "/s", "",
       true},
      {"two equal lengths", "POST /s HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nxyz", true, "POST",
       "/s", "", true},
      {"huge length, at once", "POST /s HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", true, "POST", "/s", "",
       true},
      {"one past the limit, at once", cap_head + std::to_string(fits + 1) + "\r\n\r\n", true, "POST", "/s", "", true},
      {"at the limit waits for its body", cap_head + std::to_string(fits) + "\r\n\r\n", false, "", "", ""},
      {"chunked is not read", "POST /s HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc", true, "POST", "/s",
       "", true},
      {"bare LF lines", "GET /lf HTTP/1.1\nHost: h\r\n\r\n", true, "GET", "/lf", ""},
  };
  for (const ParseCase& c : cases) {
    // A new record for each row, so nothing left by the row before can make this one pass.
    HttpRequest r;
    EXPECT_EQ(parse_http_request(c.bytes, r), c.complete) << c.name;
    if (!c.complete) continue;
    EXPECT_EQ(r.method, c.method) << c.name;
    EXPECT_EQ(r.target, c.target) << c.name;
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), c.body) << c.name;
    // A refused head completes before any body arrives and carries none.
    EXPECT_EQ(r.bad_framing, c.refused) << c.name;
  }
  // Transfer-Encoding is refused even beside a valid length, without waiting for the nine bytes.
  // The same record then goes into the next parse, since only a record with the flag already set
  // can show that it is reset.
  HttpRequest r;
  EXPECT_TRUE(parse_http_request("POST /s HTTP/1.1\r\ntransfer-encoding: x\r\nContent-Length: 9\r\n\r\n", r));
  EXPECT_TRUE(r.bad_framing);
  EXPECT_TRUE(r.body.empty());
  EXPECT_TRUE(parse_http_request("GET / HTTP/1.1\r\n\r\n", r));
  EXPECT_FALSE(r.bad_framing);  // a reused record is cleared
}

// Names are kept as sent, so X-A and x-a are two entries, although the length is found in either
// case. Blanks before a value go and those after it stay; the later of two equal names wins.
TEST(HttpParse, HeaderTable) {
  HttpRequest r;
  ASSERT_TRUE(parse_http_request(
      "GET / HTTP/1.1\r\nX-A:   three  \r\nx-a: lower\r\nNoColon\r\nB:v\r\nB: second\r\n: nameless\r\n\r\n", r));
  EXPECT_EQ(r.headers.at("X-A"), "three  ");
  EXPECT_EQ(r.headers.at("x-a"), "lower");
  EXPECT_EQ(r.headers.at("B"), "second");
  EXPECT_EQ(r.headers.at(""), "nameless");
  EXPECT_EQ(r.headers.count("NoColon"), 0u);
  EXPECT_EQ(r.headers.size(), 4u);
}

TEST(HttpParse, BodyAtTheBufferLimit) {
  // A request of exactly 262,144 bytes (the loop's limit) parses whole.
  const std::string head_start = "POST /big HTTP/1.1\r\nContent-Length: ";
  // The head start is 36 bytes, so the body is 262144 - 36 - 6 - 4 = 262098.
  size_t body = 262144 - head_start.size() - 6 - 4;
  std::string bytes = head_start + std::to_string(body) + "\r\n\r\n";
  // The sum above counted on six digits; another number of them would move the total off the
  // limit.
  ASSERT_EQ(std::to_string(body).size(), 6u);
  bytes.append(body, 'z');
  ASSERT_EQ(bytes.size(), 262144u);
  HttpRequest r;
  ASSERT_TRUE(parse_http_request(bytes, r));
  EXPECT_EQ(r.body.size(), body);
}

// Whatever stands before the path's first slash is dropped, and a target without a path gets "/",
// even ahead of a query. "//" already begins with a slash and is left alone.
TEST(HttpTargets, PathAndQuery) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"", "/", "/"},
      {"/a/b?c=1", "/a/b?c=1", "/a/b"},
      {"http://host:8765/pvp/status?x=1", "/pvp/status?x=1", "/pvp/status"},
      {"http://host:8765?a=1", "/?a=1", "/"},
      {"*", "/", "/"},
      {"host/p", "/p", "/p"},
      {"//", "//", "//"},
  };
  for (const auto& [target, both, path] : cases) {
    EXPECT_EQ(url_path(target), both) << target;
    EXPECT_EQ(target_path(target), path) << target;
  }
}

// Pairs are split before decoding, so %3D ends up inside a name instead of ending it. A plain +
// becomes a blank while %2B becomes a plus, and broken escapes stay as written.
TEST(HttpQuery, NamesValuesAndDecoding) {
  using Map = std::unordered_map<std::string, std::string>;
  const std::vector<std::pair<std::string, Map>> cases = {
      {"/p", {}},
      {"/p?a=1&b=&c", {{"a", "1"}, {"b", ""}, {"c", ""}}},
      {"/p?a=1&a=2", {{"a", "2"}}},
      {"/p?&&a=1&", {{"a", "1"}}},
      {"/p?n=A%2Bb+c", {{"n", "A+b c"}}},
      {"/p?x=%zz%4", {{"x", "%zz%4"}}},
      {"/p?k%3D=v", {{"k=", "v"}}},
      {"/p?e=a=b=c", {{"e", "a=b=c"}}},
      {"/p?z=%00", {{"z", std::string(1, '\0')}}},
  };
  for (const auto& [target, expected] : cases) EXPECT_EQ(parse_query(target), expected) << target;
}

TEST(HttpResponseText, Serialise) {
  HttpResponse empty;
  EXPECT_EQ(serialize_http_response(empty), "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");

  // 500 has no reason of its own here and comes out with the one of 400.
  for (auto [status, reason] : std::vector<std::pair<int, std::string>>{
           {200, "OK"}, {403, "Forbidden"}, {404, "Not Found"}, {409, "Conflict"}, {400, "Bad Request"},
           {500, "Bad Request"}}) {
    HttpResponse r;
    r.status = status;
    // 13 is "HTTP/1.1 " plus three digits and a blank, and 2 the line end: 24 characters for 404.
    EXPECT_EQ(serialize_http_response(r).substr(0, 13 + reason.size() + 2),
              "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n");
  }

  // A length set by the caller in any case must suppress the automatic one, or the response would
  // carry two.
  HttpResponse own;
  own.headers["content-length"] = "99";  // written as set, not compared with the body
  own.headers["X-Empty"] = "";
  own.body = {'h', 'i'};
  const std::string text = serialize_http_response(own);
  EXPECT_NE(text.find("content-length: 99\r\n"), std::string::npos);
  EXPECT_NE(text.find("X-Empty: \r\n"), std::string::npos);
  EXPECT_EQ(text.find("Content-Length"), std::string::npos);
  // 17 characters of the Connection line, 4 of line ends and 2 of body make 23, which also pins
  // that line as the last header.
  EXPECT_EQ(text.substr(text.size() - 23), "Connection: close\r\n\r\nhi");
}

TEST(HttpJson, EscapeAndField) {
  // Quotes and backslashes are escaped, the tab is dropped, and bytes above ASCII pass unchanged.
  EXPECT_EQ(lobby_json_escape("a\"b\\c\td\xC3\xA9"), "a\\\"b\\\\cd\xC3\xA9");
  // The explicit 4 keeps the zero byte in the input; without it the string would end after "x".
  EXPECT_EQ(lobby_json_escape(std::string("x\0y\x1F", 4)), "xy");

  // The colon must follow the name directly, while a blank after it is allowed. Nesting is
  // ignored, a number stops at its point, and an absent field reads the same as an empty one.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {R"({"format":"bo3"})", "format", "bo3"},
      {R"({"format": "bo3"})", "format", "bo3"},
      {R"({"format":bo3})", "format", "bo3"},
      {R"({"format" :"bo3"})", "format", ""},
      {R"({"a":{"format":"single"}})", "format", "single"},
      {R"({"format":"a\"b"})", "format", "a\"b"},
      {R"({"n":-12.5})", "n", "-12"},
      {R"({"n":true})", "n", "true"},
      {R"({"n":[1]})", "n", ""},
      {R"({"n":"open)", "n", "open"},
      {R"({"n":)", "n", ""},
      {R"({})", "missing", ""},
  };
  for (const auto& [text, name, value] : cases) EXPECT_EQ(json_field(text, name), value) << text;
}

}  // namespace
}  // namespace tovra::server
