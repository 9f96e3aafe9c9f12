// The two save slots: the game's own save record in the ScratchPad (manual
// slot) and the .autosave file beside the overlay (auto slot).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tovra {

class DojaRuntime;

struct SaveSlotSummary {
  uint8_t valid = 0;
  uint8_t is_auto = 0;
  int64_t save_time = 0;
  int32_t chapter_no = 0;
  int32_t scene = 0;
  int32_t map_no = 0;
  int32_t machi_no = 0;
  int32_t now_hp = 0;
  int32_t max_hp = 0;
  int32_t zenny = 0;
  std::string location_name;
};

// The save slots by number, as the settings menu's load request, the slot
// chooser and the continue from the title give them; none is no request, a
// cancelled choice, or staying on the title.
inline constexpr int32_t kNoSaveSlot = 0, kManualSaveSlot = 1, kAutoSaveSlot = 2;

inline constexpr size_t kAutosaveHeaderSize = 72;
inline constexpr char kAutosaveMagic[9] = "TOVRAS01";

// The save records' checksum (32-bit FNV-1a): the .autosave's payload and
// the manual record it was made beside.
uint32_t fnv1a32(const uint8_t* data, size_t n);

// Fills valid and the seven values from a save record; false for a record
// that is missing, short, or whose HP is not positive.
bool parse_save_summary(const uint8_t* record, size_t length, bool second_game, SaveSlotSummary& out);
bool auto_slot_valid(const DojaRuntime& rt);
bool manual_slot_valid(const DojaRuntime& rt);

SaveSlotSummary read_manual_slot_summary(const DojaRuntime& rt);
SaveSlotSummary read_auto_slot_summary(const DojaRuntime& rt);
// The place name of a summary from the runtime's location lists.
std::string area_label(const DojaRuntime& rt, int32_t scene, int32_t map_no, int32_t machi_no);
// "MM-DD hh:mm" in local time, or "--:--".
std::string format_slot_time(int64_t unix_seconds);

// Writes the captured save record as the .autosave file; false (capture
// emptied, previous file kept) when the capture is not a plausible record or
// the file cannot be written.
bool write_autosave_file(DojaRuntime& rt, const SaveSlotSummary& summary);
// Loads the auto slot from the .autosave file; false (slot empty) when the
// file is missing or fails any check.
bool read_autosave_file(DojaRuntime& rt);
// The same checks over the file's bytes already in memory.
bool read_autosave_bytes(DojaRuntime& rt, const uint8_t* data, size_t size);

}  // namespace tovra
