// The java.lang / java.util / PrintStream / URLEncoder rows of invoke_native.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/dispatch.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_random.h"
#include "runtime/text_encoding.h"
#include "runtime/translation.h"

using namespace tovra;

namespace {

// Result slots start with this value, so a row that writes 0 can be told from one that writes
// nothing.
constexpr uint64_t kUntouched = 0xDEADBEEFDEADBEEFull;

// Gives a test its own runtime and shields the translation table, which is reached through a
// global accessor. The table is copied when the fixture is built and put back in the destructor,
// so a test may change it freely, even if it fails halfway.
struct JavaRows : testing::Test {
  DojaRuntime rt;
  TranslationTable saved_table = translation_table();
  ~JavaRows() override { translation_table() = saved_table; }

  uint64_t call(const char* cls, const char* method, const char* desc, std::vector<uint64_t> args = {}) {
    // Pads the list to eight slots, so arguments a test leaves out read as 0, which is also the
    // null reference. A list longer than eight would be cut.
    args.resize(8, 0);
    uint64_t out = kUntouched;
    EXPECT_EQ(invoke_native(rt, &out, cls, method, desc, args.data(), 4), &out);
    return out;
  }
  uint64_t str(const char* method, const char* desc, std::vector<uint64_t> args) {
    return call("java/lang/String", method, desc, std::move(args));
  }
  uint64_t s(const std::string& text) { return slot_from_int(new_string(rt, text)); }
  // Returns a copy of the text, so it stays valid while later calls create objects or change this
  // one.
  std::string text_of(uint64_t ref) { return rt.get(slot_int(ref)).text; }
  uint64_t byte_array(const std::string& b) {
    return slot_from_int(new_byte_array_from(rt, reinterpret_cast<const uint8_t*>(b.data()), b.size()));
  }
  std::string bytes_of(uint64_t ref) {
    const auto& b = rt.get(slot_int(ref)).bytes;
    return std::string(b.begin(), b.end());
  }
};

// Builds test text from code points, which keeps the source ASCII; 0x3042, for instance, becomes
// the three bytes E3 81 82.
std::string utf8(std::initializer_list<uint32_t> cps) {
  std::string out;
  for (uint32_t cp : cps) utf8_append(out, cp);
  return out;
}

// Passes when f throws a JavaException with ref 1 and the given place; returning normally is a
// failure. Other exception types are not caught here and fail the test through the framework.
void expect_throw(const std::function<void()>& f, const char* where) {
  try {
    f();
    ADD_FAILURE() << "no JavaException (" << where << ")";
  } catch (const JavaException& e) {
    EXPECT_EQ(e.ref, 1);
    EXPECT_STREQ(e.where, where);
  }
}

// A host that records what the pacing rows ask of it.
struct RecordingHost : HostInterface {
  int pumps = 0;
  std::vector<int64_t> sleeps;
  int64_t skew = 0;
  int skew_calls = 0;
  // Answers the test chooses before the call, like clock below; the overrides hand them back
  // unchanged, while the counters and vectors record what was asked.
  bool turbo = false, session = false, presents = false;
  std::vector<std::pair<int, double>> present_asks;
  int64_t clock = 0;
  int clock_reads = 0;
  void pump_events(DojaRuntime&) override { ++pumps; }
  int64_t current_time_millis(DojaRuntime&) override {
    ++clock_reads;
    return clock;
  }
  void sleep_ms(DojaRuntime&, int64_t ms) override { sleeps.push_back(ms); }
  bool turbo_active(DojaRuntime&) override { return turbo; }
  bool battle_session_open(DojaRuntime&) override { return session; }
  void add_clock_skew(DojaRuntime&, int64_t ms) override {
    skew += ms;
    // Counted apart from the sum, so that a call adding 0 ms can still be told from no call.
    ++skew_calls;
  }
  bool present_between_frames(DojaRuntime&, int limit, double upper_ms) override {
    present_asks.emplace_back(limit, upper_ms);
    return presents;
  }
};

}  // namespace

