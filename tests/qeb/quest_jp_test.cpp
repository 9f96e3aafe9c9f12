// The side quests of the JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/quest_tests.inc"
