// Chip painter and custom screen tests of the JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/custom_screen_tests.inc"
