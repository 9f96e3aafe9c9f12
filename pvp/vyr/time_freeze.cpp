// The time freeze as the translated game sees it: the attack, object and
// player methods read the freeze counter and length statics, which follow
// the top entry of the combat state's freeze stack.
#include <algorithm>

#include "games/vyr/statics.h"
#include "pvp/vyr/engine.h"

namespace vyr::VYR_NS::pvp {

FreezeStatics time_freeze_statics(const VyrCombatState& c, bool decrement) {
  const int n = std::min<int>(c.freeze_depth, kFreezeQueue);
  const int s = c.freeze_state;
  if (s == 0 || n == 0 || s > 4) return {};
  const VyrTimeFreezeEntry& e = c.freeze_queue[n - 1];
  int32_t t = e.timer;
  if (decrement && t > 0) t -= 1;
  const int32_t d = e.duration;
  const int32_t short_len = std::max(d - 3, 20);
  if (s == 1 && t < 15) return {std::min(t + 1, 14), short_len};
  if (s == 2) return {std::min((t > 13 ? t - 14 : t) + 1, 14), short_len};
  const int32_t acting = std::max(s == 1 ? t - 15 : t, 0);
  if (e.kind == 2) return {acting + 15, d + 11};
  return {acting + 2, short_len};
}

void sync_time_freeze_statics(const VyrCombatState& c, bool decrement) {
  const FreezeStatics f = time_freeze_statics(c, decrement);
  sf_app_HvCanvas_stop_cnt = f.cnt;
  sf_app_HvCanvas_stop_time = f.len;
}

}  // namespace vyr::VYR_NS::pvp
