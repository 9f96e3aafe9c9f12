// The menu pictures of the JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/menu_screens_tests.inc"
