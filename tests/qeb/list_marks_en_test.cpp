// The first game's EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/list_marks_tests.inc"
