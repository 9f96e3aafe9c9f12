// First-game program runs that start from a saved game: a new game saved
// through its VOD menu, with chosen words of its record changed, is put in
// the run's cartridge before the program starts, and SELECT on the title
// continues it in the town.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/single/programs/qeb_program.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

namespace {

// Each "frame:key" becomes an --inject-key option.
inline std::vector<std::string> key_options(const std::vector<std::string>& script) {
  std::vector<std::string> keys;
  for (const std::string& k : script) {
    keys.push_back("--inject-key");
    keys.push_back(k);
  }
  return keys;
}

// Writes a big-endian word of the save record, the inverse of saved_word.
inline void set_saved_word(std::string& sav, int32_t word, uint32_t v) {
  const size_t at = 300 + 4 * static_cast<size_t>(word);
  ASSERT_GE(sav.size(), at + 4);
  for (size_t i = 0; i < 4; ++i) sav[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// Record words the runs read or change.
constexpr int32_t kZennyWord = 5;
constexpr int32_t kFragmentWord = 6;
constexpr int32_t kFolderWord = 28;        // folder 0: two slots a word, slot 2k low
constexpr int32_t kChipCountWord = 88;     // pack copies of chip entries, four a word, entry 4i + k in byte k
constexpr int32_t kSkillCountWord = 216;   // copies of skill entries, packed as the chips'
constexpr int32_t kSlotMapWord = 253;      // the twelve skill cells
constexpr int32_t kSkillSetWord = 265;     // the placed skills in their order
constexpr int32_t kTownStateWord = 286;    // town 0's four slot states, one a byte
constexpr int32_t kJackInCountWord = 313;  // jack-in list lengths of towns 4..7, one a byte
constexpr int32_t kSignStateWord = 326;    // net maps 0..7, a nibble each: sign 0's state + 4 * sign 1's
constexpr int32_t kTownWord = 354;
constexpr int32_t kSkillsOpenWord = 357;  // nonzero: the navi status page opens the skills
constexpr int32_t kShopStockWord = 395;   // shop 0's stocks of slots 0..3, one a byte

// The copies of entry e of the table packed from record word `first` on.
inline int32_t saved_count(const std::string& sav, int32_t first, int32_t e) {
  return (saved_word(sav, first + e / 4) >> (8 * (e % 4))) & 255;
}
// The pack copies of chip entry e in a save record.
inline int32_t saved_copies(const std::string& sav, int32_t e) { return saved_count(sav, kChipCountWord, e); }

class QebSavedGame : public QebProgram {
 protected:
  using QebProgram::QebProgram;

  // A new game saved at once: SELECT on the title, SELECT on the opening
  // message, soft key 2 for the VOD menu, UP onto its save entry (the list
  // wraps) and three SELECTs. Made once per build.
  const std::string& new_game_save(const Build& b) {
    static std::map<std::string, std::string> made;
    std::string& sav = made[b.name];
    if (sav.empty()) {
      const Outcome r = run_keys(
          b, 610, false, key_options({"500:20", "520:20", "540:22", "550:17", "570:20", "580:20", "590:20"}));
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_TRUE(tovra::platform::read_file(save_file(r.work, b), sav)) << "the new game was saved";
    }
    return sav;
  }

  // An empty `sav` starts without a save: a new game.
  Outcome run_saved(const Build& b, int frames, const std::string& sav, const std::vector<std::string>& script) {
    if (sav.empty()) return run_keys(b, frames, false, key_options(script));
    return run_keys(b, frames, false, key_options(script), [&](const std::string& work) {
      EXPECT_TRUE(tovra::platform::write_file_atomic(save_file(work, b), sav, false)) << b.name;
    });
  }

  // Runs `script` up to each shot's frame and compares the frame with the
  // expected picture of that name.
  void expect_shots(const Build& b, const std::string& sav, const std::vector<std::string>& script,
                    const std::vector<std::pair<int, const char*>>& shots) {
    for (const auto& [frame, what] : shots) {
      Outcome r = run_saved(b, frame, sav, script);
      ASSERT_EQ(r.code, 0) << what << "\n" << r.err;
      expect_golden(b, what, r.frame);
    }
  }

  // The record the run left on disk.
  static std::string saved(const Outcome& r, const Build& b) {
    std::string sav;
    EXPECT_TRUE(tovra::platform::read_file(save_file(r.work, b), sav)) << "a save file";
    return sav;
  }
};

}  // namespace

#endif
