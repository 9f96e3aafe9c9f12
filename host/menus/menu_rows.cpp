// The settings menu's rows: one table per page, each row with its texts and
// colours, what Enter and Left/Right do to its setting, the text-entry box
// it opens and its hint line; and the reading of a row for the overlay.
#include "host/menus/menu_rows.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "host/links/wiring.h"
#include "host/menus/menu_actions.h"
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

using menus::entry_row;
using menus::find_row;
using menus::kActionPale;
using menus::MenuRow;
using menus::row_page;
using menus::RowKind;
using menus::RowPage;

namespace {

// Describes the settings menu as data: three tables of rows, gathered in kPages, where each row
// carries its texts and the functions that show, activate or step its setting. The overlay reads a
// row through menu_row_view() and menu_row_hint(). Input arrives through activate_menu_row() and
// step_menu_row(), which look up the selected row from the page and row numbers in the menu state
// and call its function. After a step the page's settle function runs, which is how the assist
// page normalises and saves its changes. Static assertions tie the tables to the row numbers that
// the rest of the menu code uses.
std::string num(int64_t v) { return std::to_string(v); }

bool in_room() { return battle_session_active(); }

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGreen = 0xFF88FFAAu, kGold = 0xFFFFD874u, kBlue = 0xFF74D8FFu, kGrey = 0xFF98A8C0u;
constexpr uint32_t kRed = 0xFFFF8888u;

// Places a value so that it ends at x 228, but never left of lo or right of hi. With lo 64 and hi
// 84, a width of 100 gives 84 and a width of 150 gives 78. A width of 180 stays at 64 and runs
// past 228, so long texts must be shortened beforehand.
int32_t clamp_x(int32_t lo, int32_t hi, const std::string& value) {
  return std::max(lo, std::min(hi, 228 - text_width(value)));
}

std::string on_off(bool on) { return on ? "< 开启 >" : "< 关闭 >"; }

// The centred action rows at the foot of a page: the back row lights green,
// the reset rows yellow, the quit row red.
void action_row(MenuRowView& v, const char* text, bool selected, uint32_t lit, uint32_t pale = kActionPale) {
  v.value = text;
  v.value_colour = selected ? lit : pale;
  v.centred = true;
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

// Neighbouring preset in the step's direction, wrapping; a value off the
// list goes to the nearest entry that way.
int32_t step_preset(int32_t v, std::span<const int32_t> p, int d) {
  // An exact match moves one place around the ring, and adding n - 1 is the step back without a
  // negative index. In the encounter list 10000 steps forward to 0, and 0 steps back to 10000.
  const int n = static_cast<int>(p.size());
  for (int i = 0; i < n; ++i)
    if (p[static_cast<size_t>(i)] == v) return p[static_cast<size_t>((i + (d > 0 ? 1 : n - 1)) % n)];
  // For a value between entries the smallest larger one wins: a typed encounter rate of 150 goes
  // forward to 200.
  if (d > 0) {
    int32_t best = p.front();
    bool found = false;
    for (int32_t e : p)
      if (e > v && (!found || e < best)) best = e, found = true;
    // Nothing larger exists, so the step wraps to the front: a run speed of 400 goes forward to
    // 100.
    return found ? best : p.front();
  }
  // The mirror image for stepping back, which a d of 0 also takes: 150 goes to 100, and a value
  // below the whole list wraps to its last entry.
  int32_t best = p.back();
  bool found = false;
  for (int32_t e : p)
    if (e < v && (!found || e > best)) best = e, found = true;
  return found ? best : p.back();
}

void fit_current_display(HostSettings& s) {
  // The window scale belongs to the running game, so without one there is nothing to fit.
  if (DojaRuntime* rt = DojaRuntime::current()) fit_display(s, host_display().window, host_display().renderer, rt->window_scale);
}

// The progress since the game's own last save goes into the autosave slot
// first (the next start offers it). Where none can be made the item says so
// and quits only when chosen a second time.
bool quit_saving_progress(HostSettings& s) {
  DojaRuntime* rt = DojaRuntime::current();
  // These cases leave without trying to save: no game is running, a battle room is open, or the
  // player has already been warned once.
  if (!rt || in_room() || s.menu.quit_without_save_armed) return true;
  // Before the game's first frame with the autosave (on the title, say) no
  // save can be made at all.
  const int32_t r = s.menu.save_progress_hook ? s.menu.save_progress_hook(*rt) : -1;
  // Zero is the one result that means the progress is stored. A missing hook was turned into -1
  // above and so is treated like a game that cannot save yet.
  if (r == 0) return true;
  // With this set, the next call returns true at the check near the top and does not try to save
  // again.
  s.menu.quit_without_save_armed = true;
  s.overlay.set_notice(r == -1  ? "此处无法存档: 再选一次不存档退出"
                       : r == 1 ? "此处无法存档 (事件/过场中): 再选一次不存档退出"
                                : "自动存档失败: 再选一次不存档退出",
                       180);
  return false;
}

// Loading is the game's: it takes the request on its next frame.
void load_slot(HostSettings& s, bool is_auto) {
  DojaRuntime* rt = DojaRuntime::current();
  if (in_room()) s.overlay.set_notice("联机对战期间无法读取存档", 90);
  else if (rt && (is_auto ? auto_slot_valid(*rt) : manual_slot_valid(*rt))) {
    // Only a slot that has just been found valid is requested. With an empty slot the menu stays
    // open and a notice says why.
    rt->load_request = is_auto ? kAutoSaveSlot : kManualSaveSlot;
    s.close_settings_menu();
  } else {
    s.overlay.set_notice(is_auto ? "暂无可读取的自动存档" : "暂无可读取的手动存档", 90);
  }
}

void slot_value(MenuRowView& v, bool is_auto) {
  SaveSlotSummary sum;
  if (const DojaRuntime* rt = DojaRuntime::current())
    sum = is_auto ? read_auto_slot_summary(*rt) : read_manual_slot_summary(*rt);
  if (sum.valid) {
    // A text cut to 138 pixels is placed at x 90 by this page's fitted layout, and so ends exactly
    // at 228.
    v.value = fit_text_ellipsis("第" + num(sum.chapter_no) + "章 " + sum.location_name, 138);
    v.value_colour = is_auto ? kBlue : kGold;
  } else {
    v.value = is_auto ? "(暂无自动存档)" : "(暂无手动存档)";
    v.value_colour = 0xFF7888A8u;
  }
}

void flag_value(MenuRowView& v, bool on, const char* on_text) {
  v.value = on ? on_text : "< 关闭 >";
  v.value_colour = on ? kGreen : kGrey;
}

void toggle_softkey_bar(HostSettings& s) {
  // The flag changes before the refit, because fit_display() is given these settings and has to
  // see the new state.
  s.config.show_softkey_bar = !s.config.show_softkey_bar;
  fit_current_display(s);
  s.save();
}

// Runs after each step on the assist page, so the step functions there only change their field and
// leave normalising and saving to this.
void settle_assists(HostSettings& s) {
  s.assists.options.normalize();
  s.save();
}

AssistSettings& assists(HostSettings& s) { return s.assists.options; }

// These rows have no label or functions of their own: the label and keys are read from the action
// list by row number, and the row's kind decides what Enter and Left/Right do.
constexpr MenuRow binding_row() { return {.name = "key_binding", .kind = RowKind::kBinding}; }

// The order matters here: the binding rows must sit exactly between kFirstBindingRow and
// kLastBindingRow, so a setting added above them means moving those constants and kMainRows. A row
// without an activate function or a number field treats Enter as one step forward.
constexpr MenuRow kMainPageRows[] = {
    {.name = "online_battle",
     .label = "联机对战",
     .accent = true,
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           // An open room takes over the row: it shows the session's room number, and the stored
           // room choice is ignored until the room is left.
           if (in_room()) {
             v.value = (get_pvp_session().started ? "[ 退出对战 #" : "[ 取消等待 #") + num(get_pvp_session().room_id) + " ]";
             v.value_colour = kGreen;
             return;
           }
           const size_t n = lobby_room_count();
           // Choice 0 creates a room, 1 is the quick match, and from 2 on the choice is a list
           // index plus 2. The list can shrink while a room is chosen, so a choice past its end is
           // shown as the quick match: with two rooms, choice 4 means index 2, which no longer
           // exists.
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
         },
     .activate = [](HostSettings& s, bool&) { net_pvp_menu_action(s.config.server_address); },
     // Create, quick match, then each listed room; the list is refreshed
     // while stepping, at most every 1.5 s.
     .step =
         [](HostSettings& s, int d) {
           // Within a room the choice is locked, since the row then stands for leaving that room.
           if (in_room()) return;
           if (s.config.online_mode && !net_request_busy()) {
             const int64_t now = platform::steady_ms();
             // A clock reading earlier than the stored time also triggers a refresh, so that a
             // stale stamp cannot hold the list back.
             if (now < s.lobby.last_room_list_refresh_ms || now - s.lobby.last_room_list_refresh_ms >= 1500)
               net_refresh_room_list();
           }
           // The count is read after the refresh call, so the step wraps around the list as it
           // stands at this moment.
           const int n = static_cast<int>(lobby_room_count());
           // There are n + 2 positions. With three rooms, stepping back from 0 gives (0 - 1 + 5) %
           // 5 = 4, the last room. The second modulo keeps the result in range even when the first
           // one turns out negative.
           s.lobby.room_choice = ((s.lobby.room_choice + d + n + 2) % (n + 2) + (n + 2)) % (n + 2);
         },
     .hint = {"←→:建房/快速配对/选房  Enter:出发!", 12, 0xFFFFE484u},
     .room_hint = {"Enter:立即退出房间   F1/Esc:继续对战", 10, 0xFF88FFAAu}},
    {.name = "match_format",
     .label = "对战赛制",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           const bool room = in_room();
           // In a room the session's own format counts, not the player's setting. The arrows are
           // left out below because the value cannot be changed there.
           const bool bo3 = room ? get_pvp_session().bo3 : s.config.pvp_bo3_mode;
           const std::string t = bo3 ? "三回战 (BO3·三局两胜)" : "一回战 (Single)";
           v.value = room ? t : "< " + t + " >";
           v.value_colour = bo3 ? kGold : kGreen;
           v.value_x = clamp_x(64, 84, v.value);
         },
     .step = [](HostSettings& s, int) { toggle_match_format(s); },
     .hint = {"←→/Enter:切换 一回战 / 三回战(BO3)", 12, 0xFFFFD874u},
     .room_hint = {"当前房间赛制已锁定 (退出房间后可修改)", 6, 0xFF88FFAAu}},
    {.name = "server_address",
     .label = "服务器地址",
     .value =
         [](HostSettings& s, MenuRowView& v, bool selected) {
           const std::string& url = s.config.server_address;
           // Addresses longer than 21 bytes show their first 20 and two dots. Only the display is
           // cut: the text-entry box opens with the full address.
           v.value = "[" + (url.size() > 21 ? url.substr(0, 20) + ".." : url) + "]";
           v.value_colour = selected ? 0xFF88EEFFu : kBlue;
           // The main page does not fit its values automatically, so a row that wants another
           // position than the default 84 sets it in its own function.
           v.value_x = 76;
         },
     .activate =
         [](HostSettings& s, bool&) {
           if (in_room()) s.overlay.set_notice("请先退出当前对战房间再修改地址", 90);
           else open_text_entry(s, kServerAddressEntry, s.config.server_address);
         },
     .step = [](HostSettings& s, int d) { cycle_server_preset(s, d); },
     .entry = kServerAddressEntry,
     .entry_title = "输入服务器地址 (IP:端口)",
     .hint = {"Enter:手动输入/粘贴地址  ←→:预设切换", 6, 0xFF88EEFFu}},
    {.name = "player_name",
     .label = "玩家昵称",
     .value =
         [](HostSettings& s, MenuRowView& v, bool selected) {
           v.value = "[" + s.config.player_name + "]";
           v.value_colour = selected ? 0xFFFFEC88u : kGreen;
         },
     .activate = [](HostSettings& s, bool&) { open_text_entry(s, kPlayerNameEntry, s.config.player_name); },
     .entry = kPlayerNameEntry,
     .entry_title = "输入联机玩家昵称",
     .hint = {"Enter:输入/粘贴昵称 (自动保存)", 14, 0xFFFFEC88u}},
    {.name = "online_mode",
     .label = "通信模式",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           v.value = s.config.online_mode ? "< 在线服务器 >" : "< 本地离线模拟 >";
           v.value_colour = s.config.online_mode ? kBlue : kGrey;
           v.value_x = 86;
         },
     .step = [](HostSettings& s, int) { toggle_online_mode(s); }},
    {.name = "master_volume",
     .label = "主音量",
     .value =
         [](HostSettings&, MenuRowView& v, bool) {
           AudioMixer& mixer = AudioMixer::instance();
           const int32_t volume = mixer.master_volume();
           const bool muted = mixer.muted();
           // Muting keeps the volume, so the level that will return is still shown in brackets.
           v.value = muted ? "< 静音 (" + num(volume) + "%) >" : "< " + num(volume) + "% >";
           v.value_colour = muted ? kRed : kGreen;
           v.value_x = 102;
         },
     .activate =
         [](HostSettings& s, bool&) {
           AudioMixer::instance().toggle_muted();
           s.save();
         },
     .step =
         [](HostSettings& s, int d) {
           // One press moves the volume by five points, so a d of -1 asks for -5.
           AudioMixer::instance().step_master_volume(5 * d);
           s.note_set("master_volume");
           s.save();
         }},
    {.name = "frame_rate",
     .label = "帧率模式",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           v.value = s.config.high_fps_mode ? "< 60 FPS 丝滑插值 >" : "< 15 FPS 原版帧率 >";
           v.value_colour = s.config.high_fps_mode ? kGreen : kGold;
         },
     .step = [](HostSettings& s, int) { toggle_frame_rate_mode(s); }},
    {.name = "font_mode",
     .label = "字体模式",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           v.value = s.config.hd_font_mode ? "< 高清平滑 (HD) >" : "< 原版像素 (12px) >";
           v.value_colour = s.config.hd_font_mode ? kBlue : kGold;
         },
     .step = [](HostSettings& s, int) { toggle_font_mode(s); }},
    {.name = "font",
     .label = "当前字体",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           // The pixel and the HD fonts are separate lists, and the row shows the one that the
           // current font mode uses.
           const int list = s.config.hd_font_mode ? FontManager::kHd : FontManager::kPixel;
           const FontManager& fm = font_manager();
           const std::string name = fm.current_font_name(list);
           const size_t count = fm.font_count(list);
           // With fewer than two fonts there is nothing to switch, so the name stands without
           // arrows or a position. The position counts from 0 and is shown from 1.
           v.value = count < 2 ? name
                               : "< " + name + " (" + num(static_cast<int64_t>(fm.font_position(list)) + 1) + "/" +
                                     num(static_cast<int64_t>(count)) + ") >";
           v.value_colour = s.config.hd_font_mode ? 0xFF88EEFFu : 0xFFFFE088u;
           v.value_x = clamp_x(68, 84, v.value);
         },
     .step = [](HostSettings& s, int d) { cycle_font(s, d); },
     .hint = {"←→/Enter:切换当前模式字体 (即时生效)", 8, 0xFF74D8FFu}},
    {.name = "softkey_bar",
     .label = "底部软键栏",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           v.value = on_off(s.config.show_softkey_bar);
           v.value_colour = s.config.show_softkey_bar ? kGreen : kGrey;
           v.value_x = 110;
         },
     .step = [](HostSettings& s, int) { toggle_softkey_bar(s); }},
    {.name = "language",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           const TranslationTable& table = translation_table();
           // The English build has a fixed language, so its value is shown without arrows. The
           // label is set in this function because it differs between builds; menu_row_view()
           // copies the table's label first, so the one set here wins.
           if (s.config.is_en_build) {
             v.label = "当前语言";
             v.value = "English (粉丝英化版 ROM)";
             v.value_colour = kBlue;
             return;
           }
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
         },
     .step = [](HostSettings& s, int) { s.toggle_translation(); }},
    {.name = "assists",
     .label = "减负辅助",
     .accent = true,
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           // The row has only a step function, so Enter and both arrows all open the assist page.
           const int k = s.assists.options.changed_count();
           v.value = k < 1 ? "[ 进入减负与作弊设置 > ]" : "[ 进入设置 (已开" + num(k) + "项) > ]";
           v.value_colour = k < 1 ? kBlue : kGold;
         },
     .step = [](HostSettings& s, int) { open_menu_page(s, kAssistPage); },
     .hint = {"Enter:进入百倍炮/减伤/Boss潜行等设置", 8, 0xFFFFD874u}},
    {.name = "save_slots",
     .label = "存档管理",
     .accent = true,
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           // Unlike the assists row, this one separates its keys: Enter opens the save page, and
           // Left/Right switch the autosave without leaving the main page.
           v.value = s.config.auto_save_enabled ? "[ 自动存档:开 / 读档 > ]" : "[ 自动存档:关 / 读档 > ]";
           v.value_colour = s.config.auto_save_enabled ? kBlue : kGrey;
         },
     .activate = [](HostSettings& s, bool&) { open_menu_page(s, kSavePage); },
     .step = [](HostSettings& s, int) { toggle_auto_save(s); },
     .hint = {"←→:开关自动存档  Enter:进入读档管理", 10, 0xFF74D8FFu}},
    binding_row(),
    binding_row(),
    binding_row(),
    binding_row(),
    binding_row(),
    binding_row(),
    binding_row(),
    binding_row(),
    binding_row(),
    binding_row(),
    binding_row(),
    binding_row(),
    {.name = "reset_bindings",
     .kind = RowKind::kAction,
     .label = "[ 恢复默认按键配置 ]",
     .activate =
         [](HostSettings& s, bool&) {
           s.set_default_bindings();
           s.note_bindings_set();
           s.save();
           s.overlay.set_notice("已恢复默认按键配置", 90);
         },
     .lit = 0xFFFFD866u},
    {.name = "resume",
     .kind = RowKind::kAction,
     .label = "[ 返回游戏 (Resume) ]",
     .activate = [](HostSettings& s, bool&) { s.close_settings_menu(); },
     .lit = kGreen},
    {.name = "quit",
     .kind = RowKind::kAction,
     .label = "[ 保存进度并退出 ]",
     .activate =
         [](HostSettings& s, bool& quit) {
           // A refusal leaves the menu open with the notice showing. The caller's quit flag is set
           // only once the progress is stored, needs no saving or has been given up by a second
           // choice.
           if (!quit_saving_progress(s)) return;
           quit = true;
           s.close_settings_menu();
         },
     .lit = 0xFFFF8888u,
     .pale = 0xFFE8B8B8u},
};

