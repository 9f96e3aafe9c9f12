// A choice the player makes in a loop of its own over the frozen game picture
// (the save-slot chooser): the host turns its keys, pad, stick, mouse and
// touch pad into the choice's steps, composes the picture with the choice
// drawn over it and presents it, and ends the program when the window closes
// or the frames it waits reach the frame limit.
#pragma once
#include <cstdint>

namespace tovra {

class DojaRuntime;

class ModalChoice {
 public:
  enum class Step { Up, Down, Choose, Cancel };
  virtual ~ModalChoice() = default;
  virtual void step(Step s) = 0;
  // A click or a tap at a point of the game picture (240x240 units); true
  // when it chose.
  virtual bool point(int32_t x, int32_t y) = 0;
  virtual bool decided() const = 0;
  // Draws the choice in overlay units (host/present/overlay.h) over the game
  // picture.
  virtual void draw() = 0;
};

// Whether a modal choice can be shown: a window that presents, not headless.
bool modal_choice_shown(DojaRuntime& rt);

// Runs the choice until it is decided, the game's keys released before and
// after; the time it takes is left out of the game clock.
void run_modal_choice(DojaRuntime& rt, ModalChoice& c);

}  // namespace tovra
