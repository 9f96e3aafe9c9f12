// The ranking of the JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/ranking_tests.inc"
#include "tests/qeb/ranking_screen_tests.inc"
#include "tests/qeb/ranking_run_tests.inc"