constexpr MenuHint kNumberRowHint = {"Enter:手动输入数值  ←→:预设档位切换", 10, 0xFF88EEFFu};
constexpr MenuHint kRankedRowHint = {"Enter:手输数值  ←→:预设  (影响排行记录)", 6, 0xFFFFB060u};

// The preset lists must stay in ascending order, because step_preset() uses the first and last
// entries as the places to wrap to.
constexpr int32_t kBusterPresets[] = {1, 2, 3, 5, 10, 50, 100};
constexpr int32_t kEncounterPresets[] = {0, 50, 100, 200, 500, 10000};
// The -1 is a real entry here and stands for the automatic form, so stepping back from 0 reaches
// it.
constexpr int32_t kTierPresets[] = {-1, 0, 1, 2, 3};
constexpr int32_t kZennyPresets[] = {100, 200, 300, 400, 500, 1000};
constexpr int32_t kRunPresets[] = {100, 125, 150, 200, 250, 300};
constexpr int32_t kGaugePresets[] = {100, 200, 300, 500, 1000};
// These are named arrays because a string literal cannot be passed as a template argument, which
// is how switch_row takes its text.
constexpr char kOn[] = "< 开启 >", kOnStealth[] = "< 开启 (潜行锁定) >";

// An assist switch: Enter and Left/Right flip it.
template <bool AssistSettings::*Field, const char* OnText>
constexpr MenuRow switch_row(const char* name, const char* label) {
  // The field and the text are template arguments, so the lambdas need no captures. The step
  // changes the field and nothing more; the page's settle function then normalises and saves it.
  return {.name = name,
          .label = label,
          .value = [](HostSettings& s, MenuRowView& v, bool) { flag_value(v, s.assists.options.*Field, OnText); },
          .step = [](HostSettings& s, int) { assists(s).*Field = !(assists(s).*Field); }};
}

