// The settings overlay's model: pages, rows with their texts and colours,
// navigation, key capture and the save-slot page.
#include "host/menus/settings_menu.h"

#include <SDL.h>

#include <algorithm>

#include "host/config/host_settings.h"
#include "host/links/wiring.h"
#include "host/present/display.h"
#include "host/present/overlay.h"
#include "host/present/present.h"
#include "net/pvp_session.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/font_manager.h"
#include "runtime/io/save_slots.h"
#include "runtime/sound/audio_mixer.h"
#include "runtime/translation.h"

namespace tovra {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGreen = 0xFF88FFAAu, kGold = 0xFFFFD874u, kBlue = 0xFF74D8FFu, kGrey = 0xFF98A8C0u;
constexpr uint32_t kRed = 0xFFFF8888u;

std::string num(int64_t v) { return std::to_string(v); }

bool in_room() { return battle_session_active(); }

int32_t clamp_x(int32_t lo, int32_t hi, const std::string& value) {
  return std::max(lo, std::min(hi, 228 - text_width(value)));
}

std::string on_off(bool on) { return on ? "< 开启 >" : "< 关闭 >"; }

// The centred action rows at the foot of a page: the back row lights green,
// the reset rows yellow, the quit row red.
constexpr uint32_t kActionPale = 0xFFC8D8F8u;
void action_row(MenuRowView& v, const char* text, bool selected, uint32_t lit, uint32_t pale = kActionPale) {
  v.value = text;
  v.value_colour = selected ? lit : pale;
  v.centred = true;
}

MenuRowView main_row(HostSettings& s, int row) {
  MenuRowView v;
  const bool selected = s.menu.row == row && s.menu.page == 0;
  v.label_colour = selected ? kWhite : (row == 0 || row == 11 || row == 12) ? 0xFFFFE484u : 0xFFD0DCF0u;
  v.value_x = 84;
  switch (row) {
    case 0: {
      v.label = "联机对战";
      if (in_room()) {
        v.value = (get_pvp_session().started ? "[ 退出对战 #" : "[ 取消等待 #") + num(get_pvp_session().room_id) + " ]";
        v.value_colour = kGreen;
        break;
      }
      const size_t n = lobby_room_count();
      if (s.lobby.room_choice == 0) {
        v.value = "< 创建对战房间 >";
        v.value_colour = kGold;
      } else if (s.lobby.room_choice == 1 || static_cast<size_t>(s.lobby.room_choice - 2) >= n) {
        v.value = "< 快速加入配对 >";
        v.value_colour = kGold;
      } else {
        const LobbyRoomView room = lobby_room(static_cast<size_t>(s.lobby.room_choice - 2));
        v.value = std::string("< ") + (room.bo3 ? "[3战]" : "[1战]") + "#" + num(room.room_id) + " " + room.host + " >";
        v.value_colour = kBlue;
      }
      break;
    }
    case 1: {
      v.label = "对战赛制";
      const bool room = in_room();
      const bool bo3 = room ? get_pvp_session().bo3 : s.config.pvp_bo3_mode;
      const std::string t = bo3 ? "三回战 (BO3·三局两胜)" : "一回战 (Single)";
      v.value = room ? t : "< " + t + " >";
      v.value_colour = bo3 ? kGold : kGreen;
      v.value_x = clamp_x(64, 84, v.value);
      break;
    }
    case 2: {
      v.label = "服务器地址";
      const std::string url = s.config.server_url.size() > 21 ? s.config.server_url.substr(0, 20) + ".." : s.config.server_url;
      v.value = "[" + url + "]";
      v.value_colour = selected ? 0xFF88EEFFu : kBlue;
      v.value_x = 76;
      break;
    }
    case 3:
      v.label = "玩家昵称";
      v.value = "[" + s.config.player_name + "]";
      v.value_colour = selected ? 0xFFFFEC88u : kGreen;
      break;
    case 4:
      v.label = "通信模式";
      v.value = s.config.online_mode ? "< 在线服务器 >" : "< 本地离线模拟 >";
      v.value_colour = s.config.online_mode ? kBlue : kGrey;
      v.value_x = 86;
      break;
    case 5: {
      v.label = "主音量";
      AudioMixer& mixer = AudioMixer::instance();
      const int32_t volume = mixer.master_volume();
      const bool muted = mixer.muted();
      v.value = muted ? "< 静音 (" + num(volume) + "%) >" : "< " + num(volume) + "% >";
      v.value_colour = muted ? kRed : kGreen;
      v.value_x = 102;
      break;
    }
    case 6:
      v.label = "帧率模式";
      v.value = s.config.high_fps_mode ? "< 60 FPS 丝滑插值 >" : "< 15 FPS 原版帧率 >";
      v.value_colour = s.config.high_fps_mode ? kGreen : kGold;
      break;
    case 7:
      v.label = "字体模式";
      v.value = s.config.hd_font_mode ? "< 高清平滑 (HD) >" : "< 原版像素 (12px) >";
      v.value_colour = s.config.hd_font_mode ? kBlue : kGold;
      break;
    case 8: {
      v.label = "当前字体";
      const int list = s.config.hd_font_mode ? FontManager::kHd : FontManager::kPixel;
      const FontManager& fm = font_manager();
      const std::string name = fm.current_font_name(list);
      const size_t count = fm.font_count(list);
      v.value = count < 2 ? name : "< " + name + " (" + num(static_cast<int64_t>(fm.font_position(list)) + 1) + "/" +
                                       num(static_cast<int64_t>(count)) + ") >";
      v.value_colour = s.config.hd_font_mode ? 0xFF88EEFFu : 0xFFFFE088u;
      v.value_x = clamp_x(68, 84, v.value);
      break;
    }
    case 9:
      v.label = "底部软键栏";
      v.value = on_off(s.config.show_softkey_bar);
      v.value_colour = s.config.show_softkey_bar ? kGreen : kGrey;
      v.value_x = 110;
      break;
    case 10: {
      const TranslationTable& table = translation_table();
      if (s.config.is_en_build) {
        v.label = "当前语言";
        v.value = "English (粉丝英化版 ROM)";
        v.value_colour = kBlue;
      } else {
        v.label = "语言/汉化";
        if (s.config.language_mode == 2) {
          v.value = "< 日文原版 (JP) >";
          v.value_colour = kGrey;
        } else if (table.enabled && table.entry_count > 0) {
          v.value = "< 简体中文 (" + num(static_cast<int64_t>(table.entry_count)) + "条) >";
          v.value_colour = kGreen;
        } else {
          v.value = "< 简体中文 (未放字表) >";
          v.value_colour = kGold;
        }
      }
      break;
    }
    case 11: {
      v.label = "减负辅助";
      const int k = s.assists.options.changed_count();
      v.value = k < 1 ? "[ 进入减负与作弊设置 > ]" : "[ 进入设置 (已开" + num(k) + "项) > ]";
      v.value_colour = k < 1 ? kBlue : kGold;
      break;
    }
    case 12:
      v.label = "存档管理";
      v.value = s.config.auto_save_enabled ? "[ 自动存档:开 / 读档 > ]" : "[ 自动存档:关 / 读档 > ]";
      v.value_colour = s.config.auto_save_enabled ? kBlue : kGrey;
      break;
    case 25:
      action_row(v, "[ 恢复默认按键配置 ]", selected, 0xFFFFD866u);
      break;
    case 26:
      action_row(v, "[ 返回游戏 (Resume) ]", selected, kGreen);
      break;
    case 27:
      action_row(v, "[ 保存进度并退出 ]", selected, 0xFFFF8888u, 0xFFE8B8B8u);
      break;
    default:
      if (row >= kFirstBindingRow && row <= kLastBindingRow) {
        v.label = s.config.actions[static_cast<size_t>(row - kFirstBindingRow)].label;
        v.binding = true;
      }
      break;
  }
  if (v.centred) v.value_x = 120 - text_width(v.value) / 2;
  return v;
}

// A percentage with its original value named.
void pct_value(MenuRowView& v, int32_t n, uint32_t colour) {
  if (n == 100) {
    v.value = "< 100% (原版) >";
    v.value_colour = kGrey;
  } else {
    v.value = "< " + num(n) + "% >";
    v.value_colour = colour;
  }
}

MenuRowView assist_row(HostSettings& s, int row) {
  MenuRowView v;
  const AssistSettings& a = s.assists.options;
  const bool selected = s.menu.row == row && s.menu.page == 1;
  v.label_colour = selected ? kWhite : 0xFFD0DCF0u;
  auto flag = [&](bool on, const char* on_text) {
    v.value = on ? on_text : "< 关闭 >";
    v.value_colour = on ? kGreen : kGrey;
  };
  switch (row) {
    case 0:
      v.label = "辅助总开关";
      if (a.hotkey_mode == 1) {
        v.value = s.assists.hotkey_down ? "< 按住F6生效中 >" : "< 待命(按住F6) >";
        v.value_colour = s.assists.hotkey_down ? kGreen : kGold;
      } else {
        v.value = a.master ? "< 开启 >" : "< 关闭 >";
        v.value_colour = a.master ? kGreen : 0xFFFF8888u;
      }
      break;
    case 1:
      v.label = "F6热键模式";
      v.value = a.hotkey_mode == 1 ? "< 按住生效(Hold) >" : "< 点按切换(Trigger) >";
      v.value_colour = a.hotkey_mode == 1 ? kBlue : kGreen;
      break;
    case 2:
      v.label = "德尔炮倍率";
      v.value = a.buster_mult == 1     ? std::string("< ×1 (原版) >")
                : a.buster_mult == 100 ? std::string("< ×100 (百倍炮) >")
                                       : "< ×" + num(a.buster_mult) + " >";
      v.value_colour = a.buster_mult == 1 ? kGrey : kGold;
      break;
    case 3:
      v.label = "受伤倍率";
      if (a.damage_taken_pct == 0) {
        v.value = "< 0% (无伤) >";
        v.value_colour = kGreen;
      } else {
        pct_value(v, a.damage_taken_pct, a.damage_taken_pct < 100 ? kGreen : 0xFFFF9874u);
      }
      break;
    case 4:
      v.label = "遇敌率倍率";
      if (a.encounter_rate_pct == 0) {
        v.value = "< 0% (不遇敌) >";
        v.value_colour = kBlue;
      } else if (a.encounter_rate_pct >= 10000) {
        v.value = "< 10000% (步步遇) >";
        v.value_colour = kGold;
      } else {
        pct_value(v, a.encounter_rate_pct, kGold);
      }
      break;
    case 5:
      v.label = "仅遇野生Boss";
      flag(a.wild_boss_only, "< 开启 (潜行锁定) >");
      break;
    case 6:
      v.label = "隐藏EX Boss";
      v.value = a.show_ex_boss == 1 ? "< 雷达提示 >" : a.show_ex_boss == 2 ? "< 雷达+无视剧情解锁 >" : "< 关闭 >";
      v.value_colour = a.show_ex_boss == 1 ? kBlue : a.show_ex_boss == 2 ? kGold : kGrey;
      break;
    case 7: {
      v.label = "EX Boss形态";
      static const char* kForms[4] = {"V1 (初遇)", "V2 (强化)", "V3 (EX)", "SP (最强)"};
      if (a.ex_boss_tier < 0) {
        v.value = "< 自动 (按存档) >";
        v.value_colour = kGrey;
      } else {
        v.value = std::string("< ") + kForms[std::clamp(a.ex_boss_tier, 0, 3)] + " >";
        v.value_colour = kGold;
      }
      break;
    }
    case 8:
      v.label = "金钱倍率";
      pct_value(v, a.zenny_rate_pct, kGold);
      break;
    case 9:
      v.label = "跑步速度";
      pct_value(v, a.run_speed_pct, kGreen);
      break;
    case 10:
      v.label = "战后自动满血";
      flag(a.auto_full_hp, "< 开启 >");
      break;
    case 11:
      v.label = "必定逃跑成功";
      flag(a.always_escape, "< 开启 >");
      break;
    case 12:
      v.label = "自定义槽加速";
      pct_value(v, a.custom_gauge_pct, kBlue);
      break;
    case 13:
      v.label = "芯片掉率/评价";
      v.value = a.drop_rank_mode == 1 ? "< 必掉芯片 >" : a.drop_rank_mode == 2 ? "< 强制S级+必掉 >" : "< 原版 >";
      v.value_colour = a.drop_rank_mode == 1 ? kGreen : a.drop_rank_mode == 2 ? kGold : kGrey;
      break;
    case 14:
      v.label = "辅助角标提示";
      flag(s.assists.show_hud, "< 开启 >");
      break;
    case 15:
      action_row(v, "[ 全部恢复原版默认 ]", selected, 0xFFFFD866u);
      break;
    case 16:
      action_row(v, "[ 返回主设置菜单 ]", selected, kGreen);
      break;
    default: break;
  }
  v.value_x = v.centred ? 120 - text_width(v.value) / 2 : clamp_x(84, 92, v.value);
  return v;
}

MenuRowView save_row(HostSettings& s, int row) {
  MenuRowView v;
  const bool selected = s.menu.row == row && s.menu.page == 2;
  v.label_colour = selected ? kWhite : 0xFFD0DCF0u;
  const DojaRuntime* rt = DojaRuntime::current();
  auto slot_text = [&](bool is_auto) {
    SaveSlotSummary sum;
    if (rt) sum = is_auto ? read_auto_slot_summary(*rt) : read_manual_slot_summary(*rt);
    if (sum.valid) {
      v.value = fit_text_ellipsis("第" + num(sum.chapter_no) + "章 " + sum.location_name, 138);
      v.value_colour = is_auto ? kBlue : kGold;
    } else {
      v.value = is_auto ? "(暂无自动存档)" : "(暂无手动存档)";
      v.value_colour = 0xFF7888A8u;
    }
  };
  switch (row) {
    case 0:
      v.label = "自动存档";
      v.value = s.config.auto_save_enabled ? "< 开启 (切图自动存) >" : "< 关闭 >";
      v.value_colour = s.config.auto_save_enabled ? kGreen : 0xFFFF8888u;
      break;
    case 1:
      v.label = "读取自动存档";
      slot_text(true);
      break;
    case 2:
      v.label = "读取手动存档";
      slot_text(false);
      break;
    case 3:
      action_row(v, "[ 返回主设置菜单 ]", selected, kGreen);
      break;
    default: break;
  }
  v.value_x = v.centred ? 120 - text_width(v.value) / 2 : clamp_x(84, 92, v.value);
  return v;
}

// Neighbouring preset in the step's direction, wrapping; a value off the
// list goes to the nearest entry that way.
int32_t step_preset(int32_t v, std::initializer_list<int32_t> presets, int d) {
  const std::vector<int32_t> p(presets);
  const int n = static_cast<int>(p.size());
  for (int i = 0; i < n; ++i)
    if (p[static_cast<size_t>(i)] == v) return p[static_cast<size_t>((i + (d > 0 ? 1 : n - 1)) % n)];
  if (d > 0) {
    int32_t best = p.front();
    bool found = false;
    for (int32_t e : p)
      if (e > v && (!found || e < best)) best = e, found = true;
    return found ? best : p.front();
  }
  int32_t best = p.back();
  bool found = false;
  for (int32_t e : p)
    if (e < v && (!found || e > best)) best = e, found = true;
  return found ? best : p.back();
}

void fit_current_display(HostSettings& s) {
  if (DojaRuntime* rt = DojaRuntime::current()) fit_display(s, host_display().window, host_display().renderer, rt->window_scale);
}

void close_overlay(HostSettings& s) { s.close_settings_menu(); }

// A key-binding cell cleared: the pad cell unbinds the button, a key cell its key.
void clear_binding_cell(HostSettings& s) {
  const int a = s.menu.row - kFirstBindingRow;
  if (s.menu.column == 2) bind_action_pad(s, a, -1);
  else (s.menu.column == 0 ? s.config.actions[static_cast<size_t>(a)].key1 : s.config.actions[static_cast<size_t>(a)].key2) = 0;
  s.save();
}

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
    if (!binding || ev.caxis.value < 20001) return;
    if (ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) bind_captured_pad(s, kPadLeftTrigger);
    else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) bind_captured_pad(s, kPadRightTrigger);
    return;
  }
  if (ev.type != SDL_KEYDOWN || ev.key.repeat) return;
  const int32_t key = ev.key.keysym.sym;
  if (!binding) {
    s.menu.key_capture_active = false;
    return;
  }
  if (key == SDLK_ESCAPE || key == SDLK_F1) {
    s.menu.key_capture_active = false;
  } else if (key == SDLK_BACKSPACE || key == SDLK_DELETE) {
    clear_binding_cell(s);
    s.menu.key_capture_active = false;
  } else {
    bind_action_key(s, s.menu.row - kFirstBindingRow, s.menu.column == 1 ? 1 : 0, key);
    s.save();
    s.menu.key_capture_active = false;
  }
}

