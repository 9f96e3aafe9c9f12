// Where the second game keeps things in ScratchPad 0, and the check of a
// system block's regions against one another.
#pragma once
#include <cstdint>
#include <string>

#include "games/vyr/build.h"

namespace tovra {
class DojaRuntime;
}

namespace vyr::VYR_NS::layout {

inline constexpr int32_t kSaveRecordPos = 400;
inline constexpr int32_t kDataHeaderPos = 3496;
inline constexpr int32_t kDataBlockPos = 3664;
inline constexpr int32_t kDataBlockCount = 42;
// Offsets from the chapter base (sys_data[48]).
inline constexpr int32_t kScenarioHeader = 20;
inline constexpr int32_t kChapterBlock5 = 5120;
inline constexpr int32_t kChapterBlock8 = 15360;
inline constexpr int32_t kTextBlock = 39360;
inline constexpr int32_t kChapterData = 41460;
inline constexpr int32_t kChapterAreaSize = kChapterData + 4096;
// Room of chapter blocks 0..4 (with the header), 5, 6, 7 and 8..13.
inline constexpr int32_t kChapterRoom[5] = {5120, 1024, 4096, 5120, 24000};
inline constexpr int32_t kFlagPos = 409600;
inline constexpr int32_t kTextSlotPos = 410624;
// The image must reach past the flag array and both text slots.
inline constexpr int32_t kImageEnd = kTextSlotPos + 15;

// Why the loaded system block cannot be used (empty when it can): its data
// blocks run past the chapter base, the chapter area runs into the flag
// array, a chapter block overruns its room, or the image is too short.
std::string system_block_fault(tovra::DojaRuntime& rt);

}  // namespace vyr::VYR_NS::layout
