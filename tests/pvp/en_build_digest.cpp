// The EN build's engine, compiled in this one file against the EN statics,
// so that the tests can compare its digest with the JP build's.
#undef QEB_BUILD_EN
#define QEB_BUILD_EN 1
#include "games/qeb/statics.h"
#include "pvp/qeb/engine.h"
#include "tests/pvp/en_build_digest.h"

uint16_t en_build_digest(tovra::DojaRuntime& rt, const qeb::pvp_records::CombatState& combat, const BoardStatics& b) {
  using namespace qeb::en;
  sf_app_HvCanvas_cus_gage = b.cus_gage;
  sf_app_HvCanvas_stop_cnt = b.stop_cnt;
  sf_app_HvCanvas_stop_len = b.stop_len;
  sf_app_HvCanvas_stop_tip = b.stop_tip;
  sf_app_HvCanvas_rnd = b.rnd;
  sf_app_HvCanvas_panel = b.panel;
  sf_app_HvCanvas_okimono = b.okimono;
  return pvp::compute_combat_state_hash(rt, combat);
}
