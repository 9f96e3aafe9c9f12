// The options menu of the JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/options_tests.inc"
