// The battle session's receive path against a scripted relay socket, and its
// send rules, throttles and time sync.
#include <gtest/gtest.h>

#include "net/input_store.h"
#include "net/pvp_session.h"
#include "platform/platform.h"

using namespace tovra;
namespace p = tovra::platform;

namespace {

// A UDP socket on 127.0.0.1 standing in for the relay.
struct ScriptedRelay {
  p::socket_t sock = p::kInvalidSocket;
  uint16_t port = 0;
  p::SocketAddress client;
  explicit ScriptedRelay(const char* host = "127.0.0.1", uint16_t at = 0) {
    sock = p::open_socket(AF_INET, p::SocketKind::Datagram);
    p::SocketAddress a;
    p::ipv4_address(host, at, a);
    p::bind_socket(sock, a);
    port = p::local_port(sock);
  }
  ~ScriptedRelay() { p::close_socket(sock); }
  std::string address() const { return "127.0.0.1:" + std::to_string(port); }

  // Datagrams received from the session within a short wait.
  std::vector<std::vector<uint8_t>> drain(int wait_ms = 30) {
    std::vector<std::vector<uint8_t>> out;
    int64_t end = p::steady_ms() + wait_ms;
    while (p::steady_ms() < end) {
      if (p::wait_readable(sock, 5) != 1) continue;
      uint8_t buf[1500];
      p::SocketAddress from;
      long n = p::recv_datagram(sock, buf, sizeof buf, &from);
      if (n > 0) {
        client = from;
        out.emplace_back(buf, buf + n);
      }
    }
    return out;
  }
  void send(const TvrpHeader& h, const std::vector<uint8_t>& payload = {}) {
    auto d = encode_packet(h, payload.empty() ? nullptr : payload.data(), payload.size());
    p::send_datagram(sock, d.data(), d.size(), client);
  }
};

TvrpHeader header_of(const std::vector<uint8_t>& d) {
  TvrpHeader h;
  decode_packet_header(d.data(), d.size(), h, nullptr);
  return h;
}

struct SessionFixture : ::testing::Test {
  ScriptedRelay relay;
  PvpSession s;
  void SetUp() override {
    s.room_id = 1001;
    s.token = 0x10042;
    s.slot = 1;
    ASSERT_TRUE(open_relay_socket(s, relay.address()));
    auto first = relay.drain();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(header_of(first[0]).kind, PKT_BIND);
  }
  void TearDown() override { close_relay_socket(s); }
  TvrpHeader to_client(uint8_t kind, uint32_t seq = 0, uint32_t ack = 0, uint8_t flags = 0) {
    TvrpHeader h;
    h.kind = kind;
    h.slot = 2;
    h.flags = flags;
    h.room_id = s.room_id;
    h.token = s.token;
    h.seq = seq;
    h.ack = ack;
    return h;
  }
  // Sends and polls until the session has read it.
  bool deliver(const TvrpHeader& h, const std::vector<uint8_t>& payload = {}) {
    relay.send(h, payload);
    p::wait_readable(s.socket, 200);
    return poll_session(s);
  }
};

}  // namespace

TEST_F(SessionFixture, StartIsReportedOnceAndFormatFlagsApply) {
  struct Case {
    uint8_t flags;
    bool before;
    bool after;
  } cases[] = {{0, false, false}, {0, true, true}, {1, false, true}, {2, true, false}, {3, false, true}};
  for (auto c : cases) {
    s.bo3 = c.before;
    deliver(to_client(PKT_BIND_ACK, 77, 0, c.flags));
    EXPECT_EQ(s.bo3, c.after) << int(c.flags);
    EXPECT_TRUE(s.bound);
    EXPECT_EQ(s.room_seed, 77u);
  }
  EXPECT_TRUE(deliver(to_client(PKT_START, 9), {'B', 'o', 'b', 0x07}));
  EXPECT_EQ(s.peer_name, "Bob");  // control byte stripped
  EXPECT_FALSE(deliver(to_client(PKT_START, 9)));
  EXPECT_TRUE(s.started);
}

