// The autosave and the two save slots, written once for every game build:
// when an autosave is taken, what goes into it, loading a slot into the
// running game and choosing the slot a continue from the title reads. Each
// build hands its statics and methods over in one SaveSlotBinding
// (assist/<game>/), so the rules here never see which game they run in.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/io/save_slots.h"

namespace tovra {
class DojaRuntime;
}

namespace tovra::assist {

// Where the last accepted safe point stood. Rearmed, the next one only
// records itself and saves nothing.
struct AutosaveBaseline {
  bool rearm = true;
  int32_t last_scene = 0;
  int32_t last_location = -1;
  void rearm_now() { *this = AutosaveBaseline{}; }
};

// One game build's statics (pointers into its globals) and methods. A static
// the game does not have is null and is skipped.
struct SaveSlotBinding {
  const char* build = "";

  int32_t* scene = nullptr;
  int32_t* back_menu = nullptr;
  int32_t* now_bgm = nullptr;
  int32_t* map_bgm = nullptr;
  int32_t* map_no = nullptr;
  int32_t* machi_no = nullptr;
  int32_t* map_x = nullptr;
  int32_t* map_y = nullptr;
  int32_t* now_hp = nullptr;
  int32_t* max_hp = nullptr;
  int32_t* zenny = nullptr;
  int32_t* chapter_no = nullptr;
  int32_t* chapter_state = nullptr;
  int32_t* over_flg = nullptr;
  int32_t* ivent_flg = nullptr;
  int32_t* mes_no = nullptr;
  int32_t* mes_flg = nullptr;
  int32_t* fade_cnt = nullptr;
  int32_t* warp_cnt = nullptr;
  int32_t* warp_wait = nullptr;
  int32_t* wipe_cnt = nullptr;
  int32_t* wipe_mode = nullptr;
  int32_t* machi_wait = nullptr;
  int32_t* menu_sel = nullptr;
  int32_t* sort_key = nullptr;
  // String arrays of the place names: net areas by map_no, towns by machi_no.
  int32_t* net_area_names = nullptr;
  int32_t* town_names = nullptr;
  // The transient statics a slot load clears, in order, with their values.
  std::vector<std::pair<int32_t*, int32_t>> cleared_on_load;

  // The game's methods. town_load is the town picture load (flag 0 the
  // town's data, 1 its picture).
  void (*save)(DojaRuntime& rt, int32_t canvas) = nullptr;
  void (*load)(DojaRuntime& rt, int32_t canvas) = nullptr;
  void (*town_load)(DojaRuntime& rt, int32_t canvas, int32_t town, int32_t flag) = nullptr;
  void (*tip_sort)(DojaRuntime& rt, int32_t canvas) = nullptr;
  void (*item_list_make)(DojaRuntime& rt) = nullptr;
  void (*map_load)(DojaRuntime& rt, int32_t canvas, int32_t map) = nullptr;
  void (*start_chapter_event)(DojaRuntime& rt, int32_t canvas) = nullptr;
  void (*bgm_play)(DojaRuntime& rt, int32_t mode, int32_t n) = nullptr;

  // Process-wide state of the build.
  AutosaveBaseline baseline;
  bool names_captured = false;
  int32_t last_canvas = 0;  // the main loop's canvas, for the settings menu's save
};

// Notices of the slot functions.
inline constexpr const char* kNoticeAutosaveFailed = "自动存档失败: 无法写入存档文件";
inline constexpr const char* kNoticeNoAutosave = "暂无有效的自动存档";
inline constexpr const char* kNoticeNoManualSave = "暂无有效的手动存档";
inline constexpr const char* kNoticeLoadedAutosave = "已读取自动存档";
inline constexpr const char* kNoticeLoadedManualSave = "已读取手动存档";
inline constexpr int32_t kSlotNoticeFrames = 90;

// Whether this frame is a safe point for an autosave.
bool autosave_safe_point(const SaveSlotBinding& b);
// Takes one autosave now if the safe point allows it; true when the
// .autosave file was written. The game's own save is never touched.
bool write_autosave(DojaRuntime& rt, SaveSlotBinding& b, int32_t canvas);
// The per-frame trigger: saves on the first safe frame in a new place.
void autosave_tick(DojaRuntime& rt, SaveSlotBinding& b, int32_t canvas);
// Hands the game's place-name tables to the runtime once they hold a name.
void capture_location_names(DojaRuntime& rt, SaveSlotBinding& b);
// Loads kManualSaveSlot (the game's own save) or kAutoSaveSlot into the
// running game; true when loaded.
bool load_save_slot(DojaRuntime& rt, SaveSlotBinding& b, int32_t canvas, int32_t slot);
// The slot a continue from the title reads (kNoSaveSlot: stay on the title);
// the autosave is armed on return.
int32_t choose_continue_slot(DojaRuntime& rt, SaveSlotBinding& b);
// The frame's share of the slot work: a load the settings menu asked for,
// then the autosave tick. Nothing during an online battle or its self-test.
void autosave_frame_step(DojaRuntime& rt, SaveSlotBinding& b, int32_t canvas);

// The settings menu's "save progress and quit": 0 written, 1 not a safe
// point, 2 the write failed.
enum class ProgressSave { Written = 0, NotSafe = 1, Failed = 2 };
ProgressSave save_progress_now(DojaRuntime& rt, SaveSlotBinding& b);

// The modal chooser between two valid slots (assist/common/chooser.cpp): the
// slot chosen, kNoSaveSlot when cancelled.
int32_t choose_save_slot(DojaRuntime& rt, const SaveSlotSummary& autosave, const SaveSlotSummary& manual);
// The text cut by whole characters, with "..", to fit max_pixels.
std::string fit_text_to_width(const std::string& text, int32_t max_pixels);

}  // namespace tovra::assist
