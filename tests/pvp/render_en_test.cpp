// The online arena renderer's tests of the EN build.
#undef QEB_BUILD_EN
#define QEB_BUILD_EN 1
#include "tests/pvp/render_tests.inc"
