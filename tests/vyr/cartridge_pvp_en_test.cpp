// The generated cartridge's online battle entries, EN build.
#define VYR_BUILD_EN 1
#include "tests/vyr/cartridge_pvp_tests.inc"
