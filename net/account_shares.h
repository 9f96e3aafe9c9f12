// The accounts each address makes. Accounts are never deleted (they are
// players' saves), so whoever filled the table would lock every newcomer
// out for good: one address makes at most so many, at most so many a
// minute, and never so many that less room than it made is left for the
// others. A newcomer's address, having made none, is refused only by a
// full table.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace tovra {

// The window an address's rate is counted in.
inline constexpr int64_t kAccountRateWindowMs = 60000;

class AccountShares {
 public:
  // 0 for either: no such limit.
  void set_limits(size_t per_address, size_t per_minute) {
    per_address_ = per_address;
    per_minute_ = per_minute;
  }
  // Whether `address` (host address bytes; empty: not known, and not held
  // to a share) may make one more account at `now`, in a table that holds
  // `accounts` of at most `max_accounts` (0: no cap) and has room for one
  // more; the account is counted when it may, the refusal when not.
  bool admit(const std::string& address, size_t accounts, size_t max_accounts, int64_t now);
  // An account admitted for `address` at `made_at` that was not made after
  // all (its first write failed): it no longer counts in the address's
  // share, nor in its rate while the window it was made in runs.
  void give_back(const std::string& address, int64_t made_at);
  // Accounts refused so far because their address was over its share.
  uint64_t refusals() const { return refusals_.load(std::memory_order_relaxed); }
  // Accounts the address made in this run.
  size_t made_by(const std::string& address) const;

 private:
  struct Made {
    size_t count = 0;
    int64_t window_start = 0;
    size_t in_window = 0;
  };
  size_t per_address_ = 0;
  size_t per_minute_ = 0;
  // One entry per address that made an account: no more entries than the
  // accounts made.
  std::unordered_map<std::string, Made> made_;
  std::atomic<uint64_t> refusals_{0};
};

}  // namespace tovra
