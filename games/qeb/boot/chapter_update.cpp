/*
 * Installs a scenario over the running game, bracketed by a marker in sys slot 39 that is stored
 * before the install starts and cleared after the game save. At start-up the marker, with chap_st
 * for the chapter update, decides whether a sequence runs again. Both sequences stop with their
 * marker still set when io_st is nonzero after the install.
 */
#include "games/qeb/boot/chapter_update.h"

#include <array>

#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::boot {

using tovra::DojaRuntime;
using tovra::iaload;
using namespace HvCanvas;
using tovra::games::at;

namespace {

int32_t& marker(DojaRuntime& rt) { return sys(rt, 39); }

// Saves at once, so the marker is already stored when the next step begins.
void set_marker(DojaRuntime& rt, int32_t v) {
  marker(rt) = v;
  SysSave(rt);
}

}  // namespace

bool chapter_update(DojaRuntime& rt, int32_t canvas) {
  set_marker(rt, 1);
  ScenarioInstall(rt, canvas, sf_app_HvCanvas_chap_no + 1);
  if (sf_app_HvCanvas_io_st != 0) return false;
  sf_app_HvCanvas_chap_no += 1;
  sf_app_HvCanvas_machi_no = 0;
  sf_app_HvCanvas_back_menu = 5;
  *iaload(rt, sf_app_HvCanvas_ev_src, 0) = 0;
  sf_app_HvCanvas_now_bgm = -1;
  // Carries column 2 of the 20 machi_ev rows across ChapterMapLoad, whatever the load writes
  // there.
  std::array<int32_t, 20> kept{};
  for (int32_t r = 0; r < 20; ++r) kept[static_cast<size_t>(r)] = at(rt, sf_app_HvCanvas_machi_ev, r, 2);
  ChapterMapLoad(rt, canvas, 0);
  for (int32_t r = 0; r < 20; ++r) at(rt, sf_app_HvCanvas_machi_ev, r, 2) = kept[static_cast<size_t>(r)];
  // Must come before Save: a stored chap_st of 1 or 2 makes the start-up step run the update
  // again, which would raise chap_no twice.
  sf_app_HvCanvas_chap_st = -1;
  ChapterTblLoad(rt, canvas);
  Save(rt, canvas, 0);
  sf_app_HvCanvas_now_bgm = 0;
  set_marker(rt, 0);
  return true;
}

bool first_chapter_reset(DojaRuntime& rt, int32_t canvas) {
  set_marker(rt, 7);
  ScenarioInstall(rt, canvas, 1);
  if (sf_app_HvCanvas_io_st != 0) return false;
  *iaload(rt, sf_app_HvCanvas_ev_src, 0) = 0;
  sf_app_HvCanvas_machi_no = 0;
  for (int32_t i = 0; i <= 28; ++i) *iaload(rt, sf_app_HvCanvas_part_cnt, i) = 0;
  ValInit(rt, canvas, 0);
  Save(rt, canvas, 0);
  Load(rt, canvas, 0);
  ChapterTblLoad(rt, canvas);
  sf_app_HvCanvas_chap_no = 1;
  sf_app_HvCanvas_chap_st = -1;
  sf_app_HvCanvas_now_bgm = 0;
  set_marker(rt, 0);
  return true;
}

void resume_marked_install(DojaRuntime& rt, int32_t canvas) {
  switch (marker(rt)) {
    case 1:
      // The update saves the game only after the new chapter is in place:
      // a save already moved on (chap_st -1) leaves just the marker to clear.
      if (sf_app_HvCanvas_chap_st == 1 || sf_app_HvCanvas_chap_st == 2) {
        chapter_update(rt, canvas);
      } else {
        set_marker(rt, 0);
      }
      break;
    case 7:
      // Needs no chap_st test: it installs chapter 1 whatever chap_no holds, so a repeat cannot
      // advance the game.
      first_chapter_reset(rt, canvas);
      break;
    default:
      break;  // 0, or a quest operation, which the quest list owns
  }
}

}  // namespace qeb::QEB_NS::boot
