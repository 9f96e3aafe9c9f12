#include "assist/common/ranking_taint.h"

namespace tovra::assist {

TaintStep step_ranking_taint(RankingTaint& t, bool b, int32_t r, int32_t s) {
  TaintStep out;
  enum { kScreen, kWarn, kRemember } next = kRemember;
  if (r != 0) {
    if (t.last_rank == 0) {
      t.latch = b;
      if (b) out.notice = "警告: 炮强化/减伤已开，本次排行记录无效!";
    } else if (b && !t.latch) {
      t.latch = true;
      out.notice = "警告: 排行战启用炮强化/减伤，记录已标记无效!";
    }
    if (s == kRankingScene) next = kScreen;
    else next = (b || t.latch) ? kWarn : kRemember;
  } else if (s == kRankingScene) {
    next = kScreen;
  } else {
    // The battle and custom screen that end a run keep the latch.
    if (s != 1 && s != 2) t.latch = false;
    next = kRemember;
  }
  if (next == kScreen) {
    bool warn = false;
    if (t.last_scene != kRankingScene) {
      if (b) {
        // A notice of the run's start in the same frame gives way to this one.
        out.notice = "提示: 已开炮强化/受伤减免，病毒清扫排行记录将无效!";
        warn = true;
      }
    } else if (b) {
      if (!t.ranking_boost) out.notice = "提示: 检测到炮强化/减伤，病毒清扫排行记录将无效!";
      warn = true;
    }
    next = (warn || t.latch) ? kWarn : kRemember;
  }
  if (next == kWarn) {
    out.warning_on = true;
    out.warning = r != 0 ? "! 炮强化/减伤已生效: 本次排行记录无效 !" : "! 检测到炮强化/减伤: 排行记录将无效 !";
  }
  t.last_scene = s;
  t.last_rank = r;
  t.ranking_boost = s == kRankingScene && b;
  return out;
}

}  // namespace tovra::assist
