// The two-sided battle tests of the JP build.
#undef QEB_BUILD_EN
#define QEB_BUILD_EN 0
#include "tests/pvp/combat_tests.inc"
