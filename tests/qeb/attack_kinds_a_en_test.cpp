// Attack kind tests (travelling, area, bound) of the EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/attack_kinds_a_tests.inc"
