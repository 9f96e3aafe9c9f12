// The per-turn digests the two sides exchange and compare. A side knows the
// digest of turn t only once every remote input before t is confirmed, which
// over a slow link comes after its packet whose newest input is t + 1 went
// out. That packet is then sent again with the digest, as inputs are, until
// the peer's keep-alive says it holds it; the receiver compares a digest
// that comes after its cursor passed the turn for as long as its slot still
// holds the turn.
#include <algorithm>
#include <cstdio>

#include "pvp/common/engine_core.h"

namespace tovra::pvp {

namespace {

// Late packets a frame may send, and how far behind the present a turn's
// digest is still worth sending: the peer, about as far on, drops a turn
// 126 turns behind its own present.
constexpr uint32_t kLateDigestsPerFrame = 8;
constexpr uint32_t kLateDigestReach = 64;
// Frames before a digest the peer has not acknowledged goes out again.
constexpr uint32_t kDigestResendFrames = 8;

// A slot 128 turns behind the present may already hold a newer turn.
bool slot_may_be_reused(uint32_t t, uint32_t end) {
  return static_cast<uint64_t>(t) + kRollbackSlotCount <= static_cast<uint64_t>(end) + 2;
}

// True when the mismatch is one the player is to be told of.
bool compare_digests(MatchCore& m, uint16_t round, uint32_t t, uint16_t local, uint16_t remote) {
  if (local == remote) return false;
  ++m.desyncs;
  if (m.desyncs > 8) return false;
  std::fprintf(stderr, "[PvP DESYNC] round=%u turn=%u local_hash=0x%04x remote_hash=0x%04x\n",
               static_cast<unsigned>(round), static_cast<unsigned>(t), static_cast<unsigned>(local),
               static_cast<unsigned>(remote));
  return true;
}

}  // namespace

DesyncCheck check_desync(MatchCore& m, const PvpSession& s, uint16_t round, uint32_t end, const GameAdapter& game) {
  DesyncCheck d;
  for (uint32_t t = m.desync_checked_turn; t < m.confirmed_turn; ++t) {
    MatchCore::DigestWait& wait = m.digest_waits[slot_index(t)];
    if (slot_may_be_reused(t, end)) {
      wait = {};
      m.desync_checked_turn = t + 1;
      continue;
    }
    // The peer's digest of turn t travels with its input of turn t + 1.
    uint16_t remote = 0;
    if (!get_remote_input(s, round, t + 1, &remote)) break;
    const uint16_t local = game.slot_hash(t);
    wait = {};
    if (local != 0 && remote != 0) {
      d.tell |= compare_digests(m, round, t, local, remote);
      ++d.compared;
    } else if (local != 0) {
      wait = {t, round};
    }
    m.desync_checked_turn = t + 1;
  }
  // The turns behind the cursor still awaiting the peer's digest, oldest
  // first; one whose slot may hold a newer turn is given up.
  const uint32_t cursor = m.desync_checked_turn;
  d.awaited = cursor;
  for (uint32_t t = std::max(m.round_start_turn, cursor > kRollbackSlotCount ? cursor - kRollbackSlotCount : 0);
       t < cursor; ++t) {
    MatchCore::DigestWait& wait = m.digest_waits[slot_index(t)];
    if (wait.turn != t || wait.round != round || slot_may_be_reused(t, end)) continue;
    uint16_t remote = 0;
    if (!get_remote_input(s, round, t + 1, &remote) || remote == 0) {
      d.awaited = std::min(d.awaited, t);
      continue;
    }
    const uint16_t local = game.slot_hash(t);
    wait = {};
    if (local == 0) continue;
    d.tell |= compare_digests(m, round, t, local, remote);
    ++d.compared;
  }
  return d;
}

uint16_t frame_digest(MatchCore& m, uint16_t round, uint32_t turn, bool over, GameAdapter& game) {
  (void)round;
  if (over || m.local_filled_turn != turn + 1 || m.confirmed_turn < turn) return 0;
  m.digest_sends[slot_index(turn)] = {turn, m.digest_frame};
  return game.state_hash();
}

void send_final_digests(MatchCore& m, PvpSession& s, uint16_t round, uint32_t end, const GameAdapter& game) {
  const uint32_t frame = ++m.digest_frame;
  // Turn t's slot holds its final digest once it was simulated (t < end)
  // with every remote input before it confirmed; its packet is only sent
  // again with inputs this side has written.
  const uint32_t stop = std::min({end, m.confirmed_turn + 1, m.local_filled_turn});
  uint32_t t = std::max({m.round_start_turn, end > kLateDigestReach ? end - kLateDigestReach : 0,
                         peer_digest_ack(s, round)});
  for (uint32_t sent = 0; t < stop && sent < kLateDigestsPerFrame; ++t) {
    MatchCore::DigestSend& last = m.digest_sends[slot_index(t)];
    if (last.turn == t && frame - last.frame < kDigestResendFrames) continue;
    const uint16_t hash = game.slot_hash(t);
    if (hash == 0) continue;
    uint32_t window[8] = {};
    const uint8_t count = collect_local_input_window(m, t + 1, window);
    send_inputs(s, round, t + 1, window, count, hash, kNoLagValue);
    last = {t, frame};
    ++sent;
  }
}

}  // namespace tovra::pvp
