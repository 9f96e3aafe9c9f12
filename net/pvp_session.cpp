/*
 * Keeps one player's side of a match over a datagram relay: it encodes outgoing packets and sorts
 * incoming ones into the session's maps and flags. Opening a socket or port sends the first bind;
 * poll_session then repeats it until a start arrives, pings from then on, and drains what was
 * received. Datagrams may be lost, repeated or reordered, so data is stored by round and turn and
 * acknowledged. The lookup functions read what polling has stored and send nothing, so their
 * answers are as fresh as the last poll. The member functions at the end forward to the free
 * functions.
 */
#include "net/pvp_session.h"

#include <algorithm>

#include "net/input_store.h"
#include "platform/platform.h"
#include "runtime/seeded_faults.h"

namespace tovra {

namespace p = platform;

namespace {
constexpr size_t kTurnAckCap = 128;
constexpr size_t kInputCap = 4096;
constexpr size_t kDataQueueCap = 32;
// Binds repeat at least 500 ms apart, so 20 unanswered ones take about ten seconds.
constexpr uint32_t kUnansweredBindLimit = 20;

TvrpHeader base_header(const PvpSession& s, uint8_t kind) {
  TvrpHeader h;
  h.kind = kind;
  h.slot = s.slot;
  h.room_id = s.room_id;
  h.token = s.token;
  return h;
}

// A port, when set, takes precedence over the socket. With neither open the packet is dropped
// silently, so callers need not check first.
void send_raw(PvpSession& s, const TvrpHeader& h, const uint8_t* payload, size_t n) {
  if (!s.socket_open()) return;
  auto d = encode_packet(h, payload, n);
  if (s.port) s.port->send(d.data(), d.size());
  else p::send_datagram(s.socket, d.data(), d.size(), s.relay_address);  // errors ignored: engines resend
}

int64_t session_ms(const PvpSession& s) { return s.clock ? s.clock() : now_ms(); }

// With the valid flag the bo3 bit decides either way; without it the bit can switch bo3 on but not
// off. Once a build exchange has settled the format, later bind acks and starts no longer change
// it.
void apply_format_flags(PvpSession& s, uint8_t flags) {
  if (s.bo3_settled) return;
  if (flags & kFlagFormatValid) s.bo3 = (flags & kFlagBo3) != 0;
  else if (flags & kFlagBo3) s.bo3 = true;
}

}  // namespace

int64_t now_ms() { return p::steady_ms(); }

// Keeps whole UTF-8 characters, drops control characters and malformed bytes, and stops at the
// first character that would pass max_bytes. With a limit of 4, "abc" followed by a two-byte
// character gives "abc", not a split character.
std::string clean_display_name(const std::string& name, size_t max_bytes) {
  std::string out;
  size_t i = 0;
  while (i < name.size()) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // The lead byte's top bits give the length: 0xE3 >> 4 is 14, so three bytes. A continuation
    // byte in lead position gives 0 and is skipped.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = len != 0 && i + len <= name.size();
    for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(name[i + k]) & 0xC0) == 0x80;
    if (!ok) {  // a stray or cut-off byte is not a character
      ++i;
      continue;
    }
    bool control = len == 1 && (c < 0x20 || c == 0x7F);
    if (len == 2 && c == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0) control = true;  // C1 controls
    if (!control) {
      if (out.size() + len > max_bytes) break;
      out.append(name, i, len);
    }
    i += len;
  }
  return out;
}

bool open_relay_socket(PvpSession& s, const ServerAddress& server) {
  p::SocketAddress relay;
  p::socket_t sock = open_datagram_socket(server, relay);
  if (sock == p::kInvalidSocket) return false;
  // The old transport is closed once the new socket exists, so a failed open leaves the session as
  // it was.
  close_relay_socket(s);
  s.socket = sock;
  s.relay_address = relay;
  s.bind_count = 0;
  // The bind below counts as just sent, so poll_session waits 500 ms before repeating it.
  s.last_bind = session_ms(s);
  send_control(s, PKT_BIND);
  return true;
}

