// The two-sided battle tests of the EN build.
#undef QEB_BUILD_EN
#define QEB_BUILD_EN 1
#include "tests/pvp/combat_tests.inc"
