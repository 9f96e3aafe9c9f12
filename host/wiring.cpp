#include "host/wiring.h"

#include <SDL.h>

#include "host/host_settings.h"

namespace tovra {

bool compositor_finish_frame(DojaRuntime&, bool) { return false; }
void compositor_clear_commands() {}
void compositor_mark_frame_time() {}

void fonts_load(const std::string&, const std::string&) {}
void fonts_select_configured(const std::string&, const std::string&) {}

void service_state_load(const std::string&, const std::vector<uint8_t>&, uint64_t, bool) {}

void autosave_read(DojaRuntime&) {}

bool battle_session_active() { return false; }
void battle_session_set_bo3(bool) {}
void battle_leave_room() {}
void net_apply_results() {}
void net_stop_worker() {}

// Without the mixer no device is opened: the run is silent.
void audio_open_device() {}
void audio_close_device() {
  SoundLevels& levels = sound_levels();
  std::lock_guard<std::mutex> lock(levels.mutex);
  if (levels.device != 0) {
    SDL_PauseAudioDevice(levels.device, 1);
    SDL_CloseAudioDevice(levels.device);
    levels.device = 0;
  }
}

bool open_settings_menu(DojaRuntime&) { return false; }
void toggle_translation() {}
void toggle_font_mode() {}
void toggle_assist() {}
void toggle_buster_boost() {}
void cycle_encounter_mode() {}
void toggle_fullscreen() {}

}  // namespace tovra
