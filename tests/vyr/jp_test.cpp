// The second game's JP build.
#define VYR_BUILD_EN 0
#include "runtime/java_random.h"
#include "tests/vyr/build_tests.inc"
#include "tests/vyr/draw_tests.inc"
#include "tests/vyr/battle_scene_tests.inc"
#include "tests/vyr/enemy_tests.inc"
#include "tests/vyr/battle_end_tests.inc"
#include "tests/vyr/vod_tests.inc"
#include "tests/vyr/town_tests.inc"
#include "tests/vyr/item_tests.inc"
#include "tests/vyr/save_install_tests.inc"
#include "tests/vyr/options_tests.inc"
#include "tests/vyr/chapter_tests.inc"
