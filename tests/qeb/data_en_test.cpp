// Data layer tests of the first game's EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/data_tests.inc"
