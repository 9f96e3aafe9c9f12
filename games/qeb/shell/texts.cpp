/*
 * Holds the game's fixed texts as Japanese and English arrays and hands out the one that fits the
 * build. Each accessor returns a Table, a pointer to static rows plus their count, and nothing is
 * put on the game's heap here; string_table in statics_init.cpp turns the rows into String
 * objects. A row's index is its meaning to the callers, so rows must not be reordered, and a null
 * row keeps its number without having a text. The assertions at the end fix the row counts of both
 * languages.
 */
#include "games/qeb/shell/texts.h"

namespace qeb::QEB_NS::texts {

namespace {

// N is deduced from the array's type, so the count always matches the rows. The parameter must
// stay a reference to an array: a plain pointer would lose the length. The Table keeps the
// address, so the rows must have static lifetime.
template <size_t N>
constexpr Table table(const char* const (&rows)[N]) {
  return Table{rows, N};
}

// ---- boot and download texts of the canvas ----

const char* const kBootJp[] = {
    "VOD Operating System",
    "DELVARO.QUN starting now...",
    nullptr,
    "Connecting...",
    "Done.",
    "初回データダウンロード：",
    "データ展開中...",
    "delvaro.dat:",
    "chip.dat   :",
    "navi.dat   :",
    "folder.dat :",
    "ERROR!",
    nullptr,
    nullptr,
    "Press any key.",
    "ネットワーク接続に失敗しました。",
    "再接続しますか？",
    "                   YES        NO",
    ">>",
    "Don't press power key.",
    "終了します。",
};
// Row for row the partner of kBootJp, with nulls at 2, 12 and 13 in both. The run of spaces in row
// 17 sets where YES and NO appear and is the same in both languages, so trimming it would move the
// two words.
const char* const kBootEn[] = {
    "VOD Operating System",
    "SORVENT.QUN starting now...",
    nullptr,
    "Connecting...",
    "Done.",
    "Initial download:",
    "Loading data...",
    "sorvent.dat:",
    "chip.dat:",
    "navi.dat:",
    "folder.dat:",
    "ERROR!",
    nullptr,
    nullptr,
    "Press any key.",
    "Network connection failed.",
    "Connect again?",
    "                   YES        NO",
    ">>",
    "Don't press the power key.",
    "Complete.",
};

// ---- menus and labels ----

const char* const kTitleJp[] = {"ゲームスタート", "オプション", "更新チェック", "話に更新"};
// The last row is a partial phrase. The Japanese wording reads with a chapter number in front of
// it, the English one with the number behind.
const char* const kTitleEn[] = {"START GAME", "OPTIONS", "CHECK UPDATE", "UPDATE TO CH."};

// Row numbers differ from the English table: the sound row is 0 here and 1 there, and the volume
// labels are rows 5 to 8 here and 6 to 9 there. Code that indexes this table has to allow for the
// build.
const char* const kOptJp[] = {
    "サウンド　：　", "タイトルに戻る", "サーバーデータセーブ", "サーバーデータロード", "初期化して始めからプレイ",
    "< 大 >",          "< 中 >",          "< 小 >",                 "< OFF >",
};
// Two rows longer than the Japanese table: an extra first row, which pushes the shared rows down
// by one, and "< On >" at the end. The first six rows are the menu entries, matching the six
// numbers of opt_mes. The volume labels run from loudest to off, the order of sound levels 0 to 3.
const char* const kOptEn[] = {
    "Raradu ZAV Udad:",       "Sound:",  "Return to Title Screen", "Save data on server",
    "Load data from server",  "Restart from beginning", "< High >", "< Medium >",
    "< Low >",                "< Off >", "< On >",
};

const char* const kSoftJp[] = {nullptr, "ｶｽﾀﾑ", "ｷｬﾝｾﾙ", "逃げる", "VOD", "P-OUT", "ｵﾌﾟｼｮﾝ", "ｿｰﾄ", "終了"};
// The row is the label number kept in soft_no: 2 is Cancel and 8 is Exit. The null row 0 stands
// for a key without a label.
const char* const kSoftEn[] = {nullptr, "Custom", "Cancel", "Run", "VOD", "Jack Out", "Options", "Sort", "Exit"};

const char* const kVodJp[] = {
    "チップフォルダ", "ライブラリ",     "フルエネルギー", "デルヴァロ",       "メール",         "セーブ",
    "フォルダ",       "リュック",       "スタンダードチップ", "メガクラスチップ", "ギガクラスチップ", "Ｐ.Ａメモ",
    "ＩＤ",           "50音",           "コード",         "攻撃力",           "属性",           "枚数",
    "容量",           "受信フォルダ",   "ゼニー",         "スキル",           "スキルリスト",   "アタック LV",
    "チャージ LV",    "HPメモリ",       "レギュラーUP",   "スキルスロット+3", "デリートタイム", "バスティングレベル",
    "バグのカケラ",   "個",             "　　　？？",
};
// The source lines hold seven rows where the Japanese ones hold six, so match entries by counting
// and not by line. Rows 20 and 31 begin with a space because they are units that follow a number;
// row 30 is the same word as a heading, without the space.
const char* const kVodEn[] = {
    "ChipFolder", "Library",    "FullEnergy", "Sorvent",     "E-Mail",      "Save",        "Folder",
    "Pack",       "StandardChip", "MegaChip", "GigaChip",    "P.A. Memo",   "ID",          "ABCDE",
    "Code",       "Atk.",       "Elem.",      "No.",         "MB",          "Inbox",       " Zennys",
    "Skills",     "Skill List", "Attack",     "Charge",      "HP Memory",   "RegUP",       "SkillSlot+3",
    "Delete Time", "Busting LV.", "BugFrags", " BugFrags",   "      ??",
};

const char* const kRankJp[] = {
    "位：",           "1ｷｰ：フォルダを見る", "ランキングに参加する", "ランキングを更新する", "月度ランキング",
    "フォルダ",       "Your Score",          "デリートタイム",       "DOUBLE DELETE",        "TRIPLE DELETE",
    "移動歩数",       "ダメージ回数",        "リカバリー使用",       "ＨＰ残り％",           "トータルスコア",
    "New Record!",    "回",                  "歩",                   "％",                   "マイフォルダ",
};
// Row 0 reads before the number in English ("#") and after it in Japanese ("位："), so the two are
// equal in meaning but not in placement. The leading space of row 4 is part of the text.
const char* const kRankEn[] = {
    "#",           "1: View Folder", "Join Ranking",  "Update Ranking", " Monthly Ranking",
    "Folder",      "Your Score",     "Delete Time",   "DOUBLE DELETE",  "TRIPLE DELETE",
    "Times moved", "Times damaged",  "Recovery used", "Remaining HP%",  "Total Score",
    "New Record!", "",               "",              "%",              "My Folder",
};

const char* const kBtJp[] = {"エリアスチール", "キャッシュロード", "リブート"};
const char* const kBtEn[] = {"AreaGrab", "CachLoad", "Reboot"};

// ---- place and character names (this system's own texts) ----

// One name per Viruruduri map: the open net areas in groups of 3, 3, 2, 5 and
// 2 maps, then the networks inside objects and servers.
const char* const kAreaJp[] = {
    "ホームエリア1", "ホームエリア2", "ホームエリア3",                                   // 0-2
    "シティエリア1", "シティエリア2", "シティエリア3",                                   // 3-5
    "ベイエリア1", "ベイエリア2",                                                       // 6-7
    "セントラル1", "セントラル2", "セントラル3", "セントラル4", "セントラル5",            // 8-12
    "アンダーネット1", "アンダーネット2",                                               // 13-14
    "パソコンの中", "テレビの中", "電子レンジの中", "冷蔵庫の中", "電話の中",             // 15-19
    "エアコンの中", "ゲーム機の中", "信号機の中", "自販機の中", "改札機の中",             // 20-24
    "掲示板の中", "時計塔の中", "街灯の中", "黒板の中", "放送機の中",                     // 25-29
    "ピアノの中", "水槽の中", "券売機の中", "看板の中", "噴水の中",                       // 30-34
    "ラジオの中", "カメラの中", "電光板の中", "模型の中", "端末の中",                     // 35-39
    "管理装置の中", "案内板の中", "発電機の中", "銅像の中", "ロボットの中",               // 40-44
    "学校サーバー1", "学校サーバー2", "学校サーバー3",                                   // 45-47
    "役所サーバー1", "役所サーバー2", "役所サーバー3",                                   // 48-50
    "放送局サーバー1", "放送局サーバー2", "放送局サーバー3",                             // 51-53
    "大会サーバー1", "大会サーバー2", "大会サーバー3", "大会サーバー4",                   // 54-57
    "研究所サーバー1", "研究所サーバー2", "研究所サーバー3", "研究所サーバー4",           // 58-61
    "中枢サーバー1", "中枢サーバー2", "中枢サーバー3", "中枢サーバー4",                   // 62-65
    "最深部1", "最深部2", "最深部3",                                                     // 66-68
};
// The index is the map number, and the lines keep the groups of the Japanese table, so its range
// notes serve here too: map 13 is "Undernet 1" and map 45 is "School Server 1".
const char* const kAreaEn[] = {
    "Home Area 1", "Home Area 2", "Home Area 3",
    "City Area 1", "City Area 2", "City Area 3",
    "Bay Area 1", "Bay Area 2",
    "Central 1", "Central 2", "Central 3", "Central 4", "Central 5",
    "Undernet 1", "Undernet 2",
    "PC Net", "TV Net", "Oven Net", "Fridge Net", "Phone Net",
    "Aircon Net", "Console Net", "Signal Net", "Vendor Net", "Gate Net",
    "Board Net", "Clock Tower Net", "Lamp Net", "Blackboard Net", "PA System Net",
    "Piano Net", "Aquarium Net", "Ticket Net", "Sign Net", "Fountain Net",
    "Radio Net", "Camera Net", "Display Net", "Model Net", "Terminal Net",
    "Control Net", "Guide Board Net", "Generator Net", "Statue Net", "Robot Net",
    "School Server 1", "School Server 2", "School Server 3",
    "City Hall Server 1", "City Hall Server 2", "City Hall Server 3",
    "Studio Server 1", "Studio Server 2", "Studio Server 3",
    "Tourney Server 1", "Tourney Server 2", "Tourney Server 3", "Tourney Server 4",
    "Lab Server 1", "Lab Server 2", "Lab Server 3", "Lab Server 4",
    "Core Server 1", "Core Server 2", "Core Server 3", "Core Server 4",
    "Deep Net 1", "Deep Net 2", "Deep Net 3",
};

// One name per real-world location.
const char* const kMachiJp[] = {
    "自分の部屋", "リビング", "友達の家", "となりの家", "商店街",   "駅前広場", "学校の教室",
    "職員室",     "体育館",   "公民館",   "市役所",     "放送局",   "研究所",   "中央駅",
    "港の倉庫",   "公園",     "大会会場", "病院",       "図書館",   "展望台",
};
// The index is the location number. The line breaks differ from the Japanese table, so compare by
// position: row 7 is the staff room and row 14 the harbour depot in both.
const char* const kMachiEn[] = {
    "My Room",   "Living Room",  "Friend's House", "Next Door",  "Shopping St.", "Station Square", "Classroom",
    "Staff Room", "Gym",         "Community Hall", "City Hall",  "TV Studio",    "Laboratory",     "Central Station",
    "Harbour Depot", "Park",     "Tourney Hall",   "Hospital",   "Library",      "Lookout",
};

// Objects of the real world that the player can jack into or use; the last
// two are the chip trader and the request board.
const char* const kObjJp[] = {
    "パソコン", "テレビ",   "電子レンジ", "冷蔵庫", "電話",     "エアコン", "ゲーム機", "信号機",
    "自販機",   "改札機",   "掲示板",     "時計塔", "街灯",     "黒板",     "放送機",   "ピアノ",
    "水槽",     "券売機",   "看板",       "噴水",   "ラジオ",   "カメラ",   "電光板",   "模型",
    "端末",     "管理装置", "案内板",     "発電機", "銅像",     "チップトレーダー", "依頼掲示板",
};
// Rows 0 to 28 follow the order of the area names 15 to 43: object 0, the PC, pairs with "PC Net"
// at 15, and object 28, the statue, with "Statue Net" at 43. Inserting a row in one table alone
// would break that offset of 15.
const char* const kObjEn[] = {
    "PC",       "TV",       "Microwave",    "Fridge", "Phone",   "Aircon",   "Console", "Signal",
    "Vendor",   "Ticket Gate", "Notice Board", "Clock Tower", "Street Lamp", "Blackboard", "PA System", "Piano",
    "Aquarium", "Ticket Machine", "Sign",   "Fountain", "Radio", "Camera",   "Display", "Model",
    "Terminal", "Control Unit", "Guide Board", "Generator", "Statue", "Chip Trader", "Request Board",
};

// Mail senders and the forms in which mails address the player.
const char* const kMailFromJp[] = {"ネットニュース", "母", "クラスメイト", "先生", "先輩", "ライバル", "大会事務局", "電脳省"};
const char* const kMailFromEn[] = {"Net News", "Mom", "Classmate", "Teacher", "Senior", "Rival", "Tourney Office", "Ministry"};
const char* const kMailToJp[] = {"メーリングリスト各位", "レン", "レンくん", "参加者 ソウマ・レン", "ソウマ・レン様"};
// Rows 1 and 2 are equal in English because the Japanese difference is only the ending くん. Both
// must stay, or rows 3 and 4 would move up.
const char* const kMailToEn[] = {"Dear List Members", "Ren", "Ren", "Entrant Ren Soma", "Mr. Ren Soma"};

}  // namespace

// Each array is wrapped in a Table before the choice is made, since arrays of different lengths,
// such as the 9 and 11 option rows, have no common array type. Both names are compiled in either
// build, so a mistake in the unused language still shows.
#define QEB_PICK(jp, en) (kEnBuild ? table(en) : table(jp))

// Returns a small value that refers to the static rows, so calling it again costs nothing on the
// game's heap.
Table boot_mes() { return QEB_PICK(kBootJp, kBootEn); }
Table title_str() { return QEB_PICK(kTitleJp, kTitleEn); }
// The only accessor whose count depends on the build: 9 rows in Japanese, 11 in English. Use the
// Table's count and not a fixed number.
Table opt_str() { return QEB_PICK(kOptJp, kOptEn); }
Table soft_label() { return QEB_PICK(kSoftJp, kSoftEn); }
Table vod_str() { return QEB_PICK(kVodJp, kVodEn); }
Table rank_str() { return QEB_PICK(kRankJp, kRankEn); }
Table bt_name() { return QEB_PICK(kBtJp, kBtEn); }
Table area_name() { return QEB_PICK(kAreaJp, kAreaEn); }
Table machi_name() { return QEB_PICK(kMachiJp, kMachiEn); }
Table obj_name() { return QEB_PICK(kObjJp, kObjEn); }
Table mail_from() { return QEB_PICK(kMailFromJp, kMailFromEn); }
Table mail_to() { return QEB_PICK(kMailToJp, kMailToEn); }

#undef QEB_PICK

// These checks cover row counts only. Two swapped rows, or a null moved to another row, still
// compile and show up as the wrong text on screen.
static_assert(sizeof(kBootJp) == sizeof(kBootEn) && sizeof(kBootJp) / sizeof(char*) == 21);
static_assert(sizeof(kTitleJp) / sizeof(char*) == 4 && sizeof(kTitleEn) / sizeof(char*) == 4);
// The unequal counts are intended here; the other pairs must agree.
static_assert(sizeof(kOptJp) / sizeof(char*) == 9 && sizeof(kOptEn) / sizeof(char*) == 11);
static_assert(sizeof(kSoftJp) / sizeof(char*) == 9 && sizeof(kSoftEn) / sizeof(char*) == 9);
static_assert(sizeof(kVodJp) / sizeof(char*) == 33 && sizeof(kVodEn) / sizeof(char*) == 33);
static_assert(sizeof(kRankJp) / sizeof(char*) == 20 && sizeof(kRankEn) / sizeof(char*) == 20);
static_assert(sizeof(kBtJp) / sizeof(char*) == 3 && sizeof(kBtEn) / sizeof(char*) == 3);
// 69 rows cover map numbers 0 to 68, so a new map needs a name in both languages and a new count
// here.
static_assert(sizeof(kAreaJp) / sizeof(char*) == 69 && sizeof(kAreaEn) / sizeof(char*) == 69);
static_assert(sizeof(kMachiJp) / sizeof(char*) == 20 && sizeof(kMachiEn) / sizeof(char*) == 20);
static_assert(sizeof(kObjJp) / sizeof(char*) == 31 && sizeof(kObjEn) / sizeof(char*) == 31);
static_assert(sizeof(kMailFromJp) / sizeof(char*) == 8 && sizeof(kMailFromEn) / sizeof(char*) == 8);
// Changing a count also changes how many String objects string_table makes. One more row here
// would move hit_flags, work30, the Delv tables and tbl_c by one heap index each.
static_assert(sizeof(kMailToJp) / sizeof(char*) == 5 && sizeof(kMailToEn) / sizeof(char*) == 5);

}  // namespace qeb::QEB_NS::texts