TEST_F(JavaRows, StringLengthCharAtIndexOf) {
  // Positions count code points: 0x1F600 fills index 2 alone and the second 0x3042 sits at index
  // 4, giving a length of 5. A real Java String would store 0x1F600 as two chars and report 6.
  uint64_t t = s(utf8({0x41, 0x3042, 0x1F600, 0x42, 0x3042}));
  EXPECT_EQ(str("length", "()I", {t}), 5u);
  EXPECT_EQ(str("charAt", "(I)C", {t, 2}), 0x1F600u);
  EXPECT_EQ(str("charAt", "(I)C", {t, 4}), 0x3042u);
  EXPECT_EQ(str("indexOf", "(I)I", {t, 0x1F600}), 2u);
  EXPECT_EQ(str("indexOf", "(I)I", {t, 0x3042}), 1u);
  EXPECT_EQ(str("indexOf", "(II)I", {t, 0x3042, 2}), 4u);
  EXPECT_EQ(str("indexOf", "(II)I", {t, 0x3042, slot_from_int(-7)}), 1u);  // negative start reads as 0
  EXPECT_EQ(str("indexOf", "(Ljava/lang/String;)I", {t, 0x3042, 4}), 1u);  // other forms start at 0
  // Not found: -1 in the low half only.
  EXPECT_EQ(str("indexOf", "(II)I", {t, 0x41, 1}), 0x00000000FFFFFFFFull);
  EXPECT_EQ(str("length", "()I", {s(std::string("\xE3\x81", 2))}), 2u);  // raw bytes count one each
  // Valid indexes are 0 to 4, so 5 is the first one past the end.
  for (int32_t bad : {-1, 5, 99}) expect_throw([&] { str("charAt", "(I)C", {t, slot_from_int(bad)}); }, "java");
}

TEST_F(JavaRows, StringSubstring) {
  uint64_t t = s(utf8({0x41, 0x3042, 0x1F600}));
  struct Case {
    // Limits outside the text are pulled in instead of throwing as Java does: -5..99 gives all
    // three characters. A begin after the end, as in 3..1, gives an empty string.
    int32_t begin, end;
    std::string want;
  } cases[] = {
      {0, 3, utf8({0x41, 0x3042, 0x1F600})}, {3, 1, ""},        {-5, 99, utf8({0x41, 0x3042, 0x1F600})},
      {1, 2, utf8({0x3042})},                {2, 2, ""},        {2, 3, utf8({0x1F600})},
  };
  for (const Case& c : cases) {
    uint64_t r = str("substring", "(II)Ljava/lang/String;", {t, slot_from_int(c.begin), slot_from_int(c.end)});
    EXPECT_EQ(rt.get(slot_int(r)).kind, ObjectKind::String);
    EXPECT_EQ(text_of(r), c.want) << c.begin << ".." << c.end;
  }
}

TEST_F(JavaRows, StringEqualsAndCompareTo) {
  uint64_t abc = s("abc");
  struct Case {
    std::string other;
    // The result of compareTo is reduced to -1, 0 or 1. Against "Abc" Java would return 'a' - 'A'
    // = 32, but here it is 1. A negative result fills just the low half of the slot, hence
    // 0xFFFFFFFF.
    uint64_t equals, compare;
  } cases[] = {
      {"abc", 1, 0},
      {"abcd", 0, 0xFFFFFFFFu},  // a longer text beginning with it is greater
      {"ab", 0, 1},
      {"Abc", 0, 1},             // first byte smaller
      {utf8({0x3042}), 0, 0xFFFFFFFFu},  // bytes compare unsigned
  };
  for (const Case& c : cases) {
    uint64_t o = s(c.other);
    EXPECT_EQ(str("equals", "(Ljava/lang/Object;)Z", {abc, o}), c.equals) << c.other;
    EXPECT_EQ(str("compareTo", "(Ljava/lang/String;)I", {abc, o}), c.compare) << c.other;
  }
  // A null argument is simply unequal for equals, but compareTo has to throw.
  EXPECT_EQ(str("equals", "(Ljava/lang/Object;)Z", {abc, 0}), 0u);
  expect_throw([&] { str("compareTo", "(Ljava/lang/String;)I", {abc, 0}); }, "java");
}

