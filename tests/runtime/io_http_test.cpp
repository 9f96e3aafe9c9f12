/*
 * Drives HTTP connections the way a game does, through calls named by class, method and
 * descriptor, with a fake transport in place of the network. A connection collects its method,
 * headers and body until connect, a header read or opening the input stream first needs the
 * answer; the transport then runs once and later reads use the stored response. Closing drops that
 * state, and the next call builds it anew from the URL kept in the heap object. The transport is
 * set outside any one runtime, so the fixture installs it before each test and removes it
 * afterwards.
 */
#include <gtest/gtest.h>

#include "io_test_util.h"
#include "jar_test_util.h"
#include "runtime/http_connection.h"

using namespace tovra;
using namespace tovra::testing_util;

namespace {

constexpr const char* kConn = "com/nttdocomo/io/HttpConnection";
constexpr const char* kConnector = "javax/microedition/io/Connector";
constexpr const char* kOpenDesc = "(Ljava/lang/String;I)Ljavax/microedition/io/Connection;";

// A copy of the request as it stood when sent, so later changes to the connection do not alter
// what a test inspects.
struct Sent {
  std::string url, method;
  std::unordered_map<std::string, std::string> headers;
  std::vector<uint8_t> body;
};

// A fake service: records every request and answers with a fixed response.
class HttpRows : public ::testing::Test {
 protected:
  DojaRuntime rt;
  std::vector<Sent> sent;
  // Copied into the connection when a request is sent, so a change made here before that point
  // would reach the game.
  HttpResponse answer;

  void SetUp() override {
    answer.status = 200;
    // The header with an empty value is there for the lookup test, which tells present but empty
    // from absent.
    answer.headers = {{"X-HELVAR-STATUS", "OK"}, {"X-Empty", ""}};
    answer.body = {'o', 'k'};
    set_http_transport([this](DojaRuntime&, HttpConnectionState& st, const std::vector<uint8_t>& body) {
      // Written before the request is recorded, and over any value the game gave this header, so
      // the recorded headers are those of the finished request.
      st.request_headers["X-TOVRA-UID"] = "uid-from-settings";
      sent.push_back({st.url, st.method, st.request_headers, body});
      st.response = answer;
    });
  }
  // The transport holds a pointer to this fixture and must not outlive it.
  void TearDown() override { set_http_transport(nullptr); }

  int32_t open(const std::string& url) {
    return call_int(rt, kConnector, "open", kOpenDesc, {ref_slot(str(rt, url)), 3});
  }
  // The receiver goes in slot 0 and unused slots are zero, so an argument left out reads as null.
  // The list is cut to four slots, which leaves room for three arguments.
  uint64_t conn(int32_t c, const char* method, std::initializer_list<uint64_t> more = {}) {
    std::vector<uint64_t> args{ref_slot(c)};
    args.insert(args.end(), more.begin(), more.end());
    args.resize(4, 0);
    return call(rt, kConn, method, "", {args[0], args[1], args[2], args[3]});
  }
  std::string header(int32_t c, const char* name) {
    const int32_t s = slot_int(conn(c, "getHeaderField", {ref_slot(str(rt, name))}));
    // Null gets a text of its own, so that a test can tell it from an empty string.
    return s == 0 ? std::string("<null>") : rt.get(s).text;
  }
};

}  // namespace

TEST_F(HttpRows, OpenMakesAFreshConnection) {
  const int32_t c = open("http://example.invalid/isr.php?ty=save");
  EXPECT_EQ(rt.get(c).kind, ObjectKind::HttpConnection);
  // This copy of the URL belongs to the heap object and outlasts close; the state looked up below
  // does not.
  EXPECT_EQ(rt.get(c).text, "http://example.invalid/isr.php?ty=save");
  const HttpConnectionState& st = http_connection_state(rt, c);
  EXPECT_EQ(st.url, "http://example.invalid/isr.php?ty=save");
  EXPECT_EQ(st.method, "GET");
  EXPECT_TRUE(st.request_headers.empty());
  EXPECT_FALSE(st.request_body);
  // The status reads 200 before anything was sent, so it cannot show whether a request took place;
  // connected does that.
  EXPECT_EQ(st.response.status, 200);
  EXPECT_TRUE(st.response.body.empty());
  EXPECT_FALSE(st.connected);
  EXPECT_TRUE(sent.empty());
  // The other descriptor the games use opens the same kind of connection.
  const int32_t c2 = call_int(rt, kConnector, "open", "(Ljava/lang/String;IZ)Ljavax/microedition/io/Connection;",
                              {ref_slot(str(rt, "http://b")), 3, 1});
  EXPECT_EQ(http_connection_state(rt, c2).url, "http://b");
}

