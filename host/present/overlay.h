// The host's own drawing over the game picture, in overlay units: a 240x260
// space (the game image and the soft-key bar below it), one pixel per unit,
// or s x s pixels with HD fonts on.
#pragma once
#include <cstdint>
#include <string>

struct SDL_Renderer;

namespace tovra {

struct AssistSettings;
struct HostAssists;
struct OverlayText;
struct TouchOverlay;
struct TouchRect;

// Starts the picture to present (host/shell/frame_picture.h puts it
// together): the game frame (240x240 ARGB) flattened with the text layer of
// the font mode (1x or HD; either may be null) at the HD scale.
void begin_overlay_frame(const uint32_t* frame, const uint32_t* text_layer, const uint32_t* hd_text_layer,
                         int32_t hd_scale);

void overlay_fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
void overlay_draw_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
void overlay_draw_text(const std::string& text, int32_t x, int32_t y, uint32_t colour, bool shadow);
// Shadowed text centred on the game picture's width.
void overlay_draw_centred_text(const std::string& text, int32_t y, uint32_t colour);

// Text pixel (premultiplied) over an opaque pixel.
uint32_t blend_text_over(uint32_t text, uint32_t base);

// Width in overlay units.
int32_t text_width(const std::string& text);
// Cut at the end until it fits (no mark added), or "..." when it cannot.
std::string fit_text(const std::string& text, int32_t max_width);
// Cut at the end with ".." added, when it does not fit.
std::string fit_text_ellipsis(const std::string& text, int32_t max_width);

// The short line of active assist settings; empty while assist is off.
std::string build_assist_hud_line(const AssistSettings& a, bool hotkey_down);

void draw_softkey_bar(int32_t key_bits);
// The assist lines and the autosave badge.
void draw_play_hud(const HostAssists& assists, const OverlayText& overlay);
// The notice line; one frame of it counted down when `count_notice`.
void draw_notice(OverlayText& overlay, bool count_notice);

// Blocky 3x5 glyph text on the window (the touch pad's labels).
void draw_block_text(SDL_Renderer* renderer, const TouchRect& rect, const char* text, uint8_t r, uint8_t g, uint8_t b,
                     uint8_t a);
// How many characters the block texts have asked for without a glyph, and
// the last such text.
uint64_t block_text_glyph_misses(std::string* last_text);

// The touch pad drawn on the window after the frame textures; its EDIT
// button only while the settings menu is open.
void draw_touch_pad(const TouchOverlay& t, SDL_Renderer* renderer, bool menu_open);

}  // namespace tovra
