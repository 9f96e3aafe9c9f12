// Rows of the java.lang, java.util and java.io.PrintStream classes, and
// URLEncoder. Class names are compared before method names so that a hot call
// costs a few short comparisons.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/platform.h"
#include "runtime/dispatch.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_random.h"
#include "runtime/text_encoding.h"
#include "runtime/translation.h"
#include "runtime/url.h"

namespace tovra::dispatch {

namespace {

// Prefix and whole-string tests against literals, unrolled at compile time:
// each byte is compared only after the ones before it matched, so a shorter
// string is never read past its end.
template <size_t N, size_t... I>
inline bool literal_prefix(const char* s, const char (&lit)[N], std::index_sequence<I...>) {
  // The fold over && stops at the first mismatch, so a NUL in `s` that ends it early also ends the
  // comparison.
  return ((s[I] == lit[I]) && ...);
}
template <size_t N>
inline bool prefix(const char* s, const char (&lit)[N]) {
  // N counts the literal's NUL, so N - 1 leaves it out: "java/" has N = 6 and five bytes are
  // compared.
  return literal_prefix(s, lit, std::make_index_sequence<N - 1>{});
}
template <size_t N>
inline bool eq(const char* s, const char (&lit)[N]) {
  // Whole strings must match: "StringBuffer" against "String" fails at the seventh byte, 'B'
  // against NUL, so the order in which such names are tested does not matter.
  return literal_prefix(s, lit, std::make_index_sequence<N>{});  // the NUL too
}

inline int32_t arg_int(const uint64_t* args, int i) { return slot_int(args[i]); }
inline uint64_t ref_result(int32_t ref) { return slot_from_int(ref); }


// ---- java/lang/Thread ----

void thread_sleep(DojaRuntime& rt, int64_t ms) {
  HostInterface& host = rt.host();
  // Events are pumped before the fast-forward return, so a game that sleeps in its loop still gets
  // its events while no time is spent sleeping.
  rt.pump_events();
  if (rt.fast_forward) return;
  // An open battle session rules the skew out: the call then sleeps its full time even with turbo
  // on.
  if (host.turbo_active(rt) && !host.battle_session_open(rt)) {
    // Turbo: the time not slept runs the game clock ahead instead.
    host.add_clock_skew(rt, std::max<int64_t>(ms - 12, 0));
    // Nap and skew add up to the time asked for. With ms = 50 the clock gains 38 and the thread
    // sleeps 12; with ms = 5 the skew is clamped to 0 and it sleeps all 5.
    int64_t nap = std::min<int64_t>(ms, 12);
    if (nap > 0) host.sleep_ms(rt, nap);
    return;
  }
  if (ms > 0) host.sleep_ms(rt, ms);
}

// The games busy-wait on yield between frames; each call may present one
// frame in between, otherwise it rests 1 ms.
void thread_yield(DojaRuntime& rt) {
  HostInterface& host = rt.host();
  rt.pump_events();
  if (rt.fast_forward) return;
  bool session = host.battle_session_open(rt);
  // Turbo outside a session presents nothing in between, but it still rests 1 ms so that the
  // game's busy-wait does not spin a core.
  if (host.turbo_active(rt) && !session) {
    host.sleep_ms(rt, 1);
    return;
  }
  int limit = session ? 3 : 4;
  double upper_ms = session ? 35.0 : 52.0;
  // A true result returns without the rest; the 1 ms sleep below is for calls that presented
  // nothing.
  if (host.present_between_frames(rt, limit, upper_ms)) return;
  host.sleep_ms(rt, 1);
}

}  // namespace

// The java rows that translated code calls every frame, each the whole
// behaviour of its triple (argc is not read).
uint64_t string_length(DojaRuntime& rt, uint64_t* args, int) {
  // Text is held as UTF-8 and the length is counted in code points, the unit charAt, substring and
  // indexOf also use. Three kana take nine bytes and give 3.
  return slot_from_int(static_cast<int32_t>(code_point_count(rt.get(arg_int(args, 0)).text)));
}

uint64_t string_buffer_append_int(DojaRuntime& rt, uint64_t* args, int) {
  const int32_t self = arg_int(args, 0);
  HeapObject& sb = rt.get(self);
  // The longest int, -2147483648, takes 11 characters, so to_chars cannot run out of room. It
  // writes no NUL, which is why the append is bounded by res.ptr.
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, arg_int(args, 1));
  sb.text.append(buf, res.ptr);
  // The buffer's own reference is the result, as in Java, so that chained append calls go on
  // working on the same object.
  return ref_result(self);
}

