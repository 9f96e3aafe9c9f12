// The second game's attack kinds, JP build.
#define VYR_BUILD_EN 0
#include "tests/vyr/ata_kinds_tests.inc"
