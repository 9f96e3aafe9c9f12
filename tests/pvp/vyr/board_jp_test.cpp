// The second game's two-sided battle over the JP build.
#define VYR_BUILD_EN 0
#include "tests/pvp/vyr/board_tests.inc"
#include "tests/pvp/vyr/combat_tests.inc"
#include "tests/pvp/vyr/commit_tests.inc"
#include "tests/pvp/vyr/hit_hook_tests.inc"
#include "tests/pvp/vyr/time_freeze_tests.inc"
#include "tests/pvp/vyr/freeze_flow_tests.inc"
#include "tests/pvp/vyr/round_end_tests.inc"
