// The strict JSON reader: what RFC 8259 allows parses, the rest fails whole.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/config/json_reader.h"

using namespace tovra;

namespace {

// Parses one value and requires only whitespace after it.
bool parse_document(const std::string& text, JsonValue* out = nullptr) {
  JsonReader r(text);
  JsonValue v;
  // Leading whitespace is left to parse_value; what trails the value is checked here, as the
  // reader stops right behind it.
  if (!r.parse_value(v)) return false;
  r.skip_whitespace();
  if (!r.at_end()) return false;
  // Written only once the whole text has passed, so a rejected document leaves the caller's value
  // as it was.
  if (out) *out = v;
  return true;
}

TEST(JsonReaderTest, DocumentsAcceptedAndRejected) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"{}", true},
      {"[]", true},
      {" \t\r\n{ } \n", true},
      {"{,}", false},
      {"[1,]", false},
      {"{\"a\":1,}", false},
      {"{\"a\" 1}", false},
      {"{1:2}", false},
      {"[1 2]", false},
      {"[", false},
      {"{\"a\":", false},
      {"", false},
      {"   ", false},
      {"-0", true},
      {"0.5e-3", true},
      {"1E+2", true},
      {"01", false},  // 0, then a stray 1
      {"1.", false},
      {".5", false},
      {"+1", false},
      {"-", false},
      {"1e", false},
      {"1e+", false},
      {"Infinity", false},
      {"NaN", false},
      {"true", true},
      {"false", true},
      {"null", true},
      {"tru", false},
      {"nul", false},
      {"\"abc", false},
      {"\"a\\x\"", false},
      {"\"a\\u12\"", false},
      {"\"a\\u12G4\"", false},
      {"\"\\/\\b\\f\\n\\r\\t\\\\\\\"\"", true},
      {"{} {}", false},
      {"{}x", false},
      {"\xEF\xBB\xBF{}", false},  // the byte-order mark is the caller's to skip
      {"[[[[[[]]]]]]", true},
      {"{\"a\":[{\"b\":{\"c\":[1,2,{\"d\":null}]}}]}", true},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_document(c.text), c.ok) << c.text;
}

TEST(JsonReaderTest, ValuesAndTheirTypes) {
  JsonValue v;
  // The raw literal hands quotes and backslashes to the reader unchanged. The number -12.5e1 is
  // -12.5 times 10, so -125.
  ASSERT_TRUE(parse_document(R"({"n":-12.5e1,"t":true,"f":false,"z":null,"s":"x","a":[1,"2"],"o":{}})", &v));
  EXPECT_EQ(v.type, JsonValue::kObject);
  EXPECT_DOUBLE_EQ(v.member("n")->number, -125.0);
  EXPECT_TRUE(v.member("t")->boolean);
  EXPECT_EQ(v.member("f")->type, JsonValue::kBool);
  EXPECT_FALSE(v.member("f")->boolean);
  EXPECT_EQ(v.member("z")->type, JsonValue::kNull);
  EXPECT_EQ(v.member("s")->text, "x");
  // Must stop the test on a wrong size, since the next line indexes element 1.
  ASSERT_EQ(v.member("a")->elements.size(), 2u);
  EXPECT_EQ(v.member("a")->elements[1].text, "2");
  EXPECT_TRUE(v.member("o")->is_object());
  // Null answers both a missing name and a value that is no object, so callers have to check
  // before reading through the pointer.
  EXPECT_EQ(v.member("missing"), nullptr);
  EXPECT_EQ(v.member("a")->member("x"), nullptr) << "an array has no members";
}

TEST(JsonReaderTest, NumbersReadAsDoubles) {
  struct Case {
    const char* json;
    double value;
  };
  // Numbers out of range still parse: 1e400 becomes infinity and 1e-400 becomes 0.
  const Case cases[] = {
      {"0", 0.0},           {"-0", -0.0},          {"7", 7.0},
      {"0.1", 0.1},         {"-12.5e1", -125.0},   {"1E-2", 0.01},
      {"2e+3", 2000.0},     {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"4.9e-324", 4.9e-324},  // the smallest subnormal
      {"1e400", HUGE_VAL},  {"-1e400", -HUGE_VAL}, {"1e-400", 0.0},
  };
  for (const Case& c : cases) {
    JsonValue v;
    ASSERT_TRUE(parse_document(c.json, &v)) << c.json;
    EXPECT_EQ(v.type, JsonValue::kNumber) << c.json;
    // Compared exactly, without a tolerance, so the reader must round to the same double as the
    // compiler does for the literal.
    EXPECT_EQ(v.number, c.value) << c.json;
    // -0.0 equals 0.0 in the comparison above, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(v.number), std::signbit(c.value)) << c.json;
  }
}