TEST_F(JavaRows, StringFromBytes) {
  // Six Shift_JIS bytes that hold four characters: 82 A0 and 82 A2 are pairs, while 41 and B1
  // stand alone, the latter being half-width katakana.
  uint64_t b = byte_array("\x82\xA0\x41\x82\xA2\xB1");
  // ([B)V turns a plain object into a String with the decoded text.
  uint64_t r = slot_from_int(new_object(rt, 0, 4, 0));
  EXPECT_EQ(str("<init>", "([B)V", {r, b}), 0u);
  EXPECT_EQ(rt.get(slot_int(r)).kind, ObjectKind::String);
  EXPECT_EQ(text_of(r), utf8({0x3042, 0x41, 0x3044, 0xFF71}));

  struct Case {
    // Offset and count are in bytes, not characters: offset 2 with count 3 takes 41 82 A2 and
    // yields two characters. Offset 6 with count 0 is still in range, whereas 4 + 5 = 9 runs past
    // the six bytes. A negative count gives an empty text.
    int32_t off, n;
    std::string want;
  } cases[] = {
      {2, 3, utf8({0x41, 0x3044})}, {0, 6, utf8({0x3042, 0x41, 0x3044, 0xFF71})}, {6, 0, ""},
      {-3, 2, utf8({0x3042})},      // negative offset reads as 0
      {4, 5, "unchanged"},          // past the end: left as it was
      {1, -4, ""},
  };
  for (const Case& c : cases) {
    uint64_t x = s("unchanged");
    str("<init>", "([BII)V", {x, b, slot_from_int(c.off), slot_from_int(c.n)});
    EXPECT_EQ(text_of(x), c.want) << c.off << "," << c.n;
  }
  // Another form only sets the kind.
  uint64_t o = slot_from_int(new_object(rt, 0, 4, 0));
  rt.get(slot_int(o)).text = "keep";
  str("<init>", "()V", {o, b});
  EXPECT_EQ(rt.get(slot_int(o)).kind, ObjectKind::String);
  EXPECT_EQ(text_of(o), "keep");
  // A null byte array throws before anything changes.
  uint64_t p = slot_from_int(new_object(rt, 0, 4, 0));
  expect_throw([&] { str("<init>", "([B)V", {p, 0}); }, "get");
  EXPECT_EQ(rt.get(slot_int(p)).kind, ObjectKind::Object);
}

TEST_F(JavaRows, StringBytesFollowTheTranslationTable) {
  TranslationTable& table = translation_table();
  // Begins with a default table, so the first decode shows plain Shift_JIS whatever was set
  // before.
  table = TranslationTable{};
  uint64_t b = byte_array("\x80\x41\x82\xA0");
  uint64_t plain = s("");
  str("<init>", "([B)V", {plain, b});
  EXPECT_EQ(text_of(plain), "A" + utf8({0x3042}));

  // The key is the two bytes joined, 0x80 and 0x41. Without this entry 0x80 was dropped and 0x41
  // read as "A"; with it the same pair becomes the single character 0x6C49.
  table.private_reverse[0x8041] = 0x6C49;
  table.enabled = true;  // decoding needs only the enabled flag
  uint64_t translated = s("");
  str("<init>", "([B)V", {translated, b});
  EXPECT_EQ(text_of(translated), utf8({0x6C49, 0x3042}));

  uint64_t han = s(utf8({0x6C49, 0x3042}));
  // Enabled without entries is not active: plain Shift_JIS drops the character.
  EXPECT_EQ(bytes_of(str("getBytes", "()[B", {han})), "\x82\xA0");
  table.entry_count = 1;
  // Encoding must work without the reverse map. The code it produces is 80 40, not the 80 41 that
  // was entered above for decoding.
  table.private_reverse.clear();
  std::string coded = bytes_of(str("getBytes", "()[B", {han}));
  EXPECT_EQ(coded, "\x80\x40\x82\xA0");
  table.mode = 2;  // untranslated mode turns the encoder off
  EXPECT_EQ(bytes_of(str("getBytes", "()[B", {han})), "\x82\xA0");
}

