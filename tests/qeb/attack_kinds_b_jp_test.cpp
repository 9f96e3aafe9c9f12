// Attack kind tests of the JP build: moving, burst, barrage, spawner, rushing, timed and lob kinds.
#define QEB_BUILD_EN 0
#include "tests/qeb/attack_kinds_b_tests.inc"
