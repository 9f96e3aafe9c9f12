// The drawn screens, cues and messages of the JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/screen_records_tests.inc"
