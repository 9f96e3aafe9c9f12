// The frame of one attack object: the prologue every object runs, its
// kind's step, and the common part that marks the target, moves the object
// and counts its frames.
#include "games/common/jlib.h"
#include "games/qeb/battle/attacks/attack_kinds.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

void AtaAction(DojaRuntime& rt, int32_t ata, int32_t run) {
  if (run == 0 && Ata_stop_flg(rt, ata) == 0) return;
  if (Ata_mode(rt, ata) > 1) return;
  const int32_t x = Ata_x(rt, ata);
  const int32_t y = Ata_y(rt, ata);
  if (x < 0 || x > 5 || y < 0 || y > 2) {
    AtaEnd(rt, ata);
    return;
  }
  AttackFrame frame;
  if (Ata_stop_flg(rt, ata) != 0 && Ata_cnt(rt, ata) == 0 && Ata_muki(rt, ata) == 1) sf_app_Delv_lock = 2;
  // The kind is read afresh every frame: a step may switch its own kind.
  if (AttackKindFn step = attack_kind_step(at(rt, Ata_w(rt, ata), 8))) {
    if (step(rt, ata, frame) == KindStep::kEnded) return;
  }
  const int32_t spd_x = frame.spd_x;
  const int32_t spd_y = frame.spd_y;

  const int32_t tx = Ata_tx(rt, ata);
  const int32_t ty = Ata_ty(rt, ata);
  if (tx >= 0 && tx <= 5 && ty >= 0 && ty <= 2) {
    const int32_t mark = Ata_mark_flg(rt, ata);
    if ((mark == 3 && (Ata_cnt(rt, ata) / 2) % 2 == 0) || mark == 2) BtPanel_mark_flg(rt, at(rt, sf_app_HvCanvas_panel, ty, tx)) = 1;
  }
  const int32_t forward = 2 * Ata_muki(rt, ata) - 1;
  int32_t& ox = Ata_ofs_x(rt, ata);
  int32_t& oy = Ata_ofs_y(rt, ata);
  switch (Ata_mv(rt, ata)) {
    case 1:
      ox -= spd_x;
      if (ox <= -20) {
        ox = 20;
        Ata_x(rt, ata) += forward;
      }
      break;
    case 2:
      oy -= spd_y;
      if (oy <= -12) {
        oy = 12;
        Ata_y(rt, ata) -= 1;
      }
      break;
    case 3:
      ox += spd_x;
      if (ox >= 20) {
        ox = -20;
        Ata_x(rt, ata) -= forward;
      }
      break;
    case 4:
      oy += spd_y;
      if (oy >= 12) {
        oy = -12;
        Ata_y(rt, ata) += 1;
      }
      break;
    default: break;
  }
  Ata_cnt(rt, ata) += 1;
}

}  // namespace qeb::QEB_NS::HvCanvas
