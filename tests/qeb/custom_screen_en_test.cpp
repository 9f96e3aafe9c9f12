// Chip painter and custom screen tests of the EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/custom_screen_tests.inc"
