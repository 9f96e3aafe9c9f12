// One battle frame in the battle scene's order, without the scene: the
// enemies, the navi with an optional buster shot or step, the field objects,
// the attack objects' hit, action and hit passes, the panels. Shared by the
// battle tests and the battle benchmark; include it after QEB_BUILD_EN is
// set.
#pragma once
#include <cstdint>

#include "games/common/jio.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"

// In the build's own namespace: the JP and EN tests are linked together.
namespace qeb_test::QEB_NS {

// keys: 'B' a buster shot, 'U' / 'D' a step up or down, anything else none.
inline void battle_frame(tovra::DojaRuntime& rt, char key) {
  using namespace qeb;
  using namespace qeb::QEB_NS;
  using tovra::games::at;
  for (int32_t i = 0; i < 3; ++i) HvCanvas::EneAction(rt, at(rt, HV(ene), i));
  HV(bat_time) += 1;
  HV(bat_cnt) += 1;
  HV(frame_cnt) += 1;
  if ((key == 'U' || key == 'D') && TOVRA_SF(Delv, pose) == 0 && TOVRA_SF(Delv, move_flg) == 0)
    TOVRA_SF(Delv, move_flg) = key == 'U' ? 2 : 4;
  HvCanvas::DelvMove(rt, HV(delv));
  TOVRA_SF(Delv, tip_used) = 0;
  if (key == 'B') {
    // The scene fires the buster through hand slot 5.
    at(rt, Delv_hand(rt, HV(delv)), 5) = at(rt, HV(tip), 0);
    const int32_t kept = TOVRA_SF(Delv, tip_no);
    TOVRA_SF(Delv, tip_no) = 5;
    HvCanvas::TipUse(rt, HV(delv), 0);
    TOVRA_SF(Delv, tip_no) = kept;
  }
  for (int32_t i = 0; i < 6; ++i) HvCanvas::ObjMove(rt, at(rt, HV(okimono), i));
  for (int32_t i = 0; i < 30; ++i)
    if (Ata_layer(rt, at(rt, HV(ata), i)) != 0) HvCanvas::AtaHit(rt, at(rt, HV(ata), i), -1);
  for (int32_t i = 0; i < 30; ++i)
    if (Ata_layer(rt, at(rt, HV(ata), i)) != 0) HvCanvas::AtaAction(rt, at(rt, HV(ata), i), 1);
  for (int32_t i = 0; i < 30; ++i)
    if (Ata_layer(rt, at(rt, HV(ata), i)) != 0) HvCanvas::AtaHit(rt, at(rt, HV(ata), i), 0);
  for (int32_t x : {0, 1, 2, 5, 4, 3})
    for (int32_t y = 0; y < 3; ++y) HvCanvas::PanelProc(rt, at(rt, HV(panel), y, x));
}

}  // namespace qeb_test::QEB_NS
