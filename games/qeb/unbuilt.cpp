// Bodies of the translated methods whose behaviour is not written yet. Each
// one ends the program with a clear line (std::logic_error naming it, exit
// code 3) unless a test probe answers in its place. A method moves out of this
// file when it is built.
#include "games/common/unbuilt.h"
#include "games/qeb/methods.h"

namespace qeb::QEB_NS {

namespace {
int32_t unbuilt(const char* name) {
  return static_cast<int32_t>(tovra::games::unbuilt_method(kBuildName, name));
}
}  // namespace

namespace HvCanvas {
void BattleMain(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.BattleMain"); }
int32_t BattleRank(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.BattleRank"); }
void CustomMain(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.CustomMain"); }
int32_t DelvHitChk(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.DelvHitChk"); }
void DelvNumDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.DelvNumDraw"); }
void HideNameDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.HideNameDraw"); }
void MesWinDraw2(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.MesWinDraw2"); }
void FolderBackup(tovra::DojaRuntime&) { unbuilt("HvCanvas.FolderBackup"); }
int32_t FolderEdit(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.FolderEdit"); }
void FolderSort(tovra::DojaRuntime&) { unbuilt("HvCanvas.FolderSort"); }
void StrDrawCenter(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.StrDrawCenter"); }
void TipAtkDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipAtkDraw"); }
void TipAtkDrawR(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipAtkDrawR"); }
void TipCardDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipCardDraw"); }
void TipCodeDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipCodeDraw"); }
void TipElemDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipElemDraw"); }
void TipIconDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipIconDraw"); }
void TipMbDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipMbDraw"); }
void TipNameDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipNameDraw"); }
void TipNowDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.TipNowDraw"); }
int32_t TipRandom(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.TipRandom"); }
#if QEB_BUILD_EN
void EnArrMap(tovra::DojaRuntime&) { unbuilt("HvCanvas.EnArrMap"); }
#endif
}  // namespace HvCanvas

namespace Delv {
}  // namespace Delv

namespace Ene {
}  // namespace Ene

namespace Ata {
}  // namespace Ata

namespace Okimono {
}  // namespace Okimono

namespace Folder {
}  // namespace Folder

}  // namespace qeb::QEB_NS
