// The online battle's folders, the EN build.
#undef QEB_BUILD_EN
#define QEB_BUILD_EN 1
#include "tests/pvp/arena_folder_tests.inc"
