// The fighter build: taken from the single-player game at the match start,
// sent to the peer, and cleaned before either side's build is applied.
#include <algorithm>
#include <array>
#include <string>

#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "net/lobby_host.h"
#include "pvp/common/run_mode.h"
#include "pvp/qeb/combat_util.h"
#include "pvp/qeb/driver.h"

namespace qeb::QEB_NS::pvp {

namespace {

// Turns the single-player state into a FighterBuild and brings a received one into the same
// limits. extract_local_qeb_build loads the saved game if needed, clamps the statics and takes the
// folder through read_local_folder, with kDefaultFolder as the fallback. sanitize_qeb_build makes
// a new build from the input field by field and checks chips against the loaded table when there
// is one. Both give 100 to 1000 HP, levels within range, 30 folder entries and a name that is
// never empty.
constexpr size_t kNameBytes = tovra::kBuildNameMax;
// 512 is 0x0200, id 2 with code 0, the same as the first entry of kDefaultFolder, so a replaced
// slot still holds an id other than 0.
constexpr int32_t kNoChip = 512;

// The folder used when the player's own cannot be read, id * 256 + code.
constexpr std::array<uint32_t, 30> kDefaultFolder = {
    0x0200, 0x0200, 0x0201, 0x0201, 0x0302, 0x0302, 0x051A, 0x051A, 0x0812, 0x0812,
    0x0912, 0x0A12, 0x120B, 0x120B, 0x191A, 0x191A, 0x2E1A, 0x2E1A, 0x591A, 0x591A,
    0x5F1A, 0x5F1A, 0x651A, 0x6B1A, 0x731A, 0x791A, 0x811A, 0x821A, 0x881A, 0x8A1A};

// Checks the kind as well, so a reference to an array is refused before its fields are read.
bool live_object(DojaRuntime& rt, int32_t ref) {
  return ref > 0 && static_cast<uint64_t>(ref) < rt.object_count() && rt.get(ref).kind == tovra::ObjectKind::Object;
}

// Highest part count the game's data gives each navi part.
int32_t part_limit(int i) {
  if (i <= 4) return 10;
  if (i == 15) return 3;
  if (i == 16 || i == 17) return 4;
  if (i >= 23) return 5;
  // Parts 5 to 14 and 18 to 22 end up here.
  return 1;
}

// The player's folder into `b`; false when no entry could be read.
bool read_local_folder(DojaRuntime& rt, FighterBuild& b) {
  const int32_t folders = sf_app_HvCanvas_folder;
  const int32_t idx = clamp_i(sf_app_HvCanvas_now_fol, 0, 2);
  int32_t folder = entry_or_0(rt, folders, idx);
  // A missing current folder falls back to folder 0; the test below covers both cases.
  if (!live_object(rt, folder)) folder = entry_or_0(rt, folders, 0);
  const int32_t table = sf_app_HvCanvas_tip_tbl;
  if (!live_object(rt, folder) || table <= 0) return false;
  const int32_t ent = Folder_ent(rt, folder);
  if (length_of(rt, ent) < 30) return false;
  bool any = false;
  for (int32_t i = 0; i < 30; ++i) {
    const int32_t index = tovra::games::at(rt, ent, i);
    uint32_t v = kNoChip;
    if (index >= 0 && index < length_of(rt, table)) {
      const auto e = static_cast<uint32_t>(tovra::games::at(rt, table, index));
      // The id sits above the code byte: 0x2E1A is id 46 with code 26. An id of 0 or above 212
      // leaves the slot at kNoChip.
      const uint32_t id = (e >> 8) & 0xFF;
      if (id != 0 && id <= 212) {
        v = e;
        any = true;
      }
    }
    b.folder[static_cast<size_t>(i)] = v;
  }
  // Thirty replaced slots count as no folder. The caller then overwrites everything written to
  // b.folder so far.
  if (!any) return false;
  const int32_t slot = Folder_regu_pos(rt, folder);
  const bool regular = Folder_regu(rt, folder) != 0 && slot >= 0 && slot <= 29;
  b.navi_chip_flag = regular ? 1 : 0;
  b.navi_chip = regular ? slot : 0;
  return true;
}

}  // namespace

FighterBuild extract_local_qeb_build(DojaRuntime& rt, int32_t canvas) {
  // The guard must exist before the flag is changed, since it puts the earlier value back on every
  // way out.
  scope_restore_mute_flag mute(rt);
  rt.suppress_side_effects = 1;
  // Max HP below 1 means no game is loaded yet. If loading does not change that, ValInit with 0
  // fills in the starting values.
  if (sf_app_HvCanvas_max_hp < 1) {
    HvCanvas::ValInit(rt, canvas, 1);
    HvCanvas::Load(rt, canvas, 0);
    if (sf_app_HvCanvas_max_hp < 1) HvCanvas::ValInit(rt, canvas, 0);
  }
  FighterBuild b;
  b.hp = clamp_i(sf_app_HvCanvas_max_hp, 100, 1000);
  b.level[0] = clamp_i(sf_app_HvCanvas_ata_lv, 1, 5);
  b.level[1] = clamp_i(sf_app_HvCanvas_charge_lv, 1, 5);
  b.level[2] = clamp_i(sf_app_Delv_charge_kind, 0, 4);
  const int32_t parts = sf_app_HvCanvas_part_cnt;
  // A shorter or missing array leaves the remaining parts at the build's defaults.
  const int32_t n = std::min(29, length_of(rt, parts));
  for (int32_t i = 0; i < n; ++i)
    b.parts[static_cast<size_t>(i)] = static_cast<int8_t>(clamp_i(tovra::games::at(rt, parts, i), -127, 127));
  if (!read_local_folder(rt, b)) {
    b.folder = kDefaultFolder;
    b.navi_chip_flag = 0;
    b.navi_chip = 0;
  }
  // Unattended runs fight with fixed HP and levels, whatever the saved game holds.
  if (tovra::pvp::auto_bot()) {
    b.hp = 250;
    b.level[0] = 5;
    b.level[1] = 5;
  }
  b.name = tovra::clean_display_name(tovra::get_player_name(), kNameBytes);
  if (b.name.empty()) b.name = "NAVI";
  return b;
}

FighterBuild sanitize_qeb_build(DojaRuntime& rt, const FighterBuild& in) {
  FighterBuild b;
  b.hp = clamp_i(in.hp, 100, 1000);
  b.level[0] = clamp_i(in.level[0], 1, 5);
  b.level[1] = clamp_i(in.level[1], 1, 5);
  b.level[2] = clamp_i(in.level[2], 0, 4);
  b.navi_chip_flag = in.navi_chip_flag != 0 ? 1 : 0;
  // Without the flag the slot is forced to 0, so equal builds do not differ in a meaningless
  // field.
  b.navi_chip = b.navi_chip_flag ? clamp_i(in.navi_chip, 0, 29) : 0;
  for (int i = 0; i < 29; ++i)
    b.parts[static_cast<size_t>(i)] = static_cast<int8_t>(clamp_i(in.parts[static_cast<size_t>(i)], 0, part_limit(i)));
  const int32_t table = sf_app_HvCanvas_tip;
  // Without a loaded table, ids up to 212 pass, the same bound as in read_local_folder.
  const int32_t limit = table > 0 ? tip_count(rt) : 213;
  for (size_t i = 0; i < 30; ++i) {
    const uint32_t e = in.folder[i];
    const int32_t id = static_cast<int32_t>((e >> 8) & 0xFFFF);
    // For example 0x2E1A passes with id 46 and code 26, while 0x2E1B has code 27 and becomes
    // kNoChip. With a table loaded, the id must also have a live object there.
    const bool ok = id != 0 && id < limit && (e & 0xFF) <= 26 && (table <= 0 || live_object(rt, entry_or_0(rt, table, id)));
    b.folder[i] = ok ? (e & 0xFFFFFF) : kNoChip;
  }
  // Without a NUL, find returns npos, the largest size, so the cut falls at kNameBytes.
  std::string name = in.name.substr(0, std::min(in.name.find('\0'), kNameBytes));
  for (char& ch : name)
    if ((ch >= 1 && ch <= 31) || ch == 127) ch = ' ';
  // Whole UTF-8 characters only, wherever the name came from.
  b.name = tovra::clean_display_name(name, kNameBytes);
  if (b.name.empty()) b.name = "NAVI";
  return b;
}

}  // namespace qeb::QEB_NS::pvp
