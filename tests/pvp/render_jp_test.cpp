// The online arena renderer's tests of the JP build.
#undef QEB_BUILD_EN
#define QEB_BUILD_EN 0
#include "tests/pvp/render_tests.inc"
