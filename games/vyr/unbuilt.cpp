// Bodies of the translated methods whose behaviour is not written yet. Each
// one ends the program with a clear line (std::logic_error naming it, exit
// code 3) unless a test probe answers in its place. A method moves out of
// this file when it is built.
#include "games/common/unbuilt.h"
#include "games/vyr/methods.h"

namespace vyr::VYR_NS {

#if VYR_BUILD_EN
namespace {
int32_t unbuilt(const char* name) { return static_cast<int32_t>(tovra::games::unbuilt_method(kBuildName, name)); }
}  // namespace

namespace HvCanvas {
void EnVodMarkDraw(Rt&) { unbuilt("HvCanvas.EnVodMarkDraw"); }
void EnCustomWinDraw(Rt&, int32_t) { unbuilt("HvCanvas.EnCustomWinDraw"); }
void EnPaNameDraw(Rt&, int32_t) { unbuilt("HvCanvas.EnPaNameDraw"); }
void EnCustomPrompt(Rt&) { unbuilt("HvCanvas.EnCustomPrompt"); }
}  // namespace HvCanvas
#endif

}  // namespace vyr::VYR_NS
