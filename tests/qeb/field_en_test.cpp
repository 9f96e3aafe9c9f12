// Field, town and event tests of the first game's EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/field_tests.inc"
