// The first game's EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/navi_status_tests.inc"
