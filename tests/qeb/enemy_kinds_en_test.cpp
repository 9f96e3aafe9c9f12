// Enemy kind tests of the EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/enemy_kinds_tests.inc"
