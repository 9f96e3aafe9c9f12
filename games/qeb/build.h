// Which of the first game's two builds this translation unit belongs to. The
// same sources are compiled twice, with QEB_BUILD_EN 0 into qeb::jp and with
// QEB_BUILD_EN 1 into qeb::en.
#pragma once

#ifndef QEB_BUILD_EN
#error "QEB_BUILD_EN must be set by the build target (0 for qeb::jp, 1 for qeb::en)"
#endif

#if QEB_BUILD_EN
#define QEB_NS en
#else
#define QEB_NS jp
#endif

namespace qeb::QEB_NS {

inline constexpr bool kEnBuild = QEB_BUILD_EN != 0;
inline constexpr const char* kBuildName = kEnBuild ? "qeb::en" : "qeb::jp";

}  // namespace qeb::QEB_NS
