// The second game's online battle drawing over the EN build.
#define VYR_BUILD_EN 1
#include "tests/pvp/vyr/render_tests.inc"
