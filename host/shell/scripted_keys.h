// Keys a run scripts by frame (--inject-key): the host's keys
// (codes from 100) on their press frame, the phone keys (0..30) pressed and
// released into the game.
#pragma once

namespace tovra {

class DojaRuntime;

// The scripted host keys of the frame just ended: pushed as key events with
// a window; without one, F1 opens or closes the menu and the other keys go
// to an open menu.
void run_scripted_host_keys(DojaRuntime& rt);
// The scripted phone keys pressed or released at the frame just ended.
void run_scripted_game_keys(DojaRuntime& rt);

}  // namespace tovra
