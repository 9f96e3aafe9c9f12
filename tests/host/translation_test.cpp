// Translation packs: loading literals and resource streams, the pack search,
// the toggle, and broken or missing packs leaving the game untranslated.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/config/host_settings.h"
#include "platform/platform.h"
#include "runtime/translation.h"

namespace fs = std::filesystem;
using namespace tovra;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Both host_settings() and translation_table() return objects that outlive a test, so the fixture
// resets them before and after each one. Without that, a pack loaded or a mode set in one test
// would carry over into the next.
class TranslationPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = platform::make_private_temp_dir("tovra_host_pack");
    // A fatal failure in SetUp skips the test body, so no test writes files under an empty
    // directory name.
    ASSERT_FALSE(dir_.empty());
    host_settings() = HostSettings();
    // This has to follow the reset above, which would wipe it. It sends the settings file that
    // toggle_translation() saves into the temporary directory.
    host_settings().config.config_path = dir_ + "/controls.cfg";
    translation_table() = TranslationTable();
  }
  void TearDown() override {
    platform::remove_tree(dir_);
    host_settings() = HostSettings();
    translation_table() = TranslationTable();
  }
  // Creates parent folders as needed and replaces a file of the same name. The stream is a
  // temporary that closes at the end of its statement, so the bytes are on disk before the path is
  // returned. Binary mode keeps \r\n and the byte order mark as given.
  std::string write(const std::string& rel, const std::string& text) {
    const fs::path p = fs::path(dir_) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // A pack with one "streams" element.
  bool load_stream(TranslationTable& t, const std::string& element) {
    // The same file name is used each time, so a second call in one test overwrites the first pack
    // and acts as a reload.
    return t.load_json(write("s.json", "{\"streams\":[" + element + "]}"));
  }
  std::string dir_;
};

TEST_F(TranslationPackTest, LiteralsAreKeyedByExactTextAndCounted) {
  TranslationTable t;
  // The file starts with a UTF-8 byte order mark and two spaces and ends with a newline; the
  // loader has to accept all three around the object.
  const std::string path = write("p.json",
                                 "\xEF\xBB\xBF  {\"class_strings\":["
                                 "{\"jp\":\"はい\",\"zh\":\"是\"},"
                                 "{\"jp\":\"いいえ\",\"zh\":\"\"},"   // empty zh: not counted
                                 "{\"jp\":\"\",\"zh\":\"孤\"},"       // counted, no literal
                                 "{\"jp\":\"はい\",\"zh\":\"对\"},"   // later duplicate wins
                                 "{\"jp\":3,\"zh\":\"x\"},"           // jp not a string: empty
                                 "7,"
                                 "{\"jp\":\"メ\",\"zh\":[\"a\"]}"     // zh not a string: empty
                                 "]}\n");
  ASSERT_TRUE(t.load_json(path));
  EXPECT_TRUE(t.enabled);
  EXPECT_EQ(t.loaded_path, path);
  // The count follows non-empty zh texts, not usable literals: 是, 孤, 对 and x make four. The
  // duplicate and the two entries without a usable jp are included, while the map ends with the
  // single key はい.
  EXPECT_EQ(t.entry_count, 4u);
  ASSERT_NE(t.find_literal("はい"), nullptr);
  EXPECT_EQ(*t.find_literal("はい"), "对");
  EXPECT_EQ(t.find_literal("いいえ"), nullptr);
  EXPECT_EQ(t.find_literal("は"), nullptr) << "keys are exact texts";
  EXPECT_EQ(t.literals.size(), 1u);
  // The mode decides along with the loaded pack: the same enabled table is active in mode 1 and
  // inactive in mode 2.
  t.mode = 1;
  EXPECT_TRUE(t.active());
  t.mode = 2;
  EXPECT_FALSE(t.active());
}

