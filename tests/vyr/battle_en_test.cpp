// The second game's battle objects, EN build.
#define VYR_BUILD_EN 1
#include "tests/vyr/battle_tests.inc"
#include "tests/vyr/panel_choice_tests.inc"