// An assist percentage: Left/Right walk its presets, Enter opens its number
// box.
template <int32_t AssistSettings::*Field, uint32_t Colour, const auto& Presets>
constexpr MenuRow percent_row(const char* name, const char* label, int32_t entry, const char* entry_title,
                              std::string (*entry_notice)(int32_t)) {
  // A row with a field but no activate function is what makes activate_menu_row() open the number
  // box, filled with the current value. The entry number must be one that no other row uses.
  return {.name = name,
          .label = label,
          .value = [](HostSettings& s, MenuRowView& v, bool) { pct_value(v, s.assists.options.*Field, Colour); },
          .step = [](HostSettings& s, int d) { assists(s).*Field = step_preset(assists(s).*Field, Presets, d); },
          .entry = entry,
          .entry_title = entry_title,
          .field = Field,
          .entry_notice = entry_notice,
          .hint = kNumberRowHint};
}

// The entry numbers must differ from each other and from the address and name entries, since
// entry_row() returns the first row that matches. Steps here do not save by themselves, but an
// activate function has to, because no settle function follows it.
constexpr MenuRow kAssistPageRows[] = {
    {.name = "assist_master",
     .label = "辅助总开关",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           const AssistSettings& a = s.assists.options;
           // In hold mode the value tells whether the key is down now; the master switch is shown
           // only in tap mode.
           if (a.hotkey_mode == AssistSettings::kHotkeyHold) {
             v.value = s.assists.hotkey_down ? "< 按住F6生效中 >" : "< 待命(按住F6) >";
             v.value_colour = s.assists.hotkey_down ? kGreen : kGold;
           } else {
             v.value = a.master ? "< 开启 >" : "< 关闭 >";
             v.value_colour = a.master ? kGreen : 0xFFFF8888u;
           }
         },
     .step = [](HostSettings& s, int) { assists(s).master = !assists(s).master; }},
    {.name = "hotkey_mode",
     .label = "F6热键模式",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           const bool hold = s.assists.options.hotkey_mode == AssistSettings::kHotkeyHold;
           v.value = hold ? "< 按住生效(Hold) >" : "< 点按切换(Trigger) >";
           v.value_colour = hold ? kBlue : kGreen;
         },
     .step =
         [](HostSettings& s, int) {
           // Anything other than hold counts as tap, so an unexpected value turns into hold on the
           // first step.
           int32_t& mode = assists(s).hotkey_mode;
           mode = mode == AssistSettings::kHotkeyHold ? AssistSettings::kHotkeyTap : AssistSettings::kHotkeyHold;
         }},
    {.name = "buster_mult",
     .label = "德尔炮倍率",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           const int32_t m = s.assists.options.buster_mult;
           v.value = m == 1     ? std::string("< ×1 (原版) >")
                     : m == 100 ? std::string("< ×100 (百倍炮) >")
                                : "< ×" + num(m) + " >";
           v.value_colour = m == 1 ? kGrey : kGold;
         },
     .step =
         [](HostSettings& s, int d) {
           assists(s).buster_mult = step_preset(assists(s).buster_mult, kBusterPresets, d);
         },
     .entry = 10,
     .entry_title = "输入德尔炮倍率 (1 ~ 9999)",
     .field = &AssistSettings::buster_mult,
     .entry_notice = [](int32_t v) { return "德尔炮倍率: ×" + num(v); },
     .hint = kRankedRowHint},
    {.name = "damage_taken",
     .label = "受伤倍率",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           const int32_t p = s.assists.options.damage_taken_pct;
           // Zero has its own wording, while pct_value() greys the original 100. Of the rest, less
           // damage is green and more is orange, so 80 is green and 150 orange.
           if (p != 0) return pct_value(v, p, p < 100 ? kGreen : 0xFFFF9874u);
           v.value = "< 0% (无伤) >";
           v.value_colour = kGreen;
         },
     // Downwards through the list, wrapping; a value off it goes to no
     // damage backwards and to the original forwards.
     .step =
         [](HostSettings& s, int d) {
           // This list runs downwards, which step_preset() could not wrap correctly, so the row
           // steps by itself. Forward from 100 gives 80 and from 0 gives 100. Backward adds 5
           // modulo 6, so 100 goes to 0.
           static constexpr int32_t kList[6] = {100, 80, 60, 40, 20, 0};
           int32_t& p = assists(s).damage_taken_pct;
           int found = -1;
           for (int i = 0; i < 6; ++i)
             if (kList[i] == p) found = i;
           p = found < 0 ? (d < 0 ? 0 : 100) : kList[(found + (d > 0 ? 1 : 5)) % 6];
         },
     .entry = 11,
     .entry_title = "输入受伤倍率% (0无伤 ~ 500)",
     .field = &AssistSettings::damage_taken_pct,
     .entry_notice = [](int32_t v) { return "受伤倍率: " + num(v) + "%"; },
     .hint = kRankedRowHint},
    {.name = "encounter_rate",
     .label = "遇敌率倍率",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           const int32_t p = s.assists.options.encounter_rate_pct;
           // The two ends of the range get their own wording before the general percentage is
           // used.
           if (p == 0) {
             v.value = "< 0% (不遇敌) >";
             v.value_colour = kBlue;
           } else if (p >= 10000) {
             v.value = "< 10000% (步步遇) >";
             v.value_colour = kGold;
           } else {
             pct_value(v, p, kGold);
           }
         },
     .step =
         [](HostSettings& s, int d) {
           assists(s).encounter_rate_pct = step_preset(assists(s).encounter_rate_pct, kEncounterPresets, d);
         },
     .entry = 12,
     .entry_title = "输入遇敌率% (0~10000)",
     .field = &AssistSettings::encounter_rate_pct,
     .entry_notice = [](int32_t v) { return "遇敌率: " + num(v) + "%"; },
     .hint = kNumberRowHint},
    switch_row<&AssistSettings::wild_boss_only, kOnStealth>("wild_boss_only", "仅遇野生Boss"),
    {.name = "show_ex_boss",
     .label = "隐藏EX Boss",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           // The modes are 0, 1 and 2. The step adds 3 before the modulo so that going back from 0
           // gives 2.
           const int32_t m = s.assists.options.show_ex_boss;
           v.value = m == 1 ? "< 雷达提示 >" : m == 2 ? "< 雷达+无视剧情解锁 >" : "< 关闭 >";
           v.value_colour = m == 1 ? kBlue : m == 2 ? kGold : kGrey;
         },
     .step = [](HostSettings& s, int d) { assists(s).show_ex_boss = (assists(s).show_ex_boss + d + 3) % 3; }},
    {.name = "ex_boss_tier",
     .label = "EX Boss形态",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           static const char* kForms[4] = {"V1 (初遇)", "V2 (强化)", "V3 (EX)", "SP (最强)"};
           const int32_t tier = s.assists.options.ex_boss_tier;
           if (tier < 0) {
             v.value = "< 自动 (按存档) >";
             v.value_colour = kGrey;
           } else {
             // The clamp keeps the index inside the four names: a tier of 5 would show the last
             // one.
             v.value = std::string("< ") + kForms[std::clamp(tier, 0, 3)] + " >";
             v.value_colour = kGold;
           }
         },
     .step =
         [](HostSettings& s, int d) { assists(s).ex_boss_tier = step_preset(assists(s).ex_boss_tier, kTierPresets, d); },
     .entry = 13,
     .entry_title = "输入EX Boss形态 (-1自动 / 0~3)",
     .field = &AssistSettings::ex_boss_tier,
     .entry_signed = true,
     .entry_notice = [](int32_t v) { return v < 0 ? std::string("EX Boss形态: 自动") : "EX Boss形态: V" + num(v + 1); },
     .hint = kNumberRowHint},
    percent_row<&AssistSettings::zenny_rate_pct, kGold, kZennyPresets>(
        "zenny_rate", "金钱倍率", 14, "输入金钱倍率% (0 ~ 10000)", [](int32_t v) { return "金钱倍率: " + num(v) + "%"; }),
    percent_row<&AssistSettings::run_speed_pct, kGreen, kRunPresets>(
        "run_speed", "跑步速度", 15, "输入跑步速度% (50 ~ 500)", [](int32_t v) { return "跑步速度: " + num(v) + "%"; }),
    switch_row<&AssistSettings::auto_full_hp, kOn>("auto_full_hp", "战后自动满血"),
    switch_row<&AssistSettings::always_escape, kOn>("always_escape", "必定逃跑成功"),
    percent_row<&AssistSettings::custom_gauge_pct, kBlue, kGaugePresets>(
        "custom_gauge", "自定义槽加速", 16, "输入自定义槽速度% (50 ~ 10000)",
        [](int32_t v) { return "自定义槽速度: " + num(v) + "%"; }),
    {.name = "drop_rank",
     .label = "芯片掉率/评价",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           // The same ring of three modes as the EX boss row: forward from 2 returns to 0.
           const int32_t m = s.assists.options.drop_rank_mode;
           v.value = m == 1 ? "< 必掉芯片 >" : m == 2 ? "< 强制S级+必掉 >" : "< 原版 >";
           v.value_colour = m == 1 ? kGreen : m == 2 ? kGold : kGrey;
         },
     .step = [](HostSettings& s, int d) { assists(s).drop_rank_mode = (assists(s).drop_rank_mode + d + 3) % 3; }},
    {.name = "assist_hud",
     .label = "辅助角标提示",
     .value = [](HostSettings& s, MenuRowView& v, bool) { flag_value(v, s.assists.show_hud, "< 开启 >"); },
     .step = [](HostSettings& s, int) { s.assists.show_hud = !s.assists.show_hud; }},
    // The HUD switch and the hold mode are kept: they say how the assists
    // are shown and switched, not what they do.
    {.name = "reset_assists",
     .kind = RowKind::kAction,
     .label = "[ 全部恢复原版默认 ]",
     .activate =
         [](HostSettings& s, bool&) {
           // Each field is set here by hand, so an assist added later must be added to this list
           // too, or the reset will leave it on.
           AssistSettings& m = s.assists.options;
           m.master = true;
           if (m.hotkey_mode != AssistSettings::kHotkeyHold) m.hotkey_mode = AssistSettings::kHotkeyTap;
           m.buster_mult = 1;
           // The remembered boost is kept and only brought into 2 to 9999, so
           // toggle_buster_boost() can still return to it after a reset.
           m.last_buster_mult = std::clamp(m.last_buster_mult, 2, 9999);
           m.damage_taken_pct = m.encounter_rate_pct = m.zenny_rate_pct = m.run_speed_pct = m.custom_gauge_pct = 100;
           m.wild_boss_only = m.auto_full_hp = m.always_escape = false;
           m.show_ex_boss = m.drop_rank_mode = 0;
           m.ex_boss_tier = -1;
           s.note_assists_set();
           // The save is explicit because this is an activate function, and the page's settle
           // function runs only after steps.
           s.save();
           s.overlay.set_notice("已将全部减负辅助恢复原版默认", 90);
         },
     .lit = 0xFFFFD866u},
    {.name = "back",
     .kind = RowKind::kAction,
     .label = "[ 返回主设置菜单 ]",
     .activate = [](HostSettings& s, bool&) { back_to_main_page(s); },
     .lit = kGreen},
};

