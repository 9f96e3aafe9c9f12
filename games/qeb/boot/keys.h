// The latched key bits the screens compare key_push with: 1 << DoJa key code.
#pragma once
#include <cstdint>

namespace qeb::keys {

inline constexpr int32_t kKey1 = 1 << 1;
inline constexpr int32_t kKey5 = 1 << 5;
inline constexpr int32_t kLeft = 1 << 16;
inline constexpr int32_t kUp = 1 << 17;
inline constexpr int32_t kRight = 1 << 18;
inline constexpr int32_t kDown = 1 << 19;
inline constexpr int32_t kSelect = 1 << 20;
inline constexpr int32_t kSoft1 = 1 << 21;
inline constexpr int32_t kSoft2 = 1 << 22;

}  // namespace qeb::keys