TEST_F(TranslationPackTest, FixedStreamsLayLinesOutInRecords) {
  TranslationTable t;
  // Each usable entry starts a 30-byte line, so the texts land at offsets 0, 30 and 60. The bare 5
  // takes no line. Three lines make 90 bytes and orig_len brings the result to 100, the rest being
  // zeros.
  ASSERT_TRUE(load_stream(t, R"({"jp_fnv1a":"00000000000ABCDE","orig_len":100,"line_bytes":30,
      "entries":[{"jp":"x","zh":"Hello"},{"jp":"World"},{"jp":"q","zh":""},5]})"));
  // The key is text in hexadecimal, so leading zeros make no difference to the number looked up.
  const Bytes* b = t.find(0xABCDE);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->size(), 100u);
  Bytes want(100, 0);
  for (size_t i = 0; i < 5; ++i) want[i] = static_cast<uint8_t>("Hello"[i]);
  for (size_t i = 0; i < 5; ++i) want[30 + i] = static_cast<uint8_t>("World"[i]);
  want[60] = 'q';  // an entry with an empty zh keeps its jp text
  EXPECT_EQ(*b, want);
  EXPECT_EQ(t.entry_count, 1u) << "only entries with a translation count";

  // A line longer than the line is cut before the first character that
  // does not fit: a two-byte character never straddles the end.
  TranslationTable u;
  // With 5 bytes to a line, a and b take two and あ takes 0x82 0xA0, which makes four. い needs two
  // more and would end at byte 6, so it is dropped whole and the last byte stays zero. Without
  // orig_len the result is just the one line.
  ASSERT_TRUE(load_stream(u, R"({"jp_fnv1a":"1f","line_bytes":5,"entries":[{"zh":"abあい"}]})"));
  ASSERT_NE(u.find(0x1F), nullptr);
  EXPECT_EQ(*u.find(0x1F), (Bytes{'a', 'b', 0x82, 0xA0, 0}));
}

TEST_F(TranslationPackTest, MultiLineRecords) {
  TranslationTable t;
  // The 7 in the first zh array is not a string, so its line stays empty; it does not fall back to
  // the jp line b.
  ASSERT_TRUE(load_stream(t, R"({"jp_fnv1a":"2","line_bytes":4,"lines_per_record":2,"entries":[
      {"jp":["a","b","c"],"zh":["A",7,"C"]},
      {"jp":"n","zh":"plain"},
      {"jp":["x","y"]}]})"));
  const Bytes* b = t.find(2);
  ASSERT_NE(b, nullptr);
  // 3 lines (the jp array), then 2 (lines_per_record, zh a plain string: empty lines), then 2 from jp.
  Bytes want(7 * 4, 0);
  want[0] = 'A';
  want[8] = 'C';
  want[20] = 'x';
  want[24] = 'y';
  EXPECT_EQ(*b, want);
  // The plain string zh counts as a translation even though it leaves its lines empty; the entry
  // with only jp does not count.
  EXPECT_EQ(t.entry_count, 2u);
}

TEST_F(TranslationPackTest, CrlfStreamsAndSkippedElements) {
  TranslationTable t;
  ASSERT_TRUE(t.load_json(write("c.json", R"({"streams":[
      {"jp_fnv1a":"a1","format":"crlf","entries":[{"jp":"1","zh":"one"},{"jp":"two"},{"zh":"three"}]},
      {"jp_fnv1a":"a2","format":"crlf","trailing_crlf":true,"entries":[{"zh":"z"}]},
      {"jp_fnv1a":"a3","format":"lines","entries":[{"zh":"z"}]},
      {"jp_fnv1a":"a4","entries":[{"jp":"only"}]},
      {"jp_fnv1a":"a5"},
      {"format":"crlf","entries":[{"zh":"keyless"}]}
  ]})")));
  ASSERT_NE(t.find(0xA1), nullptr);
  // The separator goes between entries only. A final \r\n appears just when trailing_crlf asks for
  // it, as in the next stream.
  EXPECT_EQ(*t.find(0xA1), bytes_of("one\r\ntwo\r\nthree"));
  ASSERT_NE(t.find(0xA2), nullptr);
  EXPECT_EQ(*t.find(0xA2), bytes_of("z\r\n"));
  EXPECT_EQ(t.find(0xA3), nullptr) << "unknown format";
  EXPECT_EQ(t.find(0xA4), nullptr) << "no usable entry";
  EXPECT_EQ(t.find(0xA5), nullptr);
  EXPECT_EQ(t.streams.size(), 2u);
  // The four are one, three, z from a2 and keyless. The z of a3 is left out because its format is
  // refused before its entries are counted.
  EXPECT_EQ(t.entry_count, 4u) << "the keyless element still counts its entries";
}