void close_relay_socket(PvpSession& s) {
  if (s.socket != p::kInvalidSocket) p::close_socket(s.socket);
  s.socket = p::kInvalidSocket;
  s.port = nullptr;
}

// The session stores a plain pointer and does not own the port, which must therefore stay alive
// until the relay is closed or replaced.
void open_relay_port(PvpSession& s, DatagramPort& port) {
  close_relay_socket(s);
  s.port = &port;
  s.bind_count = 0;
  s.last_bind = session_ms(s);
  send_control(s, PKT_BIND);
}

// Clears what belongs to one match. The transport, slot, room id and token are left alone, so the
// session can still send afterwards.
void reset_session(PvpSession& s) {
  s.bo3 = false;
  s.peer_knows_formats = false;
  s.bo3_settled = false;
  s.started = false;
  s.peer_gone = false;
  s.closed_before_bind = false;
  s.match_end_received = false;
  s.match_end_value = -1;
  s.peer_build_received = false;
  s.build_acked = false;
  s.bind_count = 0;
  s.last_bind = s.last_ping = s.last_input_ack = s.last_keep_alive = 0;
  s.peer_datagrams = 0;
  s.last_peer_datagram = 0;
  s.peer_digest_ack = false;
  s.peer_digest_round = 0;
  s.peer_digest_turn = 0;
  s.last_digest_ack = 0;
  // The upper half of an input key is a 16-bit round, so all ones matches no real key and the
  // first acknowledgement is not taken for a repeat.
  s.last_digest_ack_key = ~uint64_t{0};
  s.last_input_ack_key = ~uint64_t{0};
  s.peer_lag_present = false;
  s.peer_lag_round = 0;
  s.peer_lag_turn = 0;
  s.peer_lag_value = 0;
  s.turn_acks.clear();
  s.remote_inputs.clear();
  s.remote_extras.clear();
  s.sent_inputs.clear();
  s.peer_commits.clear();
  s.acked_commit_rounds.clear();
  s.data_queue.clear();
  s.peer_build = FighterBuild{};
}

void send_control(PvpSession& s, uint8_t kind, uint32_t seq, uint32_t ack) {
  TvrpHeader h = base_header(s, kind);
  h.seq = seq;
  h.ack = ack;
  send_raw(s, h, nullptr, 0);
}

void send_build_sync(PvpSession& s, const FighterBuild& build) {
  TvrpHeader h = base_header(s, PKT_BUILD_SYNC);
  if (!s.legacy_build) {
    // Slot 1 announces the format in force, the other side its wish. A legacy build sends no
    // flags, which the receiver reads as a peer without formats.
    bool bo3 = s.slot == 1 ? s.bo3 : s.bo3_asked;
    h.flags = static_cast<uint8_t>(kFlagFormatValid | (bo3 ? kFlagBo3 : 0));
  }
  auto body = encode_fighter_build(build);
  send_raw(s, h, body.data(), body.size());
}

void send_commit(PvpSession& s, const CustomCommit& commit) {
  TvrpHeader h = base_header(s, PKT_COMMIT);
  h.seq = commit.round;
  auto body = encode_custom_commit(commit);
  send_raw(s, h, body.data(), body.size());
}

// words[0] belongs to turn newest and words[i] to turn newest - i. The words are also kept in
// sent_inputs, from which on_input_ack answers a peer that lacks some.
void send_inputs(PvpSession& s, uint16_t round, uint32_t newest, const uint32_t* words, size_t count, uint16_t extra,
                 int32_t lag_value) {
  if (!s.socket_open() || count == 0 || !words) return;
  uint8_t n = static_cast<uint8_t>(std::min<size_t>(count, kInputsSendMax));
  // With newest 10 and three words, turns 10, 9 and 8 are stored. The i <= newest test stops the
  // turn from wrapping below 0 early in a round.
  for (uint32_t i = 0; i < n && i <= newest; ++i) s.sent_inputs[input_key(round, newest - i)] = words[i];
  trim_smallest(s.sent_inputs, kInputCap);
  auto body = encode_input_batch(round, words, n);
  TvrpHeader h = base_header(s, PKT_INPUTS);
  h.seq = newest;
  h.extra = extra;
  // Bit 16 marks a lag value as present, which tells a lag of 0 from none; the low 16 bits hold it
  // in two's complement, so -2 is sent as 0x1FFFE.
  h.ack = lag_value == kNoLagValue ? 0 : 0x10000u + static_cast<uint16_t>(lag_value);
  send_raw(s, h, body.data(), body.size());
}

