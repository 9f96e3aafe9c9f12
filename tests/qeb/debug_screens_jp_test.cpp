// The developer's screens of the JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/debug_screens_tests.inc"
