// The drawn screens, cues and messages of the EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/screen_records_tests.inc"