// Strings after strings: plain runs, escapes and quotes found again as the
// reading moves on, in one document.
TEST(JsonReaderTest, ManyStringsInOneDocument) {
  JsonValue v;
  ASSERT_TRUE(parse_document(R"(["a\\b","","\"q\"","x\ud83d\u0041\ty","plain",{"k\n":"v\\"}])", &v));
  ASSERT_EQ(v.elements.size(), 6u);
  // The fourth literal is split before the A because A is a hex digit and would be taken into the
  // \xBD escape.
  const std::string want[] = {"a\\b", "", "\"q\"", "x\xED\xA0\xBD" "A\ty", "plain"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(v.elements[i].text, want[i]) << i;
  ASSERT_EQ(v.elements[5].members.size(), 1u);
  EXPECT_EQ(v.elements[5].members[0].first, "k\n");
  EXPECT_EQ(v.elements[5].members[0].second.text, "v\\");
}

// Members keep the order of the document and member() returns the first match: "a" gives 1, while
// the 2 can still be reached through the list.
TEST(JsonReaderTest, DuplicateKeysAreKeptAndTheFirstIsFound) {
  JsonValue v;
  ASSERT_TRUE(parse_document(R"({"a":1,"a":2})", &v));
  ASSERT_EQ(v.members.size(), 2u);
  EXPECT_EQ(v.member("a")->number, 1.0);
  EXPECT_EQ(v.members[1].second.number, 2.0);
}

TEST(JsonReaderTest, EscapesAndSurrogates) {
  struct Case {
    const char* json;
    // A std::string rather than a char pointer, because the last case expects a single zero byte,
    // which a C string would read as empty.
    std::string bytes;
  };
  // A high and a low half join into one code point: d83d and de00 give 0x10000 + 0x3D * 0x400 +
  // 0x200 = 0x1F600, four bytes in UTF-8. A half without its partner is written as three bytes of
  // its own.
  const Case cases[] = {
      {"\"\\u00e9\"", "\xC3\xA9"},
      {"\"\\u00E9\"", "\xC3\xA9"},
      {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
      {"\"\\ud83d\"", "\xED\xA0\xBD"},
      {"\"\\ud83dx\"", "\xED\xA0\xBDx"},
      {"\"\\ud83d\\u0041\"", "\xED\xA0\xBD" "A"},  // not a low half: both stand alone
      {"\"\\ude00\"", "\xED\xB8\x80"},
      {"\"a\tb\"", "a\tb"},                  // raw control bytes pass
      {"\"\xFF\xFE\"", "\xFF\xFE"},          // so does broken UTF-8
      {"\"\\u0000\"", std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    JsonValue v;
    ASSERT_TRUE(parse_document(c.json, &v)) << c.json;
    EXPECT_EQ(v.text, c.bytes) << c.json;
  }
}

// parse_value succeeds as soon as one value is complete and leaves the position behind it: 4 in
// "truex", 1 in "01". Refusing the rest is up to the caller, as parse_document does through
// at_end().
TEST(JsonReaderTest, TheCallerJudgesWhatFollowsAValue) {
  JsonReader words("truex");
  JsonValue v;
  ASSERT_TRUE(words.parse_value(v));
  EXPECT_TRUE(v.boolean);
  EXPECT_EQ(words.position(), 4u);

  JsonReader number("01");
  ASSERT_TRUE(number.parse_value(v));
  EXPECT_EQ(v.number, 0.0);
  EXPECT_EQ(number.position(), 1u);
}

TEST(JsonReaderTest, DeepNestingIsRefusedWithoutOverflow) {
  // Nesting of exactly kMaxDepth is still accepted, so the limit is inclusive.
  const std::string ok = std::string(JsonReader::kMaxDepth, '[') + std::string(JsonReader::kMaxDepth, ']');
  EXPECT_TRUE(parse_document(ok));
  // The reader has to return false here; recursing once for each of 200000 brackets could exhaust
  // the stack.
  const std::string deep(200000, '[');
  EXPECT_FALSE(parse_document(deep));
}

}  // namespace