TEST_F(TranslationPackTest, PrivateCodesSurviveReloadsAndDecodeBack) {
  TranslationTable t;
  ASSERT_TRUE(load_stream(t, R"({"jp_fnv1a":"5","format":"crlf","entries":[{"zh":"汉"}]})"));
  // The character gets the two-byte code 0x8040, written high byte first, and private_lookup()
  // turns that code back into U+6C49.
  EXPECT_EQ(*t.find(5), (Bytes{0x80, 0x40}));
  ASSERT_TRUE(t.private_lookup(0x8040).has_value());
  EXPECT_EQ(*t.private_lookup(0x8040), 0x6C49u);
  // The new character stands first in the text but gets the next code, 0x8041. If codes were
  // handed out afresh on each load the two would swap, and bytes encoded before the reload would
  // decode to the wrong character.
  ASSERT_TRUE(load_stream(t, R"({"jp_fnv1a":"6","format":"crlf","entries":[{"zh":"这汉"}]})"));
  EXPECT_EQ(*t.find(6), (Bytes{0x80, 0x41, 0x80, 0x40})) << "a character keeps its code across loads";
  EXPECT_EQ(t.find(5), nullptr) << "loading replaces the streams";
}

TEST_F(TranslationPackTest, BrokenPacksDisableTheTable) {
  const char* broken[] = {
      "{\"class_strings\":[{\"jp\":\"a\",\"zh\":\"b\"},]}",  // trailing comma
      "{\"class_strings\":[]} {}",                          // a second value
      "[1,2]",                                              // not an object
      "",
      "{\"a\":\"unterminated}",
  };
  for (const char* text : broken) {
    TranslationTable t;
    // A good pack goes in first, so that the checks below show the failed load clearing real
    // content and not a table that was empty anyway.
    ASSERT_TRUE(t.load_json(write("good.json", R"({"class_strings":[{"jp":"a","zh":"b"}]})")));
    // Seeds one entry by hand, to tell the encode cache, which a failed load keeps, from the pack
    // content, which it drops.
    t.encode_cache[0x6C49] = -1;
    EXPECT_FALSE(t.load_json(write("bad.json", text))) << text;
    EXPECT_FALSE(t.enabled);
    EXPECT_EQ(t.entry_count, 0u);
    EXPECT_TRUE(t.literals.empty());
    EXPECT_TRUE(t.loaded_path.empty());
    // last_path names the file that was tried, whether or not it loaded; loaded_path is only
    // filled by a load that worked.
    EXPECT_EQ(t.last_path, dir_ + "/bad.json");
    EXPECT_EQ(t.encode_cache.size(), 1u) << "the private side stays";
  }
  TranslationTable t;
  EXPECT_FALSE(t.load_json(dir_ + "/none.json"));
  EXPECT_FALSE(t.enabled);
}

