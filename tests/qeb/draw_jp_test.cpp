// Drawing and sound tests of the first game's JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/draw_sound_tests.inc"
