// The settings overlay's navigation, key capture, opening and closing of its
// pages, and the text-entry box; its rows are in menu_rows.cpp.
#include "host/menus/settings_menu.h"

#include <SDL.h>

#include <string>

#include "host/config/host_settings.h"
#include "host/links/wiring.h"
#include "host/menus/menu_actions.h"
#include "host/menus/menu_rows.h"
#include "runtime/text_encoding.h"

namespace tovra {

using menus::entry_row;
using menus::MenuRow;

namespace {

bool in_room() { return battle_session_active(); }

void close_overlay(HostSettings& s) { s.close_settings_menu(); }

// A key-binding cell cleared: the pad cell unbinds the button, a key cell its key.
void clear_binding_cell(HostSettings& s) {
  // Binding rows stand in action order, so the offset from the first one is the action's index:
  // row 13 gives 0 and row 24 gives 11. Call this only on a binding row, as the index is not
  // checked here.
  const int a = s.menu.row - kFirstBindingRow;
  if (s.menu.column == 2) bind_action_pad(s, a, -1);
  else bind_action_key(s, a, s.menu.column == 0 ? 0 : 1, 0);
  s.save();
}

// A pad button goes to the action's pad binding whichever cell the capture began in, and the
// cursor then moves to column 2 to stand on the cell that changed.
void bind_captured_pad(HostSettings& s, int32_t button) {
  bind_action_pad(s, s.menu.row - kFirstBindingRow, button);
  s.menu.column = 2;
  s.save();
  s.menu.key_capture_active = false;
}

void capture_event(HostSettings& s, const SDL_Event& ev) {
  const bool binding = is_binding_row(s);
  if (ev.type == SDL_CONTROLLERBUTTONDOWN) {
    if (binding) bind_captured_pad(s, ev.cbutton.button);
    else s.menu.key_capture_active = false;
    return;
  }
  if (ev.type == SDL_CONTROLLERAXISMOTION) {
    // An SDL trigger reads 0 to 32767, so it must be pulled about 61% of the way to count. Lighter
    // pulls, and the stick axes below, leave the capture waiting.
    if (!binding || ev.caxis.value < 20001) return;
    if (ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) bind_captured_pad(s, kPadLeftTrigger);
    else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) bind_captured_pad(s, kPadRightTrigger);
    return;
  }
  // Repeats are dropped so that a key still held from before the capture is not taken as the
  // choice.
  if (ev.type != SDL_KEYDOWN || ev.key.repeat) return;
  const int32_t key = ev.key.keysym.sym;
  if (!binding) {
    s.menu.key_capture_active = false;
    return;
  }
  // Escape and F1 end the capture with the binding unchanged, so neither can be bound from here.
  if (key == SDLK_ESCAPE || key == SDLK_F1) {
    s.menu.key_capture_active = false;
  } else if (key == SDLK_BACKSPACE || key == SDLK_DELETE) {
    clear_binding_cell(s);
    s.menu.key_capture_active = false;
  } else {
    // Column 1 writes the second key. A keyboard key pressed with the cursor on the pad cell falls
    // to the first one.
    bind_action_key(s, s.menu.row - kFirstBindingRow, s.menu.column == 1 ? 1 : 0, key);
    s.save();
    s.menu.key_capture_active = false;
  }
}

bool action_key(const HostSettings& s, int action, int32_t key) {
  const KeyAction& a = s.config.actions[static_cast<size_t>(action)];
  // Zero marks an empty key cell and is also SDL's unknown key. Without the test an unknown key
  // would match every action that has a free cell.
  return key != 0 && (a.key1 == key || a.key2 == key);
}

void navigate_back_or_close(HostSettings& s) {
  if (s.menu.page != kMainPage) back_to_main_page(s);
  else close_overlay(s);
}

void move_row(HostSettings& s, int d) {
  const int rows = menu_page_rows(s.menu.page);
  // Adding `rows` first keeps the left side of % from going negative: up from row 0 of 28 gives 27
  // % 28 = 27, the last row, and down from 27 gives 28 % 28 = 0.
  s.menu.row = (s.menu.row + rows + d) % rows;
}

void navigation_key(HostSettings& s, int32_t key, SDL_Window* window, bool& quit) {
  constexpr int kSelect = 4, kCancel = 5;
  // On a binding row the player's own select and cancel keys are not obeyed; the fixed Escape,
  // Enter and Space still are.
  const bool binding = is_binding_row(s);
  const bool sub_page = s.menu.page != kMainPage;
  // The first match wins, so the order matters. The fixed keys up to F8 come before the player's
  // direction keys: an action bound to F3 still switches the frame rate mode here and moves
  // nothing.
  if (key == SDLK_F1) close_overlay(s);
  else if (key == SDLK_ESCAPE || (!binding && action_key(s, kCancel, key))) navigate_back_or_close(s);
  else if (sub_page && key == SDLK_BACKSPACE) back_to_main_page(s);
  else if (key == SDLK_F3) toggle_frame_rate_mode(s);
  else if (key == SDLK_F4) s.toggle_translation();
  else if (key == SDLK_F5) toggle_font_mode(s);
  else if (key == SDLK_F6) toggle_assist(s);
  else if (key == SDLK_F7) toggle_buster_boost(s);
  else if (key == SDLK_F8) cycle_encounter_mode(s);
  else if (key == SDLK_UP || action_key(s, kActionUp, key)) move_row(s, -1);
  else if (key == SDLK_DOWN || action_key(s, kActionDown, key)) move_row(s, 1);
  else if (key == SDLK_LEFT || action_key(s, kActionLeft, key)) step_menu_row(s, -1);
  else if (key == SDLK_RIGHT || action_key(s, kActionRight, key)) step_menu_row(s, 1);
  else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) activate_menu_row(s, quit);
  else if (!binding && action_key(s, kSelect, key)) activate_menu_row(s, quit);
  else if (binding && (key == SDLK_BACKSPACE || key == SDLK_DELETE)) clear_binding_cell(s);
  else if (key == SDLK_F11) toggle_fullscreen(s, window);
}

