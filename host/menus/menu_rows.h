// The settings menu's pages and rows: how a row reads, what Enter and
// Left/Right do to it, the pages it opens and the text-entry box, shared by
// the overlay's navigation and its drawing.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/config/host_settings.h"

namespace tovra {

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

// Enter and Left/Right on the selected row.
void activate_menu_row(HostSettings& s, bool& quit);
void step_menu_row(HostSettings& s, int d);
// A sub-page opened from the main page, and back to the row it left.
void open_menu_page(HostSettings& s, int page);
void back_to_main_page(HostSettings& s);
// The text-entry box `mode` opened over the rows with `text` in it.
void open_text_entry(HostSettings& s, int32_t mode, const std::string& text);

}  // namespace tovra

namespace tovra::menus {

// A setting row shows its label and a value; a binding row an action's three
// key cells; an action row one centred text that does something when chosen.
enum class RowKind { kSetting, kBinding, kAction };

using RowValue = void (*)(HostSettings& s, MenuRowView& v, bool selected);
using RowActivate = void (*)(HostSettings& s, bool& quit);
using RowStep = void (*)(HostSettings& s, int d);

// An action row's text when not selected.
inline constexpr uint32_t kActionPale = 0xFFC8D8F8u;

// One row. Enter runs `activate`; without one it opens the row's number box
// when it has one, else it steps forwards as Right does.
struct MenuRow {
  const char* name;
  RowKind kind = RowKind::kSetting;
  const char* label = "";  // an action row's centred text
  bool accent = false;     // label lit as the head of a group
  RowValue value = nullptr;
  RowActivate activate = nullptr;
  RowStep step = nullptr;
  // The text-entry box the row opens, and for a number box the setting it
  // writes, whether "-" may start it, and the notice after it is written.
  int32_t entry = 0;
  const char* entry_title = nullptr;
  int32_t AssistSettings::*field = nullptr;
  bool entry_signed = false;
  std::string (*entry_notice)(int32_t value) = nullptr;
  uint32_t lit = 0, pale = kActionPale;  // an action row's text, selected and not
  MenuHint hint = {};
  MenuHint room_hint = {};  // shown instead while in a battle room
};

// A page: its rows, where their values stand, what follows a step, and the
// hint line of a row that names none.
struct RowPage {
  std::span<const MenuRow> rows;
  bool fitted_values;  // right of the labels, as far left as each value fits
  void (*settle)(HostSettings& s);
  MenuHint hint;
  MenuHint room_hint;
};

const RowPage& row_page(int page);
// Null past the page's last row.
const MenuRow* find_row(int page, int row);
// The row that opens the text-entry box `mode`, null for none.
const MenuRow* entry_row(int32_t mode);

}  // namespace tovra::menus
