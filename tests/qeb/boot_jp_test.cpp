// Start-up, title, message, map, chip and folder tests of the JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/boot_tests.inc"