TEST_F(JavaRows, NullReceiversThrowForEveryMethod) {
  struct Case {
    const char* cls;
    const char* method;
  } cases[] = {
      {"java/lang/String", "length"},       {"java/lang/String", "hashCode"},
      {"java/lang/StringBuffer", "append"}, {"java/lang/StringBuffer", "reverse"},
      {"java/util/Random", "nextInt"},      {"java/util/Random", "nextLong"},
      {"java/lang/Boolean", "toString"},
  };
  for (const Case& c : cases) {
    // Three kinds of bad reference: null, negative, and the object count itself, which is the
    // first index past the end.
    for (int32_t bad : {0, -3, static_cast<int32_t>(rt.object_count())}) {
      uint64_t out = kUntouched;
      uint64_t args[4] = {slot_from_int(bad), 0, 0, 0};
      try {
        // Calls invoke_native directly because out has to be inspected after the throw. The
        // descriptor is "()V" for all methods, and hashCode, which returns 0 on a good receiver in
        // the unmatched-call test, throws here too, so the receiver check does not depend on a
        // matching row.
        invoke_native(rt, &out, c.cls, c.method, "()V", args, 1);
        ADD_FAILURE() << c.cls << "." << c.method;
      } catch (const JavaException& e) {
        EXPECT_STREQ(e.where, "get");
        EXPECT_EQ(e.index, bad);
        EXPECT_EQ(e.length, static_cast<int32_t>(rt.object_count()));
      }
      EXPECT_EQ(out, kUntouched) << "a throw leaves the result slot alone";
    }
  }
  // Boolean's other methods do not read the receiver.
  EXPECT_EQ(call("java/lang/Boolean", "booleanValue", "()Z", {0}), 0u);
}

TEST_F(JavaRows, StringBuffer) {
  uint64_t sb = slot_from_int(new_object(rt, 0, 4, 0));
  EXPECT_EQ(call("java/lang/StringBuffer", "<init>", "()V", {sb}), 0u);
  EXPECT_EQ(rt.get(slot_int(sb)).kind, ObjectKind::StringBuffer);
  // The cases run in order on one buffer and build up the expected text. A null reference appends
  // "null" through both the String and the Object form, while an object without text, the int
  // array, appends nothing.
  struct Case {
    const char* desc;
    uint64_t arg;
  } cases[] = {
      {"(Ljava/lang/String;)Ljava/lang/StringBuffer;", s("x=")},
      {"(I)Ljava/lang/StringBuffer;", slot_from_int(-12)},
      {"(C)Ljava/lang/StringBuffer;", 0x3042},
      {"(C)Ljava/lang/StringBuffer;", 0x1F600},
      {"(Ljava/lang/String;)Ljava/lang/StringBuffer;", 0},
      {"(Ljava/lang/Object;)Ljava/lang/StringBuffer;", 0},
      {"(Ljava/lang/Object;)Ljava/lang/StringBuffer;", s("!")},
      {"(Ljava/lang/Object;)Ljava/lang/StringBuffer;", slot_from_int(new_int_array(rt, 2))},  // no text
      {"(I)Ljava/lang/StringBuffer;", slot_from_int(INT32_MIN)},
  };
  // append must return the receiver's own reference, which is what lets Java code chain the calls.
  for (const Case& c : cases) EXPECT_EQ(call("java/lang/StringBuffer", "append", c.desc, {sb, c.arg}), sb);
  std::string want = "x=-12" + utf8({0x3042, 0x1F600}) + "nullnull!-2147483648";
  EXPECT_EQ(text_of(sb), want);

  uint64_t copy = call("java/lang/StringBuffer", "toString", "()Ljava/lang/String;", {sb});
  EXPECT_EQ(rt.get(slot_int(copy)).kind, ObjectKind::String);
  EXPECT_EQ(text_of(copy), want);
  // Source and target are the same object here, so the row must not lose or re-read text while the
  // buffer grows; the result is exactly two copies.
  call("java/lang/StringBuffer", "append", "(Ljava/lang/Object;)Ljava/lang/StringBuffer;", {sb, sb});
  EXPECT_EQ(text_of(sb), want + want);
  EXPECT_EQ(text_of(copy), want);  // the String is a copy
  // Running the constructor on a used buffer empties it, and the String argument is not taken
  // over.
  call("java/lang/StringBuffer", "<init>", "(Ljava/lang/String;)V", {sb, s("ignored")});
  EXPECT_EQ(text_of(sb), "");
}

