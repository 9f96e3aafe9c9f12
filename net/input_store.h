// Input words keyed by (round << 32 | turn), shared by the battle session and
// the relays: storing a received batch, capping a map by dropping its oldest
// keys, and cutting the stored turns into re-send batches.
#pragma once
#include <array>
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
// most 4 runs. `find(key)` gives the stored word or null.
template <typename Find>
std::vector<InputBatch> resend_batches_from(const Find& find, uint16_t round, uint32_t base) {
  std::vector<InputBatch> out;
  uint32_t i = 0;
  while (i < 32 && out.size() < 4) {
    if (!find(input_key(round, base + i))) {
      ++i;
      continue;
    }
    std::vector<uint32_t> oldest_first;
    uint32_t last = 0;
    while (i < 32 && oldest_first.size() < 8) {
      const uint32_t* word = find(input_key(round, base + i));
      if (!word) break;
      oldest_first.push_back(*word);
      last = base + i;
      ++i;
    }
    InputBatch b;
    b.newest = last;
    b.words.assign(oldest_first.rbegin(), oldest_first.rend());
    out.push_back(std::move(b));
  }
  return out;
}

std::vector<InputBatch> resend_batches(const std::map<uint64_t, uint32_t>& m, uint16_t round, uint32_t base);

// A relay slot's input words in a fixed ring: a key lives at its turn
// modulo the capacity, so that storing a word is one write and the memory
// is fixed. As with the capped map, a key never replaces a larger one.
class InputRing {
 public:
  // words[i] is the input of turn newest - i; turns below 0 are not stored.
  // A new capacity empties the ring.
  void store(uint16_t round, uint32_t newest, const std::vector<uint32_t>& words, size_t capacity);
  const uint32_t* find(uint64_t key) const;
  size_t size() const { return count_; }
  // The largest key stored (0 when empty).
  uint64_t newest_key() const { return newest_; }

 private:
  struct Entry {
    uint64_t key = 0;
    uint32_t word = 0;
    bool used = false;
  };
  std::vector<Entry> entries_;
  size_t count_ = 0;
  uint64_t newest_ = 0;
};

std::vector<InputBatch> resend_batches(const InputRing& ring, uint16_t round, uint32_t base);

// A relay slot's turn acknowledgements: the masks of the largest turns, at
// most kCapacity, in a fixed table, so that storing one allocates nothing.
// It keeps what a map capped by trim_smallest keeps: a turn already there
// gets its new mask, and a turn below every kept one is not kept once the
// table is full.
class TurnAckTable {
 public:
  static constexpr size_t kCapacity = 64;
  void store(uint32_t turn, uint32_t mask);
  const uint32_t* find(uint32_t turn) const;
  size_t size() const { return count_; }

 private:
  struct Entry {
    uint32_t turn = 0;
    uint32_t mask = 0;
  };
  std::array<Entry, kCapacity> entries_{};
  size_t count_ = 0;
};

}  // namespace tovra
