// Chapter 1 story tests of the first game's EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/story_tests.inc"
