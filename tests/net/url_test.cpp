/*
 * Checks the URL and text helpers: server addresses, request targets, percent coding, query maps,
 * flat JSON lookup and ASCII case folding. Most tests walk a table of inputs and expected results,
 * and stream the input or key into the failure message so that a broken row can be told from its
 * neighbours. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "runtime/url.h"

using namespace tovra;

TEST(ServerAddress, HostAndPortForms) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"http://example.org:80/some/path", true, "example.org", 80},
      {"example.org", true, "example.org", 8765},
      {"example.org:0", true, "example.org", 8765},
      {"example.org:70000", true, "example.org", 8765},
      {"example.org:65535", true, "example.org", 65535},
      {"example.org:1", true, "example.org", 1},
      {"127.0.0.1:8080", true, "127.0.0.1", 8080},
      {"https://h:9/", true, "h", 9},  // the scheme is dropped; plain HTTP is spoken
      // A host still holding a colon or brackets is none the server answers
      // on (it listens on IPv4).
      {"a:b:12", false, "", 0},
      {"127.0.0.1:8765:1", false, "", 0},
      {"::1", false, "", 0},
      {"::1:8765", false, "", 0},
      {"[::1]:8765", false, "", 0},
      {"http://[::1]/", false, "", 0},
      {"h/x:1", true, "h", 8765},      // a colon after the path is not a port
      {"", false, "", 0},
      {"http:///path", false, "", 0},
      {"/only/a/path", false, "", 0},
      {":8080", false, "", 0},  // no host remains
  };
  for (const Case& c : cases) {
    // No row expects "unset", so a parse that reports success without writing the host fails the
    // comparison below.
    std::string host = "unset";
    uint16_t port = 1;
    // The default port 8765 stands in for a missing port and for one outside 1 to 65535: ":0" and
    // ":70000" give 8765, while ":1" and ":65535" are kept.
    bool ok = parse_server_address(c.text, 8765, host, port);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (ok && c.ok) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

TEST(UrlPath, RequestTargets) {
  struct Case {
    const char* url;
    const char* path;
    const char* no_query;
  } cases[] = {
      {"", "/", "/"},
      {"/a/b?c=1", "/a/b?c=1", "/a/b"},
      {"http://host:1/i/sreg/isr.php?ty=save&b0=2192", "/i/sreg/isr.php?ty=save&b0=2192", "/i/sreg/isr.php"},
      {"http://host?x=1", "/?x=1", "/"},
      {"http://host", "/", "/"},
      {"*", "/", "/"},
      {"host/p", "/p", "/p"},
      {"http://h/a?b=/c", "/a?b=/c", "/a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(url_path(c.url), c.path) << c.url;
    EXPECT_EQ(url_path_no_query(c.url), c.no_query) << c.url;
  }
}

TEST(UrlCoding, EncodeAndDecode) {
  EXPECT_EQ(url_encode("A z&*-._~/"), "A+z%26*-._%7E%2F");
  // The explicit length 3 is needed because the literal starts with a zero byte, where a plain C
  // string would end.
  EXPECT_EQ(url_encode(std::string("\x00\xff\x82", 3)), "%00%FF%82");
  EXPECT_EQ(url_encode(""), "");

  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"%41", "A"},   {"a+b", "a b"},       {"%4", "%4"},     {"%zz%4", "%zz%4"},
      {"%", "%"},     {"%2b%2B", "++"},     {"%00", std::string(1, '\0')},
      {"100%", "100%"}, {"%e3%81%82", "\xe3\x81\x82"},
  };
  // A percent sign without two hex digits after it is kept as it stands, so "%zz%4" comes back
  // unchanged.
  for (const Case& c : cases) EXPECT_EQ(url_decode(c.in), c.out) << c.in;
  // Round trip of every byte value.
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(url_decode(url_encode(all)), all);
}

TEST(UrlQuery, PiecesNamesAndValues) {
  // Empty pieces add nothing, and a piece is split at its first equals sign before decoding, so
  // "d=x=y" gives "x=y" and "k%3D=v" is stored under "k=".
  auto q = parse_query("/p?a=1&&b=&c&n=A%2Bb+c&d=x=y&a=2&k%3D=v&");
  EXPECT_EQ(q.size(), 6u);
  EXPECT_EQ(q["a"], "2");  // the later piece wins
  // The count is taken before q["b"] is read, since reading a missing name that way would add it.
  EXPECT_EQ(q.count("b"), 1u);
  EXPECT_EQ(q["b"], "");
  EXPECT_EQ(q["c"], "");
  EXPECT_EQ(q["n"], "A+b c");
  EXPECT_EQ(q["d"], "x=y");
  EXPECT_EQ(q["k="], "v");
  EXPECT_TRUE(parse_query("/nothing").empty());
  EXPECT_TRUE(parse_query("/p?").empty());
  EXPECT_EQ(parse_query("http://h/p?v=%20x")["v"], " x");
}

TEST(JsonField, FlatValues) {
  const std::string text =
      R"({"ok":true,"n": 42,"neg":-12.5,"s":"a\"b\\c","nest":{"format":"bo3"},"sp" :1,"e":"","o":{"x":1}})";
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"ok", "true"},  {"n", "42"},   {"neg", "-12"}, {"s", "a\"b\\c"}, {"format", "bo3"},
      {"sp", ""},      {"missing", ""}, {"e", ""},    {"o", ""},
  };
  // The lookup ignores nesting, so "format" is found inside "nest". A number stops at its decimal
  // point (-12.5 gives "-12"), and an object value or a blank before the colon gives an empty
  // string.
  for (const Case& c : cases) EXPECT_EQ(json_field(text, c.key), c.value) << c.key;
  // An unterminated string runs to the end; a final lone backslash stays.
  EXPECT_EQ(json_field(R"({"k":"abc)", "k"), "abc");
  EXPECT_EQ(json_field("{\"k\":\"ab\\", "k"), "ab\\");
  EXPECT_EQ(json_field("", "k"), "");
}

TEST(EqualsCi, AsciiOnlyFolding) {
  EXPECT_TRUE(equals_ci("Content-Length", "content-LENGTH"));
  EXPECT_FALSE(equals_ci("Host", "Hosts"));
  EXPECT_FALSE(equals_ci("\xC3\x84", "\xC3\xA4"));  // non-ASCII bytes are not folded
  EXPECT_TRUE(equals_ci("", ""));
}
