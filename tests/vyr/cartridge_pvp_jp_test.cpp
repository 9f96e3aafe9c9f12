// The generated cartridge's online battle entries, JP build.
#define VYR_BUILD_EN 0
#include "tests/vyr/cartridge_pvp_tests.inc"
