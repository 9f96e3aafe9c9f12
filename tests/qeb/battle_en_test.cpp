// Battle core tests of the EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/battle_tests.inc"
#include "tests/qeb/battle_scene_tests.inc"
