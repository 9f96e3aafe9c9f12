// Chapter 1 story tests of the first game's JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/story_tests.inc"