TEST_F(JavaRows, RandomSeedsFromTheClock) {
  RecordingHost host;
  rt.set_host(&host);
  // Java's generator keeps 48 bits of the seed. The value 1 << 50 lies wholly above them, so it
  // must behave like seed 0, and -1 sets all 48.
  for (int64_t t : {int64_t{0}, int64_t{1234567890123}, int64_t{-1}, int64_t{1} << 50}) {
    host.clock = t;
    uint64_t a = slot_from_int(new_object(rt, 0, 4, 0));
    uint64_t b = slot_from_int(new_object(rt, 0, 4, 0));
    int reads = host.clock_reads;
    call("java/util/Random", "<init>", "()V", {a});
    call("java/util/Random", "<init>", "()V", {b});
    // Two constructors mean exactly two clock reads, and with the clock held still both objects
    // get the same seed.
    EXPECT_EQ(host.clock_reads, reads + 2);
    EXPECT_EQ(rt.get(slot_int(a)).kind, ObjectKind::Random);
    EXPECT_EQ(static_cast<uint64_t>(rt.get(slot_int(a)).seed), ((static_cast<uint64_t>(t) & ((1ull << 48) - 1)) ^ 0x5DEECE66Dull));
    java::Random ref(t);
    for (int i = 0; i < 20; ++i) {
      // Draws from a and b alternate, so the state must live in the object; a shared generator
      // would give b the next value instead of the same one.
      int32_t want = ref.next_int();
      EXPECT_EQ(call("java/util/Random", "nextInt", "()I", {a}), slot_from_int(want));
      EXPECT_EQ(call("java/util/Random", "nextInt", "()I", {b}), slot_from_int(want));
    }
  }
  // The JDK's new Random(0).nextInt().
  host.clock = 0;
  uint64_t z = slot_from_int(new_object(rt, 0, 4, 0));
  call("java/util/Random", "<init>", "()V", {z});
  EXPECT_EQ(slot_int(call("java/util/Random", "nextInt", "()I", {z})), -1155484576);
  // The host is a local that dies before the fixture's runtime, so it is detached first.
  rt.set_host(nullptr);
}

