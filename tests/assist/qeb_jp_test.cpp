// The autosave cases on the jp build of qeb.
#define QEB_BUILD_EN 0
#include "tests/assist/qeb_game.h"
#include "tests/assist/autosave_tests.inc"
