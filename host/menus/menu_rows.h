// The settings menu's table of rows, shared by the rows themselves and the
// overlay's navigation and text-entry box.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "host/config/host_settings.h"
#include "host/menus/settings_menu.h"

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