TEST_F(JavaRows, SystemBooleanCalendarDateObject) {
  RecordingHost host;
  // Wider than 32 bits, so a result cut to an int would be noticed.
  host.clock = 0x123456789AB;
  rt.set_host(&host);
  EXPECT_EQ(call("java/lang/System", "currentTimeMillis", "()J"), 0x123456789ABull);
  EXPECT_EQ(call("java/lang/System", "gc", "()V"), 0u);
  EXPECT_EQ(call("java/lang/Object", "<init>", "()V", {s("")}), 0u);
  EXPECT_EQ(call("java/util/Date", "<init>", "()V", {s("")}), 0u);
  rt.set_host(nullptr);

  uint64_t flag = slot_from_int(new_object(rt, 0, 4, 0));
  call("java/lang/Boolean", "<init>", "(Z)V", {flag, 1});
  // The object keeps its plain kind; the stored flag is observed through toString, and a second
  // constructor call overwrites it.
  EXPECT_EQ(rt.get(slot_int(flag)).kind, ObjectKind::Object);
  EXPECT_EQ(text_of(call("java/lang/Boolean", "toString", "()Ljava/lang/String;", {flag})), "true");
  call("java/lang/Boolean", "<init>", "(Z)V", {flag, 0});
  EXPECT_EQ(text_of(call("java/lang/Boolean", "toString", "()Ljava/lang/String;", {flag})), "false");

  uint64_t cal = call("java/util/Calendar", "getInstance", "()Ljava/util/Calendar;");
  EXPECT_EQ(rt.get(slot_int(cal)).kind, ObjectKind::Calendar);
  EXPECT_EQ(rt.get(slot_int(cal)).ints.size(), 4u);
  EXPECT_EQ(call("java/util/Calendar", "setTime", "(Ljava/util/Date;)V", {cal, 0}), 0u);
  std::tm before{}, after{};
  // The clock is read before and after the five Calendar calls. If the minute changed in between,
  // the fields could belong to either side, so the comparison is skipped.
  ASSERT_TRUE(platform::local_time(platform::unix_time_seconds(), before));
  int32_t year = slot_int(call("java/util/Calendar", "get", "(I)I", {cal, 1}));
  // Months count from 0 in both Calendar and std::tm, so no adjustment is needed, unlike the year,
  // which std::tm counts from 1900.
  int32_t month = slot_int(call("java/util/Calendar", "get", "(I)I", {cal, 2}));
  int32_t day = slot_int(call("java/util/Calendar", "get", "(I)I", {cal, 5}));
  int32_t hour = slot_int(call("java/util/Calendar", "get", "(I)I", {cal, 11}));
  int32_t minute = slot_int(call("java/util/Calendar", "get", "(I)I", {cal, 12}));
  ASSERT_TRUE(platform::local_time(platform::unix_time_seconds(), after));
  if (before.tm_min == after.tm_min) {  // no minute boundary crossed while reading
    EXPECT_EQ(year, before.tm_year + 1900);
    EXPECT_EQ(month, before.tm_mon);
    EXPECT_EQ(day, before.tm_mday);
    EXPECT_EQ(hour, before.tm_hour);
    EXPECT_EQ(minute, before.tm_min);
  }
  // Field 7 is not among those read above and gives 0, and the null receiver does not throw.
  EXPECT_EQ(call("java/util/Calendar", "get", "(I)I", {0, 7}), 0u);  // the receiver is not read
}

TEST_F(JavaRows, PrintlnAndUrlEncoder) {
  testing::internal::CaptureStdout();
  call("java/io/PrintStream", "println", "(Ljava/lang/String;)V", {0, s("hello " + utf8({0x3042}))});
  // Printing null adds no line at all, since the captured output holds just the first message.
  call("java/io/PrintStream", "println", "(Ljava/lang/String;)V", {0, 0});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[GameLog] hello " + utf8({0x3042}) + "\n");

  uint64_t e = call("com/nttdocomo/net/URLEncoder", "encode", "(Ljava/lang/String;)Ljava/lang/String;",
                    {s("a b&c=" + utf8({0x3042}))});
  // A space becomes "+", and other characters are escaped by UTF-8 byte, so 0x3042 turns into
  // three escapes. Null in gives null out instead of a throw.
  EXPECT_EQ(text_of(e), "a+b%26c%3D%E3%81%82");
  EXPECT_EQ(call("com/nttdocomo/net/URLEncoder", "encode", "(Ljava/lang/String;)Ljava/lang/String;", {0}), 0u);
}

TEST_F(JavaRows, UnmatchedCallsReturnZeroAndChangeNothing) {
  uint64_t t = s("abc");
  struct Case {
    const char* cls;
    // The shortened "java/lang/Strin" makes sure class names are matched whole and not by prefix.
    const char* method;
  } cases[] = {
      {"java/lang/Math", "abs"},          {"java/lang/String", "hashCode"}, {"java/lang/System", "exit"},
      {"java/util/Vector", "addElement"}, {"java/lang/Thread", "start"},    {"java/lang/Strin", "length"},
      {"com/nttdocomo/net/URLDecoder", "decode"},
  };
  for (const Case& c : cases) {
    // The count is taken before the call to show that an unmatched method creates no object.
    uint64_t before = rt.object_count();
    EXPECT_EQ(call(c.cls, c.method, "(I)I", {t, 5}), 0u) << c.cls << "." << c.method;
    EXPECT_EQ(rt.object_count(), before);
  }
  EXPECT_EQ(text_of(t), "abc");
}

