// The second game's JP build.
#define VYR_BUILD_EN 0
#include "tests/vyr/build_tests.inc"
#include "tests/vyr/draw_tests.inc"