// The names of the two slot rows are also used by the detail box in menu_draw.cpp, so they must be
// changed in both places. The first row has no activate function, so Enter flips the autosave just
// as the arrows do.
constexpr MenuRow kSavePageRows[] = {
    {.name = "auto_save",
     .label = "自动存档",
     .value =
         [](HostSettings& s, MenuRowView& v, bool) {
           v.value = s.config.auto_save_enabled ? "< 开启 (切图自动存) >" : "< 关闭 >";
           v.value_colour = s.config.auto_save_enabled ? kGreen : 0xFFFF8888u;
         },
     .step = [](HostSettings& s, int) { toggle_auto_save(s); },
     .hint = {"Enter/←→:开关自动存档  Esc:返回主菜单", 8, 0xFF88FFAAu}},
    {.name = "auto_slot",
     .label = "读取自动存档",
     .value = [](HostSettings&, MenuRowView& v, bool) { slot_value(v, true); },
     .activate = [](HostSettings& s, bool&) { load_slot(s, true); },
     .hint = {"Enter:立即读取所选存档  Esc:返回主菜单", 8, 0xFF74D8FFu}},
    {.name = "manual_slot",
     .label = "读取手动存档",
     .value = [](HostSettings&, MenuRowView& v, bool) { slot_value(v, false); },
     .activate = [](HostSettings& s, bool&) { load_slot(s, false); },
     .hint = {"Enter:立即读取所选存档  Esc:返回主菜单", 8, 0xFF74D8FFu}},
    {.name = "back",
     .kind = RowKind::kAction,
     .label = "[ 返回主设置菜单 ]",
     .activate = [](HostSettings& s, bool&) { back_to_main_page(s); },
     .lit = kGreen},
};