void controller_navigation(HostSettings& s, uint8_t button, SDL_Window* window, bool& quit) {
  // B and the D-pad are passed on as fixed key codes, so they follow the keyboard's rules and work
  // whatever the player has bound. Start closes the overlay even from a sub-page, where B only
  // steps back.
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: activate_menu_row(s, quit); break;
    case SDL_CONTROLLER_BUTTON_B: navigation_key(s, SDLK_ESCAPE, window, quit); break;
    case SDL_CONTROLLER_BUTTON_START: close_overlay(s); break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: navigation_key(s, SDLK_UP, window, quit); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: navigation_key(s, SDLK_DOWN, window, quit); break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: navigation_key(s, SDLK_LEFT, window, quit); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: navigation_key(s, SDLK_RIGHT, window, quit); break;
    default: break;
  }
}

void text_entry_event(HostSettings& s, const SDL_Event& ev);

}  // namespace

void reset_menu_state(HostSettings& s, bool refresh_rooms) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
  s.release_all_keys();
  s.menu.page = s.menu.row = s.menu.column = s.menu.scroll = 0;
  s.menu.saved_main_row = s.menu.saved_main_scroll = 0;
  s.menu.key_capture_active = false;
  s.menu.text_edit_mode = 0;
  s.menu.text_edit_buffer.clear();
  s.menu.skip_next_text_input = false;
  s.menu.quit_without_save_armed = false;
  s.menu.open = true;
  if (refresh_rooms && !in_room()) net_refresh_room_list();
}

void menu_input_event(HostSettings& s, const SDL_Event& ev, SDL_Window* window, bool& quit) {
  // An open text box takes events first, then a running capture, and only then navigation;
  // otherwise typed letters could also move the selection.
  if (s.menu.text_edit_mode != 0) {
    text_entry_event(s, ev);
  } else if (s.menu.key_capture_active) {
    capture_event(s, ev);
  } else if (ev.type == SDL_KEYDOWN && !ev.key.repeat) {
    navigation_key(s, ev.key.keysym.sym, window, quit);
  } else if (ev.type == SDL_CONTROLLERBUTTONDOWN) {
    controller_navigation(s, ev.cbutton.button, window, quit);
  } else {
    return;
  }
  // The scroll follows the selection by the least amount that shows it. With scroll 0, rows 0 to 8
  // are visible; moving to row 9 makes it 1, and wrapping up to row 27 makes it 19.
  if (s.menu.row < s.menu.scroll) s.menu.scroll = s.menu.row;
  if (s.menu.row >= s.menu.scroll + kMenuVisibleRows) s.menu.scroll = s.menu.row - (kMenuVisibleRows - 1);
}

// ---- the text-entry box ----

