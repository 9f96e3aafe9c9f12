// One of several programs sharing a settings file: it reads the file, waits
// for the start file to appear (so that all begin at once), then sets its
// own assist number to first, first + 1 … (rounds values), writing the file
// after each. It prints "READY" once it has read the file and "DONE" once
// every write is made.
//   tovra_test_settings_writer <settings file> <key> <first> <rounds> <start file>
// Exit 0 when all writes were made, 2 for bad arguments, 3 when the start
// file never came, 4 when a write failed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/config/host_settings.h"
#include "platform/platform.h"

namespace {

using tovra::AssistSettings;

struct Key {
  const char* name;
  int32_t AssistSettings::*field;
};
const Key kKeys[] = {
    {"assist_damage_pct", &AssistSettings::damage_taken_pct},
    {"assist_encounter_pct", &AssistSettings::encounter_rate_pct},
    {"assist_zenny_pct", &AssistSettings::zenny_rate_pct},
    {"assist_run_speed_pct", &AssistSettings::run_speed_pct},
    {"assist_custom_gauge_pct", &AssistSettings::custom_gauge_pct},
    {"assist_buster_mult", &AssistSettings::buster_mult},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const std::string key = argv[2];
  const int first = std::atoi(argv[3]), rounds = std::atoi(argv[4]);
  int32_t AssistSettings::*field = nullptr;
  for (const Key& k : kKeys)
    if (key == k.name) field = k.field;
  if (!field) return 2;
  tovra::HostSettings& s = tovra::host_settings();
  s.config.config_path = argv[1];
  s.load();
  std::printf("READY\n");
  std::fflush(stdout);
  // A minute at most: the test makes the file once every writer is up.
  for (int waited = 0; !tovra::platform::path_exists(argv[5]); ++waited) {
    if (waited == 60000) return 3;
    tovra::platform::sleep_ms(1);
  }
  for (int r = 0; r < rounds; ++r) {
    s.assists.options.*field = first + r;
    if (!s.save()) return 4;
  }
  std::printf("DONE\n");
  return 0;
}
