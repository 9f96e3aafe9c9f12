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
int32_t BitGet(tovra::DojaRuntime&, int32_t, int32_t) { return unbuilt("HvCanvas.BitGet"); }
void CustomMain(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.CustomMain"); }
void DebugMenu(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.DebugMenu"); }
int32_t DelvHitChk(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.DelvHitChk"); }
void DelvNumDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.DelvNumDraw"); }
void DispTest(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.DispTest"); }
void FolderBackup(tovra::DojaRuntime&) { unbuilt("HvCanvas.FolderBackup"); }
int32_t FolderEdit(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.FolderEdit"); }
void FolderInit(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.FolderInit"); }
void FolderSort(tovra::DojaRuntime&) { unbuilt("HvCanvas.FolderSort"); }
void HideNameDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.HideNameDraw"); }
void ListFrameDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.ListFrameDraw"); }
void MachiBanner(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.MachiBanner"); }
void MesWinDraw2(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.MesWinDraw2"); }
void NetListDraw(tovra::DojaRuntime&) { unbuilt("HvCanvas.NetListDraw"); }
void NetListMain(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.NetListMain"); }
void OptionMenu(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.OptionMenu"); }
void QuestInstall(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.QuestInstall"); }
void QuestMenu(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.QuestMenu"); }
void QuestMenuOpen(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.QuestMenuOpen"); }
int32_t QuestMesNo(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.QuestMesNo"); }
void QuestReset(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.QuestReset"); }
void QuestSet(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.QuestSet"); }
int32_t QuestTblParse(tovra::DojaRuntime&, int32_t, int32_t) { return unbuilt("HvCanvas.QuestTblParse"); }
int32_t QuestTblRead(tovra::DojaRuntime&, int32_t, int32_t) { return unbuilt("HvCanvas.QuestTblRead"); }
void rank(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.rank"); }
void RankingMain(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.RankingMain"); }
int32_t RankUp(tovra::DojaRuntime&) { return unbuilt("HvCanvas.RankUp"); }
void ScoreDraw(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.ScoreDraw"); }
int32_t ScoreReq(tovra::DojaRuntime&, int32_t, int32_t) { return unbuilt("HvCanvas.ScoreReq"); }
void ShopDraw(tovra::DojaRuntime&) { unbuilt("HvCanvas.ShopDraw"); }
void ShopFrameDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.ShopFrameDraw"); }
void ShopListMake(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.ShopListMake"); }
void ShopLoad(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.ShopLoad"); }
void ShopMain(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.ShopMain"); }
void SkillColCalc(tovra::DojaRuntime&) { unbuilt("HvCanvas.SkillColCalc"); }
void SkillListDraw(tovra::DojaRuntime&) { unbuilt("HvCanvas.SkillListDraw"); }
void SkillRemove(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.SkillRemove"); }
void SkillSet(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.SkillSet"); }
void SkillSlotDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.SkillSlotDraw"); }
void SortWinDraw(tovra::DojaRuntime&) { unbuilt("HvCanvas.SortWinDraw"); }
void StrDrawCenter(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.StrDrawCenter"); }
void TipAtkDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipAtkDraw"); }
void TipAtkDrawR(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipAtkDrawR"); }
void TipCardDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipCardDraw"); }
void TipCodeDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipCodeDraw"); }
void TipElemDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipElemDraw"); }
void TipIconDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipIconDraw"); }
int32_t TipListMake(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.TipListMake"); }
void TipMbDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipMbDraw"); }
int32_t TipMove(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.TipMove"); }
void TipNameDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipNameDraw"); }
void TipNowDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.TipNowDraw"); }
int32_t TipRandom(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.TipRandom"); }
void TraderDraw(tovra::DojaRuntime&) { unbuilt("HvCanvas.TraderDraw"); }
void TraderFrameDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.TraderFrameDraw"); }
void TraderMain(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.TraderMain"); }
void TraderSwap(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.TraderSwap"); }
void TraderTblLoad(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.TraderTblLoad"); }
void VodDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.VodDraw"); }
void VodMenu(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.VodMenu"); }
#if QEB_BUILD_EN
void EnArrMap(tovra::DojaRuntime&) { unbuilt("HvCanvas.EnArrMap"); }
int32_t EnCodeFix(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.EnCodeFix"); }
void EnMesDraw(tovra::DojaRuntime&) { unbuilt("HvCanvas.EnMesDraw"); }
void EnObjMark(tovra::DojaRuntime&) { unbuilt("HvCanvas.EnObjMark"); }
void EnObjStep(tovra::DojaRuntime&) { unbuilt("HvCanvas.EnObjStep"); }
void EnTblRead(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.EnTblRead"); }
void EnTextMake(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.EnTextMake"); }
int32_t EnUrlParam(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.EnUrlParam"); }
void LvTextDraw(tovra::DojaRuntime&) { unbuilt("HvCanvas.LvTextDraw"); }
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
