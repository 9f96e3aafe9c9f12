// The folder editor's sort of one folder: its chips packed to the front and
// ordered by one of seven keys; the same key twice reverses the order.
#include <algorithm>
#include <utility>
#include <vector>

#include "games/common/jlib.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS {

using tovra::games::at;
using tovra::DojaRuntime;

namespace HvCanvas {

// Rewrites the folder's 30 slots in place and returns the value to pass back as prev next time.
// The marked slot's entry is remembered before sorting, because its slot number no longer points
// at it afterwards.
int32_t TipListMake(DojaRuntime& rt, int32_t folder, int32_t mode, int32_t prev) {
  const int32_t slots = vyr::Folder_tip_ent(rt, folder);
  const int32_t reg = at(rt, slots, vyr::Folder_reg_no(rt, folder));
  std::vector<int32_t> list;
  for (int32_t s = 0; s < 30; ++s)
    if (at(rt, slots, s) != 0) list.push_back(at(rt, slots, s));
  const int32_t n = static_cast<int32_t>(list.size());
  // Ascending entry number is the base order: mode 0 keeps it unless repeated, and the stable sort
  // below leaves ties in it.
  std::stable_sort(list.begin(), list.end());
  const int32_t counts = sf_app_HvCanvas_tip_work;
  for (int32_t i = 0; i < 600; ++i) at(rt, counts, i) = 0;
  for (int32_t e : list) at(rt, counts, e) += 1;
  const bool repeated = mode == prev;
  auto word = [&](int32_t e) { return at(rt, sf_app_HvCanvas_tip_list, e); };
  auto chip = [&](int32_t e) { return at(rt, sf_app_HvCanvas_tip, (word(e) >> 8) & 255); };
  if (mode == 0 && repeated) {
    // The chip number counts first, highest first; the inverted low byte then puts smaller codes
    // first. Chip 3 with code 1 gives 1022, with code 2 it gives 1021.
    auto key = [&](int32_t e) { return (((word(e) >> 8) & 255) << 8) | (255 - (word(e) & 255)); };
    for (int32_t i = 0; i < n; ++i) {
      int32_t best = i;
      for (int32_t j = i + 1; j < n; ++j)
        if (key(list[static_cast<size_t>(j)]) > key(list[static_cast<size_t>(best)])) best = j;
      std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(best)]);
    }
  } else if (mode >= 1 && mode <= 6) {
    auto key = [&](int32_t e) -> int32_t {
      switch (mode) {
        case 1:
          return vyr::Tip_sort_key(rt, chip(e));
        case 2:
          return word(e) & 255;
        case 3:
          return vyr::Tip_power(rt, chip(e));
        case 4:
          // Rotates the elements so that 0 comes last: 0 gives 6, 1 gives 0.
          return tovra::java::rem_i32(vyr::Tip_elem(rt, chip(e)) + 6, 7);
        case 5:
          return at(rt, counts, e);
        default:
          return vyr::Tip_capacity(rt, chip(e));
      }
    };
    // Attack and copies sort descending first; the rest ascending.
    const bool descending = (mode == 3 || mode == 5) != repeated;
    std::vector<std::pair<int32_t, int32_t>> keyed;
    for (int32_t e : list) keyed.emplace_back(key(e), e);
    // Ties keep ascending entry order in both directions, so a repeat is not a plain mirror of the
    // first result.
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& l, const auto& r) {
      return descending ? l.first > r.first : l.first < r.first;
    });
    for (int32_t i = 0; i < n; ++i) list[static_cast<size_t>(i)] = keyed[static_cast<size_t>(i)].second;
  }
  for (int32_t s = 0; s < 30; ++s) at(rt, slots, s) = s < n ? list[static_cast<size_t>(s)] : 0;
  // The mark follows its chip; with several copies it lands on the first one.
  for (int32_t s = 0; s < 30; ++s) {
    if (at(rt, slots, s) == reg) {
      vyr::Folder_reg_no(rt, folder) = s;
      break;
    }
  }
  // A reversed sort returns -1, so a third press of the same key sorts forward again.
  return repeated ? -1 : mode;
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
