// The ScratchPad image: layout rules and the .sav overlay.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovra {

class DojaRuntime;

// Where the application's argument ("10000" / "10001") sits in the data area.
inline constexpr uint64_t kAppArgOffset = 0x64400;

// The header some .sp files carry before the data area; such a file's size
// leaves exactly this much over a whole hundred.
inline constexpr uint64_t kScratchpadHeaderBytes = 64;
// kScratchpadHeaderBytes when the image carries the header, else 0.
inline constexpr uint64_t scratchpad_data_offset(uint64_t image_size) {
  return image_size % 100 == kScratchpadHeaderBytes ? kScratchpadHeaderBytes : 0;
}

// Where a game keeps its own save record in the data area.
struct SaveRecordPlace {
  uint64_t offset;
  uint64_t length;
};
inline constexpr SaveRecordPlace kFirstGameSaveRecord{300, 1748};
inline constexpr SaveRecordPlace kSecondGameSaveRecord{400, 2192};
inline constexpr SaveRecordPlace save_record_place(bool second_game) {
  return second_game ? kSecondGameSaveRecord : kFirstGameSaveRecord;
}
// The second game's image carries "10001" as its application argument; an
// image without it belongs to the second game when its path names it.
bool is_second_game_image(const std::vector<uint8_t>& image, uint64_t data_offset, const std::string& sp_path);
// Lays the bytes of a .sav file over the image at the data offset when they
// fit in the data area; otherwise leaves the image unchanged.
void apply_sav_overlay(DojaRuntime& rt, const uint8_t* sav, size_t size);
// Removes the temporary copies of the save at `sav_path` that a write killed
// before its rename left behind, keeping those of processes still running.
void remove_stale_sav_copies(const std::string& sav_path);
// Derives the data offset from the image, the game from `second_game` when
// given (the build a program was compiled for) or else from the image and the
// ScratchPad path, and the save record's place from the game.
void configure_scratchpad(DojaRuntime& rt, std::optional<bool> second_game = std::nullopt);

// The first ScratchPad read of the run that asked for bytes past the end of
// the data area (a cut-off .sp reads short); `seen` false when none did.
struct ShortScratchpadRead {
  bool seen = false;
  uint64_t pos = 0, length = 0, area = 0;
};
const ShortScratchpadRead& first_short_scratchpad_read();
void note_short_scratchpad_read(uint64_t pos, uint64_t length, uint64_t area);

// A .sav shorter than the data area is laid over as far as it reaches; the
// first write of the overlay replaces it whole, so before that write the
// file the start found is kept aside as <sav>.short (numbered when taken).
// keep_short_sav_aside is false (errno says why) when it cannot be moved,
// and true when there is nothing to keep or it was kept.
void note_short_sav_at_start(const std::string& sav_path);
bool keep_short_sav_aside(const std::string& sav_path);

// How many times this run's game wrote its save record into the ScratchPad.
uint64_t save_record_write_count();
void note_save_record_write();

// Says once per path on standard error that a file the run saves into
// (`what`: "save file", "settings file") cannot be written, with the path and
// the system's reason.
// How long the window says that the .sav could not be written.
inline constexpr int32_t kSaveFailedNoticeFrames = 180;
void report_unwritable_save(const std::string& path, int error, const char* what = "save file");

}  // namespace tovra
