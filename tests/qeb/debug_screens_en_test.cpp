// The developer's screens of the EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/debug_screens_tests.inc"
