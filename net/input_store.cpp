#include "net/input_store.h"

namespace tovra {

void store_input_words(std::map<uint64_t, uint32_t>& m, uint16_t round, uint32_t newest,
                       const std::vector<uint32_t>& words, size_t cap) {
  for (uint32_t i = 0; i < words.size() && i <= newest; ++i) m[input_key(round, newest - i)] = words[i];
  trim_smallest(m, cap);
}

std::vector<InputBatch> resend_batches(const std::map<uint64_t, uint32_t>& m, uint16_t round, uint32_t base) {
  std::vector<InputBatch> out;
  uint32_t i = 0;
  while (i < 32 && out.size() < 4) {
    if (!m.count(input_key(round, base + i))) {
      ++i;
      continue;
    }
    std::vector<uint32_t> oldest_first;
    uint32_t last = 0;
    while (i < 32 && oldest_first.size() < 8) {
      auto it = m.find(input_key(round, base + i));
      if (it == m.end()) break;
      oldest_first.push_back(it->second);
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

}  // namespace tovra
