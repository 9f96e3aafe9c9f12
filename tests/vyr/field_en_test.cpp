// The second game's event script, field helpers and net map, EN build.
#define VYR_BUILD_EN 1
#include "tests/vyr/field_tests.inc"
#include "tests/vyr/field_cues_tests.inc"
#include "tests/vyr/event_tests.inc"
#include "tests/vyr/en_tests.inc"
#include "tests/vyr/vod_script_tests.inc"
