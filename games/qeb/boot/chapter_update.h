// The two sequences that install a scenario over a game in progress, and the
// start-up step that finishes one a previous run left marked in sys_blk[39].
#pragma once
#include <cstdint>

#include "games/qeb/build.h"

namespace tovra {
class DojaRuntime;
}

namespace qeb::QEB_NS::boot {

// The title's chapter update: marker 1, the next chapter's install, then the
// game moved to it and saved, marker 0. False when the install failed (the
// marker stays 1 and nothing else has changed).
bool chapter_update(tovra::DojaRuntime& rt, int32_t canvas);
// The options menu's reset to a new game: marker 7, chapter 1's install, the
// new game saved and read back, marker 0. False when the install failed.
bool first_chapter_reset(tovra::DojaRuntime& rt, int32_t canvas);
// Called once the save is loaded at start-up: a sequence marked as begun and
// not finished is run again, so that the stored scenario and the save agree.
void resume_marked_install(tovra::DojaRuntime& rt, int32_t canvas);

}  // namespace qeb::QEB_NS::boot