TEST_F(JavaRows, ThreadSleep) {
  struct Case {
    const char* name;
    bool fast_forward, turbo, session;
    int64_t ms;
    std::vector<int64_t> sleeps;
    // Under turbo a 30 ms sleep becomes 12 ms of real waiting plus 18 ms of clock skew, so the
    // game still sees 30 ms pass; 5 ms is short enough to be slept in full. An open battle session
    // restores the real sleep, and fast-forward overrides turbo with neither sleep nor skew.
    int64_t skew;
  } cases[] = {
      {"plain", false, false, false, 30, {30}, 0},
      {"zero", false, false, false, 0, {}, 0},
      {"negative", false, false, false, -5, {}, 0},
      {"turbo", false, true, false, 30, {12}, 18},
      {"turbo short", false, true, false, 5, {5}, 0},
      {"turbo in battle", false, true, true, 30, {30}, 0},
      {"fast-forward", true, true, false, 30, {}, 0},
      {"long", false, false, false, int64_t{1} << 33, {int64_t{1} << 33}, 0},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    host.turbo = c.turbo;
    host.session = c.session;
    // Each case installs a fresh host, so the records start empty and the previous host, gone with
    // its loop pass, is replaced before the next call.
    rt.set_host(&host);
    rt.fast_forward = c.fast_forward;
    // A long travels whole in one slot: -5 survives the cast to unsigned and back, and 1 << 33
    // would be lost if the row read an int.
    EXPECT_EQ(call("java/lang/Thread", "sleep", "(J)V", {static_cast<uint64_t>(c.ms)}), 0u);
    // Events are pumped once even when no time is slept, so a game looping on sleep(0) still
    // receives input.
    EXPECT_EQ(host.pumps, 1) << c.name;
    EXPECT_EQ(host.sleeps, c.sleeps) << c.name;
    EXPECT_EQ(host.skew, c.skew) << c.name;
    EXPECT_TRUE(host.present_asks.empty());
  }
  rt.fast_forward = 0;
  rt.set_host(nullptr);
}

TEST_F(JavaRows, ThreadYield) {
  struct Case {
    const char* name;
    bool fast_forward, turbo, session, presents;
    std::vector<int64_t> sleeps;
    // Limit and upper bound expected in the host's present request: 4 and 52.0 normally, 3 and
    // 35.0 in battle. If the host presents, no sleep follows; if it declines, the row sleeps 1 ms.
    // Turbo outside battle skips the request and sleeps 1 ms even though presents is true, and
    // fast-forward does neither.
    std::vector<std::pair<int, double>> asks;
  } cases[] = {
      {"presented", false, false, false, true, {}, {{4, 52.0}}},
      {"not due", false, false, false, false, {1}, {{4, 52.0}}},
      {"battle", false, false, true, true, {}, {{3, 35.0}}},
      {"battle not due", false, false, true, false, {1}, {{3, 35.0}}},
      {"turbo", false, true, false, true, {1}, {}},
      {"turbo in battle", false, true, true, false, {1}, {{3, 35.0}}},
      {"fast-forward", true, false, false, true, {}, {}},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    host.turbo = c.turbo;
    host.session = c.session;
    host.presents = c.presents;
    rt.set_host(&host);
    rt.fast_forward = c.fast_forward;
    EXPECT_EQ(call("java/lang/Thread", "yield", "()V"), 0u);
    EXPECT_EQ(host.pumps, 1) << c.name;
    EXPECT_EQ(host.sleeps, c.sleeps) << c.name;
    EXPECT_EQ(host.present_asks, c.asks) << c.name;
    // Unlike sleep under turbo, yield must leave the game clock alone.
    EXPECT_EQ(host.skew_calls, 0) << c.name;
  }
  rt.fast_forward = 0;
  rt.set_host(nullptr);
}
