// The cleared-quest bit string that both games test quests against.
#pragma once
#include <cstdint>

namespace tovra {
class DojaRuntime;
}

namespace tovra::games {

// HvCanvas.BitGet: 1 when quest n's bit is set in the byte array bits (quest
// 1 in the top bit of byte 0, most significant bit first), else 0.
int32_t HvCanvas_BitGet(DojaRuntime& rt, int32_t n, int32_t bits);

}  // namespace tovra::games
