// The menu pictures of the EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/menu_screens_tests.inc"
