// The first game's JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/navi_status_tests.inc"