// The order must match the indices in row_page(): main, assists, saves. Only the assist page has a
// settle function, and only the save page has a hint of its own for an open room.
const RowPage kPages[] = {
    {kMainPageRows, false, nullptr, {"↑↓:选择  ←→:切换  Enter:确认/改键", 9, 0xFFA4BCE4u}, {}},
    {kAssistPageRows, true, settle_assists, {"Enter/←→:切换开关  Esc/取消:返回主菜单", 8, 0xFFA4BCE4u}, {}},
    {kSavePageRows, true, nullptr, {"Enter:返回主设置菜单  Esc/取消:返回", 12, 0xFFA4BCE4u},
     {"联机PvP期间禁用读档 | Esc/取消:返回", 10, 0xFFFFB060u}},
};

// Evaluated at compile time. Each row must be a binding row exactly when its number lies in the
// binding range, and the range must be as long as the action list; otherwise the rows would show
// and rebind the wrong actions.
constexpr bool binding_rows_in_place() {
  for (int i = 0; i < kMainRows; ++i)
    if ((kMainPageRows[i].kind == RowKind::kBinding) != (i >= kFirstBindingRow && i <= kLastBindingRow)) return false;
  return kLastBindingRow - kFirstBindingRow + 1 == kActionCount;
}
// Adding or removing a row without changing its page's count stops the build here.
static_assert(std::size(kMainPageRows) == kMainRows && std::size(kAssistPageRows) == kAssistRows &&
              std::size(kSavePageRows) == kSaveRows);
