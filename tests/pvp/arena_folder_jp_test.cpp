// The online battle's folders, the JP build.
#undef QEB_BUILD_EN
#define QEB_BUILD_EN 0
#include "tests/pvp/arena_folder_tests.inc"
