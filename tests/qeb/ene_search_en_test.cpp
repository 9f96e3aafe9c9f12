// The enemy search of the EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/ene_search_tests.inc"
