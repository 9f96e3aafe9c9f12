// Drawing and sound tests of the first game's EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/draw_sound_tests.inc"
