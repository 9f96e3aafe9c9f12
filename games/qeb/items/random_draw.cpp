// The random chip of a trade or an event: a rarity tier by fixed odds, then
// one chip of that tier from the loaded trader table.
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "runtime/java_exception.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace {

// Per odds row, the thresholds on a 0..63 scale where the tier rises.
constexpr int32_t kTierSteps[3][4] = {{34, 54, 63, 64}, {8, 26, 51, 63}, {0, 12, 37, 62}};
constexpr int32_t kTableRows = 283;

int32_t tier_of(int32_t word) { return (word >> 16) & 15; }
int32_t entry_of(int32_t word) { return word & 0xFFFF; }

}  // namespace

int32_t TipRandom(DojaRuntime& rt, int32_t row) {
  const int32_t r = (random_next_int(rt, sf_app_HvCanvas_rnd) >> 1) & 63;
  // A row past the odds table fails as the game's array read does.
  if (row < 0 || row > 2) throw tovra::JavaException(1, "iaload", row, 3);
  int32_t tier = 1;
  for (int32_t t : kTierSteps[row]) {
    if (r < t) break;
    ++tier;
  }
  const int32_t table = sf_app_HvCanvas_trader_tbl;
  int32_t found = 0;
  for (; tier > 0; --tier) {
    found = 0;
    for (int32_t j = 0; j < kTableRows; ++j) {
      const int32_t w = at(rt, table, j);
      if (tier_of(w) == tier && entry_of(w) != 0) ++found;
    }
    if (found > 0) break;
  }
  // No used row at or below the tier gives no chip (which the grant ignores);
  // the second value is drawn all the same.
  const int32_t k = draw_random(rt, sf_app_HvCanvas_rnd, found == 0 ? 1 : found);
  if (found == 0) return 0;
  for (int32_t j = 0, n = 0; j < kTableRows; ++j) {
    const int32_t w = at(rt, table, j);
    if (tier_of(w) != tier || entry_of(w) == 0) continue;
    if (n++ == k) return entry_of(w);
  }
  return 0;
}

}  // namespace qeb::QEB_NS::HvCanvas