uint64_t string_buffer_append_char(DojaRuntime& rt, uint64_t* args, int) {
  const int32_t self = arg_int(args, 0);
  HeapObject& sb = rt.get(self);
  uint32_t cp = static_cast<uint32_t>(arg_int(args, 1));
  // The char is taken as one code point and stored as its UTF-8 bytes: 'A' adds one byte, U+3042
  // adds three.
  sb.text += utf8_encode_range(std::vector<uint32_t>{cp}, 0, 1);
  return ref_result(self);
}

// The String and Object forms: "null" for null, else the argument's text.
uint64_t string_buffer_append_text(DojaRuntime& rt, uint64_t* args, int) {
  const int32_t self = arg_int(args, 0);
  HeapObject& sb = rt.get(self);
  int32_t other = arg_int(args, 1);
  // References of 0 and below count as null.
  if (other <= 0) {
    sb.text += "null";
  } else {
    const std::string& t = rt.get(other).text;
    sb.text += t;
  }
  return ref_result(self);
}

uint64_t random_next_int(DojaRuntime& rt, uint64_t* args, int) {
  HeapObject& r = rt.get(arg_int(args, 0));
  // The generator lives for one call, and its state is kept in the object's `seed`. That state is
  // already scrambled, so it goes in through set_raw_seed; set_seed would XOR it again and break
  // the sequence. The 0 given to the constructor is overwritten at once.
  java::Random gen(0);
  gen.set_raw_seed(static_cast<uint64_t>(r.seed));
  int32_t v = gen.next_int();
  // The advanced state must be written back, or every call would return the same number.
  r.seed = static_cast<int64_t>(gen.raw_seed());
  return slot_from_int(v);
}

