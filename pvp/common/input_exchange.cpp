// Local inputs written one turn ahead, the redundant window sent with every
// packet, and the merge of the peer's inputs into the remote ring.
#include <algorithm>

#include "pvp/common/engine_core.h"

namespace tovra::pvp {

namespace {

void write_local(MatchCore& m, uint32_t turn, uint32_t mask) {
  m.local_inputs[ring_index(turn)] = mask;
  // The index now holds a new turn: a confirmation left from 4096 turns
  // earlier must not count for it.
  m.remote_confirmed[ring_index(turn)] = 0;
}

}  // namespace

void fill_local_inputs(MatchCore& m, uint32_t turn, uint32_t mask, bool hold) {
  uint32_t target;
  if (!hold) {
    if (m.local_fill_fresh) {
      write_local(m, turn, mask);
      m.local_filled_turn = turn;
      m.local_fill_fresh = 0;
    }
    target = turn + 1;
  } else {
    target = turn > m.round_start_turn ? turn - 1 : m.round_start_turn;
  }
  while (m.local_filled_turn < target) {
    ++m.local_filled_turn;
    write_local(m, m.local_filled_turn, mask);
  }
}

uint8_t collect_local_input_window(const MatchCore& m, uint32_t newest, uint32_t out[8]) {
  const uint32_t count = std::min<uint32_t>(newest - m.round_start_turn + 1, 8);
  for (uint32_t i = 0; i < count; ++i) out[i] = m.local_inputs[ring_index(newest - i)];
  return static_cast<uint8_t>(count);
}

void send_local_inputs(MatchCore& m, PvpSession& s, uint16_t round, uint32_t turn) {
  if (turn <= m.round_start_turn) return;
  uint32_t window[8] = {};
  const uint8_t count = collect_local_input_window(m, turn - 1, window);
  send_inputs(s, round, turn - 1, window, count, 0, kNoLagValue);
}

void pull_confirmed_remote_inputs(MatchCore& m, const PvpSession& s, uint16_t round, uint32_t upto) {
  for (uint32_t t = m.confirmed_turn; t < upto; ++t) {
    const uint32_t i = ring_index(t);
    if (!m.remote_confirmed[i]) {
      auto input = get_remote_input(s, round, t);
      if (!input) return;
      m.remote_inputs[i] = *input;
      m.remote_confirmed[i] = 1;
    }
    m.confirmed_turn = t + 1;
  }
}

int32_t find_first_misprediction(MatchCore& m, const PvpSession& s, uint16_t round, uint32_t current) {
  uint32_t start = current >= kMispredictionWindow ? current - kMispredictionWindow : 0;
  start = std::max(start, m.round_start_turn);
  int32_t first = -1;
  for (uint32_t t = start; t < current; ++t) {
    const uint32_t i = ring_index(t);
    if (m.remote_confirmed[i]) continue;
    auto input = get_remote_input(s, round, t);
    if (!input) continue;
    const bool differs = m.remote_inputs[i] != *input;
    m.remote_inputs[i] = *input;
    m.remote_confirmed[i] = 1;
    if (differs && first < 0) first = static_cast<int32_t>(t);
  }
  return first;
}

}  // namespace tovra::pvp
