// The enemy search of the JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/ene_search_tests.inc"
