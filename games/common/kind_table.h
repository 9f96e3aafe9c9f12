// A table of per-kind behaviour gathered from several group files: each
// group gives rows {kind, fn}; the table maps a kind to its function or null.
// Both games' attack and enemy catalogues are built this way so that a kind
// is one row and one small function, never a case in one long switch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace tovra::games {

// The speeds the frame's common part moves an attack object by this frame.
// An attack kind's step may set them for this frame only: the object's own
// fields keep their values.
struct AttackFrame {
  int32_t spd_x = 0;
  int32_t spd_y = 0;
};

// What a kind's own step tells the frame it runs in.
enum class KindStep {
  kContinue,  // the frame's common part runs next
  kEnded,     // the step ended its object: the frame stops here
};

template <typename Fn>
struct KindRow {
  int32_t kind;
  Fn fn;
};

template <typename Fn, size_t N>
class KindTable {
 public:
  explicit KindTable(std::initializer_list<std::span<const KindRow<Fn>>> groups) {
    for (const auto& rows : groups) {
      for (const KindRow<Fn>& r : rows) {
        if (r.kind >= 0 && static_cast<size_t>(r.kind) < N) fns_[static_cast<size_t>(r.kind)] = r.fn;
      }
    }
  }
  // The function of `kind`, or null when the kind has none (or is out of range).
  Fn operator[](int32_t kind) const {
    if (kind < 0 || static_cast<size_t>(kind) >= N) return nullptr;
    return fns_[static_cast<size_t>(kind)];
  }

 private:
  std::array<Fn, N> fns_{};
};

}  // namespace tovra::games
