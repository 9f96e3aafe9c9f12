// Named actions shared by the settings overlay's rows and the hotkeys, each
// saving controls.cfg where the setting persists and showing its notice.
#pragma once

struct SDL_Window;

namespace tovra {

struct HostSettings;

// F7: the Buster multiplier between x1 and the last one above it.
void toggle_buster_boost(HostSettings& s);
// F6 tapped: the assists' master switch (hold mode back to tap mode first).
void toggle_assist(HostSettings& s);
void toggle_font_mode(HostSettings& s);
void toggle_frame_rate_mode(HostSettings& s);
void toggle_fullscreen(HostSettings& s, SDL_Window* window);
// F8: 100% > 500% > 0% > wild bosses only > 100%.
void cycle_encounter_mode(HostSettings& s);
void toggle_auto_save(HostSettings& s);
void toggle_online_mode(HostSettings& s);
void toggle_match_format(HostSettings& s);
void cycle_server_preset(HostSettings& s, int d);
void cycle_font(HostSettings& s, int d);

}  // namespace tovra
