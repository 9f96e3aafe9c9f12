// Input words keyed by (round << 32 | turn), shared by the battle session and
// the relays: storing a received batch, capping a map by dropping its oldest
// keys, and cutting the stored turns into re-send batches.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace tovra {

inline uint64_t input_key(uint16_t round, uint32_t turn) { return (uint64_t{round} << 32) | turn; }

// Drops the smallest keys (oldest round, oldest turn) until at most `cap` remain.
template <typename Map>
void trim_smallest(Map& m, size_t cap) {
  while (m.size() > cap) m.erase(m.begin());
}

// words[i] is the input of turn newest - i; turns below 0 are not stored.
void store_input_words(std::map<uint64_t, uint32_t>& m, uint16_t round, uint32_t newest,
                       const std::vector<uint32_t>& words, size_t cap);

struct InputBatch {
  uint32_t newest = 0;
  std::vector<uint32_t> words;  // newest first
};

// The answer to a request for the inputs of `round` from turn `base`: the
// turns base .. base + 31, in runs of at most 8 consecutive stored turns, at
// most 4 runs.
std::vector<InputBatch> resend_batches(const std::map<uint64_t, uint32_t>& m, uint16_t round, uint32_t base);

}  // namespace tovra