TEST_F(HttpRows, PostWithBodyIsSentOnceOnConnect) {
  const int32_t c = open("http://example.invalid/isr.php?ty=save");
  conn(c, "setRequestMethod", {ref_slot(str(rt, "POST"))});
  conn(c, "setRequestMethod", {0});  // null: unchanged
  conn(c, "setRequestProperty", {ref_slot(str(rt, "Content-Type")), ref_slot(str(rt, "application/x-www-form"))});
  // The transport sets this same header itself, so the game's value must not arrive.
  conn(c, "setRequestProperty", {ref_slot(str(rt, "X-TOVRA-UID")), ref_slot(str(rt, "forged"))});
  // A property with a null value, or in the next call a null name, is dropped.
  conn(c, "setRequestProperty", {ref_slot(str(rt, "Ignored")), 0});
  conn(c, "setRequestProperty", {0, ref_slot(str(rt, "ignored"))});
  const int32_t out = slot_int(conn(c, "openOutputStream"));
  EXPECT_EQ(rt.get(out).kind, ObjectKind::OutputStream);
  // A position of -1 marks a stream that does not write to the ScratchPad, which is why closing it
  // must leave the image unchanged.
  EXPECT_EQ(rt.get(out).stream->scratchpad_pos, -1);
  const int32_t out2 = slot_int(conn(c, "openOutputStream"));
  EXPECT_EQ(rt.get(out2).stream, rt.get(out).stream) << "both streams share the one body";
  // Three bytes through one stream and an int through the other land in one body in call order;
  // writeInt puts the high byte first, so 0x0A0B0C0D becomes 10, 11, 12, 13.
  call(rt, "java/io/DataOutputStream", "write", "([B)V", {ref_slot(out), ref_slot(byte_array(rt, {1, 2, 3}))});
  call(rt, "java/io/DataOutputStream", "writeInt", "(I)V", {ref_slot(out2), 0x0A0B0C0D});
  const auto image = rt.scratchpad;
  call(rt, "java/io/OutputStream", "close", "()V", {ref_slot(out)});  // commits nothing
  EXPECT_EQ(rt.scratchpad, image);

  // The second connect finds the connection already made and sends nothing.
  conn(c, "connect");
  conn(c, "connect");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].url, "http://example.invalid/isr.php?ty=save");
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].body, (std::vector<uint8_t>{1, 2, 3, 10, 11, 12, 13}));
  EXPECT_EQ(sent[0].headers.at("Content-Type"), "application/x-www-form");
  EXPECT_EQ(sent[0].headers.at("X-TOVRA-UID"), "uid-from-settings");
  EXPECT_EQ(sent[0].headers.count("Ignored"), 0u);

  // After the request, header and body reads reuse its answer.
  EXPECT_EQ(header(c, "x-helvar-status"), "OK");
  const int32_t in = slot_int(conn(c, "openInputStream"));
  EXPECT_EQ(stream_bytes(rt, in), (std::vector<uint8_t>{'o', 'k'}));
  EXPECT_EQ(sent.size(), 1u);
  // Writes after the request change nothing already sent.
  call(rt, "java/io/OutputStream", "write", "([B)V", {ref_slot(out), ref_slot(byte_array(rt, {9}))});
  conn(c, "connect");
  EXPECT_EQ(sent.size(), 1u);
}

