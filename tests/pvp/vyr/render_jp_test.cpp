// The second game's online battle drawing over the JP build.
#define VYR_BUILD_EN 0
#include "tests/pvp/vyr/render_tests.inc"