static_assert(binding_rows_in_place(), "the binding rows are the actions in order");

void step_row(HostSettings& s, int d) {
  const MenuRow* r = find_row(s.menu.page, s.menu.row);
  if (!r) return;
  // Left and Right pick one of the three slots, two keys and the pad, and wrap around: column 0
  // with d = -1 gives 2. No setting changes, so nothing is settled.
  if (r->kind == RowKind::kBinding) {
    s.menu.column = (s.menu.column + d + 3) % 3;
    return;
  }
  if (!r->step) return;
  r->step(s, d);
  // The page is read again after the step, which may have changed it. Stepping the assists row
  // opens the assist page, so settle_assists() already runs on the way in.
  if (void (*settle)(HostSettings&) = row_page(s.menu.page).settle) settle(s);
}

}  // namespace

namespace menus {

// Any unknown page number falls back to the main page, so callers always get a valid table.
const RowPage& row_page(int page) { return kPages[page == kAssistPage ? 1 : page == kSavePage ? 2 : 0]; }

const MenuRow* find_row(int page, int row) {
  const RowPage& p = row_page(page);
  // A row outside the page gives null, and callers must check for it. The sign is tested before
  // the cast, which would turn -1 into a huge index.
  return row >= 0 && static_cast<size_t>(row) < p.rows.size() ? &p.rows[static_cast<size_t>(row)] : nullptr;
}

// The row that opens the text-entry box `mode`.
const MenuRow* entry_row(int32_t mode) {
  // Zero means that no box is open, so it must not be matched against the rows.
  if (mode == 0) return nullptr;
  for (const RowPage& p : kPages)
    for (const MenuRow& r : p.rows)
      if (r.entry == mode) return &r;
  return nullptr;
}

}  // namespace menus

