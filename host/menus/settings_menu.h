// The settings overlay: its pages and rows, navigation, key capture, the
// text-entry box and the modal menu loop, and the named actions that rows
// and hotkeys share.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;

namespace tovra {

class DojaRuntime;
struct HostSettings;

inline constexpr int kMenuVisibleRows = 9;
inline constexpr int kMainPage = 0, kAssistPage = 1, kSavePage = 2;
inline constexpr int kMainRows = 28, kAssistRows = 17, kSaveRows = 4;
inline constexpr int kFirstBindingRow = 13, kLastBindingRow = 24;
int menu_page_rows(int page);
// The row of `page` called `name`, -1 when it has none.
int menu_row_index(int page, std::string_view name);
bool is_binding_row(const HostSettings& s);

// The text-entry boxes that are not a number: the server address and the
// player's name.
inline constexpr int32_t kServerAddressEntry = 1, kPlayerNameEntry = 2;
bool is_number_entry(int32_t mode);

// What one row shows.
struct MenuRowView {
  std::string label;
  uint32_t label_colour = 0;
  std::string value;
  uint32_t value_colour = 0;
  int32_t value_x = 0;
  bool centred = false;
  bool binding = false;  // key-binding row: value unused, cells drawn instead
};
MenuRowView menu_row_view(HostSettings& s, int page, int row);
std::string text_entry_title(int32_t mode);

// The hint line under the rows for the selected row.
struct MenuHint {
  const char* text = nullptr;
  int32_t x = 0;
  uint32_t colour = 0;
};
MenuHint menu_row_hint(const HostSettings& s);

// Opening and navigation.
void reset_menu_state(HostSettings& s, bool refresh_rooms);
void activate_menu_row(HostSettings& s, bool& quit);
void step_menu_row(HostSettings& s, int d);
void open_menu_page(HostSettings& s, int page);
void back_to_main_page(HostSettings& s);

// Keys, text input and controller events while the overlay is open: the
// text-entry box first, then key capture, then navigation.
void menu_input_event(HostSettings& s, const SDL_Event& ev, SDL_Window* window, bool& quit);

// The text-entry box.
void open_text_entry(HostSettings& s, int32_t mode, const std::string& text);
void append_typed_text(HostSettings& s, const std::string& bytes);
void commit_text_entry(HostSettings& s);

// Drawn over the picture while the menu is open.
void draw_settings_menu();

}  // namespace tovra
