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
void AtaAction(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.AtaAction"); }
void AtaAnime(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.AtaAnime"); }
int32_t AtaChild(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.AtaChild"); }
int32_t AtaDamage(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.AtaDamage"); }
void AtaDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.AtaDraw"); }
int32_t AtaEffSet(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.AtaEffSet"); }
void AtaEnd(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.AtaEnd"); }
int32_t AtaGet(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.AtaGet"); }
void AtaGraSet(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.AtaGraSet"); }
void AtaHit(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.AtaHit"); }
void AtaHitArea(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.AtaHitArea"); }
void AtaHitEff(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.AtaHitEff"); }
int32_t AtaHitTime(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.AtaHitTime"); }
void AtaObjPut(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.AtaObjPut"); }
void AtaPatSet(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.AtaPatSet"); }
int32_t AtaSet(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.AtaSet"); }
void AtaStartPos(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.AtaStartPos"); }
void AtaTarget(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.AtaTarget"); }
int32_t AtrChk(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.AtrChk"); }
void BattleDraw(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.BattleDraw"); }
void BattleInit(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.BattleInit"); }
void BattleMain(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.BattleMain"); }
int32_t BattleRank(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.BattleRank"); }
int32_t BitGet(tovra::DojaRuntime&, int32_t, int32_t) { return unbuilt("HvCanvas.BitGet"); }
int32_t BusterSet(tovra::DojaRuntime&, int32_t, int32_t) { return unbuilt("HvCanvas.BusterSet"); }
int32_t Code99(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.Code99"); }
void CustomCommit(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.CustomCommit"); }
void CustomMain(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.CustomMain"); }
void DebugMenu(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.DebugMenu"); }
int32_t Delv_Hit(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.Delv_Hit"); }
void DelvAnime(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.DelvAnime"); }
int32_t DelvAtaSet(tovra::DojaRuntime&, int32_t, int32_t) { return unbuilt("HvCanvas.DelvAtaSet"); }
void DelvDown(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.DelvDown"); }
void DelvDraw(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.DelvDraw"); }
int32_t DelvHitChk(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.DelvHitChk"); }
void DelvInit(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.DelvInit"); }
void DelvLoad(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.DelvLoad"); }
void DelvMove(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.DelvMove"); }
void DelvNumDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.DelvNumDraw"); }
void DelvPanelChk(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.DelvPanelChk"); }
void DelvPoseSet(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.DelvPoseSet"); }
int32_t DelvStep(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.DelvStep"); }
void DispTest(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.DispTest"); }
int32_t EneAction(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.EneAction"); }
void EneActSet(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.EneActSet"); }
void EneAnime(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.EneAnime"); }
int32_t EneAtaSet(tovra::DojaRuntime&, int32_t, int32_t) { return unbuilt("HvCanvas.EneAtaSet"); }
void EneDelete(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.EneDelete"); }
void EneDown(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.EneDown"); }
void EneDraw(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.EneDraw"); }
int32_t EneHitChk(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.EneHitChk"); }
int32_t EneMoveChk(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.EneMoveChk"); }
void EneNumDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.EneNumDraw"); }
void EnePanelChk(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.EnePanelChk"); }
void EnePoseInit(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.EnePoseInit"); }
void EnePoseSet(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.EnePoseSet"); }
int32_t EneSearch(tovra::DojaRuntime&, int32_t, int32_t) { return unbuilt("HvCanvas.EneSearch"); }
void EneSet(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.EneSet"); }
void EneStatSet(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.EneStatSet"); }
void EneTurnPass(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.EneTurnPass"); }
void EneWarp(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.EneWarp"); }
int32_t EscCh(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.EscCh"); }
void EventCmd(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.EventCmd"); }
void EventEffect(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.EventEffect"); }
int32_t EventEnd(tovra::DojaRuntime&, int32_t, int32_t) { return unbuilt("HvCanvas.EventEnd"); }
int32_t EventRun(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.EventRun"); }
void FolderBackup(tovra::DojaRuntime&) { unbuilt("HvCanvas.FolderBackup"); }
int32_t FolderEdit(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.FolderEdit"); }
void FolderInit(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.FolderInit"); }
void FolderSort(tovra::DojaRuntime&) { unbuilt("HvCanvas.FolderSort"); }
void HideNameDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.HideNameDraw"); }
void HpBoxDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.HpBoxDraw"); }
void HpDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.HpDraw"); }
void ListFrameDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.ListFrameDraw"); }
void MachiBanner(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.MachiBanner"); }
void MachiMain(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.MachiMain"); }
void MesWinDraw2(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.MesWinDraw2"); }
int32_t MoveChack(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.MoveChack"); }
void NetBgDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.NetBgDraw"); }
void NetListDraw(tovra::DojaRuntime&) { unbuilt("HvCanvas.NetListDraw"); }
void NetListMain(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.NetListMain"); }
void NetMain(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.NetMain"); }
void NetObjDraw(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.NetObjDraw"); }
void ObjBreak(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.ObjBreak"); }
void ObjDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.ObjDraw"); }
void ObjMove(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.ObjMove"); }
void ObjPair(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.ObjPair"); }
void ObjProc(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.ObjProc"); }
void ObjSet(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.ObjSet"); }
void OptionMenu(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.OptionMenu"); }
void PanelAriaChk(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.PanelAriaChk"); }
void PanelElem(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.PanelElem"); }
int32_t PanelFreeChk(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.PanelFreeChk"); }
void PanelInit(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.PanelInit"); }
void PanelLeave(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.PanelLeave"); }
int32_t PanelPick(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.PanelPick"); }
void PanelProc(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.PanelProc"); }
int32_t PanelRandom(tovra::DojaRuntime&, int32_t, int32_t) { return unbuilt("HvCanvas.PanelRandom"); }
void PanelSet(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.PanelSet"); }
int32_t PaSearch(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.PaSearch"); }
int32_t PaStepChk(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.PaStepChk"); }
void QuestInstall(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.QuestInstall"); }
void QuestMenu(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.QuestMenu"); }
void QuestMenuOpen(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.QuestMenuOpen"); }
int32_t QuestMesNo(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.QuestMesNo"); }
void QuestPatch(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.QuestPatch"); }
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
int32_t SidePanelGet(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.SidePanelGet"); }
void SkillColCalc(tovra::DojaRuntime&) { unbuilt("HvCanvas.SkillColCalc"); }
void SkillListDraw(tovra::DojaRuntime&) { unbuilt("HvCanvas.SkillListDraw"); }
void SkillRemove(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.SkillRemove"); }
void SkillSet(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.SkillSet"); }
void SkillSlotDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.SkillSlotDraw"); }
void SortWinDraw(tovra::DojaRuntime&) { unbuilt("HvCanvas.SortWinDraw"); }
void StrDrawCenter(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.StrDrawCenter"); }
void TileEvent(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.TileEvent"); }
void TipAtkDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipAtkDraw"); }
void TipAtkDrawR(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipAtkDrawR"); }
void TipCardDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipCardDraw"); }
void TipCodeDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipCodeDraw"); }
void TipDeal(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.TipDeal"); }
void TipElemDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipElemDraw"); }
void TipIconDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipIconDraw"); }
int32_t TipListMake(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.TipListMake"); }
void TipMbDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipMbDraw"); }
int32_t TipMove(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.TipMove"); }
void TipNameDraw(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.TipNameDraw"); }
void TipNext(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.TipNext"); }
void TipNowDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.TipNowDraw"); }
int32_t TipRandom(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.TipRandom"); }
void TipSelCalc(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.TipSelCalc"); }
int32_t TipSelChk(tovra::DojaRuntime&, int32_t, int32_t) { return unbuilt("HvCanvas.TipSelChk"); }
void TipUse(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.TipUse"); }
void TraderDraw(tovra::DojaRuntime&) { unbuilt("HvCanvas.TraderDraw"); }
void TraderFrameDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.TraderFrameDraw"); }
void TraderMain(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.TraderMain"); }
void TraderSwap(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.TraderSwap"); }
void TraderTblLoad(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.TraderTblLoad"); }
void VodDraw(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.VodDraw"); }
void VodMenu(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.VodMenu"); }
void WazaSet(tovra::DojaRuntime&, int32_t) { unbuilt("HvCanvas.WazaSet"); }
int32_t ZoneChk(tovra::DojaRuntime&, int32_t, int32_t) { return unbuilt("HvCanvas.ZoneChk"); }
#if QEB_BUILD_EN
int32_t BusterMaxMul(tovra::DojaRuntime&, int32_t, int32_t) { return unbuilt("HvCanvas.BusterMaxMul"); }
void EnArrMap(tovra::DojaRuntime&) { unbuilt("HvCanvas.EnArrMap"); }
int32_t EnCodeFix(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.EnCodeFix"); }
void EnMesDraw(tovra::DojaRuntime&) { unbuilt("HvCanvas.EnMesDraw"); }
void EnObjMark(tovra::DojaRuntime&) { unbuilt("HvCanvas.EnObjMark"); }
void EnObjStep(tovra::DojaRuntime&) { unbuilt("HvCanvas.EnObjStep"); }
void EnSprDraw(tovra::DojaRuntime&) { unbuilt("HvCanvas.EnSprDraw"); }
void EnTblRead(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("HvCanvas.EnTblRead"); }
void EnTextMake(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.EnTextMake"); }
int32_t EnUrlParam(tovra::DojaRuntime&, int32_t) { return unbuilt("HvCanvas.EnUrlParam"); }
void LvTextDraw(tovra::DojaRuntime&) { unbuilt("HvCanvas.LvTextDraw"); }
#endif
}  // namespace HvCanvas

namespace Delv {
void init(tovra::DojaRuntime&, int32_t) { unbuilt("Delv.<init>"); }
}  // namespace Delv

namespace Ene {
void init(tovra::DojaRuntime&, int32_t) { unbuilt("Ene.<init>"); }
int32_t Get(tovra::DojaRuntime&, int32_t, int32_t, int32_t) { return unbuilt("Ene.Get"); }
}  // namespace Ene

namespace Ata {
void init(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("Ata.<init>"); }
}  // namespace Ata

namespace Okimono {
void init(tovra::DojaRuntime&, int32_t, int32_t) { unbuilt("Okimono.<init>"); }
}  // namespace Okimono

namespace Folder {
}  // namespace Folder

}  // namespace qeb::QEB_NS
