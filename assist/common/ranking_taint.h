// The ranking taint of the first game: a ranking run during which the Buster
// boost or the damage cut was in effect, even for one frame, stays void
// through its last battle, its custom screens and the ranking screen.
#pragma once
#include <cstdint>
#include <string>

namespace tovra::assist {

struct RankingTaint {
  bool latch = false;
  int32_t last_scene = 0;
  int32_t last_rank = 0;
  bool ranking_boost = false;  // the previous step saw the boost in the ranking screen
};

// What one frame's step asks for: a notice (empty = none) and the HUD warning.
struct TaintStep {
  std::string notice;
  bool warning_on = false;
  std::string warning;
};

inline constexpr int32_t kTaintNoticeFrames = 180;
inline constexpr int32_t kRankingScene = 9;

// One frame with boost b, ranking-run flag r and scene s.
TaintStep step_ranking_taint(RankingTaint& t, bool boost, int32_t rank_flag, int32_t scene);

// The notices of the two intercepts.
inline constexpr const char* kRecordRefused = "因启用炮强化/受伤减免，本次排行成绩无效，未保存/未上传";
inline constexpr const char* kUploadRefused = "因启用炮强化/受伤减免，排行成绩无效，已拦截上传!";

}  // namespace tovra::assist
