// The EN build's state digest over statics given by value (en_build_digest.cpp).
#pragma once
#include <cstdint>

#include "pvp/qeb/combat_state.h"
#include "runtime/doja_runtime.h"

struct BoardStatics {
  int32_t cus_gage, stop_cnt, stop_len, stop_tip, rnd, panel, okimono;
};

uint16_t en_build_digest(tovra::DojaRuntime& rt, const qeb::pvp_records::CombatState& combat, const BoardStatics& b);
