/*
 * Keeps input words under keys that sort by round and then turn, in a capped map or a fixed ring,
 * and acknowledgement masks in a small table. A received batch is walked from its newest turn
 * downwards, stopping at turn 0. Both resend_batches overloads only supply a lookup; the shared
 * template does the cutting.
 */
#include "net/input_store.h"

#include <algorithm>

namespace tovra {

void store_input_words(std::map<uint64_t, uint32_t>& m, uint16_t round, uint32_t newest,
                       const std::vector<uint32_t>& words, size_t cap) {
  for (uint32_t i = 0; i < words.size() && i <= newest; ++i) m[input_key(round, newest - i)] = words[i];
  trim_smallest(m, cap);
}

std::vector<InputBatch> resend_batches(const std::map<uint64_t, uint32_t>& m, uint16_t round, uint32_t base) {
  return resend_batches_from(
      [&](uint64_t key) -> const uint32_t* {
        auto it = m.find(key);
        return it == m.end() ? nullptr : &it->second;
      },
      round, base);
}

void InputRing::store(uint16_t round, uint32_t newest, const std::vector<uint32_t>& words, size_t capacity) {
  if (capacity == 0) return;
  if (entries_.size() != capacity) {
    entries_.assign(capacity, Entry{});
    count_ = 0;
    newest_ = 0;
  }
  for (uint32_t i = 0; i < words.size() && i <= newest; ++i) {
    const uint32_t turn = newest - i;
    const uint64_t key = input_key(round, turn);
    Entry& e = entries_[turn % capacity];
    // The slot depends on the turn alone, so the larger key wins it: with capacity 64, turn 70
    // holds slot 6 and a late turn 6 of the same round is skipped.
    if (e.used && e.key > key) continue;
    if (!e.used) ++count_;
    e = Entry{key, words[i], true};
    newest_ = std::max(newest_, key);
  }
}

const uint32_t* InputRing::find(uint64_t key) const {
  if (entries_.empty()) return nullptr;
  // The cast keeps the key's low 32 bits, its turn, giving the slot store used. The whole key must
  // still match, since other turns and rounds share that slot.
  const Entry& e = entries_[static_cast<uint32_t>(key) % entries_.size()];
  return e.used && e.key == key ? &e.word : nullptr;
}

std::vector<InputBatch> resend_batches(const InputRing& ring, uint16_t round, uint32_t base) {
  return resend_batches_from([&](uint64_t key) { return ring.find(key); }, round, base);
}

void TurnAckTable::store(uint32_t turn, uint32_t mask) {
  Entry* smallest = nullptr;
  for (size_t i = 0; i < count_; ++i) {
    Entry& e = entries_[i];
    if (e.turn == turn) {
      e.mask = mask;
      return;
    }
    if (!smallest || e.turn < smallest->turn) smallest = &e;
  }
  // smallest is null only for an empty table, which takes this branch.
  if (count_ < kCapacity) {
    entries_[count_++] = Entry{turn, mask};
  } else if (turn > smallest->turn) {
    *smallest = Entry{turn, mask};
  }
}

const uint32_t* TurnAckTable::find(uint32_t turn) const {
  for (size_t i = 0; i < count_; ++i)
    if (entries_[i].turn == turn) return &entries_[i].mask;
  return nullptr;
}

}  // namespace tovra
