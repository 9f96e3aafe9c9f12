// One TVRP datagram of a slot, as a player sends it, for the relay tests.
#pragma once
#include <cstdint>
#include <vector>

#include "net/tvrp_codec.h"

namespace tovra::test {

inline std::vector<uint8_t> slot_datagram(uint8_t kind, uint8_t slot, uint32_t room, uint32_t token, uint32_t seq,
                                          uint32_t ack, const std::vector<uint8_t>& payload) {
  TvrpHeader h;
  h.kind = kind;
  h.slot = slot;
  h.room_id = room;
  h.token = token;
  h.seq = seq;
  h.ack = ack;
  return encode_packet(h, payload.empty() ? nullptr : payload.data(), payload.size());
}

}  // namespace tovra::test
