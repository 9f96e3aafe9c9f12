// Start-up, title, message, map, chip and folder tests of the EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/boot_tests.inc"