// The order shown is asset_dir/translations, then asset_dir/assets/translations, then
// base_path/assets/translations. The three packs have the same content, so only loaded_path tells
// which one won.
TEST_F(TranslationPackTest, PackSearchOrder) {
  HostSettings& s = host_settings();
  s.config.asset_dir = dir_ + "/a";
  s.config.base_path = dir_ + "/base";
  const std::string pack = R"({"class_strings":[{"jp":"x","zh":"y"}]})";
  // Later candidates first, so each step shows the earlier one winning.
  const std::string base = write("base/assets/translations/qeb_zh.json", pack);
  s.load_translation();
  EXPECT_EQ(translation_table().loaded_path, base);
  const std::string nested = write("a/assets/translations/qeb_zh.json", pack);
  s.load_translation();
  EXPECT_EQ(translation_table().loaded_path, nested);
  const std::string direct = write("a/translations/qeb_zh.json", pack);
  s.load_translation();
  EXPECT_EQ(translation_table().loaded_path, direct);
  // The second game looks for another file name, which none of the folders has. Finding no file
  // differs from loading a broken one: the table is not cleared, and last_path gets the relative
  // default name.
  s.config.is_second_game = true;
  s.load_translation();
  EXPECT_EQ(translation_table().loaded_path, direct) << "nothing found: the previous content stays";
  EXPECT_EQ(translation_table().last_path, "assets/translations/vyr_zh.json");

  // A directory of the pack's name is no pack; a symbolic link is not taken either.
  s.config.is_second_game = false;
  // The file has to go first, as a directory cannot be made under the name of an existing file.
  // The search must then pass over the directory and fall through to the nested pack.
  fs::remove(direct);
  fs::create_directories(direct);
  fs::create_symlink(base, dir_ + "/a/assets/translations/link.json");
  s.load_translation();
  EXPECT_EQ(translation_table().loaded_path, nested);

  // The override is a relative path found under base_path, and it wins over the default packs. Its
  // two entries set it apart from the others, which have one each.
  s.overrides.translation_path = "custom.json";
  const std::string custom = write("base/custom.json", R"({"class_strings":[{"jp":"p","zh":"q"},{"jp":"r","zh":"s"}]})");
  s.config.language_mode = 1;
  s.load_translation();
  EXPECT_EQ(translation_table().loaded_path, custom);
  EXPECT_EQ(translation_table().entry_count, 2u);
  // Loading copies language_mode from the settings into the table.
  EXPECT_EQ(translation_table().mode, 1);

  // An English build turns the table off and forces mode 2, although language_mode is still 1 and
  // the override still names a good pack.
  s.config.is_en_build = true;
  s.load_translation();
  EXPECT_FALSE(translation_table().enabled);
  EXPECT_EQ(translation_table().mode, 2);
}

TEST_F(TranslationPackTest, ToggleSwitchesAndSaves) {
  HostSettings& s = host_settings();
  s.config.asset_dir = dir_;
  write("translations/qeb_zh.json", R"({"class_strings":[{"jp":"x","zh":"y"},{"jp":"z","zh":"w"}]})");
  std::string cfg;

  s.toggle_translation();  // auto, nothing loaded: on
  EXPECT_EQ(s.config.language_mode, 1);
  EXPECT_TRUE(translation_table().active());
  // The number in the notice is the entry count of the pack that the toggle has just loaded, here
  // two.
  EXPECT_EQ(s.overlay.notice_text, "汉化补丁: 开启 (已热重载 2 条, 静态菜单重启生效)");
  EXPECT_EQ(s.overlay.notice_frames, 140);
  ASSERT_TRUE(platform::read_file(s.config.config_path, cfg));
  EXPECT_NE(cfg.find("language_mode=zh\n"), std::string::npos);

  s.toggle_translation();
  EXPECT_EQ(s.config.language_mode, 2);
  EXPECT_FALSE(translation_table().active());
  EXPECT_EQ(s.overlay.notice_text, "语言模式: 日文原版 (JP) (静态菜单重启生效)");
  EXPECT_EQ(s.overlay.notice_frames, 120);
  ASSERT_TRUE(platform::read_file(s.config.config_path, cfg));
  EXPECT_NE(cfg.find("language_mode=orig\n"), std::string::npos);

  // Auto with an active table switches off too.
  s.config.language_mode = 0;
  // The pack from the first toggle is still in the table, so mode 0 makes it active. From auto,
  // the toggle goes by what the player sees: an inactive table leads to mode 1, an active one to
  // mode 2.
  translation_table().mode = 0;
  s.toggle_translation();
  EXPECT_EQ(s.config.language_mode, 2);

  fs::remove(dir_ + "/translations/qeb_zh.json");
  // Deleting the file alone is not enough, since a search that finds nothing keeps the earlier
  // content. The mode still moves to 1 without a pack, and the notice names the path.
  translation_table() = TranslationTable();
  s.toggle_translation();
  EXPECT_EQ(s.config.language_mode, 1);
  EXPECT_EQ(s.overlay.notice_text, "汉化补丁: 未找到有效译文 (assets/translations/qeb_zh.json)");

  s.config.is_en_build = true;
  s.config.language_mode = 2;
  // In an English build the toggle leaves the mode alone and only shows a notice.
  s.toggle_translation();
  EXPECT_EQ(s.config.language_mode, 2);
  EXPECT_EQ(s.overlay.notice_frames, 130);
}

}  // namespace
