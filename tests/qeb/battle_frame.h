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
  for (int32_t i = 0; i < 3; ++i) HvCanvas::EneAction(rt, at(rt, sf_app_HvCanvas_ene, i));
  sf_app_HvCanvas_bat_time += 1;
  sf_app_HvCanvas_bat_cnt += 1;
  sf_app_HvCanvas_frame_cnt += 1;
  if ((key == 'U' || key == 'D') && sf_app_Delv_pose == 0 && sf_app_Delv_move_flg == 0)
    sf_app_Delv_move_flg = key == 'U' ? 2 : 4;
  HvCanvas::DelvMove(rt, sf_app_HvCanvas_delv);
  sf_app_Delv_tip_used = 0;
  if (key == 'B') {
    // The scene fires the buster through hand slot 5.
    at(rt, Delv_hand(rt, sf_app_HvCanvas_delv), 5) = at(rt, sf_app_HvCanvas_tip, 0);
    const int32_t kept = sf_app_Delv_tip_no;
    sf_app_Delv_tip_no = 5;
    HvCanvas::TipUse(rt, sf_app_HvCanvas_delv, 0);
    sf_app_Delv_tip_no = kept;
  }
  for (int32_t i = 0; i < 6; ++i) HvCanvas::ObjMove(rt, at(rt, sf_app_HvCanvas_okimono, i));
  for (int32_t i = 0; i < 30; ++i)
    if (Ata_layer(rt, at(rt, sf_app_HvCanvas_ata, i)) != 0) HvCanvas::AtaHit(rt, at(rt, sf_app_HvCanvas_ata, i), -1);
  for (int32_t i = 0; i < 30; ++i)
    if (Ata_layer(rt, at(rt, sf_app_HvCanvas_ata, i)) != 0) HvCanvas::AtaAction(rt, at(rt, sf_app_HvCanvas_ata, i), 1);
  for (int32_t i = 0; i < 30; ++i)
    if (Ata_layer(rt, at(rt, sf_app_HvCanvas_ata, i)) != 0) HvCanvas::AtaHit(rt, at(rt, sf_app_HvCanvas_ata, i), 0);
  for (int32_t x : {0, 1, 2, 5, 4, 3})
    for (int32_t y = 0; y < 3; ++y) HvCanvas::PanelProc(rt, at(rt, sf_app_HvCanvas_panel, y, x));
}

}  // namespace qeb_test::QEB_NS
