// Steps of the host's roads that belong to other parts of the tree (the frame
// compositor, fonts, the audio mixer, the service state, the battle session,
// the online worker, the settings menu). Each does the least that keeps the
// road working until the real part is connected here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tovra {

class DojaRuntime;

// Frame compositor: closes the game frame's command list. Returns whether an
// in-between frame at 0.25 is ready to be shown instead of the canvas.
bool compositor_finish_frame(DojaRuntime& rt, bool interpolate);
void compositor_clear_commands();
// Marks the moment the frame was presented (the in-between schedule starts there).
void compositor_mark_frame_time();

// Fonts.
void fonts_load(const std::string& base_dir, const std::string& asset_dir);
void fonts_select_configured(const std::string& hd_font, const std::string& pixel_font);

// Local service state: load the state file and hand it the game's image.
void service_state_load(const std::string& path, const std::vector<uint8_t>& image, uint64_t data_offset,
                        bool second_game);

// The .autosave file beside the overlay.
void autosave_read(DojaRuntime& rt);

// Online battle session and worker.
bool battle_session_active();
void battle_session_set_bo3(bool asked);
void battle_leave_room();
void net_apply_results();
void net_stop_worker();

// Audio device (the mixer's callback feeds it).
void audio_open_device();
void audio_close_device();

// Settings menu and its hotkey actions. open_settings_menu returns whether a
// modal menu ran.
bool open_settings_menu(DojaRuntime& rt);
void toggle_translation();
void toggle_font_mode();
void toggle_assist();
void toggle_buster_boost();
void cycle_encounter_mode();
void toggle_fullscreen();

}  // namespace tovra
