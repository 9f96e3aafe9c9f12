// Battle core tests of the JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/battle_tests.inc"
#include "tests/qeb/battle_scene_tests.inc"
