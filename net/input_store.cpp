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
    if (e.used && e.key > key) continue;
    if (!e.used) ++count_;
    e = Entry{key, words[i], true};
    newest_ = std::max(newest_, key);
  }
}

const uint32_t* InputRing::find(uint64_t key) const {
  if (entries_.empty()) return nullptr;
  const Entry& e = entries_[static_cast<uint32_t>(key) % entries_.size()];
  return e.used && e.key == key ? &e.word : nullptr;
}

std::vector<InputBatch> resend_batches(const InputRing& ring, uint16_t round, uint32_t base) {
  return resend_batches_from([&](uint64_t key) { return ring.find(key); }, round, base);
}

}  // namespace tovra