namespace {

// Descriptors all end ")Ljava/lang/StringBuffer;"; the parameter tells the
// forms apart.
Row append_row(const char* desc) {
  // The text form reads args[1] as an object reference, so a form that passes a primitive needs
  // its own test here.
  if (eq(desc, "(I)Ljava/lang/StringBuffer;")) return string_buffer_append_int;
  if (eq(desc, "(C)Ljava/lang/StringBuffer;")) return string_buffer_append_char;
  return string_buffer_append_text;
}

// ---- java/lang/String ----

void string_rows(DojaRuntime& rt, uint64_t* out, const char* method, const char* desc, uint64_t* args) {
  const int32_t self = arg_int(args, 0);
  rt.get(self);
  // The first letter picks the few names worth comparing. A method that matches none leaves *out
  // as it was on entry.
  switch (method[0]) {
    case 'l':
      if (eq(method, "length")) *out = string_length(rt, args, 0);
      return;
    case 'c':
      if (eq(method, "charAt")) {
        int32_t index = arg_int(args, 1);
        std::vector<uint32_t> cps = utf8_decode(rt.get(self).text);
        // The sign is tested before the cast to size_t, which would turn -1 into a huge index. An
        // index equal to the length is refused too.
        if (index < 0 || static_cast<size_t>(index) >= cps.size()) throw JavaException(1, "java", 0, 0);
        *out = slot_from_int(static_cast<int32_t>(cps[static_cast<size_t>(index)]));
      } else if (eq(method, "compareTo")) {
        int32_t other = arg_int(args, 1);
        if (other <= 0) throw JavaException(1, "java", 0, 0);
        const std::string& b = rt.get(other).text;
        // std::string compares bytes as unsigned values, and for UTF-8 that is code point order.
        // Only the sign is passed on: "ab" against "ad" gives -1, not the distance between the
        // letters.
        int c = rt.get(self).text.compare(b);
        *out = slot_from_int(c < 0 ? -1 : (c > 0 ? 1 : 0));
      }
      return;
    case 's':
      if (eq(method, "substring")) {
        std::vector<uint32_t> cps = utf8_decode(rt.get(self).text);
        // Bounds are clamped rather than refused: on "hello", begin 2 and end 99 become 2 and 5
        // and give "llo". A begin at or past the end gives the empty string.
        int64_t begin = std::max<int32_t>(arg_int(args, 1), 0);
        int64_t end = std::min<int64_t>(arg_int(args, 2), static_cast<int64_t>(cps.size()));
        std::string text;
        if (begin < end) text = utf8_encode_range(cps, static_cast<size_t>(begin), static_cast<size_t>(end));
        *out = ref_result(new_string(rt, std::move(text)));
      }
      return;
    case 'g':
      if (eq(method, "getBytes")) {
        TranslationTable& table = translation_table();
        const std::string& text = rt.get(self).text;
        // With an active translation table the text goes through the table's own encoding;
        // otherwise it becomes Shift_JIS.
        std::vector<uint8_t> bytes = table.active() ? encode_game_text(table, text) : utf8_to_sjis(text);
        *out = ref_result(new_byte_array_from(rt, bytes.data(), bytes.size()));
      }
      return;
    case 'e':
      if (eq(method, "equals")) {
        int32_t other = arg_int(args, 1);
        // For a null argument nothing is written, so the result is what *out held on entry.
        if (other <= 0) return;
        *out = slot_from_int(rt.get(other).text == rt.get(self).text ? 1 : 0);
      }
      return;
    case 'i':
      if (eq(method, "indexOf")) {
        // args[2] is read just for the two-argument form. A negative start counts as 0, and one
        // past the end skips the loop and gives -1. In "banana", 'a' from 2 is found at 3.
        int64_t from = eq(desc, "(II)I") ? std::max<int32_t>(arg_int(args, 2), 0) : 0;
        uint32_t wanted = static_cast<uint32_t>(arg_int(args, 1));
        std::vector<uint32_t> cps = utf8_decode(rt.get(self).text);
        int32_t found = -1;
        for (size_t i = static_cast<size_t>(from); i < cps.size(); ++i) {
          if (cps[i] == wanted) {
            found = static_cast<int32_t>(i);
            break;
          }
        }
        *out = slot_from_int(found);
      }
      return;
    case '<':
      if (eq(method, "<init>")) {
        const HeapObject& b = rt.get(arg_int(args, 1));
        std::string text;
        bool set = false;
        const auto* data = reinterpret_cast<const uint8_t*>(b.bytes.data());
        if (eq(desc, "([B)V")) {
          text = decode_game_text(rt, data, b.bytes.size());
          set = true;
        } else if (eq(desc, "([BII)V")) {
          int64_t off = std::max<int32_t>(arg_int(args, 2), 0);
          int64_t n = std::max<int32_t>(arg_int(args, 3), 0);
          // Both values are non-negative and held in 64 bits, so the sum cannot wrap even for two
          // values of 2147483647. A range that does not fit leaves `set` false and the object's
          // text untouched.
          if (off + n <= static_cast<int64_t>(b.bytes.size())) {
            text = decode_game_text(rt, data + off, static_cast<size_t>(n));
            set = true;
          }
        }
        // The string's own record is looked up after the decoding, so no reference to it is held
        // across a call that is handed the runtime.
        HeapObject& r = rt.get(self);
        r.kind = ObjectKind::String;
        if (set) r.text = std::move(text);
      }
      return;
    default:
      return;
  }
}

// ---- java/lang/StringBuffer ----

void string_buffer_rows(DojaRuntime& rt, uint64_t* out, const char* method, const char* desc, uint64_t* args) {
  const int32_t self = arg_int(args, 0);
  HeapObject& sb = rt.get(self);
  if (method[0] == 'a' && eq(method, "append")) {
    *out = append_row(desc)(rt, args, 0);
  } else if (eq(method, "toString")) {
    // `sb` refers to a heap record, so its text is copied out before new_string allocates. The new
    // string also stays as it is when the buffer grows later.
    std::string copy = sb.text;
    *out = ref_result(new_string(rt, std::move(copy)));
  } else if (eq(method, "<init>")) {
    sb.kind = ObjectKind::StringBuffer;
    sb.text.clear();
  }
}

// ---- java/util/Random ----

void random_rows(DojaRuntime& rt, uint64_t* out, const char* method, uint64_t* args) {
  const int32_t self = arg_int(args, 0);
  rt.get(self);
  if (eq(method, "nextInt")) {
    *out = random_next_int(rt, args, 0);
  } else if (eq(method, "<init>")) {
    int64_t t = rt.current_time_millis();  // may pump events, which may allocate
    HeapObject& r = rt.get(self);
    r.kind = ObjectKind::Random;
    // The constructor scrambles the time into the 48-bit state, and that raw state is stored, as
    // random_next_int expects.
    r.seed = static_cast<int64_t>(java::Random(t).raw_seed());
  }
}

// ---- java/util/Calendar ----

int32_t calendar_field(int32_t field) {
  std::tm tm{};
  if (!platform::local_time(platform::unix_time_seconds(), tm)) return 0;
  // The cases are java.util.Calendar's field numbers. tm_year counts from 1900, so 124 becomes
  // 2024; tm_mon needs no shift because Java's months start at 0 too.
  switch (field) {
    case 1: return tm.tm_year + 1900;
    case 2: return tm.tm_mon;
    case 5: return tm.tm_mday;
    case 11: return tm.tm_hour;
    case 12: return tm.tm_min;
    default: return 0;
  }
}

// `get` does not look at its receiver: the field comes from the host's clock at the moment of the
// call.
void calendar_rows(DojaRuntime& rt, uint64_t* out, const char* method, uint64_t* args) {
  if (eq(method, "get")) {
    *out = slot_from_int(calendar_field(arg_int(args, 1)));
  } else if (eq(method, "getInstance")) {
    int32_t ref = new_object(rt, 0, 4, 0);
    rt.get(ref).kind = ObjectKind::Calendar;
    *out = ref_result(ref);
  }
  // setTime: the calendar always tells the time now.
}

void println_row(DojaRuntime& rt, uint64_t* args) {
  int32_t ref = arg_int(args, 1);
  // args[0] is the stream, which is not looked at. A null string prints nothing, not even the
  // prefix.
  if (ref <= 0) return;
  std::string line = "[GameLog] ";
  line += rt.get(ref).text;
  line += '\n';
  // The line is built whole and written in one call, then flushed so that it is out even if the
  // run ends abruptly afterwards.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// cls + 10, after "java/lang/".
bool java_lang(DojaRuntime& rt, uint64_t* out, const char* name, const char* method, const char* desc,
               uint64_t* args) {
  // The result tells whether the class is known, not the method: an unknown method of a known
  // class does nothing and still returns true.
  switch (name[0]) {
    case 'S':
      if (eq(name, "StringBuffer")) {
        string_buffer_rows(rt, out, method, desc, args);
      } else if (eq(name, "String")) {
        string_rows(rt, out, method, desc, args);
      } else if (eq(name, "System")) {
        if (eq(method, "currentTimeMillis")) *out = static_cast<uint64_t>(rt.current_time_millis());
        // gc: there is no collector.
      } else {
        return false;
      }
      return true;
    case 'T':
      if (!eq(name, "Thread")) return false;
      // Both methods are static, so sleep's time is args[0]. It is a long and is read as the full
      // 64-bit slot, where arg_int would be too narrow.
      if (eq(method, "yield"))
        thread_yield(rt);
      else if (eq(method, "sleep"))
        thread_sleep(rt, static_cast<int64_t>(args[0]));
      return true;
    case 'O':
      return eq(name, "Object");  // <init> does nothing
    case 'B':
      if (!eq(name, "Boolean")) return false;
      if (eq(method, "<init>")) {
        rt.get(arg_int(args, 0)).value = arg_int(args, 1);
      } else if (eq(method, "toString")) {
        bool v = rt.get(arg_int(args, 0)).value != 0;
        *out = ref_result(new_string(rt, v ? "true" : "false"));
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

// Peels the class name part by part: for "java/lang/String", cls + 5 is "lang/String" and five
// more give "String". False means that the class is not handled here.
bool java_classes(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                  uint64_t* args, int) {
  if (prefix(cls, "java/")) {
    const char* rest = cls + 5;
    if (prefix(rest, "lang/")) return java_lang(rt, out, rest + 5, method, desc, args);
    if (prefix(rest, "util/")) {
      const char* name = rest + 5;
      if (eq(name, "Random")) {
        random_rows(rt, out, method, args);
      } else if (eq(name, "Calendar")) {
        calendar_rows(rt, out, method, args);
      } else if (!eq(name, "Date")) {  // Date.<init> does nothing
        return false;
      }
      return true;
    }
    if (eq(rest, "io/PrintStream")) {
      if (eq(method, "println")) println_row(rt, args);
      return true;
    }
    return false;
  }
  if (eq(cls, "com/nttdocomo/net/URLEncoder")) {
    if (eq(method, "encode")) {
      int32_t ref = arg_int(args, 0);
      // Encoding null writes no result. Otherwise the encoded text is complete before new_string
      // allocates.
      if (ref > 0) {
        std::string encoded = url_encode(rt.get(ref).text);
        *out = ref_result(new_string(rt, std::move(encoded)));
      }
    }
    return true;
  }
  return false;
}

// Gives the direct function for a hot triple, or nullptr where there is none. The functions are
// the ones java_classes reaches by name, so both ways behave alike; a change to one must keep that
// true.
Row java_row(const char* cls, const char* method, const char* desc) {
  if (eq(cls, "java/lang/String")) return eq(method, "length") ? string_length : nullptr;
  if (eq(cls, "java/lang/StringBuffer")) return eq(method, "append") ? append_row(desc) : nullptr;
  if (eq(cls, "java/util/Random")) return eq(method, "nextInt") ? random_next_int : nullptr;
  return nullptr;
}

}  // namespace tovra::dispatch
