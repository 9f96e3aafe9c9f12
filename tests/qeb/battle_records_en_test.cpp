// The first game's EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/battle_records_tests.inc"