TEST_F(SessionFixture, DropsForeignDatagrams) {
  TvrpHeader h = to_client(PKT_START);
  h.token ^= 1;
  EXPECT_FALSE(deliver(h));
  h = to_client(PKT_START);
  h.room_id = 5;
  EXPECT_FALSE(deliver(h));
  h = to_client(PKT_START);
  h.version = 2;
  EXPECT_FALSE(deliver(h));
  // The right datagram from another port of the relay's host, and from the
  // relay's port on another host: only the relay's own address is heard.
  ScriptedRelay other_port, other_host("127.0.0.2", relay.port);
  for (ScriptedRelay* other : {&other_port, &other_host}) {
    ASSERT_NE(other->port, 0) << "no socket on 127.0.0.2";
    other->client = relay.client;
    other->send(to_client(PKT_START));
    other->send(to_client(PKT_LEAVE));
    other->send(to_client(PKT_MATCH_END, 0, 1));
    p::wait_readable(s.socket, 200);
    EXPECT_FALSE(poll_session(s));
    EXPECT_FALSE(s.started || s.peer_gone || s.match_end_received || s.peer_datagrams != 0);
  }
  // The relay's own is.
  EXPECT_TRUE(deliver(to_client(PKT_START)));
}

// The relay says a leave twice, the copies apart: a second copy that finds
// the peer already gone changes nothing more, and one that comes once the
// session is in a room of its own again (same socket, new room and token)
// is another room's and dropped.
TEST_F(SessionFixture, ALeavesLateCopyDoesNoHarm) {
  EXPECT_TRUE(deliver(to_client(PKT_START)));
  const TvrpHeader leave = to_client(PKT_LEAVE);
  EXPECT_FALSE(deliver(leave));
  EXPECT_TRUE(s.peer_gone);
  EXPECT_FALSE(s.started);
  EXPECT_FALSE(deliver(leave));
  EXPECT_TRUE(s.peer_gone);
  EXPECT_FALSE(s.started);
  reset_session(s);
  s.room_id = 1002;
  s.token = 0x10077;
  EXPECT_TRUE(deliver(to_client(PKT_START)));
  EXPECT_FALSE(deliver(leave));
  EXPECT_FALSE(s.peer_gone) << "the old room's copy was taken for the new room's";
  EXPECT_TRUE(s.started);
}