void send_input_ack(PvpSession& s, uint16_t round, uint32_t turn) {
  if (!s.socket_open()) return;
  uint64_t key = input_key(round, turn);
  int64_t t = session_ms(s);
  int64_t since = t - s.last_input_ack;
  // The same turn is acknowledged again after 50 ms at the earliest, a different one after 20 ms.
  // A call that comes too soon is dropped, not queued, so the caller has to keep calling.
  if (key == s.last_input_ack_key ? since < 50 : since < 20) return;
  s.last_input_ack = t;
  s.last_input_ack_key = key;
  send_control(s, PKT_INPUT_ACK, turn, round);
}

// The seq field carries the low 32 bits of the session clock, from which the pong handler works
// out the round trip.
void send_ping(PvpSession& s) { send_control(s, PKT_PING, static_cast<uint32_t>(session_ms(s))); }

void send_keep_alive(PvpSession& s) {
  if (!s.socket_open() || s.room_id == 0) return;
  const int64_t t = session_ms(s);
  if (t - s.last_keep_alive < kKeepAliveMs) return;
  s.last_keep_alive = t;
  // An empty PKT_DATA with seq 0 reads as a plain sign of life, not as a digest acknowledgement.
  send_control(s, PKT_DATA);
}

// A keep-alive's seq carries this bit and the round key when it holds a
// digest acknowledgement; its ack field is then the turn.
constexpr uint32_t kDigestAckFlag = 0x10000u;

void send_digest_ack(PvpSession& s, uint16_t round, uint32_t turn) {
  if (!s.socket_open() || s.room_id == 0) return;
  const uint64_t key = input_key(round, turn);
  const int64_t t = session_ms(s);
  // A new round or turn may go out after 30 ms, a repeat of the last one after kKeepAliveMs.
  if (t - s.last_digest_ack < (key == s.last_digest_ack_key ? kKeepAliveMs : 30)) return;
  // A digest acknowledgement is itself a PKT_DATA sign of life, so it also postpones the next
  // keep-alive.
  s.last_digest_ack = s.last_keep_alive = t;
  s.last_digest_ack_key = key;
  send_control(s, PKT_DATA, kDigestAckFlag | round, turn);
}

// Returns 0 when the peer has acknowledged nothing in this round, even if an acknowledgement for
// another round is held.
uint32_t peer_digest_ack(const PvpSession& s, uint16_t round) {
  return s.peer_digest_ack && s.peer_digest_round == round ? s.peer_digest_turn : 0;
}

void send_match_end(PvpSession& s, uint32_t result) {
  if (s.room_id == 0) return;
  send_control(s, PKT_MATCH_END, 0, result);
}

