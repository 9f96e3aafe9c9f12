// The autosave cases on the jp build of vyr.
#define VYR_BUILD_EN 0
#include "tests/assist/vyr_game.h"
#include "tests/assist/autosave_tests.inc"
