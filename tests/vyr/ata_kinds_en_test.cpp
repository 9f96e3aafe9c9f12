// The second game's attack kinds, EN build.
#define VYR_BUILD_EN 1
#include "tests/vyr/ata_kinds_tests.inc"