namespace {

void end_text_entry(HostSettings& s) {
  s.menu.text_edit_mode = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

void text_entry_event(HostSettings& s, const SDL_Event& ev) {
  if (ev.type == SDL_TEXTINPUT) {
    // While the flag is set, one text event is swallowed. A key press clears it first, so the
    // character that press produces is kept.
    if (s.menu.skip_next_text_input) s.menu.skip_next_text_input = false;
    else append_typed_text(s, ev.text.text);
    return;
  }
  // Repeats are not filtered here, so a held Backspace goes on deleting.
  if (ev.type != SDL_KEYDOWN) return;
  s.menu.skip_next_text_input = false;
  const int32_t key = ev.key.keysym.sym;
  const bool ctrl = (ev.key.keysym.mod & KMOD_CTRL) != 0;
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
    commit_text_entry(s);
  } else if (key == SDLK_ESCAPE || key == SDLK_F1 || key == SDLK_AC_BACK) {
    end_text_entry(s);
  } else if (key == SDLK_BACKSPACE && ctrl) {
    s.menu.text_edit_buffer.clear();
  } else if (key == SDLK_BACKSPACE) {
    // Backspace removes a whole UTF-8 character: continuation bytes (10xxxxxx) go first, then the
    // lead byte. For a three-byte character the loop pops two and the line after it the third.
    std::string& b = s.menu.text_edit_buffer;
    while (!b.empty() && (static_cast<uint8_t>(b.back()) & 0xC0) == 0x80) b.pop_back();
    if (!b.empty()) b.pop_back();
  } else if (key == SDLK_DELETE) {
    s.menu.text_edit_buffer.clear();
  } else if (key == SDLK_v && ctrl) {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
      if (char* clip = SDL_GetClipboardText()) {
        // Pasted text passes through the same filter and limits as typing. The string belongs to
        // SDL's allocator, hence SDL_free.
        append_typed_text(s, clip);
        SDL_free(clip);
      }
    }
  }
}

}  // namespace

void append_typed_text(HostSettings& s, const std::string& bytes) {
  std::string& b = s.menu.text_edit_buffer;
  const int32_t mode = s.menu.text_edit_mode;
  // A row with a `field` is a number box: up to six characters, other characters skipped, and "-"
  // only in first place where the row allows it. Pasting "1a2" gives "12".
  if (const MenuRow* r = entry_row(mode); r && r->field) {
    for (char c : bytes) {
      if (b.size() >= 6) break;
      if (c >= '0' && c <= '9') b += c;
      else if (c == '-' && r->entry_signed && b.empty()) b += c;
    }
    return;
  }
  const bool address = mode == kServerAddressEntry;
  // Limits are in bytes, not characters: 18 holds six three-byte characters.
  const size_t limit = address ? 44 : 18;
  for (size_t i = 0; i < bytes.size();) {
    const uint8_t c = static_cast<uint8_t>(bytes[i]);
    // A character is taken whole or not at all, so the limit never leaves
    // half of one, which the settings file would then refuse as no text.
    const size_t len = utf8_sequence_length(c);
    // A bad lead byte or a cut-off sequence is skipped one byte at a time, so reading picks up
    // again at the next valid character.
    bool whole = len > 0 && i + len <= bytes.size();
    for (size_t k = 1; whole && k < len; ++k) whole = (static_cast<uint8_t>(bytes[i + k]) & 0xC0) == 0x80;
    if (!whole) {
      ++i;
      continue;
    }
    const std::string ch = bytes.substr(i, len);
    i += len;
    // "=" is kept out: controls.cfg holds the value after a key and an "=".
    if (c < 0x20 || c == 0x7F || c == '=' || (address && c == ' ')) continue;
    // Input stops at the first character that does not fit: 17 bytes plus a three-byte one would
    // be 20, over 18, and nothing after it is tried.
    if (b.size() + ch.size() > limit) break;
    b += ch;
  }
}

void commit_text_entry(HostSettings& s) {
  const std::string text = trim(s.menu.text_edit_buffer);
  // Read before the box closes, since end_text_entry sets the mode to 0.
  const int32_t mode = s.menu.text_edit_mode;
  if (text.empty()) return end_text_entry(s);
  if (mode == kServerAddressEntry) {
    // Text without a colon gets the default port; text with one is used as typed.
    const ServerAddress address =
        text.find(':') == std::string::npos ? text + ":" + std::to_string(kDefaultServerPort) : text;
    end_text_entry(s);
    // In a battle room the typed address is dropped: the stored one stays and no connection is
    // started.
    if (in_room()) {
      s.overlay.set_notice("请先退出当前对战房间再修改地址", 90);
      return;
    }
    s.config.server_address = address.text;
    net_go_online(address);
    return;
  }
  if (mode == kPlayerNameEntry) {
    s.config.player_name = text;
    s.note_set("player_name");
    s.save();
    end_text_entry(s);
    s.overlay.set_notice("玩家昵称已更新: " + s.config.player_name, 90);
    return;
  }
  // A lone "-" would be read as 0 by atoi, so it counts as no entry and the setting stays.
  if (text == "-") return end_text_entry(s);
  const MenuRow* r = entry_row(mode);
  if (!r || !r->field) return end_text_entry(s);
  // Leading digits with an optional "-"; six bytes at most, so no overflow.
  AssistSettings& a = s.assists.options;
  a.*r->field = std::atoi(text.c_str());
  // Normalizing comes before the save and the notice, so both use the adjusted value, not what was
  // typed.
  a.normalize();
  s.note_set(HostSettings::assist_key(r->field));
  s.save();
  end_text_entry(s);
  // A row that sets `field` must also set `entry_notice`, which is called here unconditionally.
  s.overlay.set_notice(r->entry_notice(a.*r->field), 90);
}

}  // namespace tovra
