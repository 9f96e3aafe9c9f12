// The first game's EN build.
#define QEB_BUILD_EN 1
#include "tests/qeb/save_record_fields_tests.inc"
