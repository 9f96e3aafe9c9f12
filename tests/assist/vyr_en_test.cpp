// The autosave cases on the en build of vyr.
#define VYR_BUILD_EN 1
#include "tests/assist/vyr_game.h"
#include "tests/assist/autosave_tests.inc"
