#include "net/account_shares.h"

namespace tovra {

bool AccountShares::admit(const std::string& address, size_t accounts, size_t max_accounts, int64_t now) {
  if (address.empty()) return true;
  auto found = made_.find(address);
  Made none;
  Made& m = found == made_.end() ? none : found->second;
  if (now < m.window_start || now - m.window_start >= kAccountRateWindowMs) {
    m.window_start = now;
    m.in_window = 0;
  }
  // What is left of the table stays more than this address made, so that
  // an address that made none always finds room while there is any.
  const size_t left = max_accounts > accounts ? max_accounts - accounts : 0;
  const bool over = (per_address_ != 0 && m.count >= per_address_) || (per_minute_ != 0 && m.in_window >= per_minute_) ||
                    (max_accounts != 0 && m.count >= left);
  if (over) {
    refusals_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  ++m.count;
  ++m.in_window;
  if (found == made_.end()) made_.emplace(address, m);
  return true;
}

void AccountShares::give_back(const std::string& address, int64_t made_at) {
  auto found = made_.find(address);
  if (found == made_.end()) return;
  Made& m = found->second;
  if (m.count > 0) --m.count;
  if (m.in_window > 0 && made_at >= m.window_start && made_at - m.window_start < kAccountRateWindowMs) --m.in_window;
  if (m.count == 0) made_.erase(found);
}

size_t AccountShares::made_by(const std::string& address) const {
  auto it = made_.find(address);
  return it == made_.end() ? 0 : it->second.count;
}

}  // namespace tovra