int menu_page_rows(int page) { return static_cast<int>(row_page(page).rows.size()); }

int menu_row_index(int page, std::string_view name) {
  // Names need to be unique only within a page: both sub-pages have a row called "back". An
  // unknown name gives -1, which matches no real row.
  const RowPage& p = row_page(page);
  for (size_t i = 0; i < p.rows.size(); ++i)
    if (p.rows[i].name == name) return static_cast<int>(i);
  return -1;
}

bool is_binding_row(const HostSettings& s) {
  const MenuRow* r = find_row(s.menu.page, s.menu.row);
  // The page is checked as well, because the same row number on another page is an ordinary row.
  return s.menu.page == kMainPage && r && r->kind == RowKind::kBinding;
}

MenuRowView menu_row_view(HostSettings& s, int page, int row) {
  MenuRowView v;
  const MenuRow* r = find_row(page, row);
  // A row number outside the page yields an empty view instead of an error.
  if (!r) return v;
  const bool selected = s.menu.row == row && s.menu.page == page;
  v.label_colour = selected ? kWhite : r->accent ? 0xFFFFE484u : 0xFFD0DCF0u;
  // Set before the switch so that a row's value function can override it.
  v.value_x = 84;
  switch (r->kind) {
    case RowKind::kBinding:
      v.label = s.config.actions[static_cast<size_t>(row - kFirstBindingRow)].label;
      v.binding = true;
      break;
    case RowKind::kAction:
      action_row(v, r->label, selected, r->lit, r->pale);
      // Centres the text on x 120: a width of 80 starts at 80.
      v.value_x = 120 - text_width(v.value) / 2;
      break;
    case RowKind::kSetting:
      v.label = r->label;
      // Called after the table's label is in place, so the function may replace the label as well
      // as fill in the value.
      r->value(s, v, selected);
      // On the sub-pages this replaces any position the row has set. A value 100 wide goes to 92,
      // one 140 wide to 88, and anything wider than 144 starts at 84.
      if (row_page(page).fitted_values) v.value_x = clamp_x(84, 92, v.value);
      break;
  }
  return v;
}

