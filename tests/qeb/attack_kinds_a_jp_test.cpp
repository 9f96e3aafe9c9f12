// Attack kind tests (travelling, area, bound) of the JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/attack_kinds_a_tests.inc"
