// Bodies of the translated methods whose behaviour is not written yet. Each
// one ends the program with a clear line (std::logic_error naming it, exit
// code 3) unless a test probe answers in its place. A method moves out of
// this file when it is built.
#include "games/common/unbuilt.h"
#include "games/vyr/methods.h"

namespace vyr::VYR_NS {

namespace {
int32_t unbuilt(const char* name) { return static_cast<int32_t>(tovra::games::unbuilt_method(kBuildName, name)); }
}  // namespace

namespace HvCanvas {
void DispTest(Rt&, int32_t) { unbuilt("HvCanvas.DispTest"); }
void DebugMenu(Rt&, int32_t) { unbuilt("HvCanvas.DebugMenu"); }
void NetMain(Rt&, int32_t) { unbuilt("HvCanvas.NetMain"); }
void MachiMain(Rt&, int32_t) { unbuilt("HvCanvas.MachiMain"); }
void QuestMenu(Rt&, int32_t) { unbuilt("HvCanvas.QuestMenu"); }
void ShopMain(Rt&, int32_t) { unbuilt("HvCanvas.ShopMain"); }
void TraderMain(Rt&, int32_t) { unbuilt("HvCanvas.TraderMain"); }
void OptionMenu(Rt&, int32_t) { unbuilt("HvCanvas.OptionMenu"); }
void QuestSet(Rt&, int32_t) { unbuilt("HvCanvas.QuestSet"); }
void ShopLoad(Rt&, int32_t, int32_t) { unbuilt("HvCanvas.ShopLoad"); }
void ShopListMake(Rt&, int32_t) { unbuilt("HvCanvas.ShopListMake"); }
void TraderTblLoad(Rt&, int32_t, int32_t) { unbuilt("HvCanvas.TraderTblLoad"); }
void ShopBgDraw(Rt&, int32_t) { unbuilt("HvCanvas.ShopBgDraw"); }
void TraderSwap(Rt&, int32_t, int32_t) { unbuilt("HvCanvas.TraderSwap"); }
void TraderBgDraw(Rt&, int32_t) { unbuilt("HvCanvas.TraderBgDraw"); }
int32_t TblLoad(Rt&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.TblLoad"); }
int32_t EventRun(Rt&, int32_t) { return unbuilt("HvCanvas.EventRun"); }
void EventEffect(Rt&, int32_t, int32_t) { unbuilt("HvCanvas.EventEffect"); }
void TileEvent(Rt&, int32_t) { unbuilt("HvCanvas.TileEvent"); }
int32_t AreaLoad(Rt&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.AreaLoad"); }
int32_t MoveChack(Rt&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.MoveChack"); }
void NetBgDraw(Rt&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.NetBgDraw"); }
void NetObjDraw(Rt&, int32_t, int32_t) { unbuilt("HvCanvas.NetObjDraw"); }
void PlaceNameDraw(Rt&, int32_t, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.PlaceNameDraw"); }
int32_t SkillSet(Rt&, int32_t) { return unbuilt("HvCanvas.SkillSet"); }
void SkillRemove(Rt&, int32_t) { unbuilt("HvCanvas.SkillRemove"); }
void SkillListDraw(Rt&) { unbuilt("HvCanvas.SkillListDraw"); }
void SortBoxDraw(Rt&, int32_t) { unbuilt("HvCanvas.SortBoxDraw"); }
int32_t GetItem(Rt&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.GetItem"); }
int32_t TipRandom(Rt&, int32_t) { return unbuilt("HvCanvas.TipRandom"); }
#if VYR_BUILD_EN
void EnChoiceCursor(Rt&) { unbuilt("HvCanvas.EnChoiceCursor"); }
void EnVodMarkDraw(Rt&) { unbuilt("HvCanvas.EnVodMarkDraw"); }
void EnCustomWinDraw(Rt&, int32_t) { unbuilt("HvCanvas.EnCustomWinDraw"); }
void EnPaNameDraw(Rt&, int32_t) { unbuilt("HvCanvas.EnPaNameDraw"); }
void EnOptLoad(Rt&) { unbuilt("HvCanvas.EnOptLoad"); }
void EnOptReset(Rt&) { unbuilt("HvCanvas.EnOptReset"); }
int32_t EnOptToggle(Rt&) { return unbuilt("HvCanvas.EnOptToggle"); }
void EnOptValDraw(Rt&) { unbuilt("HvCanvas.EnOptValDraw"); }
void EnChoiceOpen(Rt&) { unbuilt("HvCanvas.EnChoiceOpen"); }
int32_t EnChoiceKey(Rt&) { return unbuilt("HvCanvas.EnChoiceKey"); }
void EnChoiceJump(Rt&, int32_t) { unbuilt("HvCanvas.EnChoiceJump"); }
void EnCustomPrompt(Rt&) { unbuilt("HvCanvas.EnCustomPrompt"); }
void EnEventStat(Rt&) { unbuilt("HvCanvas.EnEventStat"); }
int32_t EnEventChk(Rt&) { return unbuilt("HvCanvas.EnEventChk"); }
void EnEventSet(Rt&, int32_t) { unbuilt("HvCanvas.EnEventSet"); }
void EnAreaSet(Rt&) { unbuilt("HvCanvas.EnAreaSet"); }
void EnBgAnimStep(Rt&) { unbuilt("HvCanvas.EnBgAnimStep"); }
void EnPalDraw(Rt&) { unbuilt("HvCanvas.EnPalDraw"); }
void EnBgDraw(Rt&, int32_t) { unbuilt("HvCanvas.EnBgDraw"); }
void EnNetBackDraw(Rt&) { unbuilt("HvCanvas.EnNetBackDraw"); }
void EnNetBgDraw(Rt&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.EnNetBgDraw"); }
void EnFieldFade(Rt&, int32_t, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.EnFieldFade"); }
#endif
}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