MenuHint menu_row_hint(const HostSettings& s) {
  const RowPage& p = row_page(s.menu.page);
  const MenuRow* r = find_row(s.menu.page, s.menu.row);
  // In a room the row's room hint comes first, then the page's, and only then the ordinary ones.
  // On the save page this hides each row's own hint during a battle, since the page's room hint
  // wins.
  if (in_room() && r && r->room_hint.text) return r->room_hint;
  if (in_room() && p.room_hint.text) return p.room_hint;
  return r && r->hint.text ? r->hint : p.hint;
}

bool is_number_entry(int32_t mode) {
  // A number box is one whose row names an assist field. The address and name rows have none and
  // take free text, and an unknown mode counts as text too.
  const MenuRow* r = entry_row(mode);
  return r && r->field;
}

void activate_menu_row(HostSettings& s, bool& quit) {
  const MenuRow* r = find_row(s.menu.page, s.menu.row);
  if (!r) return;
  // The order decides what Enter does: a binding row starts the key capture, then the row's own
  // action comes first, then the number box for a field, and a step forward is the last resort. A
  // row that has both an action and a field would therefore never open its number box from here.
  if (r->kind == RowKind::kBinding) s.menu.key_capture_active = true;
  else if (r->activate) r->activate(s, quit);
  else if (r->field) open_text_entry(s, r->entry, num(s.assists.options.*r->field));
  else step_row(s, 1);
}

void step_menu_row(HostSettings& s, int d) { step_row(s, d); }

void open_menu_page(HostSettings& s, int page) {
  // There is only one saved position, so this must be called from the main page. Opening one
  // sub-page from another would overwrite the place to return to.
  s.menu.saved_main_row = s.menu.row;
  s.menu.saved_main_scroll = s.menu.scroll;
  s.menu.page = page;
  // Cleared only after the old position has been saved; the new page starts at its top.
  s.menu.row = s.menu.scroll = 0;
}

void back_to_main_page(HostSettings& s) {
  // Relies on open_menu_page() having stored the position, and brings the selection back to the
  // row that led away.
  s.menu.row = s.menu.saved_main_row;
  s.menu.scroll = s.menu.saved_main_scroll;
  s.menu.page = kMainPage;
}

std::string text_entry_title(int32_t mode) {
  const MenuRow* r = entry_row(mode);
  // A mode that no row claims gets a general title, so the box can still be drawn.
  return r ? r->entry_title : "输入数值";
}

void open_text_entry(HostSettings& s, int32_t mode, const std::string& text) {
  // Setting the mode is what opens the box, as the overlay draws it for any value but 0. The
  // starting text is copied into the buffer, so the setting itself is untouched while the player
  // types.
  s.menu.text_edit_mode = mode;
  s.menu.text_edit_buffer = text;
  s.menu.skip_next_text_input = true;
  // SDL's text input belongs to its video subsystem, so it is started only when that is running.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

}  // namespace tovra
