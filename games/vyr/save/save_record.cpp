/*
 * Converts the game's progress to and from a flat array of ints through one table of groups, each
 * with a function that works in both directions. pack starts from a zeroed record and runs the
 * groups with store true; unpack runs the same functions with store false, so the statics are
 * overwritten from the record. Three helpers do most of the moving: one for a field of bits, one
 * for a whole int and one for a row of ints. The positions are the stored format, so moving one
 * changes the meaning of records already saved.
 */
#include "games/vyr/save/save_record.h"

#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"

namespace vyr::VYR_NS::save_record {

using namespace data;

namespace {

// A value of `bits` width at `shift` of a packed int: added in when storing
// (masked, so that a value too wide cannot spill into its neighbours), taken
// out masked when applying.
void bits(Record& r, int32_t i, int32_t shift, int32_t width, int32_t& v, bool store) {
  // The width must stay below 32 for this shift; the groups use 1 to 8. Fields come back unsigned,
  // so a -1 stored in 8 bits returns as 255. Storing only ORs bits in, which is why the target
  // bits have to be 0 beforehand.
  const uint32_t mask = (uint32_t{1} << width) - 1;
  if (store)
    r[i] = static_cast<int32_t>(static_cast<uint32_t>(r[i]) | ((static_cast<uint32_t>(v) & mask) << shift));
  else
    v = static_cast<int32_t>((static_cast<uint32_t>(r[i]) >> shift) & mask);
}
// Carries all 32 bits, sign included, so values such as a now_bgm of -1 survive.
void plain(Record& r, int32_t i, int32_t& v, bool store) {
  if (store)
    r[i] = v;
  else
    v = r[i];
}
void run(DojaRuntime& rt, Record& r, int32_t first, int32_t array, int32_t n, bool store) {
  for (int32_t k = 0; k < n; ++k) plain(r, first + k, at(rt, array, k), store);
}
int32_t folder(DojaRuntime& rt, int32_t f) { return at(rt, sf_app_HvCanvas_folder, f); }

// first and last only describe a group. pack and unpack do not consult them, and the positions in
// use are written in each function, so both have to change together.
const Group kGroups[] = {
    {"player", 0, 11,
     [](DojaRuntime&, Record& r, bool s) {
       // The index in this list is the position in the record. max_hp has to stay at 3, where Load
       // looks for an empty save.
       int32_t* const v[] = {&sf_app_HvCanvas_map_no, &sf_app_HvCanvas_map_x,   &sf_app_HvCanvas_map_y,
                             &sf_app_HvCanvas_max_hp, &sf_app_HvCanvas_now_hp,  &sf_app_HvCanvas_zenny,
                             &sf_app_HvCanvas_piece_cnt, &sf_app_HvCanvas_gi4_cnt, &sf_app_HvCanvas_fol_no,
                             &sf_app_HvCanvas_folder_cnt, &sf_app_HvCanvas_gi5_cnt, &sf_app_HvCanvas_pack_cnt};
       for (int32_t i = 0; i < 12; ++i) plain(r, i, *v[i], s);
     }},
    {"chip classes", 12, 14,
     [](DojaRuntime& rt, Record& r, bool s) {
       const int32_t c = sf_app_HvCanvas_lib_cnt;
       plain(r, 12, at(rt, c, 0), s);
       plain(r, 13, at(rt, c, 1), s);
       if (s) {
         // Two counts share one int: 5 and 7 give 5 * 256 + 7 = 1287, which splits back into 5 and
         // 7. The second has to stay within 0 to 255 or it would add to the first.
         r[14] = at(rt, c, 2) * 256 + at(rt, c, 3);
       } else {
         at(rt, c, 2) = r[14] >> 8;
         at(rt, c, 3) = r[14] & 255;
       }
     }},
    {"scene", 16, 16, [](DojaRuntime&, Record& r, bool s) { plain(r, 16, sf_app_HvCanvas_back_menu, s); }},
    {"melody and item rows", 18, 19,
     [](DojaRuntime&, Record& r, bool s) {
       plain(r, 18, sf_app_HvCanvas_now_bgm, s);
       plain(r, 19, sf_app_HvCanvas_item_num, s);
     }},
    {"collection flags", 21, 29,
     [](DojaRuntime& rt, Record& r, bool s) {
       // Flag 70 is 32 * 2 + 6, so it is bit 6 of int 23.
       for (int32_t i = 0; i < 9; ++i)
         for (int32_t j = 0; j < 32; ++j) bits(r, 21 + i, j, 1, at(rt, sf_app_HvCanvas_lib_flg, 32 * i + j), s);
     }},
    {"folders", 30, 89,
     [](DojaRuntime& rt, Record& r, bool s) {
       // Fifteen ints per folder, two slots in each: i = 17 is folder 1 with k = 4, so int 47
       // holds its slots 4 and 5.
       for (int32_t i = 0; i < 60; ++i) {
         const int32_t slots = Folder_tip_ent(rt, folder(rt, i / 15));
         const int32_t k = 2 * (i % 15);
         if (s) {
           r[30 + i] = at(rt, slots, k) + (at(rt, slots, k + 1) << 16);
         } else {
           // The even slot comes back as 0 to 65535, while the odd one is shifted down with its
           // sign.
           at(rt, slots, k) = r[30 + i] & 0xFFFF;
           at(rt, slots, k + 1) = r[30 + i] >> 16;
         }
       }
     }},
    {"pack counts", 90, 236,
     [](DojaRuntime& rt, Record& r, bool s) {
       // Four counts per int, covering entries 0 to 587 of tip_list.
       for (int32_t i = 0; i < 147; ++i)
         for (int32_t k = 0; k < 4; ++k) {
           int32_t& e = at(rt, sf_app_HvCanvas_tip_list, 4 * i + k);
           // A local copy, because bits needs an int to read or write and the count is only part
           // of the entry.
           int32_t count = (e >> 16) & 255;
           bits(r, 90 + i, 8 * k, 8, count, s);
           // Replaces the count and keeps the low 16 bits, which are not in the record and so must
           // already be present when it is applied.
           if (!s) e = (e & 0xFFFF) + count * 65536;
         }
     }},
    {"items", 237, 267, [](DojaRuntime& rt, Record& r, bool s) { run(rt, r, 237, sf_app_HvCanvas_skill_cnt, 31, s); }},
    {"skill cells", 268, 279, [](DojaRuntime& rt, Record& r, bool s) { run(rt, r, 268, sf_app_HvCanvas_skill_cell, 12, s); }},
    {"skills installed", 280, 291,
     [](DojaRuntime& rt, Record& r, bool s) { run(rt, r, 280, sf_app_HvCanvas_skill_list, 12, s); }},
    {"skill counts", 298, 300,
     [](DojaRuntime&, Record& r, bool s) {
       plain(r, 298, sf_app_HvCanvas_skill_num, s);
       plain(r, 299, sf_app_HvCanvas_slot_used, s);
       plain(r, 300, sf_app_HvCanvas_gi7_cnt, s);
     }},
    {"area states", 301, 323,
     [](DojaRuntime& rt, Record& r, bool s) {
       for (int32_t i = 0; i < 23; ++i)
         for (int32_t k = 0; k < 4; ++k) bits(r, 301 + i, 8 * k, 8, at(rt, sf_app_HvCanvas_chap_map, i, k), s);
     }},
    {"town states", 324, 335,
     [](DojaRuntime& rt, Record& r, bool s) {
       for (int32_t i = 0; i < 6; ++i)
         for (int32_t k = 0; k < 4; ++k) {
           bits(r, 324 + i, 8 * k, 8, at(rt, sf_app_HvCanvas_machi_a, 4 * i + k), s);
           bits(r, 330 + i, 8 * k, 8, at(rt, sf_app_HvCanvas_machi_b, 4 * i + k), s);
         }
     }},
    {"map objects", 336, 357,
     [](DojaRuntime& rt, Record& r, bool s) {
       // Sixteen 2-bit values per int, from four rows of four. i = 3 and j = 6 is row 13, column
       // 2, at shift 12 of int 339.
       for (int32_t i = 0; i < 22; ++i)
         for (int32_t j = 0; j < 16; ++j) bits(r, 336 + i, 2 * j, 2, at(rt, sf_app_HvCanvas_map_tbl, 4 * i + j / 4, j % 4), s);
     }},
    {"map events", 358, 441,
     [](DojaRuntime& rt, Record& r, bool s) {
       // Ten values of 0 to 7 fill 30 bits, and the top two bits stay 0.
       for (int32_t i = 0; i < 84; ++i)
         for (int32_t k = 0; k < 10; ++k) bits(r, 358 + i, 3 * k, 3, at(rt, sf_app_HvCanvas_map_flg, i, k), s);
     }},
    {"story", 442, 457,
     [](DojaRuntime& rt, Record& r, bool s) {
       plain(r, 442, sf_app_HvCanvas_quest_st, s);
       plain(r, 443, sf_app_HvCanvas_machi_no, s);
       plain(r, 444, sf_app_HvCanvas_episode_no, s);
       plain(r, 445, sf_app_HvCanvas_upd_st, s);
       plain(r, 446, sf_app_HvCanvas_story_flg, s);
       for (int32_t k = 0; k < 4; ++k) bits(r, 447, 8 * k, 8, at(rt, sf_app_HvCanvas_scen_st, k), s);
       plain(r, 448, sf_app_HvCanvas_scenario_no, s);
       plain(r, 449, sf_app_HvCanvas_quest_no, s);
       plain(r, 450, sf_app_HvCanvas_quest_cnt, s);
       run(rt, r, 451, sf_app_HvCanvas_quest_b, 7, s);
     }},
    {"event battles", 462, 481,
     [](DojaRuntime& rt, Record& r, bool s) {
       // Ten values per row: i = 13 is row 1, column 3, in int 475. The eleventh column that
       // ValInit clears is not carried.
       for (int32_t i = 0; i < 20; ++i) plain(r, 462 + i, at(rt, sf_app_HvCanvas_teki_tbl, i / 10, i % 10), s);
     }},
    {"walk values and classes", 482, 483,
     [](DojaRuntime& rt, Record& r, bool s) {
       // Twelve values of 0 to 3 in int 482, then six of 0 to 15 in int 483; anything larger loses
       // its high bits when stored.
       for (int32_t j = 0; j < 12; ++j) bits(r, 482, 2 * j, 2, at(rt, sf_app_HvCanvas_evt_cnt, j), s);
       for (int32_t k = 0; k < 6; ++k) bits(r, 483, 4 * k, 4, sys(rt, 58 + k), s);
     }},
    {"shop stock", 484, 510,
     [](DojaRuntime& rt, Record& r, bool s) {
       for (int32_t i = 0; i < 9; ++i)
         for (sf_app_HvCanvas_cnt_i = 0; sf_app_HvCanvas_cnt_i < 3; ++sf_app_HvCanvas_cnt_i) {
           const int32_t j = sf_app_HvCanvas_cnt_i;
           for (int32_t k = 0; k < 4; ++k) bits(r, 484 + 3 * i + j, 8 * k, 8, at(rt, sf_app_HvCanvas_shop_stock, i, 4 * j + k), s);
         }
     }},
    {"regular chips", 511, 514,
     [](DojaRuntime& rt, Record& r, bool s) {
       // Folders 0 to 2 only. Each has an int of its own for the number, while the three flags
       // share int 514 as bits 0 to 2.
       for (int32_t f = 0; f < 3; ++f) {
         plain(r, 511 + f, Folder_reg_no(rt, folder(rt, f)), s);
         bits(r, 514, f, 1, Folder_reg_flg(rt, folder(rt, f)), s);
       }
     }},
    {"flags and counters", 515, 547,
     [](DojaRuntime& rt, Record& r, bool s) {
       run(rt, r, 515, sf_app_HvCanvas_quest_a, 2, s);
       run(rt, r, 517, sf_app_HvCanvas_skill_used, 12, s);
       run(rt, r, 529, sf_app_HvCanvas_soul_get, 6, s);
       plain(r, 535, sf_app_HvCanvas_gi8_cnt, s);
       plain(r, 536, sf_app_HvCanvas_play_sec, s);
       plain(r, 537, sf_app_HvCanvas_cus_flg, s);
       // Ends at int 547, the last of the record; another field after it needs a larger kInts.
       run(rt, r, 538, sf_app_HvCanvas_pl_prm, 10, s);
     }},
};

}  // namespace

const Group* groups(int32_t& count) {
  count = static_cast<int32_t>(sizeof kGroups / sizeof kGroups[0]);
  return kGroups;
}

Record pack(DojaRuntime& rt) {
  // The zeroes are required: bits ORs into them, and the ints between groups, such as 292 to 297,
  // are written by nothing else.
  Record r{};
  for (const Group& g : kGroups) g.move(rt, r, true);
  return r;
}

void unpack(DojaRuntime& rt, const Record& r) {
  // The group functions take a record they may change, so the constant one is copied, although
  // with store false they only read it.
  Record copy = r;
  for (const Group& g : kGroups) g.move(rt, copy, false);
}

}  // namespace vyr::VYR_NS::save_record
