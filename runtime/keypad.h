// The keypad's bits as getKeypadState reports them and as both games latch a
// press: 1 << DoJa key code (Display.KEY_0 .. KEY_SOFT2). Down here so that
// the host, the games and the online engines read one set.
#pragma once
#include <cstdint>

namespace tovra::keypad {

inline constexpr int32_t kKey0 = 1 << 0;
inline constexpr int32_t kKey1 = 1 << 1;
inline constexpr int32_t kKey2 = 1 << 2;
inline constexpr int32_t kKey3 = 1 << 3;
inline constexpr int32_t kKey4 = 1 << 4;
inline constexpr int32_t kKey5 = 1 << 5;
inline constexpr int32_t kKey6 = 1 << 6;
inline constexpr int32_t kKey7 = 1 << 7;
inline constexpr int32_t kKey8 = 1 << 8;
inline constexpr int32_t kKey9 = 1 << 9;
inline constexpr int32_t kAsterisk = 1 << 10;
inline constexpr int32_t kPound = 1 << 11;
inline constexpr int32_t kLeft = 1 << 16;
inline constexpr int32_t kUp = 1 << 17;
inline constexpr int32_t kRight = 1 << 18;
inline constexpr int32_t kDown = 1 << 19;
inline constexpr int32_t kSelect = 1 << 20;
inline constexpr int32_t kSoft1 = 1 << 21;
inline constexpr int32_t kSoft2 = 1 << 22;

}  // namespace tovra::keypad
