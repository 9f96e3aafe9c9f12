// The autosave cases on the en build of qeb.
#define QEB_BUILD_EN 1
#include "tests/assist/qeb_game.h"
#include "tests/assist/autosave_tests.inc"
