// Named actions shared by the settings overlay's rows and the hotkeys, each
// saving controls.cfg where the setting persists and showing its notice.
#include <SDL.h>

#include <algorithm>

#include "host/config/host_settings.h"
#include "host/links/wiring.h"
#include "host/menus/settings_menu.h"
#include "net/lobby_client.h"
#include "net/pvp_session.h"
#include "runtime/gfx/font_manager.h"

namespace tovra {

void show_notice(DojaRuntime&, const std::string& text, int32_t frames) { host_settings().set_notice(text, frames); }

void HostSettings::toggle_buster_boost() {
  if (assist.buster_mult < 2) {
    assist.buster_mult = std::clamp(assist.last_buster_mult, 2, 9999);
    assist.master = true;
  } else {
    assist.last_buster_mult = assist.buster_mult;
    assist.buster_mult = 1;
  }
  assist.normalize();
  save();
  set_notice(assist.buster_mult >= 2 ? "德尔炮强化: ×" + std::to_string(assist.buster_mult) : "德尔炮强化: ×1 (原版)",
             90);
}

void HostSettings::toggle_assist() {
  if (assist.hotkey_mode == 1) {
    assist.hotkey_mode = 0;
    assist.master = true;
  } else {
    assist.master = !assist.master;
  }
  assist.normalize();
  save();
  set_notice(assist.master ? "减负辅助总开关: 开启" : "减负辅助总开关: 关闭", 90);
}

void HostSettings::toggle_font_mode() {
  hd_font_mode = !hd_font_mode;
  save();
  set_notice(hd_font_mode ? "字体模式: 高清平滑 (HD)" : "字体模式: 原版像素 (12px)", 90);
}

void HostSettings::toggle_frame_rate_mode() {
  high_fps_mode = !high_fps_mode;
  save();
  set_notice(high_fps_mode ? "帧率模式: 60 FPS (丝滑插值)" : "帧率模式: 15 FPS (原版帧率)", 90);
}

void HostSettings::toggle_fullscreen(SDL_Window* window) {
  if (!window) return;
  fullscreen = !fullscreen;
  SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  set_notice(fullscreen ? "全屏模式: 开启" : "全屏模式: 关闭", 90);
}

void HostSettings::cycle_encounter_mode() {
  AssistSettings& a = assist;
  std::string notice;
  if (a.wild_boss_only) {
    a.wild_boss_only = false;
    a.encounter_rate_pct = 500;
    a.master = true;
    notice = "遇敌模式: 500% 高遇敌";
  } else if (a.encounter_rate_pct < 200 && a.encounter_rate_pct != 0) {
    a.master = true;
    a.encounter_rate_pct = 0;
    notice = "遇敌模式: 0% 不遇敌";
  } else if (a.encounter_rate_pct == 0) {
    a.master = true;
    a.wild_boss_only = true;
    a.encounter_rate_pct = 100;
    notice = "遇敌模式: 仅遇野生Boss (潜行)";
  } else {
    a.encounter_rate_pct = 100;
    notice = "遇敌模式: 100% 原版";
  }
  a.normalize();
  save();
  set_notice(notice, 90);
}

void toggle_online_mode(HostSettings& s) {
  if (battle_session_active()) {
    s.set_notice("请先在第一行退出当前对战房间", 90);
    return;
  }
  s.online_mode = !s.online_mode;
  s.save();
  if (s.online_mode) {
    net_go_online();
    return;
  }
  net_cancel_requests();
  leave_room(get_pvp_session());
  net_refresh_room_list();  // offline: empties the room list
  s.room_choice = 0;
  s.set_notice("通信模式: 本地离线模拟", 90);
}

void toggle_match_format(HostSettings& s) {
  if (battle_session_active()) {
    s.set_notice("对战房间进行中，无法更改赛制", 90);
    return;
  }
  s.pvp_bo3_mode = !s.pvp_bo3_mode;
  set_session_bo3(s.pvp_bo3_mode ? 1 : 0);
  s.save();
  s.set_notice(s.pvp_bo3_mode ? "对战赛制: 三回战 (BO3·三局两胜)" : "对战赛制: 一回战 (Single)", 90);
}

void cycle_server_preset(HostSettings& s, int d) {
  if (battle_session_active()) {
    s.set_notice("请先退出当前对战房间再修改地址", 90);
    return;
  }
  static const char* const kPresets[2] = {"127.0.0.1:8765", "localhost:8765"};
  int index = -1;
  for (int i = 0; i < 2; ++i)
    if (s.server_url == kPresets[i]) index = i;
  s.server_url = kPresets[index < 0 ? 0 : (2 + d + index) % 2];
  net_go_online();
}

void cycle_font(HostSettings& s, int d) {
  FontManager& fm = font_manager();
  const int list = s.hd_font_mode ? FontManager::kHd : FontManager::kPixel;
  const size_t n = fm.font_count(list);
  if (n < 2 || !fm.cycle_font(list, d < 0 ? -1 : 1)) {
    s.set_notice("当前模式仅检测到 1 款字体 (可放 .ttf/.otf 到 fonts/)", 120);
    return;
  }
  const std::string file = fm.selected_file_name(list);
  if (!file.empty()) {
    (s.hd_font_mode ? s.hd_font : s.pixel_font) = file;
    s.save();
  }
  s.set_notice(std::string(s.hd_font_mode ? "高清字体: " : "像素字体: ") + fm.current_font_name(list) + " (" +
                   std::to_string(fm.font_position(list) + 1) + "/" + std::to_string(n) + ")",
               90);
}

}  // namespace tovra