// The room-closed notice before any answer to the bind is a refused seat,
// for a quick-match guest only: one that came after its bind was answered,
// or after the start, is a peer that left, and a host or a guest that
// joined by room id was never refused one.
TEST_F(SessionFixture, ANoticeBeforeTheBindIsAnsweredRefusesAQuickMatchSeat) {
  const struct {
    const char* name;
    uint8_t slot;
    bool quick;
    uint8_t answered;  // 0 nothing, else the kind that came first
    bool refused;
  } cases[] = {
      {"quick-match guest, no answer yet", 2, true, 0, true},
      {"quick-match guest, bind answered", 2, true, PKT_BIND_ACK, false},
      {"quick-match guest, started", 2, true, PKT_START, false},
      {"guest that joined by room id", 2, false, 0, false},
      {"host", 1, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_session(s);
    s.bound = false;
    s.slot = c.slot;
    s.quick_match = c.quick;
    if (c.answered) deliver(to_client(c.answered));
    EXPECT_FALSE(s.seat_refused());
    deliver(to_client(PKT_LEAVE));
    EXPECT_TRUE(s.peer_left());
    EXPECT_EQ(s.seat_refused(), c.refused);
    // A new room starts with no refusal.
    reset_session(s);
    EXPECT_FALSE(s.seat_refused());
  }
}

TEST_F(SessionFixture, BuildSettlesTheFormat) {
  FighterBuild b;
  b.name = std::string("Ab\xE6\x97\xA5", 5);
  auto payload = encode_fighter_build(b);
  payload[260] = 4;  // cut inside the last character
  payload.pop_back();
  // Guest receiving the host's build with flags 3 settles best of three.
  s.slot = 2;
  s.bo3_asked = false;
  TvrpHeader h = to_client(PKT_BUILD_SYNC, 0, 0, 3);
  h.slot = 1;
  deliver(h, payload);
  EXPECT_TRUE(s.peer_build_received);
  EXPECT_TRUE(s.bo3);
  EXPECT_TRUE(s.bo3_settled);
  EXPECT_EQ(s.peer_build.name, "Ab");
  EXPECT_EQ(s.peer_name, "Ab");
  auto answer = relay.drain();
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(header_of(answer[0]).kind, PKT_BUILD_ACK);
  deliver(to_client(PKT_BIND_ACK, 1, 0, 2));  // settled: relay flags no longer change it
  EXPECT_TRUE(s.bo3);

  reset_session(s);
  s.bo3 = true;
  deliver(to_client(PKT_BUILD_SYNC, 0, 0, 1), payload);  // no format bit: single, settled
  EXPECT_FALSE(s.bo3);
  EXPECT_TRUE(s.bo3_settled);

  reset_session(s);
  deliver(to_client(PKT_BUILD_SYNC), std::vector<uint8_t>(100, 0));  // invalid: dropped, no answer
  EXPECT_FALSE(s.peer_build_received);
  relay.drain(5);
  EXPECT_TRUE(relay.drain().empty());
}

TEST_F(SessionFixture, InputsCommitsAcksAndStores) {
  std::vector<uint32_t> words(40);
  for (uint32_t i = 0; i < 40; ++i) words[i] = 500 - i;
  auto batch = encode_input_batch(1, words.data(), 40);
  deliver(to_client(PKT_INPUTS, 100, 0x10000 + 0xFFFE), std::vector<uint8_t>(batch.begin(), batch.begin() + 132));
  EXPECT_EQ(s.remote_inputs.size(), 32u);
  EXPECT_EQ(get_remote_input(s, 1, 100).value(), 500u);
  EXPECT_EQ(get_remote_input(s, 1, 69).value(), 469u);
  EXPECT_TRUE(s.peer_lag_present);
  EXPECT_EQ(s.peer_lag_value, -2);
  deliver(to_client(PKT_INPUTS, 200), std::vector<uint8_t>(batch.begin(), batch.begin() + 100));  // too short
  EXPECT_EQ(s.remote_inputs.size(), 32u);
  EXPECT_EQ(latest_remote_turn(s, 1).value(), 100u);
  EXPECT_TRUE(has_remote_input_after(s, 1, 99));
  EXPECT_FALSE(has_remote_input_after(s, 1, 100));
  EXPECT_FALSE(latest_remote_turn(s, 2).has_value());

  TvrpHeader small = to_client(PKT_INPUTS, 2);
  small.extra = 0x1234;
  deliver(small, encode_input_batch(3, words.data(), 8));  // only turns 2, 1, 0
  uint16_t extra = 0;
  EXPECT_EQ(get_remote_input(s, 3, 2, &extra).value(), 500u);
  EXPECT_EQ(extra, 0x1234);
  EXPECT_EQ(get_remote_input(s, 3, 0, &extra).value(), 498u);
  EXPECT_EQ(extra, 0);
  EXPECT_FALSE(get_remote_input(s, 3, 3).has_value());

  CustomCommit c;
  c.round = 102;
  c.word = 9;
  deliver(to_client(PKT_COMMIT, 102), encode_custom_commit(c));
  EXPECT_EQ(get_remote_commit(s, 102).value(), c);
  deliver(to_client(PKT_COMMIT_ACK, 0x10066));
  EXPECT_TRUE(commit_acked(s, 102));
  deliver(to_client(PKT_TURN_ACK, 4, 44));
  EXPECT_EQ(get_turn_ack(s, 4).value(), 44u);
  deliver(to_client(PKT_DATA), {1});
  EXPECT_EQ(s.data_queue.size(), 1u);
  deliver(to_client(PKT_MATCH_END, 0, 2));
  EXPECT_TRUE(s.match_end_received);
  EXPECT_EQ(s.match_end_value, 2);
  deliver(to_client(PKT_LEAVE));
  EXPECT_TRUE(s.peer_gone);
  auto acks = relay.drain();
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(header_of(acks[0]).kind, PKT_COMMIT_ACK);
  EXPECT_EQ(header_of(acks[0]).seq, 102u);
}

// A turn's packet sent again once its digest is known brings the digest to
// the record already stored; later packets without one keep it.
TEST_F(SessionFixture, ARecordGainsItsDigestFromALaterPacketAndKeepsIt) {
  const auto packet = [&](uint32_t newest, uint16_t digest) {
    std::vector<uint32_t> words(8);
    for (uint32_t i = 0; i < 8; ++i) words[i] = 1000 + newest - i;
    TvrpHeader h = to_client(PKT_INPUTS, newest);
    h.extra = digest;
    deliver(h, encode_input_batch(4, words.data(), 8));
  };
  constexpr uint16_t kNoRecord = 0xEEEE;
  const auto digest_of = [&](uint32_t turn) {
    uint16_t d = kNoRecord;
    return get_remote_input(s, 4, turn, &d) ? d : kNoRecord;
  };
  struct Step {
    uint32_t newest;
    uint16_t digest;
    uint16_t record_11, record_12;
  };
  const Step steps[] = {
      {11, 0, 0, kNoRecord},    // first sent before its turn was final
      {12, 0, 0, 0},            // the next turn's packet, no digest yet
      {11, 0x4321, 0x4321, 0},  // sent again with the digest
      {12, 0, 0x4321, 0},       // a later packet repeats turn 11 without one
      {11, 0, 0x4321, 0},       // an answer to an acknowledgement
      {12, 0x0BCD, 0x4321, 0x0BCD},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.newest);
    packet(st.newest, st.digest);
    EXPECT_EQ(digest_of(11), st.record_11);
    EXPECT_EQ(digest_of(12), st.record_12);
  }
  EXPECT_EQ(get_remote_input(s, 4, 11).value(), 1011u);
  EXPECT_EQ(get_remote_input(s, 4, 5).value(), 1005u);
}

