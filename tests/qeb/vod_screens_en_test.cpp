// The VOD menu pictures of the EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/vod_screens_tests.inc"