namespace {

void on_inputs(PvpSession& s, const TvrpHeader& h, const uint8_t* payload) {
  uint16_t round = 0;
  std::vector<uint32_t> words;
  if (!decode_input_batch(payload, h.payload_length, round, words)) return;
  uint32_t newest = h.seq;
  if (h.ack & 0x10000u) {
    // A late datagram must not replace a newer lag: after round 2 turn 40, a frame for turn 38
    // still delivers its inputs but leaves the lag value alone.
    if (!s.peer_lag_present || round > s.peer_lag_round ||
        (round == s.peer_lag_round && newest >= s.peer_lag_turn)) {
      s.peer_lag_present = true;
      s.peer_lag_round = round;
      s.peer_lag_turn = newest;
      // The cast restores the sign: 0x1FFFE is masked to 0xFFFE and becomes -2.
      s.peer_lag_value = static_cast<int16_t>(h.ack & 0xFFFFu);
    }
  }
  store_input_words(s.remote_inputs, round, newest, words, kInputCap);
  // The extra value belongs to the newest turn of the batch. Zero is not stored, since
  // get_remote_input reports 0 for a missing entry.
  if (!words.empty() && h.extra != 0) s.remote_extras[input_key(round, newest)] = h.extra;
  trim_smallest(s.remote_extras, kInputCap);
}

// Whether the datagram is one the peer sent itself. The relay's own answers
// carry this side's slot; what it replays of the peer (its stored build and
// commit, inputs answering an ack) is no sign of life, and those inputs
// carry no lag value, which a live frame's always do.
bool from_live_peer(const PvpSession& s, const TvrpHeader& h) {
  if (h.slot == s.slot) return false;
  switch (h.kind) {
    case PKT_DATA:
    case PKT_BUILD_ACK:
    case PKT_COMMIT_ACK:
    case PKT_INPUT_ACK:
    case PKT_MATCH_END:
      return true;
    case PKT_INPUTS:
      return (h.ack & 0x10000u) != 0;
    default:
      return false;
  }
}

void on_input_ack(PvpSession& s, const TvrpHeader& h) {
  // Mirrors send_input_ack: ack holds the round and seq the turn.
  uint16_t round = static_cast<uint16_t>(h.ack);
  for (auto& b : resend_batches(s.sent_inputs, round, h.seq))
    send_inputs(s, round, b.newest, b.words.data(), b.words.size(), 0, kNoLagValue);
}

}  // namespace

