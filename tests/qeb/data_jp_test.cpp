// Data layer tests of the first game's JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/data_tests.inc"
