// Field, town and event tests of the first game's JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/field_tests.inc"
