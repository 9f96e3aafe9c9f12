// Presentation: the composed picture onto the window, the window's fit,
// and the picture written out (the PPM dump, F12's screenshot).
#pragma once
#include <cstdint>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace tovra {

struct FrameBuffers;
struct HostConfig;
struct HostSettings;

// Presentation (the picture itself is composed by compose_overlay, host/present/overlay.h).
void present_frame(HostSettings& s, SDL_Renderer* renderer, SDL_Texture* base_texture, SDL_Texture* hd_texture);
void fit_display(HostSettings& s, SDL_Window* window, SDL_Renderer* renderer, int32_t window_scale);
// Writes the last composed picture as a binary PPM; false when it cannot.
bool write_ppm_dump(const HostConfig& config, const FrameBuffers& frames, const std::string& path,
                    int32_t window_scale, int32_t hd_scale);

// F12: the canvas with its text layer as "screenshot_<unix seconds>.bmp", or
// "screenshot_<unix seconds>_1.bmp" (_2 …) when that name is taken: no file
// is ever replaced. The notice names the file written.
void save_screenshot(HostSettings& s, const uint32_t* canvas, const uint32_t* text_layer,
                     const uint32_t* hd_text_layer, int32_t hd_scale);
// Removes the temporaries of screenshots whose writes were killed before
// they took their name ("screenshot_<digits>.bmp.tmp<pid>", ".tmp<pid>.<n>"
// in the folder screenshots go to: the data folder, else the working one),
// leaving those of a writer that still runs.
void remove_killed_screenshot_temporaries(const std::string& data_dir);

}  // namespace tovra
