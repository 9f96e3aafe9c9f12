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

}  // namespace

bool DigestLedger::compare(uint16_t round, uint32_t t, uint16_t local, uint16_t remote, uint32_t& desyncs) {
  if (local == remote) return false;
  ++desyncs;
  if (desyncs > 8) return false;
  std::fprintf(stderr, "[PvP DESYNC] round=%u turn=%u local_hash=0x%04x remote_hash=0x%04x\n",
               static_cast<unsigned>(round), static_cast<unsigned>(t), static_cast<unsigned>(local),
               static_cast<unsigned>(remote));
  return true;
}

DesyncCheck DigestLedger::check(const MatchLink& s, uint16_t round, uint32_t end, const RoundCursors& c,
                                const GameAdapter& game, uint32_t& desyncs) {
  DesyncCheck d;
  for (uint32_t t = checked_; t < c.confirmed; ++t) {
    Wait& wait = waits_[slot_index(t)];
    if (slot_may_be_reused(t, end)) {
      wait = {};
      checked_ = t + 1;
      continue;
    }
    // The peer's digest of turn t travels with its input of turn t + 1.
    uint16_t remote = 0;
    if (!s.remote_input(round, t + 1, &remote)) break;
    const uint16_t local = game.slot_hash(t);
    wait = {};
    if (local != 0 && remote != 0) {
      d.tell |= compare(round, t, local, remote, desyncs);
      ++d.compared;
    } else if (local != 0) {
      wait = {t, round};
    }
    checked_ = t + 1;
  }
  // The turns behind the cursor still awaiting the peer's digest, oldest
  // first; one whose slot may hold a newer turn is given up.
  const uint32_t cursor = checked_;
  d.awaited = cursor;
  for (uint32_t t = std::max(c.start, cursor > kRollbackSlotCount ? cursor - kRollbackSlotCount : 0); t < cursor;
       ++t) {
    Wait& wait = waits_[slot_index(t)];
    if (wait.turn != t || wait.round != round || slot_may_be_reused(t, end)) continue;
    uint16_t remote = 0;
    if (!s.remote_input(round, t + 1, &remote) || remote == 0) {
      d.awaited = std::min(d.awaited, t);
      continue;
    }
    const uint16_t local = game.slot_hash(t);
    wait = {};
    if (local == 0) continue;
    d.tell |= compare(round, t, local, remote, desyncs);
    ++d.compared;
  }
  return d;
}

uint16_t DigestLedger::frame_digest(uint32_t turn, bool over, const RoundCursors& c, GameAdapter& game) {
  if (over || c.filled != turn + 1 || c.confirmed < turn) return 0;
  sends_[slot_index(turn)] = {turn, frame_};
  return game.state_hash();
}

void DigestLedger::send_final(MatchLink& s, uint16_t round, uint32_t end, const RoundCursors& c,
                              const InputRings& rings, const GameAdapter& game) {
  const uint32_t frame = ++frame_;
  // Turn t's slot holds its final digest once it was simulated (t < end)
  // with every remote input before it confirmed; its packet is only sent
  // again with inputs this side has written.
  const uint32_t stop = std::min({end, c.confirmed + 1, c.filled});
  uint32_t t = std::max({c.start, end > kLateDigestReach ? end - kLateDigestReach : 0, s.digests_acked_below(round)});
  for (uint32_t sent = 0; t < stop && sent < kLateDigestsPerFrame; ++t) {
    Send& last = sends_[slot_index(t)];
    if (last.turn == t && frame - last.frame < kDigestResendFrames) continue;
    const uint16_t hash = game.slot_hash(t);
    if (hash == 0) continue;
    uint32_t window[kInputWindow] = {};
    const uint8_t count = rings.local_window(t + 1, c.start, window);
    s.send_inputs(round, t + 1, window, count, hash, kNoLagValue);
    last = {t, frame};
    ++sent;
  }
}

namespace {
RoundCursors cursors(const MatchCore& m) { return {m.round_start_turn, m.confirmed_turn, m.local_filled_turn}; }
}  // namespace

DesyncCheck check_desync(MatchCore& m, const MatchLink& s, uint16_t round, uint32_t end, const GameAdapter& game) {
  return m.digests.check(s, round, end, cursors(m), game, m.desyncs);
}

uint16_t frame_digest(MatchCore& m, uint16_t round, uint32_t turn, bool over, GameAdapter& game) {
  (void)round;
  return m.digests.frame_digest(turn, over, cursors(m), game);
}

void send_final_digests(MatchCore& m, MatchLink& s, uint16_t round, uint32_t end, const GameAdapter& game) {
  m.digests.send_final(s, round, end, cursors(m), m.rings, game);
}

}  // namespace tovra::pvp
