// Which of the second game's two builds this translation unit belongs to.
// The same sources are compiled twice, with VYR_BUILD_EN 0 into vyr::jp and
// with VYR_BUILD_EN 1 into vyr::en.
#pragma once

#ifndef VYR_BUILD_EN
#error "VYR_BUILD_EN must be set by the build target (0 for vyr::jp, 1 for vyr::en)"
#endif

#if VYR_BUILD_EN
#define VYR_NS en
#else
#define VYR_NS jp
#endif

namespace vyr::VYR_NS {

inline constexpr bool kEnBuild = VYR_BUILD_EN != 0;
inline constexpr const char* kBuildName = kEnBuild ? "vyr::en" : "vyr::jp";

}  // namespace vyr::VYR_NS