// Returns true in the call where a start arrives for a session not yet started; repeated starts
// return false. Call it regularly, as the bind, ping and timeout steps depend on it.
bool poll_session(PvpSession& s) {
  if (!s.socket_open()) return false;
  bool first_start = false;
  int64_t t = session_ms(s);
  // Binds go on after a bind ack too, until the start arrives, but an ack sets the count of
  // unanswered ones back to 0.
  if (s.room_id != 0 && !s.started && t - s.last_bind >= 500) {
    s.last_bind = t;
    ++s.bind_count;
    send_control(s, PKT_BIND);
  }
  if (s.room_id != 0 && s.started && t - s.last_ping >= 1000) {
    s.last_ping = t;
    send_ping(s);
  }
  uint8_t buf[kTvrpMaxDatagram];
  for (;;) {
    long n;
    if (s.port) {
      // The port carries only what the relay sent.
      n = s.port->receive(buf, sizeof buf);
      if (n <= 0) break;
    } else {
      p::SocketAddress from;
      n = recv_datagram(s.socket, buf, sizeof buf, from);
      if (n <= 0) break;
      // A datagram from another source is skipped without ending the loop, so those queued behind
      // it are still read.
      if (!same_source(from, s.relay_address)) continue;
    }
    TvrpHeader h;
    const uint8_t* payload = nullptr;
    if (!decode_packet_header(buf, static_cast<size_t>(n), h, &payload)) continue;
    if (s.room_id == 0 || h.version != kTvrpVersion || h.room_id != s.room_id || (h.token != s.token && !seeded_fault("session-token"))) continue;
    if (from_live_peer(s, h)) {
      ++s.peer_datagrams;
      s.last_peer_datagram = now_ms();
    }
    switch (h.kind) {
      case PKT_BIND_ACK:
        s.bound = true;
        s.bind_count = 0;
        s.room_seed = h.seq;
        apply_format_flags(s, h.flags);
        break;
      case PKT_START:
        s.bind_count = 0;
        s.room_seed = h.seq;
        apply_format_flags(s, h.flags);
        if (h.payload_length) {
          // The payload is cleaned first, and a name left empty does not overwrite the one already
          // known.
          std::string name = clean_display_name(std::string(reinterpret_cast<const char*>(payload), h.payload_length));
          if (!name.empty()) s.peer_name = name;
        }
        if (!s.started) first_start = true;
        s.started = true;
        break;
      case PKT_PONG: {
        uint32_t now32 = static_cast<uint32_t>(session_ms(s));
        // A ping sent at 5000 and answered at 5080 gives 80 ms. Answers from the future or over
        // ten seconds old are ignored, which also covers the 32-bit clock wrapping in between.
        if (now32 >= h.seq && now32 - h.seq <= 10000) s.rtt = static_cast<int32_t>(now32 - h.seq);
        break;
      }
      case PKT_TURN_ACK:
        s.turn_acks[h.seq] = h.ack;
        trim_smallest(s.turn_acks, kTurnAckCap);
        break;
      case PKT_DATA:
        // Round 3 arrives as seq 0x10003: the upper half must equal the flag, and the lower half
        // is the round.
        if (h.payload_length == 0 && (h.seq & ~0xFFFFu) == kDigestAckFlag) {
          const uint16_t round = static_cast<uint16_t>(h.seq);
          // Datagrams come out of order: an older word never takes back
          // what a newer one said (round keys only grow within a match).
          if (!s.peer_digest_ack || round > s.peer_digest_round ||
              (round == s.peer_digest_round && h.ack > s.peer_digest_turn)) {
            s.peer_digest_ack = true;
            s.peer_digest_round = round;
            s.peer_digest_turn = h.ack;
          }
        }
        if (h.payload_length) {
          s.data_queue.emplace_back(payload, payload + h.payload_length);
          while (s.data_queue.size() > kDataQueueCap) s.data_queue.pop_front();
        }
        break;
      case PKT_LEAVE:
        // Tested before started is cleared below, since a leave during a match must not count as a
        // room closed before binding.
        if (!s.bound && !s.started) s.closed_before_bind = true;
        s.started = false;
        s.peer_gone = true;
        break;
      case PKT_BUILD_SYNC: {
        FighterBuild b;
        // An undecodable build is left without an acknowledgement, so the peer does not take it as
        // received.
        if (!decode_fighter_build(payload, h.payload_length, b)) break;
        // The sender cuts its name at 24 bytes, possibly inside a character.
        b.name = clean_display_name(b.name, kBuildNameMax);
        s.peer_build = b;
        if (!b.name.empty()) s.peer_name = b.name;
        s.peer_build_received = true;
        s.peer_knows_formats = (h.flags & kFlagFormatValid) != 0;
        // Settles the format: a peer that sends no format flag forces bo3 off, a build from slot 1
        // decides for the receiver, and slot 1 itself keeps its own value.
        if (!(h.flags & kFlagFormatValid)) {
          s.bo3 = false;
          s.bo3_settled = true;
        } else if (h.slot == 1) {
          s.bo3 = (h.flags & kFlagBo3) != 0;
          s.bo3_settled = true;
        } else if (s.slot == 1) {
          s.bo3_settled = true;
        }
        // Repeated builds are acknowledged too, as the earlier acknowledgement may have been lost.
        send_control(s, PKT_BUILD_ACK);
        break;
      }
      case PKT_BUILD_ACK:
        s.build_acked = true;
        break;
      case PKT_COMMIT: {
        CustomCommit c;
        // The size range is checked before decoding, and a commit failing either test is neither
        // stored nor acknowledged.
        if (h.payload_length < kCommitBaseSize || h.payload_length > kCommitExtSize ||
            !decode_custom_commit(payload, h.payload_length, c))
          break;
        // Stored by round, so a resent commit replaces its own entry rather than adding another.
        s.peer_commits[c.round] = c;
        send_control(s, PKT_COMMIT_ACK, c.round);
        break;
      }
      case PKT_COMMIT_ACK:
        s.acked_commit_rounds.insert(static_cast<uint16_t>(h.seq));
        break;
      case PKT_INPUTS:
        on_inputs(s, h, payload);
        break;
      case PKT_INPUT_ACK:
        on_input_ack(s, h);
        break;
      case PKT_MATCH_END:
        s.match_end_received = true;
        s.match_end_value = static_cast<int32_t>(h.ack);
        break;
      default:
        break;
    }
  }
  // Checked after the drain, so a bind ack received in this same call still resets the count in
  // time.
  if (s.room_id != 0 && !s.started && s.bind_count >= kUnansweredBindLimit) s.peer_gone = true;
  return first_start;
}

