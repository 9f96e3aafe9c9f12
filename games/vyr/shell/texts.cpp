/*
 * Holds the fixed text rows of the shell in Japanese and English and hands out the set that
 * matches the build. Callers receive a Table, a pointer to static rows with their count, so
 * nothing has to be freed. Rows are picked by position, which makes their order part of the
 * contract with the callers.
 */
#include "games/vyr/shell/texts.h"

namespace vyr::VYR_NS::texts {

namespace {

// N is deduced from the array, so the count follows when rows are added or removed.
template <size_t N>
constexpr Table table(const char* const (&rows)[N]) {
  return Table{rows, N};
}

// Only rows 0, 1, 2, 6, 7, 11, 12 and 13 are ever shown (the boot's loading,
// first-run download, unpacking and network-failure screens); the others
// stay empty.
const char* const kMsgJp[] = {
    "010001101011010011011111011010001010110",
    "101101110101101100110001011101010101000",
    "DELVARO.QUN Valdrenne",
    "", "", "",
    "Press center key.",
    "ネットワーク接続に失敗しました。",
    "", "", "",
    "初回データダウンロード中",
    "アプリを終了します。",
    "データ展開中",
    "", "", "", "", "", "", "", "", "",
};
const char* const kMsgEn[] = {
    "010001101011010011011111011010001010110",
    "101101110101101100110001011101010101000",
    "SORVENT: Valdrenne",
    "", "", "",
    "Press the center key.",
    "Network connection failed.",
    "", "", "",
    "Downloading initial data...",
    "Exit the app.",
    "Unpacking data...",
    "", "", "", "", "", "", "", "", "",
};
// Both builds address the messages by the same row numbers, so unused rows are kept as empty
// strings to hold the positions.
static_assert(sizeof(kMsgJp) / sizeof(*kMsgJp) == 23 && sizeof(kMsgEn) / sizeof(*kMsgEn) == 23);

// Row 2 is shown by no screen.
const char* const kTitleJp[] = {"ゲームスタート", "オプション", "", "話", "ダウンロード", "更新チェック", "話に更新"};
const char* const kTitleEn[] = {"START GAME", "OPTIONS", "", "CH.", "DOWNLOAD", "CHECK UPDATE", "UPDATE TO CH."};

const char* const kOptJp[] = {
    "サウンド　：　", "タイトルに戻る", "サーバーデータセーブ", "サーバーデータロード", "初期化して始めからプレイ",
    "< OFF >", "< 小 >", "< 中 >", "< 大 >",
};
// Row numbers differ from the Japanese table: the sound label is row 1 here and row 0 there, and
// the "off" value is row 7 instead of 5.
const char* const kOptEn[] = {
    "Raradu ZAV Udad:", "Sound:", "Backgrounds:", "Return to Title Screen", "Save data on server",
    "Load data from server", "Restart from beginning", "< Off >", "< Low >", "< Medium >", "< High >", "< On >",
};

// Row 0 is a null pointer, not an empty string, so it must be checked before being read as text.
const char* const kSoftJp[] = {nullptr, "ｶｽﾀﾑ", "ｷｬﾝｾﾙ", "逃げる", "VOD", "P-OUT", "ｵﾌﾟｼｮﾝ", "ｿｰﾄ", "終了"};
const char* const kSoftEn[] = {nullptr, "Custom", "Cancel", "Run", "VOD", "Jack Out", "Options", "Sort", "Exit"};

// The freeze captions of the enemies' time-stopping attacks: row 0 for
// kinds 0..24, row 1 for kinds 25..31.
const char* const kEneTipJp[] = {"エリアスチール", "カードドロー"};
const char* const kEneTipEn[] = {"AreaGrab", "CardDraw"};

}  // namespace

Table msg() { return kEnBuild ? table(kMsgEn) : table(kMsgJp); }
Table title_str() { return kEnBuild ? table(kTitleEn) : table(kTitleJp); }
Table opt_str() { return kEnBuild ? table(kOptEn) : table(kOptJp); }
Table soft_str() { return kEnBuild ? table(kSoftEn) : table(kSoftJp); }
Table ene_tip_str() { return kEnBuild ? table(kEneTipEn) : table(kEneTipJp); }

}  // namespace vyr::VYR_NS::texts
