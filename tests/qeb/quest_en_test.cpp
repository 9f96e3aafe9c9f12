// The side quests of the EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/quest_tests.inc"
