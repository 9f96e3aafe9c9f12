// The settings overlay's input while it is open: its opening, navigation,
// key capture and the text-entry box. Its rows are in menu_rows.h, its
// drawing in menu_draw.h; the modal loop that runs it in host/shell/modal_menu.h.
#pragma once
#include <string>

union SDL_Event;
struct SDL_Window;

namespace tovra {

struct HostSettings;

// Opening: the first page's first row, nothing captured, no text entry.
void reset_menu_state(HostSettings& s, bool refresh_rooms);

// Keys, text input and controller events while the overlay is open: the
// text-entry box first, then key capture, then navigation.
void menu_input_event(HostSettings& s, const SDL_Event& ev, SDL_Window* window, bool& quit);

// The text-entry box.
void append_typed_text(HostSettings& s, const std::string& bytes);
void commit_text_entry(HostSettings& s);

}  // namespace tovra
