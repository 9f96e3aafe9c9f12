// The ranking of the EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/ranking_tests.inc"
#include "tests/qeb/ranking_screen_tests.inc"
#include "tests/qeb/ranking_run_tests.inc"
