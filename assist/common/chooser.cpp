// The modal chooser between the two save slots, drawn in overlay units over
// the frozen game picture; the host runs its loop (host/shell/modal_choice.h).
#include "assist/common/autosave.h"
#include "host/present/overlay.h"
#include "host/shell/modal_choice.h"

namespace tovra::assist {

namespace {

struct Chooser : ModalChoice {
  int32_t selection = kAutoSaveSlot;  // the slot whose panel is lit
  bool chosen = false;
  int32_t result = kNoSaveSlot;
  const SaveSlotSummary* autosave = nullptr;
  const SaveSlotSummary* manual = nullptr;

  void decide(int32_t r) {
    chosen = true;
    result = r;
  }
  // Up and down both move to the other panel.
  void step(Step s) override {
    if (s == Step::Choose) decide(selection);
    else if (s == Step::Cancel) decide(kNoSaveSlot);
    else selection = selection == kAutoSaveSlot ? kManualSaveSlot : kAutoSaveSlot;
  }
  bool point(int32_t x, int32_t y) override;
  bool decided() const override { return chosen; }
  void draw() override;
};

void draw_panel(const Chooser& c, int32_t y, const SaveSlotSummary& s, bool is_auto) {
  const bool selected = c.selection == (is_auto ? kAutoSaveSlot : kManualSaveSlot);
  const uint32_t fill = !selected ? 0xFF0D162Au : is_auto ? 0xFF163256u : 0xFF282B4Eu;
  const uint32_t line = !selected ? 0xFF344A74u : is_auto ? 0xFF68D8FFu : 0xFFFFD866u;
  overlay_fill_rect(12, y, 216, 64, fill);
  overlay_draw_rect(12, y, 216, 64, line);
  if (selected) overlay_draw_rect(13, y + 1, 214, 62, line);
  overlay_draw_text(std::string(selected ? "▶ " : "  ") + (is_auto ? "自动存档 (AUTO)" : "手动存档 (MANUAL)"), 18,
                    y + 17, is_auto ? 0xFF74D8FFu : 0xFFFFD874u, true);
  // Exactly one panel is the newest; the autosave wins a tie.
  const bool newest = is_auto ? c.autosave->save_time >= c.manual->save_time
                              : c.manual->save_time > c.autosave->save_time;
  if (newest) overlay_draw_text("[最新]", 220 - text_width("[最新]"), y + 17, 0xFF88FFAAu, true);
  overlay_draw_text(fit_text_to_width("第" + std::to_string(s.chapter_no) + "章  " + s.location_name, 202), 20,
                    y + 37, 0xFFEBF2FFu, true);
  overlay_draw_text("HP " + std::to_string(s.now_hp) + "/" + std::to_string(s.max_hp) + "   " +
                        format_slot_time(s.save_time),
                    20, y + 55, 0xFFAEC4E4u, true);
}

// The slot whose panel a point of the picture falls on.
int32_t panel_at(int32_t x, int32_t y) {
  if (x < 12 || x > 227) return kNoSaveSlot;
  if (y >= 48 && y <= 111) return kAutoSaveSlot;
  if (y >= 118 && y <= 181) return kManualSaveSlot;
  return kNoSaveSlot;
}

void Chooser::draw() {
  const Chooser& c = *this;
  overlay_fill_rect(0, 0, 240, 240, 0xCC060A16u);
  overlay_fill_rect(6, 18, 228, 204, 0xF4101A32u);
  overlay_draw_rect(6, 18, 228, 204, 0xFF5A8AE0u);
  overlay_fill_rect(8, 20, 224, 20, 0xFF1A2D54u);
  overlay_draw_rect(8, 20, 224, 20, 0xFF4F78C8u);
  overlay_draw_centred_text("选择要读取的存档", 34, 0xFFFFFFFFu);
  draw_panel(c, 48, *c.autosave, true);
  draw_panel(c, 118, *c.manual, false);
  overlay_draw_centred_text("↑↓:选择  确认:读档  取消:返回标题", 198, 0xFF88EEFFu);
  overlay_draw_centred_text("自动档与手动档独立存储，互不覆盖", 214, 0xFF889CC0u);
}

bool Chooser::point(int32_t x, int32_t y) {
  const int32_t r = panel_at(x, y);
  if (r != kNoSaveSlot) decide(r);
  return r != kNoSaveSlot;
}

}  // namespace

std::string fit_text_to_width(const std::string& text, int32_t max_pixels) {
  if (text_width(text) <= max_pixels) return text;
  std::string t = text;
  while (text_width(t + "..") > max_pixels && t.size() > 3) {
    // Drop the last whole character: its continuation bytes, then its lead.
    size_t n = t.size() - 1;
    while (n > 0 && (static_cast<uint8_t>(t[n]) & 0xC0) == 0x80) --n;
    t.resize(n);
  }
  return t + "..";
}

int32_t choose_save_slot(DojaRuntime& rt, const SaveSlotSummary& autosave, const SaveSlotSummary& manual) {
  if (!modal_choice_shown(rt)) return kManualSaveSlot;
  Chooser c;
  c.autosave = &autosave;
  c.manual = &manual;
  c.selection = autosave.save_time < manual.save_time ? kManualSaveSlot : kAutoSaveSlot;
  run_modal_choice(rt, c);
  return c.result;
}

}  // namespace tovra::assist
