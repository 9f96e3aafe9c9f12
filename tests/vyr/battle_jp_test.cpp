// The second game's battle objects, JP build.
#define VYR_BUILD_EN 0
#include "tests/vyr/battle_tests.inc"
#include "tests/vyr/panel_choice_tests.inc"