bool action_key(const HostSettings& s, int action, int32_t key) {
  const KeyAction& a = s.config.actions[static_cast<size_t>(action)];
  return key != 0 && (a.key1 == key || a.key2 == key);
}

void navigate_back_or_close(HostSettings& s) {
  if (s.menu.page != 0) back_to_main_page(s);
  else close_overlay(s);
}

void move_row(HostSettings& s, int d) {
  const int rows = menu_page_rows(s.menu.page);
  s.menu.row = (s.menu.row + rows + d) % rows;
}

void navigation_key(HostSettings& s, int32_t key, SDL_Window* window, bool& quit) {
  constexpr int kSelect = 4, kCancel = 5;
  const bool binding = is_binding_row(s);
  const bool sub_page = s.menu.page != 0;
  if (key == SDLK_F1) close_overlay(s);
  else if (key == SDLK_ESCAPE || (!binding && action_key(s, kCancel, key))) navigate_back_or_close(s);
  else if (sub_page && key == SDLK_BACKSPACE) back_to_main_page(s);
  else if (key == SDLK_F3) s.toggle_frame_rate_mode();
  else if (key == SDLK_F4) s.toggle_translation();
  else if (key == SDLK_F5) s.toggle_font_mode();
  else if (key == SDLK_F6) s.toggle_assist();
  else if (key == SDLK_F7) s.toggle_buster_boost();
  else if (key == SDLK_F8) s.cycle_encounter_mode();
  else if (key == SDLK_UP || action_key(s, kActionUp, key)) move_row(s, -1);
  else if (key == SDLK_DOWN || action_key(s, kActionDown, key)) move_row(s, 1);
  else if (key == SDLK_LEFT || action_key(s, kActionLeft, key)) step_menu_row(s, -1);
  else if (key == SDLK_RIGHT || action_key(s, kActionRight, key)) step_menu_row(s, 1);
  else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) activate_menu_row(s, quit);
  else if (!binding && action_key(s, kSelect, key)) activate_menu_row(s, quit);
  else if (binding && (key == SDLK_BACKSPACE || key == SDLK_DELETE)) clear_binding_cell(s);
  else if (key == SDLK_F11) s.toggle_fullscreen(window);
}