TEST_F(SessionFixture, InputAckIsAnsweredFromSentInputs) {
  std::vector<uint32_t> w(12);
  for (uint32_t t = 10; t <= 25; ++t) {
    uint32_t word = t * 3;
    send_inputs(s, 7, t, &word, 1, 0, kNoLagValue);
  }
  relay.drain();
  deliver(to_client(PKT_INPUT_ACK, 10, 7));
  auto got = relay.drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(header_of(got[0]).seq, 17u);
  EXPECT_EQ(header_of(got[1]).seq, 25u);
  uint16_t round = 0;
  std::vector<uint32_t> words;
  ASSERT_TRUE(decode_input_batch(got[1].data() + 28, got[1].size() - 28, round, words));
  EXPECT_EQ(words.front(), 75u);
  EXPECT_EQ(words.size(), 8u);

  // send_inputs: 12 words go out as 8; 0 words send nothing; lag encoding.
  for (uint32_t i = 0; i < 12; ++i) w[i] = i;
  send_inputs(s, 1, 20, w.data(), 12, 0, -3);
  send_inputs(s, 1, 21, w.data(), 0, 0, 5);
  got = relay.drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), 28u + 4 + 32);
  EXPECT_EQ(header_of(got[0]).ack, 0x10000u + 0xFFFD);
}

TEST_F(SessionFixture, InputAckThrottleBindSilenceAndPong) {
  int sent = 0;
  int64_t end = p::steady_ms() + 130;
  while (p::steady_ms() < end) {
    send_input_ack(s, 1, 5);
    p::sleep_ms(1);
  }
  for (auto& d : relay.drain()) sent += header_of(d).kind == PKT_INPUT_ACK;
  EXPECT_GE(sent, 2);
  EXPECT_LE(sent, 3);

  // 20 unanswered binds: peer gone; one answer resets the count.
  s.bind_count = 19;
  s.last_bind = 0;
  poll_session(s);
  EXPECT_TRUE(s.peer_gone);
  s.peer_gone = false;
  s.bind_count = 18;
  deliver(to_client(PKT_BIND_ACK));
  EXPECT_EQ(s.bind_count, 0u);
  EXPECT_FALSE(s.peer_gone);

  uint32_t now32 = static_cast<uint32_t>(now_ms());
  deliver(to_client(PKT_PONG, now32 + 5000));  // ahead of the clock
  deliver(to_client(PKT_PONG, now32 - 20000));  // too old
  EXPECT_EQ(s.rtt, -1);
  deliver(to_client(PKT_PONG, now32 - 30));
  EXPECT_GE(s.rtt, 30);
  EXPECT_LT(s.rtt, 1000);
}

