// The settings menu drawn over the picture: its title, the rows of the open
// page, the scroll bar, the text-entry box and the key-capture box, and the
// footer lines.
#include <algorithm>
#include <string>

#include "host/config/host_settings.h"
#include "host/links/wiring.h"
#include "host/menus/menu_draw.h"
#include "host/menus/menu_rows.h"
#include "host/present/overlay.h"
#include "net/pvp_session.h"
#include "runtime/doja_runtime.h"
#include "runtime/io/save_slots.h"

namespace tovra {

namespace {

// Paints the settings menu from back to front: background, title, column heads, the visible rows,
// the scroll bar and the footer, with the text-entry or key-capture box last so that it covers
// them. The page, selection, scroll position and open box are read from the menu state in
// host_settings(), which the drawing leaves unchanged. Row texts, colours and positions come from
// menu_row_view() and the hint from menu_row_hint(), so a new setting normally needs no change
// here. The save page adds a box with the details of the selected slot.
bool in_room() { return battle_session_active(); }

std::string num(int64_t v) { return std::to_string(v); }

void text(const std::string& t, int32_t x, int32_t y, uint32_t colour) { overlay_draw_text(t, x, y, colour, true); }

void centred(const std::string& t, int32_t y, uint32_t colour) { overlay_draw_centred_text(t, y, colour); }

}  // namespace

namespace {

// Fills the space under the save page's four rows: the last of them ends at 40 + 17 * 3 + 16 =
// 107, and the box starts at 114. A fifth row would run into it.
void draw_save_detail(HostSettings& st) {
  overlay_fill_rect(6, 114, 224, 76, 0xCC0D1628u);
  overlay_draw_rect(6, 114, 224, 76, 0xFF3E5E98u);
  // The rows are found by name, so they can be reordered freely, but renaming one in the table
  // needs the same change here.
  const int auto_row = menu_row_index(kSavePage, "auto_slot");
  const bool is_auto = st.menu.row == auto_row;
  if (!is_auto && st.menu.row != menu_row_index(kSavePage, "manual_slot")) {
    text("双槽独立存档说明:", 12, 134, 0xFF74D8FFu);
    text("场景/地图切换时自动存入独立自动槽位", 12, 152, 0xFFD0DCF0u);
    text("不会覆盖手动存档，普通战后不自动保存", 12, 170, 0xFFA4BCE4u);
    return;
  }
  // Both slots are read even though one is shown, because the newest mark compares them. Without a
  // running game both summaries keep their defaults.
  SaveSlotSummary autos, manual;
  if (const DojaRuntime* rt = DojaRuntime::current()) {
    autos = read_auto_slot_summary(*rt);
    manual = read_manual_slot_summary(*rt);
  }
  const SaveSlotSummary& slot = is_auto ? autos : manual;
  const SaveSlotSummary& other = is_auto ? manual : autos;
  text(is_auto ? "自动存档 (切图自动记录)" : "手动存档 (菜单手动保存)", 12, 129, is_auto ? 0xFF74D8FFu : 0xFFFFD874u);
  // Both slots must be valid, and a tie goes to the autosave, so the mark never appears on both.
  // With equal times it shows on the automatic slot and not on the manual one.
  const bool newest = autos.valid && manual.valid && slot.save_time > 0 &&
                      (other.save_time < slot.save_time || (other.save_time == slot.save_time && is_auto));
  if (newest) text("[最新]", 224 - text_width("[最新]"), 129, 0xFF88FFAAu);
  if (slot.valid) {
    // Text starting at x 12 and cut to 212 pixels ends at 224 at the latest, inside the box's
    // right edge at 230.
    text(fit_text_ellipsis("进度: 第" + num(slot.chapter_no) + "章  " + slot.location_name, 212), 12, 147,
         0xFFE8F0FFu);
    text("HP: " + num(slot.now_hp) + "/" + num(slot.max_hp) + "   Zenny: " + num(slot.zenny) + "Z", 12, 165,
         0xFFB8D4F8u);
    text("保存时间: " + format_slot_time(slot.save_time), 12, 183, 0xFF90A8C8u);
  } else {
    text("状态: 尚未创建存档", 12, 152, 0xFF98A8C0u);
    text(is_auto ? "开启自动存档并在场景切换时自动记录" : "请在游戏中打开VOD菜单手动存档", 12, 170, 0xFF788CA8u);
  }
}

}  // namespace

void draw_settings_menu() {
  HostSettings& st = host_settings();
  const bool room = in_room();
  const int page = st.menu.page;
  const int rows = menu_page_rows(page);
  overlay_fill_rect(0, 0, 240, 240, room ? 0xB8080C18u : 0xDC080C18u);
  overlay_fill_rect(4, 4, 232, 18, room ? 0xFF14362Au : 0xFF1A284Au);
  overlay_draw_rect(4, 4, 232, 18, room ? 0xFF4CC88Au : 0xFF4F78C8u);
  std::string title;
  // The two sub-pages are tested before the room, so the room titles appear on the main page only.
  if (page == kAssistPage) title = room ? "减负设置 (联机PvP期间自动禁用)" : "减负与作弊设置 (Enter手输 / ←→切)";
  else if (page == kSavePage) title = "存档管理 — 自动存档与手动存档";
  else if (room) title = get_pvp_session().started ? "联机菜单 — 对战后台运行中 (F1关闭)" : "联机菜单 — 房间等待中 (F1关闭)";
  else title = "联机对战与模拟器设置 (F1 / Esc)";
  centred(title, 17, 0xFFFFFFFFu);

  // The heads follow the selected row: on the main page they change to the key columns as soon as
  // the selection reaches a binding row.
  const bool binding_selected = is_binding_row(st);
  if (binding_selected) {
    text("动作", 8, 34, 0xFF8EB0E8u);
    text("键位1", 80, 34, 0xFF8EB0E8u);
    text("键位2", 136, 34, 0xFF8EB0E8u);
    text("手柄", 192, 34, 0xFF8EB0E8u);
  } else if (page == kMainPage) {
    text("功能选项", 8, 34, 0xFF8EB0E8u);
    text("当前设置 (Enter / ←→)", 84, 34, 0xFF8EB0E8u);
  } else if (page == kAssistPage) {
    text("减负项目", 8, 34, 0xFF8EB0E8u);
    text("当前倍率/状态 (Enter手输)", 84, 34, 0xFF8EB0E8u);
  } else {
    text("存档项目", 8, 34, 0xFF8EB0E8u);
    text("状态 / 位置", 84, 34, 0xFF8EB0E8u);
  }
  overlay_fill_rect(6, 37, 228, 1, 0xFF324672u);

  // Ends at the window's height or at the page's last row, whichever comes first, so short pages
  // leave the rest blank.
  for (int g = 0; g < kMenuVisibleRows && st.menu.scroll + g < rows; ++g) {
    const int row = st.menu.scroll + g;
    const int32_t y0 = 40 + 17 * g, ty = y0 + 12;
    const bool selected = row == st.menu.row;
    if (selected) {
      overlay_fill_rect(5, y0, 226, 16, 0xFF223A6Au);
      overlay_draw_rect(5, y0, 226, 16, 0xFF5A8AE0u);
    }
    const MenuRowView v = menu_row_view(st, page, row);
    // A centred row carries its text in the value and has no label to draw.
    if (!v.centred) text(v.label, 8, ty, v.label_colour);
    if (v.binding) {
      // The index stays inside the action list because menu_rows.cpp checks at compile time that
      // the binding rows are consecutive and as many as the actions.
      const KeyAction& a = st.config.actions[static_cast<size_t>(row - kFirstBindingRow)];
      const std::string cells[3] = {key_short_name(a.key1), key_short_name(a.key2), pad_short_name(a.pad)};
      static const int32_t kX[3] = {74, 130, 186}, kW[3] = {52, 52, 42};
      for (int c = 0; c < 3; ++c) {
        const bool lit = selected && st.menu.column == c;
        if (lit) {
          overlay_fill_rect(kX[c], y0 + 1, kW[c], 14, 0xFF345898u);
          overlay_draw_rect(kX[c], y0 + 1, kW[c], 14, 0xFFFFD24Cu);
        }
        const uint32_t colour = lit ? 0xFFFFEC88u : cells[c] == "---" ? 0xFF687898u : 0xFFE8F0FFu;
        text(cells[c], kX[c] + (kW[c] - text_width(cells[c])) / 2, ty, colour);
      }
    } else {
      text(v.value, v.value_x, ty, v.value_colour);
    }
  }
  if (page == kSavePage) draw_save_detail(st);
  if (rows > kMenuVisibleRows) {
    overlay_fill_rect(233, 40, 3, 153, 0xFF182238u);
    // The thumb's length is the visible share of the track. With twice as many rows as fit it is
    // 153 / 2 = 76 long, and at the last scroll position it starts at 40 + 77 = 117 and ends at
    // 193, exactly where the track does.
    const int32_t T = 153 * kMenuVisibleRows / rows;
    overlay_fill_rect(233, 40 + (153 - T) * st.menu.scroll / std::max(rows - kMenuVisibleRows, 1), 3, T,
                      0xFF6894E0u);
  }
  overlay_fill_rect(6, 196, 228, 1, 0xFF324672u);
  const MenuHint f = menu_row_hint(st);
  text(f.text, f.x, 211, f.colour);
  if (page == kMainPage) text("F3帧 F4汉 F5字 F6辅 F7炮 F8遇 F11全屏", 3, 227, 0xFF849AC0u);
  else if (page == kAssistPage) text("联机PvP自动禁用 | F6总开关 F7炮 F8遇敌", 4, 227, 0xFF849AC0u);
  else text("自动档与手动档独立存储，互不覆盖", 16, 227, 0xFF849AC0u);

  if (st.menu.text_edit_mode != 0) {
    overlay_fill_rect(8, 62, 224, 106, 0xF60C162Cu);
    overlay_draw_rect(8, 62, 224, 106, 0xFF68B8FFu);
    centred(text_entry_title(st.menu.text_edit_mode), 82, 0xFFFFE070u);
    overlay_fill_rect(16, 94, 208, 24, 0xFF060B18u);
    overlay_draw_rect(16, 94, 208, 24, 0xFF88D8FFu);
    // Characters are dropped from the front of this copy until it fits, so the end being typed and
    // its cursor mark stay in view while the buffer itself keeps the whole text.
    std::string shown = st.menu.text_edit_buffer + "_";
    while (text_width(shown) >= 199 && shown.size() >= 3) shown.erase(0, 1);
    text(shown, 22, 111, 0xFFFFFFFFu);
    centred(is_number_entry(st.menu.text_edit_mode) ? "请直接输入数字 (支持 Ctrl+V 粘贴)" : "支持直接打字或 Ctrl+V 粘贴剪贴板", 136,
            0xFF88CCFFu);
    centred("Enter:保存  Bksp:退格  Esc:取消", 155, 0xFFA0B8E0u);
  }
  // The selected row must be a binding row as well, since the label below is looked up in the
  // action list by the row's number.
  if (st.menu.key_capture_active && binding_selected) {
    overlay_fill_rect(12, 72, 216, 86, 0xF4101830u);
    overlay_draw_rect(12, 72, 216, 86, 0xFFFFD24Cu);
    centred(std::string("正在设置: ") + st.config.actions[static_cast<size_t>(st.menu.row - kFirstBindingRow)].label, 95,
            0xFFFFE070u);
    centred("请按下键盘按键或手柄按钮...", 118, 0xFFFFFFFFu);
    centred("Esc:取消   Backspace:清空槽位", 142, 0xFFA0B8E0u);
  }
}

}  // namespace tovra
