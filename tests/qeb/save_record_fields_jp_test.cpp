// The first game's JP build.
#define QEB_BUILD_EN 0
#include "tests/qeb/save_record_fields_tests.inc"
