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

// The body of both games' HvCanvas.QuestTblRead: bytes 60..359 of the
// "quest.dat" records of the first ten quests whose ids lead the 3010-byte
// list, into the list's ten 300-byte slots from byte 10. A failure prints
// `insert` (the games' message insert String), "   e:" and the exception,
// and leaves the slots as far as they were filled.
void quest_records_read(DojaRuntime& rt, int32_t list, int32_t insert);

}  // namespace tovra::games