// Finds the first key beyond the round and steps back one. With rounds 1 and 2 stored, asking for
// 1 lands on round 2's first key and steps back to round 1's highest turn. Lower turns may still
// be missing.
std::optional<uint32_t> latest_remote_turn(const PvpSession& s, uint16_t round) {
  auto it = s.remote_inputs.upper_bound(input_key(round, 0xFFFFFFFFu));
  if (it == s.remote_inputs.begin()) return std::nullopt;
  --it;
  if ((it->first >> 32) != round) return std::nullopt;
  return static_cast<uint32_t>(it->first);
}

// When the turn has not arrived, extra is left unwritten, so read it after checking the result.
std::optional<uint32_t> get_remote_input(const PvpSession& s, uint16_t round, uint32_t turn, uint16_t* extra) {
  uint64_t key = input_key(round, turn);
  auto it = s.remote_inputs.find(key);
  if (it == s.remote_inputs.end()) return std::nullopt;
  if (extra) {
    auto e = s.remote_extras.find(key);
    *extra = e == s.remote_extras.end() ? 0 : e->second;
  }
  return it->second;
}

bool has_remote_input_after(const PvpSession& s, uint16_t round, uint32_t turn) {
  // Without this test turn + 1 would wrap to 0 and match an input anywhere in the round.
  if (turn == 0xFFFFFFFFu) return false;
  auto it = s.remote_inputs.lower_bound(input_key(round, turn + 1));
  return it != s.remote_inputs.end() && (it->first >> 32) == round;
}

std::optional<CustomCommit> get_remote_commit(const PvpSession& s, uint16_t round) {
  auto it = s.peer_commits.find(round);
  if (it == s.peer_commits.end()) return std::nullopt;
  return it->second;
}

bool commit_acked(const PvpSession& s, uint16_t round) { return s.acked_commit_rounds.count(round) != 0; }

// Acknowledgements are keyed by turn alone; the round plays no part in the lookup.
std::optional<uint32_t> get_turn_ack(const PvpSession& s, uint32_t turn) {
  auto it = s.turn_acks.find(turn);
  if (it == s.turn_acks.end()) return std::nullopt;
  return it->second;
}

bool PvpSession::poll() { return poll_session(*this); }

std::optional<int16_t> PvpSession::peer_lag(uint16_t round) const {
  // A lag reported in another round is not carried over.
  if (!peer_lag_present || peer_lag_round != round) return std::nullopt;
  return peer_lag_value;
}

void PvpSession::send_inputs(uint16_t round, uint32_t newest, const uint32_t* words, size_t count, uint16_t extra,
                             int32_t lag) {
  // The tovra:: prefix is needed because the member's name hides the free function of the same
  // name.
  tovra::send_inputs(*this, round, newest, words, count, extra, lag);
}
void PvpSession::send_input_ack(uint16_t round, uint32_t turn) { tovra::send_input_ack(*this, round, turn); }
std::optional<uint32_t> PvpSession::latest_remote_turn(uint16_t round) const {
  return tovra::latest_remote_turn(*this, round);
}
std::optional<uint32_t> PvpSession::remote_input(uint16_t round, uint32_t turn, uint16_t* extra) const {
  return get_remote_input(*this, round, turn, extra);
}
bool PvpSession::has_remote_input_after(uint16_t round, uint32_t turn) const {
  return tovra::has_remote_input_after(*this, round, turn);
}
void PvpSession::send_digest_ack(uint16_t round, uint32_t turn) { tovra::send_digest_ack(*this, round, turn); }
uint32_t PvpSession::digests_acked_below(uint16_t round) const { return tovra::peer_digest_ack(*this, round); }
void PvpSession::send_keep_alive() { tovra::send_keep_alive(*this); }
void PvpSession::send_build(const FighterBuild& build) { send_build_sync(*this, build); }
void PvpSession::send_commit(const CustomCommit& commit) { tovra::send_commit(*this, commit); }
std::optional<CustomCommit> PvpSession::remote_commit(uint16_t round) const { return get_remote_commit(*this, round); }
bool PvpSession::commit_acked(uint16_t round) const { return tovra::commit_acked(*this, round); }
void PvpSession::send_match_end(uint32_t result) { tovra::send_match_end(*this, result); }

}  // namespace tovra
