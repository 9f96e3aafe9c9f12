// The options menu of the EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/options_tests.inc"
