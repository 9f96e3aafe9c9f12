// The one match record of this build.
#include "pvp/vyr/engine.h"

namespace vyr::VYR_NS::pvp {

VyrPvpMatchState& vyr_pvp_match() {
  static VyrPvpMatchState match;
  return match;
}

}  // namespace vyr::VYR_NS::pvp
