// The first game's EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/chapter_update_tests.inc"
