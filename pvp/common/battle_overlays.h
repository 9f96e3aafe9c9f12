// Screen overlays shared by both games' online battle engines: the
// handshake screen, the combat HUD, the network and commit waits, the
// time-up judge panel and the result banners. Stateless: each call draws one
// frame's overlay from its arguments onto a 240x240 ARGB canvas.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace tovra {

// Opaque white and black as the game's drawing calls take a colour.
inline constexpr int32_t kArgbWhite = static_cast<int32_t>(0xFFFFFFFFu);
inline constexpr int32_t kArgbBlack = static_cast<int32_t>(0xFF000000u);

struct OverlayCanvas {
  uint32_t* pixels = nullptr;  // opaque ARGB, width * height
  int32_t width = 240;
  int32_t height = 240;
  // Draws text with its drop shadow, baseline left end at (x, y). Empty: the
  // shadowed text goes straight into `pixels`.
  std::function<void(const std::string& text, int32_t x, int32_t y, uint32_t argb)> text;
  // Width of a text in canvas pixels. Empty: the DoJa cell widths.
  std::function<int32_t(const std::string& text)> text_width;
  // Filled rectangle and 1-pixel outline. Empty: overlay_fill_rect and
  // overlay_outline_rect on `pixels`.
  std::function<void(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb)> fill_rect;
  std::function<void(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb)> outline_rect;
};

// Alpha-blended fill and the exact w x h outline made of four such fills.
void overlay_fill_rect(OverlayCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb);
void overlay_outline_rect(OverlayCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb);

void draw_pvp_overlay(OverlayCanvas& c, uint32_t room_id, const std::string& peer_name, bool bo3);
void draw_pvp_hud(OverlayCanvas& c, const std::string& left_name, int32_t left_hp, int32_t left_max_hp,
                  const std::string& right_name, int32_t right_hp, int32_t right_max_hp, bool bo3,
                  int32_t game_index, int32_t left_wins, int32_t right_wins, bool final_turn,
                  uint16_t final_ticks_left);
void draw_sync_wait_overlay(OverlayCanvas& c);
void draw_commit_wait_overlay(OverlayCanvas& c, bool final_turn);
void draw_judge_overlay(OverlayCanvas& c, const std::string& local_name, int32_t local_damage,
                        const std::string& other_name, int32_t other_damage, bool draw, bool local_won,
                        int32_t judge_frames);
void draw_round_result_overlay(OverlayCanvas& c, int32_t game_index, int32_t winner_side, int32_t local_side,
                               int32_t local_wins, int32_t other_wins);
void draw_match_result_overlay(OverlayCanvas& c, bool draw, bool local_won, int32_t result_frames, bool bo3,
                               int32_t local_wins, int32_t other_wins);

}  // namespace tovra
