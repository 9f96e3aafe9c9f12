// Drawing of the second game's online battle: the combat frame of both
// sides from the local player's view, the arena behind the custom screen,
// the banners and the Trance cut-scene, the field backdrop and its dimming.
// Every render puts back what the simulation reads, so drawing never
// changes the state hash.
#pragma once
#include <cstdint>

#include "games/vyr/build.h"
#include "pvp/vyr/engine.h"
#include "runtime/doja_runtime.h"

namespace vyr::VYR_NS::pvp {

using tovra::DojaRuntime;
using tovra::pvp::Phase;

// ---- combat and custom-screen rendering ----

// The combat frame of both sides (combat, round banner, judge, results).
void render_pvp_combat_frame(DojaRuntime& rt, int32_t canvas);
// The arena behind the custom screen while the local player chooses chips.
void render_pvp_custom_backdrop(DojaRuntime& rt, int32_t canvas);
// The custom screen after the local commit: combat frame and waiting box.
void draw_custom_wait_frame(DojaRuntime& rt, int32_t canvas);
// Called first thing by the game's enemy draw: true when it drew the
// opponent in place of enemy `ene`.
bool draw_pvp_opponent_side(DojaRuntime& rt, int32_t ene);

// ---- the helpers of the renders ----

// The statics of the sound players and the frame clock, and back (the two
// sound-effect queues only with `with_queues`).
VyrAudioStaticsSnapshot& capture_audio_statics(DojaRuntime& rt, VyrAudioStaticsSnapshot& out);
void restore_audio_statics(DojaRuntime& rt, const VyrAudioStaticsSnapshot& snapshot, bool with_queues);
// Loads the fighter's palette of Soul form `form` (clamped to 0..6) unless
// it is the one loaded.
void switch_soul_palette(DojaRuntime& rt, int32_t form);
// A logged chip use of `side` that no frame showed, put into the frame
// being drawn once.
void replay_turn_log_chip(DojaRuntime& rt, int side);
// Side `side`'s attacks of `layer` (1: the board layer, 2 and up: every
// upper layer) in row `row` (-1: all rows), mirrored into the local view.
void draw_side_attacks(DojaRuntime& rt, int side, int32_t layer, int32_t row);
// One attack object through the game's attack draw, without advancing it.
void draw_pvp_attack(DojaRuntime& rt, int32_t attack, int32_t layer);
// The fighter through the game's fighter draw, its pose frame kept.
void draw_pvp_object(DojaRuntime& rt, int32_t fighter);
// The name and power of the chip the opponent uses, over its half.
void draw_opponent_chip_name(DojaRuntime& rt, const VyrSideContext& opponent);
// "????" over each half whose side has a trap armed.
void draw_trap_marks(DojaRuntime& rt, const VyrSideContext& opponent, const VyrSideContext& local);
// Installs the opponent hook into the game's enemy draw.
void install_render_hooks();

// ---- banners and the Trance cut-scene ----

// The seconds-left banner over the custom screen.
void draw_custom_timer_banner(DojaRuntime& rt);
// Step `step` (0..14, clamped) of the banner that opens a turn.
void draw_turn_banner(DojaRuntime& rt, int32_t step, uint16_t custom_round, int32_t image_index);
// One frame of the Soul convergence cut-scene; returns 0.
int32_t run_trance_cutscene(DojaRuntime& rt, int32_t canvas);
// Puts side `side` into Soul form `soul_code` (1..6), or back (7).
void apply_trance_form(DojaRuntime& rt, int side, uint8_t soul_code);

// ---- field backdrop and dimming ----

// Repaints the field image when its colour or panels changed.
void draw_pvp_backdrop(DojaRuntime& rt, int32_t canvas, bool blink);
// The field colour of this frame, dimmed by the cut-scene or a freeze.
void compute_pvp_dim_colour(int32_t r, int32_t g, int32_t b, int32_t& out_r, int32_t& out_g, int32_t& out_b);

}  // namespace vyr::VYR_NS::pvp
