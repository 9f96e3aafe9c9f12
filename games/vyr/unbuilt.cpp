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
void BattleMain(Rt&, int32_t) { unbuilt("HvCanvas.BattleMain"); }
void CustomMain(Rt&, int32_t) { unbuilt("HvCanvas.CustomMain"); }
void ShopMain(Rt&, int32_t) { unbuilt("HvCanvas.ShopMain"); }
void TraderMain(Rt&, int32_t) { unbuilt("HvCanvas.TraderMain"); }
void ShopBgDraw(Rt&, int32_t) { unbuilt("HvCanvas.ShopBgDraw"); }
void TraderSwap(Rt&, int32_t, int32_t) { unbuilt("HvCanvas.TraderSwap"); }
void TraderBgDraw(Rt&, int32_t) { unbuilt("HvCanvas.TraderBgDraw"); }
int32_t TipSelChk(Rt&, int32_t) { return unbuilt("HvCanvas.TipSelChk"); }
void BattleInit(Rt&, int32_t, int32_t) { unbuilt("HvCanvas.BattleInit"); }
void FieldDraw(Rt&, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.FieldDraw"); }
void AtaPoseSet(Rt&, int32_t, int32_t) { unbuilt("HvCanvas.AtaPoseSet"); }
int32_t EneStep(Rt&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.EneStep"); }
void DelvHitChk(Rt&, int32_t, int32_t, int32_t, int32_t) { unbuilt("HvCanvas.DelvHitChk"); }
int32_t PanelFreeChk(Rt&, int32_t, int32_t, int32_t) { return unbuilt("HvCanvas.PanelFreeChk"); }
#if VYR_BUILD_EN
void EnVodMarkDraw(Rt&) { unbuilt("HvCanvas.EnVodMarkDraw"); }
void EnCustomWinDraw(Rt&, int32_t) { unbuilt("HvCanvas.EnCustomWinDraw"); }
void EnMarkDraw(Rt&) { unbuilt("HvCanvas.EnMarkDraw"); }
void EnPaNameDraw(Rt&, int32_t) { unbuilt("HvCanvas.EnPaNameDraw"); }
void EnResultWinDraw(Rt&) { unbuilt("HvCanvas.EnResultWinDraw"); }
int32_t EnBossRecChk(Rt&, int32_t) { return unbuilt("HvCanvas.EnBossRecChk"); }
void EnCustomPrompt(Rt&) { unbuilt("HvCanvas.EnCustomPrompt"); }
#endif
}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
