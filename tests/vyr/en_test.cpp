// The second game's EN build.
#define VYR_BUILD_EN 1
#include "tests/vyr/build_tests.inc"
#include "tests/vyr/draw_tests.inc"
