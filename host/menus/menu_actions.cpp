// Named actions shared by the settings overlay's rows and the hotkeys, each
// saving controls.cfg where the setting persists and showing its notice.
#include <SDL.h>

#include <algorithm>

#include "host/config/host_settings.h"
#include "host/links/wiring.h"
#include "host/menus/menu_actions.h"
#include "net/lobby_client.h"
#include "net/pvp_session.h"
#include "runtime/gfx/font_manager.h"

namespace tovra {

// Each function changes one choice in HostSettings and usually reports it with a notice on the
// overlay. The assist actions run normalize() between the change and save(), so both the stored
// values and the notice come from the normalised set. The actions that touch the network or the
// match format ask battle_session_active() first and refuse while a room is open. Switching to
// online or to another server hands the address to net_go_online(), while switching to offline
// undoes the session and lobby state step by step.
void toggle_buster_boost(HostSettings& s) {
  AssistSettings& a = s.assists.options;
  if (a.buster_mult < 2) {
    // The clamp guarantees a real boost: a remembered 0 or 1 comes back as 2, a remembered 100 as
    // 100.
    a.buster_mult = std::clamp(a.last_buster_mult, 2, 9999);
    a.master = true;
  } else {
    // The multiplier must be remembered before it is overwritten, or the next press would only
    // find 1.
    a.last_buster_mult = a.buster_mult;
    a.buster_mult = 1;
  }
  a.normalize();
  s.save();
  s.overlay.set_notice(a.buster_mult >= 2 ? "德尔炮强化: ×" + std::to_string(a.buster_mult) : "德尔炮强化: ×1 (原版)", 90);
}

void toggle_assist(HostSettings& s) {
  AssistSettings& a = s.assists.options;
  // In hold mode the first call only leaves that mode and turns the master switch on; it takes a
  // second call to turn it off.
  if (a.hotkey_mode == AssistSettings::kHotkeyHold) {
    a.hotkey_mode = AssistSettings::kHotkeyTap;
    a.master = true;
  } else {
    a.master = !a.master;
  }
  a.normalize();
  s.save();
  s.overlay.set_notice(a.master ? "减负辅助总开关: 开启" : "减负辅助总开关: 关闭", 90);
}

void toggle_font_mode(HostSettings& s) {
  s.config.hd_font_mode = !s.config.hd_font_mode;
  s.save();
  s.overlay.set_notice(s.config.hd_font_mode ? "字体模式: 高清平滑 (HD)" : "字体模式: 原版像素 (12px)", 90);
}

void toggle_frame_rate_mode(HostSettings& s) {
  s.config.high_fps_mode = !s.config.high_fps_mode;
  s.save();
  s.overlay.set_notice(s.config.high_fps_mode ? "帧率模式: 60 FPS (丝滑插值)" : "帧率模式: 15 FPS (原版帧率)", 90);
}

void toggle_fullscreen(HostSettings& s, SDL_Window* window) {
  // Without a window the flag stays as it was, so it cannot drift from what is on screen.
  if (!window) return;
  s.config.fullscreen = !s.config.fullscreen;
  SDL_SetWindowFullscreen(window, s.config.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  s.overlay.set_notice(s.config.fullscreen ? "全屏模式: 开启" : "全屏模式: 关闭", 90);
}

void cycle_encounter_mode(HostSettings& s) {
  AssistSettings& a = s.assists.options;
  std::string notice;
  // Wild bosses only must be tested first, since that state also carries a rate of 100 and would
  // otherwise pass for the plain 100% step. Starting at 100 the branches give 0, then wild bosses
  // only, then 500, then 100. A typed rate of 150 goes to 0, one of 300 to 100.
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
  s.save();
  s.overlay.set_notice(notice, 90);
}

void toggle_auto_save(HostSettings& s) {
  s.config.auto_save_enabled = !s.config.auto_save_enabled;
  s.save();
  s.overlay.set_notice(s.config.auto_save_enabled ? "自动存档: 开启 (切图自动存)" : "自动存档: 关闭", 90);
}

void toggle_online_mode(HostSettings& s) {
  if (battle_session_active()) {
    s.overlay.set_notice("请先在第一行退出当前对战房间", 90);
    return;
  }
  s.config.online_mode = !s.config.online_mode;
  s.save();
  if (s.config.online_mode) {
    net_go_online(s.config.server_address);
    return;
  }
  // A session lacking either the socket or the room id does not count as active above, so one may
  // still need leaving here.
  net_cancel_requests();
  leave_room(get_pvp_session());
  net_refresh_room_list();  // offline: empties the room list
  // The choice may have pointed at a listed room, and the list has just been emptied.
  s.lobby.room_choice = 0;
  s.overlay.set_notice("通信模式: 本地离线模拟", 90);
}

void toggle_match_format(HostSettings& s) {
  if (battle_session_active()) {
    s.overlay.set_notice("对战房间进行中，无法更改赛制", 90);
    return;
  }
  s.config.pvp_bo3_mode = !s.config.pvp_bo3_mode;
  set_session_bo3(s.config.pvp_bo3_mode ? 1 : 0);
  s.save();
  s.overlay.set_notice(s.config.pvp_bo3_mode ? "对战赛制: 三回战 (BO3·三局两胜)" : "对战赛制: 一回战 (Single)", 90);
}

void cycle_server_preset(HostSettings& s, int d) {
  if (battle_session_active()) {
    s.overlay.set_notice("请先退出当前对战房间再修改地址", 90);
    return;
  }
  static const std::string kPresets[2] = {"127.0.0.1:" + std::to_string(kDefaultServerPort), "localhost:" + std::to_string(kDefaultServerPort)};
  int index = -1;
  for (int i = 0; i < 2; ++i)
    if (s.config.server_address == kPresets[i]) index = i;
  // An address off the list goes to the first preset whatever the direction. The added 2 keeps the
  // sum from going negative: index 0 with d = -1 gives 1.
  s.config.server_address = kPresets[index < 0 ? 0 : (2 + d + index) % 2];
  net_go_online(s.config.server_address);
}

void cycle_font(HostSettings& s, int d) {
  FontManager& fm = font_manager();
  const int list = s.config.hd_font_mode ? FontManager::kHd : FontManager::kPixel;
  const size_t n = fm.font_count(list);
  if (n < 2 || !fm.cycle_font(list, d < 0 ? -1 : 1)) {
    s.overlay.set_notice("当前模式仅检测到 1 款字体 (可放 .ttf/.otf 到 fonts/)", 120);
    return;
  }
  const std::string file = fm.selected_file_name(list);
  // An empty file name is not stored, so the saved font choice survives, though the notice still
  // appears.
  if (!file.empty()) {
    (s.config.hd_font_mode ? s.config.hd_font : s.config.pixel_font) = file;
    s.save();
  }
  s.overlay.set_notice(std::string(s.config.hd_font_mode ? "高清字体: " : "像素字体: ") + fm.current_font_name(list) + " (" +
                   std::to_string(fm.font_position(list) + 1) + "/" + std::to_string(n) + ")",
               90);
}

}  // namespace tovra