TEST_F(HttpRows, FirstReadSendsTheRequest) {
  struct Case {
    const char* first;
  } cases[] = {{"getHeaderField"}, {"openInputStream"}, {"connect"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.first);
    // The cases share one fixture, so the record is emptied and a new connection opened for each.
    sent.clear();
    const int32_t c = open("http://example.invalid/dataget.php");
    // A header read needs a name, so it goes through the helper; the other calls take no argument.
    if (std::string(k.first) == "getHeaderField") {
      EXPECT_EQ(header(c, "X-HELVAR-STATUS"), "OK");
    } else {
      conn(c, k.first);
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_TRUE(sent[0].body.empty()) << "no output stream: empty body";
    // Whichever call came first, the ones after it must reuse the answer.
    conn(c, "connect");
    EXPECT_EQ(header(c, "X-HELVAR-STATUS"), "OK");
    EXPECT_EQ(sent.size(), 1u);
  }
}

TEST_F(HttpRows, HeaderFieldLookup) {
  const int32_t c = open("http://example.invalid/");
  // Case is ignored but the whole name must match: one letter fewer or one more finds nothing.
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {
      {"X-HELVAR-STATUS", "OK"}, {"x-helvar-status", "OK"}, {"X-Helvar-Status", "OK"},
      {"X-HELVAR-STATU", "<null>"}, {"X-HELVAR-STATUSX", "<null>"}, {"Content-Length", "<null>"},
      {"X-Empty", "<null>"},  // present but empty reads as null
  };
  for (const Case& k : cases) EXPECT_EQ(header(c, k.name), k.want) << k.name;
  EXPECT_EQ(conn(c, "getHeaderField", {0}), 0u) << "a null name";
  // The C++ lookup gives an empty string for an empty header and for a missing one alike, and the
  // game sees null for both.
  EXPECT_EQ(response_header_lookup(answer, "x-empty"), "");
  EXPECT_EQ(response_header_lookup(HttpResponse{}, ""), "");
}

TEST_F(HttpRows, CloseForgetsTheConnection) {
  const int32_t c = open("http://example.invalid/a");
  conn(c, "setRequestMethod", {ref_slot(str(rt, "POST"))});
  conn(c, "connect");
  EXPECT_EQ(conn(c, "close"), 0u);
  // The result tells whether there was any state to erase; close has already removed it.
  EXPECT_FALSE(erase_http_connection(rt, c)) << "already gone";
  // A later call starts over from the record's URL, and sends again.
  conn(c, "openInputStream");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].url, "http://example.invalid/a");
  // The POST set before the close went with the old state, so the new one starts from GET.
  EXPECT_EQ(sent[1].method, "GET");
  // True this time, since openInputStream created the state again.
  EXPECT_TRUE(erase_http_connection(rt, c));
}

TEST_F(HttpRows, NullReceiversAndUnknownMethodsDoNothing) {
  const int32_t c = open("http://example.invalid/a");
  for (const char* m : {"connect", "getHeaderField", "openInputStream", "openOutputStream", "close"})
    EXPECT_EQ(call(rt, kConn, m, "", {0, 0, 0}), 0u) << m;
  // No row has this method, so the result is 0 and not the status 200, and no request goes out.
  EXPECT_EQ(conn(c, "getResponseCode"), 0u);
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(http_connection_state(rt, c).connected);
}

// A plain test without the fixture, whose setup would install the fake transport.
TEST(HttpConnectionState, WithoutATransportTheAnswerStaysAsCreated) {
  set_http_transport(nullptr);
  DojaRuntime rt;
  const int32_t c = call_int(rt, kConnector, "open", kOpenDesc, {ref_slot(str(rt, "http://x/")), 3});
  const int32_t in = call_int(rt, kConn, "openInputStream", "", {ref_slot(c)});
  EXPECT_TRUE(stream_bytes(rt, in).empty());
  EXPECT_EQ(call(rt, kConn, "getHeaderField", "", {ref_slot(c), ref_slot(str(rt, "X-HELVAR-STATUS"))}), 0u);
  // The connection counts as made although nobody answered, and its response keeps the initial
  // status and empty body.
  EXPECT_TRUE(http_connection_state(rt, c).connected);
  EXPECT_EQ(http_connection_state(rt, c).response.status, 200);
  erase_http_connection(rt, c);
}
