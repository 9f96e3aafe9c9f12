// Enemy kind tests of the JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/enemy_kinds_tests.inc"
