// The VOD menu pictures of the JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/vod_screens_tests.inc"
