// What the title and the options menu run after a save record has come back
// from the service: the chapter list over it, then the scenario and chapter
// installs it needs, and the record stored again; every step only while the
// ones before succeeded (net_st 0); and the record a new game starts from.
#pragma once
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS::HvCanvas {

inline void install_restored(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_HvCanvas_net_st == 0 && sf_app_HvCanvas_quest_no > 0) {
    QuestSet(rt, canvas);
    if (sf_app_HvCanvas_net_st == 1) sf_app_HvCanvas_net_st = 0;
  }
  if (sf_app_HvCanvas_net_st == 0) ScenarioInstall(rt, canvas, 1);
  if (sf_app_HvCanvas_net_st == 0) ScenarioInstall(rt, canvas, sf_app_HvCanvas_episode_no);
  if (sf_app_HvCanvas_net_st == 0) QuestInstall(rt, canvas, sf_app_HvCanvas_quest_no);
  if (sf_app_HvCanvas_net_st == 0) {
    Load(rt, canvas, 0);
    Save(rt, canvas, 0);
    sf_app_HvCanvas_now_bgm = 0;
    ChapterTblLoad(rt, canvas);
  }
}

// A new game's record from the first chapter: the values of a new game saved
// and read back, and the chapter table over them.
inline void start_new_record(DojaRuntime& rt, int32_t canvas) {
  *tovra::iaload(rt, sf_app_HvCanvas_tbl_st, 0) = 0;
  sf_app_HvCanvas_machi_no = 0;
  for (int32_t i = 0; i <= 30; ++i) *tovra::iaload(rt, sf_app_HvCanvas_status, i) = 0;
  ValInit(rt, canvas, 0);
  Save(rt, canvas, 0);
  Load(rt, canvas, 0);
  ChapterTblLoad(rt, canvas);
}

}  // namespace vyr::VYR_NS::HvCanvas