void controller_navigation(HostSettings& s, uint8_t button, SDL_Window* window, bool& quit) {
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

// ---- public model ----

int menu_page_rows(int page) { return page == 1 ? kAssistRows : page == 2 ? kSaveRows : kMainRows; }

bool is_binding_row(const HostSettings& s) {
  return s.menu.page == 0 && s.menu.row >= kFirstBindingRow && s.menu.row <= kLastBindingRow;
}

MenuRowView menu_row_view(HostSettings& s, int page, int row) {
  if (page == 1) return assist_row(s, row);
  if (page == 2) return save_row(s, row);
  return main_row(s, row);
}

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

void open_menu_page(HostSettings& s, int page) {
  s.menu.saved_main_row = s.menu.row;
  s.menu.saved_main_scroll = s.menu.scroll;
  s.menu.page = page;
  s.menu.row = s.menu.scroll = 0;
}

void back_to_main_page(HostSettings& s) {
  s.menu.row = s.menu.saved_main_row;
  s.menu.scroll = s.menu.saved_main_scroll;
  s.menu.page = 0;
}

void toggle_auto_save(HostSettings& s) {
  s.config.auto_save_enabled = !s.config.auto_save_enabled;
  s.save();
  s.overlay.set_notice(s.config.auto_save_enabled ? "自动存档: 开启 (切图自动存)" : "自动存档: 关闭", 90);
}

void step_assist_setting(HostSettings& s, int d) {
  AssistSettings& a = s.assists.options;
  switch (s.menu.row) {
    case 0: a.master = !a.master; break;
    case 1: a.hotkey_mode = (a.hotkey_mode + d + 2) % 2; break;
    case 2: a.buster_mult = step_preset(a.buster_mult, {1, 2, 3, 5, 10, 50, 100}, d); break;
    case 3: {
      static const int32_t kList[6] = {100, 80, 60, 40, 20, 0};
      int found = -1;
      for (int i = 0; i < 6; ++i)
        if (kList[i] == a.damage_taken_pct) found = i;
      a.damage_taken_pct = found < 0 ? (d < 0 ? 0 : 100) : kList[(found + (d > 0 ? 1 : 5)) % 6];
      break;
    }
    case 4: a.encounter_rate_pct = step_preset(a.encounter_rate_pct, {0, 50, 100, 200, 500, 10000}, d); break;
    case 5: a.wild_boss_only = !a.wild_boss_only; break;
    case 6: a.show_ex_boss = (a.show_ex_boss + d + 3) % 3; break;
    case 7: a.ex_boss_tier = step_preset(a.ex_boss_tier, {-1, 0, 1, 2, 3}, d); break;
    case 8: a.zenny_rate_pct = step_preset(a.zenny_rate_pct, {100, 200, 300, 400, 500, 1000}, d); break;
    case 9: a.run_speed_pct = step_preset(a.run_speed_pct, {100, 125, 150, 200, 250, 300}, d); break;
    case 10: a.auto_full_hp = !a.auto_full_hp; break;
    case 11: a.always_escape = !a.always_escape; break;
    case 12: a.custom_gauge_pct = step_preset(a.custom_gauge_pct, {100, 200, 300, 500, 1000}, d); break;
    case 13: a.drop_rank_mode = (a.drop_rank_mode + d + 3) % 3; break;
    case 14: s.assists.show_hud = !s.assists.show_hud; break;
    default: return;
  }
  a.normalize();
  s.save();
}

void activate_assist_row(HostSettings& s) {
  const AssistSettings& a = s.assists.options;
  switch (s.menu.row) {
    case 2: open_text_entry(s, 10, num(a.buster_mult)); break;
    case 3: open_text_entry(s, 11, num(a.damage_taken_pct)); break;
    case 4: open_text_entry(s, 12, num(a.encounter_rate_pct)); break;
    case 7: open_text_entry(s, 13, num(a.ex_boss_tier)); break;
    case 8: open_text_entry(s, 14, num(a.zenny_rate_pct)); break;
    case 9: open_text_entry(s, 15, num(a.run_speed_pct)); break;
    case 12: open_text_entry(s, 16, num(a.custom_gauge_pct)); break;
    case 15: {
      AssistSettings& m = s.assists.options;
      m.master = true;
      m.hotkey_mode = m.hotkey_mode == 1 ? 1 : 0;
      m.buster_mult = 1;
      m.last_buster_mult = std::clamp(m.last_buster_mult, 2, 9999);
      m.damage_taken_pct = m.encounter_rate_pct = m.zenny_rate_pct = m.run_speed_pct = m.custom_gauge_pct = 100;
      m.wild_boss_only = m.auto_full_hp = m.always_escape = false;
      m.show_ex_boss = m.drop_rank_mode = 0;
      m.ex_boss_tier = -1;
      s.save();
      s.overlay.set_notice("已将全部减负辅助恢复原版默认", 90);
      break;
    }
    case 16: back_to_main_page(s); break;
    default: step_assist_setting(s, 1); break;
  }
}

void activate_save_row(HostSettings& s) {
  DojaRuntime* rt = DojaRuntime::current();
  switch (s.menu.row) {
    case 0: toggle_auto_save(s); break;
    case 1:
      if (in_room()) s.overlay.set_notice("联机对战期间无法读取存档", 90);
      else if (rt && auto_slot_valid(*rt)) {
        rt->load_request = 2;
        close_overlay(s);
      } else {
        s.overlay.set_notice("暂无可读取的自动存档", 90);
      }
      break;
    case 2:
      if (in_room()) s.overlay.set_notice("联机对战期间无法读取存档", 90);
      else if (rt && manual_slot_valid(*rt)) {
        rt->load_request = 1;
        close_overlay(s);
      } else {
        s.overlay.set_notice("暂无可读取的手动存档", 90);
      }
      break;
    case 3: back_to_main_page(s); break;
    default: break;
  }
}

// The progress since the game's own last save goes into the autosave slot
// first (the next start offers it). Where none can be made the item says so
// and quits only when chosen a second time.
bool quit_saving_progress(HostSettings& s) {
  DojaRuntime* rt = DojaRuntime::current();
  if (!rt || in_room() || s.menu.quit_without_save_armed) return true;
  // Before the game's first frame with the autosave (on the title, say) no
  // save can be made at all.
  const int32_t r = s.menu.save_progress_hook ? s.menu.save_progress_hook(*rt) : -1;
  if (r == 0) return true;
  s.menu.quit_without_save_armed = true;
  s.overlay.set_notice(r == -1  ? "此处无法存档: 再选一次不存档退出"
                       : r == 1 ? "此处无法存档 (事件/过场中): 再选一次不存档退出"
                                : "自动存档失败: 再选一次不存档退出",
                       180);
  return false;
}

void activate_menu_row(HostSettings& s, bool& quit) {
  if (s.menu.page == 1) return activate_assist_row(s);
  if (s.menu.page == 2) return activate_save_row(s);
  const int row = s.menu.row;
  if (row >= kFirstBindingRow && row <= kLastBindingRow) {
    s.menu.key_capture_active = true;
    return;
  }
  switch (row) {
    case 0: net_pvp_menu_action(); break;
    case 1: toggle_match_format(s); break;
    case 2:
      if (in_room()) s.overlay.set_notice("请先退出当前对战房间再修改地址", 90);
      else open_text_entry(s, 1, s.config.server_url);
      break;
    case 3: open_text_entry(s, 2, s.config.player_name); break;
    case 4: toggle_online_mode(s); break;
    case 5:
      AudioMixer::instance().toggle_muted();
      s.save();
      break;
    case 6: s.toggle_frame_rate_mode(); break;
    case 7: s.toggle_font_mode(); break;
    case 8: cycle_font(s, 1); break;
    case 9:
      s.config.show_softkey_bar = !s.config.show_softkey_bar;
      fit_current_display(s);
      s.save();
      break;
    case 10: s.toggle_translation(); break;
    case 11: open_menu_page(s, 1); break;
    case 12: open_menu_page(s, 2); break;
    case 25:
      s.set_default_bindings();
      s.save();
      s.overlay.set_notice("已恢复默认按键配置", 90);
      break;
    case 26: close_overlay(s); break;
    case 27:
      if (quit_saving_progress(s)) {
        quit = true;
        close_overlay(s);
      }
      break;
    default: break;
  }
}

void step_menu_row(HostSettings& s, int d) {
  if (s.menu.page == 1) return step_assist_setting(s, d);
  if (s.menu.page == 2) {
    if (s.menu.row == 0) toggle_auto_save(s);
    return;
  }
  const int row = s.menu.row;
  if (row >= kFirstBindingRow && row <= kLastBindingRow) {
    s.menu.column = (s.menu.column + d + 3) % 3;
    return;
  }
  switch (row) {
    case 0: {
      if (in_room()) break;
      if (s.config.online_mode && !net_request_busy()) {
        const int64_t now = platform::steady_ms();
        if (now < s.lobby.last_room_list_refresh_ms || now - s.lobby.last_room_list_refresh_ms >= 1500) net_refresh_room_list();
      }
      const int n = static_cast<int>(lobby_room_count());
      s.lobby.room_choice = ((s.lobby.room_choice + d + n + 2) % (n + 2) + (n + 2)) % (n + 2);
      break;
    }
    case 1: toggle_match_format(s); break;
    case 2: cycle_server_preset(s, d); break;
    case 4: toggle_online_mode(s); break;
    case 5:
      AudioMixer::instance().step_master_volume(5 * d);
      s.save();
      break;
    case 6: s.toggle_frame_rate_mode(); break;
    case 7: s.toggle_font_mode(); break;
    case 8: cycle_font(s, d); break;
    case 9:
      s.config.show_softkey_bar = !s.config.show_softkey_bar;
      fit_current_display(s);
      s.save();
      break;
    case 10: s.toggle_translation(); break;
    case 11: open_menu_page(s, 1); break;
    case 12: toggle_auto_save(s); break;
    default: break;
  }
}

void menu_input_event(HostSettings& s, const SDL_Event& ev, SDL_Window* window, bool& quit) {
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
  if (s.menu.row < s.menu.scroll) s.menu.scroll = s.menu.row;
  if (s.menu.row >= s.menu.scroll + kMenuVisibleRows) s.menu.scroll = s.menu.row - (kMenuVisibleRows - 1);
}

// ---- the text-entry box ----

std::string text_entry_title(int32_t mode) {
  switch (mode) {
    case 1: return "输入服务器地址 (IP:端口)";
    case 2: return "输入联机玩家昵称";
    case 10: return "输入德尔炮倍率 (1 ~ 9999)";
    case 11: return "输入受伤倍率% (0无伤 ~ 500)";
    case 12: return "输入遇敌率% (0~10000)";
    case 13: return "输入EX Boss形态 (-1自动 / 0~3)";
    case 14: return "输入金钱倍率% (0 ~ 10000)";
    case 15: return "输入跑步速度% (50 ~ 500)";
    case 16: return "输入自定义槽速度% (50 ~ 10000)";
    default: return "输入数值";
  }
}

void open_text_entry(HostSettings& s, int32_t mode, const std::string& text) {
  s.menu.text_edit_mode = mode;
  s.menu.text_edit_buffer = text;
  s.menu.skip_next_text_input = true;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

namespace {

void end_text_entry(HostSettings& s) {
  s.menu.text_edit_mode = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

void text_entry_event(HostSettings& s, const SDL_Event& ev) {
  if (ev.type == SDL_TEXTINPUT) {
    if (s.menu.skip_next_text_input) s.menu.skip_next_text_input = false;
    else append_typed_text(s, ev.text.text);
    return;
  }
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
    std::string& b = s.menu.text_edit_buffer;
    while (!b.empty() && (static_cast<uint8_t>(b.back()) & 0xC0) == 0x80) b.pop_back();
    if (!b.empty()) b.pop_back();
  } else if (key == SDLK_DELETE) {
    s.menu.text_edit_buffer.clear();
  } else if (key == SDLK_v && ctrl) {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
      if (char* clip = SDL_GetClipboardText()) {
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
  if (mode >= 10 && mode <= 16) {
    for (char c : bytes) {
      if (b.size() >= 6) break;
      if (c >= '0' && c <= '9') b += c;
      else if (c == '-' && mode == 13 && b.empty()) b += c;
    }
    return;
  }
  const size_t limit = mode == 1 ? 44 : 18;
  for (char ch : bytes) {
    const uint8_t c = static_cast<uint8_t>(ch);
    // "=" is kept out: controls.cfg holds the value after a key and an "=".
    if (c < 0x20 || c == 0x7F || c == '=' || (mode == 1 && c == ' ')) continue;
    if (b.size() >= limit) break;
    b += ch;
  }
}

void commit_text_entry(HostSettings& s) {
  const std::string text = trim(s.menu.text_edit_buffer);
  const int32_t mode = s.menu.text_edit_mode;
  if (text.empty()) return end_text_entry(s);
  if (mode == 1) {
    const std::string url = text.find(':') == std::string::npos ? text + ":" + std::to_string(kDefaultServerPort) : text;
    end_text_entry(s);
    if (in_room()) {
      s.overlay.set_notice("请先退出当前对战房间再修改地址", 90);
      return;
    }
    s.config.server_url = url;
    net_go_online();
    return;
  }
  if (mode == 2) {
    s.config.player_name = text;
    s.save();
    end_text_entry(s);
    s.overlay.set_notice("玩家昵称已更新: " + s.config.player_name, 90);
    return;
  }
  if (text == "-") return end_text_entry(s);
  // Leading digits with an optional "-"; six bytes at most, so no overflow.
  const int32_t value = std::atoi(text.c_str());
  AssistSettings& a = s.assists.options;
  int32_t* field = nullptr;
  switch (mode) {
    case 10: field = &a.buster_mult; break;
    case 11: field = &a.damage_taken_pct; break;
    case 12: field = &a.encounter_rate_pct; break;
    case 13: field = &a.ex_boss_tier; break;
    case 14: field = &a.zenny_rate_pct; break;
    case 15: field = &a.run_speed_pct; break;
    case 16: field = &a.custom_gauge_pct; break;
    default: return end_text_entry(s);
  }
  *field = value;
  a.normalize();
  s.save();
  end_text_entry(s);
  const int32_t v = *field;
  std::string notice;
  switch (mode) {
    case 10: notice = "德尔炮倍率: ×" + num(v); break;
    case 11: notice = "受伤倍率: " + num(v) + "%"; break;
    case 12: notice = "遇敌率: " + num(v) + "%"; break;
    case 13: notice = v < 0 ? std::string("EX Boss形态: 自动") : "EX Boss形态: V" + num(v + 1); break;
    case 14: notice = "金钱倍率: " + num(v) + "%"; break;
    case 15: notice = "跑步速度: " + num(v) + "%"; break;
    default: notice = "自定义槽速度: " + num(v) + "%"; break;
  }
  s.overlay.set_notice(notice, 90);
}

}  // namespace tovra