// The disconnect timer counts only what the peer itself sent: the relay's
// own answers carry this side's slot, and what it replays of the peer (its
// stored build and commit, inputs answering an ack) is no sign of life.
TEST_F(SessionFixture, OnlyThePeersOwnDatagramsCountAsItsLife) {
  struct Case {
    const char* what;
    uint8_t kind;
    uint8_t slot;
    uint32_t ack;
    bool counts;
  } cases[] = {
      {"the peer's keep-alive", PKT_DATA, 2, 0, true},
      {"the peer's input ack", PKT_INPUT_ACK, 2, 3, true},
      {"the peer's commit ack", PKT_COMMIT_ACK, 2, 0, true},
      {"the peer's build ack", PKT_BUILD_ACK, 2, 0, true},
      {"the peer's match end", PKT_MATCH_END, 2, 1, true},
      {"a live frame's inputs, with a lag value", PKT_INPUTS, 2, 0x10000u + 3, true},
      {"inputs the relay answers an ack with", PKT_INPUTS, 2, 0, false},
      {"the relay's own commit ack", PKT_COMMIT_ACK, 1, 0, false},
      {"the relay's own build ack", PKT_BUILD_ACK, 1, 0, false},
      {"the relay's pong", PKT_PONG, 1, 0, false},
      {"the peer's stored commit, replayed", PKT_COMMIT, 2, 0, false},
  };
  const std::vector<uint8_t> batch = {0, 1, 1, 0, 0, 0, 0, 9};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TvrpHeader h = to_client(c.kind, 0, c.ack);
    h.slot = c.slot;
    const uint32_t before = s.peer_datagrams;
    deliver(h, c.kind == PKT_INPUTS ? batch : std::vector<uint8_t>{});
    EXPECT_EQ(s.peer_datagrams - before, c.counts ? 1u : 0u);
  }
  TvrpHeader h = to_client(PKT_DATA);
  h.token ^= 1;
  const uint32_t before = s.peer_datagrams;
  deliver(h);
  EXPECT_EQ(s.peer_datagrams, before) << "a datagram the session drops";
}

// The keep-alive is an empty PKT_DATA, which an older peer drops; the digest
// acknowledgement rides in its header, and an older one out of order never
// takes back a newer one.
TEST_F(SessionFixture, KeepAliveAndDigestAcknowledgement) {
  send_keep_alive(s);
  send_keep_alive(s);
  auto got = relay.drain();
  ASSERT_EQ(got.size(), 1u) << "at most one per keep-alive interval";
  EXPECT_EQ(header_of(got[0]).kind, PKT_DATA);
  EXPECT_EQ(header_of(got[0]).payload_length, 0);
  EXPECT_EQ(header_of(got[0]).seq, 0u);

  s.last_keep_alive = s.last_digest_ack = 0;
  send_digest_ack(s, 203, 140);
  got = relay.drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(header_of(got[0]).seq, 0x10000u + 203);
  EXPECT_EQ(header_of(got[0]).ack, 140u);

  EXPECT_EQ(peer_digest_ack(s, 203), 0u) << "nothing said yet";
  deliver(to_client(PKT_DATA, 0x10000u + 203, 150));
  EXPECT_EQ(peer_digest_ack(s, 203), 150u);
  EXPECT_EQ(peer_digest_ack(s, 204), 0u) << "of another round";
  deliver(to_client(PKT_DATA, 0x10000u + 203, 149));
  EXPECT_EQ(peer_digest_ack(s, 203), 150u) << "an older word of the round";
  deliver(to_client(PKT_DATA, 0x10000u + 202, 300));
  EXPECT_EQ(peer_digest_ack(s, 203), 150u) << "a word of an older round";
  deliver(to_client(PKT_DATA, 0, 999));
  EXPECT_EQ(peer_digest_ack(s, 203), 150u) << "a bare keep-alive";
  deliver(to_client(PKT_DATA, 0x10000u + 204, 10));
  EXPECT_EQ(peer_digest_ack(s, 204), 10u);
  EXPECT_TRUE(s.data_queue.empty()) << "empty data is not queued";
}

TEST(DisplayName, WholeCharactersNoControlsWithinLimit) {
  struct Case {
    std::string in;
    size_t max;
    std::string out;
  } cases[] = {
      {"Navi", 24, "Navi"},
      {"a\tb\nc\x7F", 24, "abc"},
      {"\xE6\x97\xA5\xE6\x9C", 24, "\xE6\x97\xA5"},        // cut-off character dropped
      {"\xE6\x97\xA5\xE6\x9C\xAC", 4, "\xE6\x97\xA5"},     // limit keeps whole characters
      {"x\xC2\x85y\xFF", 24, "xy"},                        // C1 control and a stray byte
  };
  for (auto& c : cases) EXPECT_EQ(clean_display_name(c.in, c.max), c.out) << c.in;
}
