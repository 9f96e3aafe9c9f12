// java/io streams, Connector URLs, JarInflater and HttpConnection rows.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "runtime/dispatch.h"
#include "runtime/doja_runtime.h"
#include "runtime/http_connection.h"
#include "runtime/io/jar.h"
#include "runtime/io/scratchpad.h"
#include "runtime/java_exception.h"
#include "runtime/online_battle.h"
#include "runtime/translation.h"

namespace tovra::dispatch {

namespace {

constexpr const char* kScratchpadUrl = "scratchpad:///0";
constexpr const char* kResourceUrl = "resource:///";

// Compares the characters, not the pointers: class, method and descriptor names reach the rows
// below as plain C strings.
bool eq(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A reference of zero or below, Java's null among them, reads as an empty string and never reaches
// the heap lookup.
std::string text_of(DojaRuntime& rt, uint64_t slot) {
  const int32_t ref = slot_int(slot);
  return ref > 0 ? rt.get(ref).text : std::string();
}

// Absent and Malformed are kept apart because a missing key lets the caller's default stand, while
// a malformed one makes the ScratchPad read give nothing.
enum class UrlNumber { Absent, Number, Malformed };

// The decimal number after `key` in a URL. Values too large for the type
// saturate, so no later position arithmetic can wrap. A key followed by
// something else is reported as malformed (the games never write such URLs).
UrlNumber url_unsigned(const std::string& url, const char* key, uint64_t& out) {
  const size_t at = url.find(key);
  if (at == std::string::npos) return UrlNumber::Absent;
  size_t i = at + std::strlen(key);
  if (i >= url.size() || url[i] < '0' || url[i] > '9') return UrlNumber::Malformed;
  uint64_t v = 0;
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  for (; i < url.size() && url[i] >= '0' && url[i] <= '9'; ++i) {
    const uint64_t d = static_cast<uint64_t>(url[i] - '0');
    // Tests before multiplying, so the product cannot wrap. With v = 30 and d = 0 the result is
    // 300; once v would pass the maximum it is pinned there, and further digits leave it pinned
    // because the test stays true.
    v = v > (kMax - d) / 10 ? kMax : v * 10 + d;
  }
  out = v;
  return UrlNumber::Number;
}

// As url_unsigned with an optional sign, saturating to the int32 range; the
// value is left as it was unless a number follows the key.
bool url_signed32(const std::string& url, const char* key, int32_t& out) {
  const size_t at = url.find(key);
  if (at == std::string::npos) return false;
  size_t i = at + std::strlen(key);
  const bool negative = i < url.size() && url[i] == '-';
  if (negative || (i < url.size() && url[i] == '+')) ++i;
  if (i >= url.size() || url[i] < '0' || url[i] > '9') return false;
  int64_t v = 0;
  // One more than the int32 maximum, so that the magnitude of -2147483648 survives until the sign
  // is applied; the clamp below brings a positive 2147483648 down to 2147483647. Capping at each
  // digit also keeps the 64-bit product from overflowing, however many digits follow.
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  for (; i < url.size() && url[i] >= '0' && url[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (url[i] - '0'), kLimit);
  if (negative) v = -v;
  out = static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
  return true;
}

// Whole-resource replacement from the translation pack, keyed by the hash of
// the bytes as the game would have read them.
void translation_swap(std::vector<uint8_t>& bytes) {
  const TranslationTable& table = translation_table();
  if (!table.active()) return;
  if (const std::vector<uint8_t>* hit = table.find(fnv1a64(bytes.data(), bytes.size()))) bytes = *hit;
}

// Tests for the signature of a ZIP local file header. open_input_stream leaves such archives
// unswapped; their entries get their own lookup once jar_inflater_row has inflated them.
bool is_zip(const std::vector<uint8_t>& b) {
  return b.size() >= 4 && b[0] == 'P' && b[1] == 'K' && b[2] == 3 && b[3] == 4;
}

// Takes a share of the data, not a copy: whoever else holds the same StreamData sees the bytes and
// the position change with the stream.
int32_t new_stream_record(DojaRuntime& rt, ObjectKind kind, std::shared_ptr<StreamData> data) {
  HeapObject o;
  o.kind = kind;
  o.stream = std::move(data);
  return rt.append(std::move(o));
}

// Leaves the stream empty, without an error, whenever the URL selects nothing; the game then meets
// the end of the stream at its first read. Positions count from the start of the data area, not of
// the image, so a header before it has to be added back.
void fill_scratchpad_stream(DojaRuntime& rt, const std::string& url, StreamData& s) {
  const uint64_t size = rt.scratchpad.size();
  const uint64_t area = size > rt.data_offset ? size - rt.data_offset : 0;
  uint64_t pos = 0;
  // The defaults for a URL without the keys: from the start of the data area to its end.
  // url_unsigned leaves them alone when a key is absent.
  uint64_t length = area;
  // A position or length that is not a number reads nothing rather than
  // guessing where the game meant to read.
  if (url_unsigned(url, "pos=", pos) == UrlNumber::Malformed) return;
  const UrlNumber length_read = url_unsigned(url, "length=", length);
  if (length_read == UrlNumber::Malformed) return;

  // The game's Load reads the auto slot instead of its own record once armed.
  if (rt.auto_armed && pos == rt.save_offset && rt.auto_loaded && rt.auto_record.size() == rt.save_length) {
    // Arming lasts for one read: the next open of the same position gets the manual record from
    // the ScratchPad again.
    rt.auto_armed = 0;
    const uint64_t n = std::min<uint64_t>(rt.auto_record.size(), length);
    s.bytes.assign(rt.auto_record.begin(), rt.auto_record.begin() + static_cast<std::ptrdiff_t>(n));
    return;
  }
  // Only an explicit length counts as asking for too much. Testing length > area first keeps area
  // - length from wrapping. With an area of 1000, pos=900 and length=200 is noted, since 900 >
  // 800, and the read below still returns the 100 bytes there are.
  if (length_read == UrlNumber::Number && (length > area || pos > area - length))
    note_short_scratchpad_read(pos, length, area);
  if (pos >= area) return;  // start at or past the image's end: empty
  const uint64_t start = rt.data_offset + pos;
  // Cannot wrap, since pos < area puts start inside the image. An image of 1064 bytes with a
  // 64-byte header and pos=900 gives start 964, so at most 100 bytes.
  const uint64_t n = std::min(size - start, length);
  const auto from = rt.scratchpad.begin() + static_cast<std::ptrdiff_t>(start);
  s.bytes.assign(from, from + static_cast<std::ptrdiff_t>(n));
}

// Always yields a stream object: a URL of neither scheme gives an empty one instead of an
// exception.
int32_t open_input_stream(DojaRuntime& rt, const std::string& url) {
  auto s = std::make_shared<StreamData>();
  if (starts_with(url, kScratchpadUrl)) {
    fill_scratchpad_stream(rt, url, *s);
  } else if (url.size() >= 12 && starts_with(url, kResourceUrl)) {
    s->bytes = read_jar_entry(rt, url.substr(12));
  }
  if (s->bytes.size() >= 4 && !is_zip(s->bytes)) translation_swap(s->bytes);
  return new_stream_record(rt, ObjectKind::InputStream, std::move(s));
}

// Nothing is written at opening. The position is only remembered here, and commit uses it when the
// game flushes or closes the stream.
int32_t open_output_stream(DojaRuntime& rt, const std::string& url) {
  auto s = std::make_shared<StreamData>();
  if (starts_with(url, kScratchpadUrl)) {
    url_signed32(url, "pos=", s->scratchpad_pos);
    url_signed32(url, "length=", s->scratchpad_len);
  }
  return new_stream_record(rt, ObjectKind::OutputStream, std::move(s));
}

// flush and close: the written bytes land in the ScratchPad (or, while an
// autosave captures the game's Save, in the capture buffer).
void commit(DojaRuntime& rt, const StreamData& s) {
  // Drops streams with a negative position, which have no place in the ScratchPad, and those with
  // nothing written, so that closing an untouched stream neither marks the data dirty nor rewrites
  // the .sav.
  if (s.scratchpad_pos < 0 || s.bytes.empty()) return;
  // An online battle runs the game's own methods on two sides' borrowed
  // state; a save they make would write the match into the player's data.
  if (online_match_running()) return;
  const uint64_t p = static_cast<uint64_t>(s.scratchpad_pos);
  // Only the save record is diverted; writes elsewhere during a capture still go to the
  // ScratchPad. The record is replaced, not appended to, because the stream keeps its bytes after
  // a commit: a flush followed by close delivers the whole record twice.
  if (rt.capturing && p == rt.save_offset) {
    rt.capture_buffer = s.bytes;
    return;
  }
  const uint64_t size = rt.scratchpad.size();
  const uint64_t n = s.bytes.size();
  // A write that does not fit is dropped whole, never cut short. The subtractions run in an order
  // that cannot wrap: with a data area of 1000 and 200 bytes to write, p may be at most 800.
  if (rt.data_offset > size || n > size - rt.data_offset || p > size - rt.data_offset - n) return;
  std::copy(s.bytes.begin(), s.bytes.end(), rt.scratchpad.begin() + static_cast<std::ptrdiff_t>(rt.data_offset + p));
  rt.dirty = 1;
  if (p == rt.save_offset) {
    rt.last_save_time = platform::unix_time_seconds();
    note_save_record_write();
  }
  // Must come after dirty is set: flush_scratchpad clears the flag only when the .sav was written,
  // and the test below reads it as the outcome.
  rt.flush_scratchpad();
  // The .sav could not be written: the game's save fails as an I/O error
  // does, through its own handler.
  if (rt.dirty && !rt.sav_path.empty()) throw JavaException(1, "java", 0, 0);
}

// Gives 0 for a position at or past the end, where the plain subtraction would wrap to a huge
// count.
uint64_t remaining(const StreamData& s) { return s.pos < s.bytes.size() ? s.bytes.size() - s.pos : 0; }

void input_stream_row(DojaRuntime& rt, uint64_t* out, const char* method, const char* desc, uint64_t* args) {
  // Holds its own share of the stream for the length of the call. The position lives in the shared
  // data, so it carries over from one call to the next.
  std::shared_ptr<StreamData> s = rt.get(slot_int(args[0])).stream;
  if (!s) {
    *out = slot_from_int(-1);
    return;
  }
  if (eq(method, "read")) {
    if (eq(desc, "()I")) {
      if (remaining(*s) == 0) {
        *out = slot_from_int(-1);
      } else {
        *out = slot_from_int(s->bytes[s->pos++]);
      }
    } else if (eq(desc, "([B)I")) {
      HeapObject& arr = rt.get(slot_int(args[1]));
      const uint64_t n = std::min<uint64_t>(remaining(*s), arr.bytes.size());
      if (n == 0) {
        *out = slot_from_int(-1);
        return;
      }
      std::memcpy(arr.bytes.data(), s->bytes.data() + s->pos, n);
      s->pos += n;
      *out = slot_from_int(static_cast<int32_t>(n));
    } else if (eq(desc, "([BII)I")) {
      // Negative offsets and lengths become 0 before the cast; cast directly they would turn into
      // enormous unsigned values.
      const uint64_t off = static_cast<uint64_t>(std::max(slot_int(args[2]), 0));
      const uint64_t len = static_cast<uint64_t>(std::max(slot_int(args[3]), 0));
      const uint64_t n = std::min(remaining(*s), len);
      if (n == 0) {
        *out = slot_from_int(-1);
        return;
      }
      HeapObject& arr = rt.get(slot_int(args[1]));
      // Out of the array's bounds the bytes are dropped but still consumed.
      if (off + n <= arr.bytes.size()) std::memcpy(arr.bytes.data() + off, s->bytes.data() + s->pos, n);
      s->pos += n;
      *out = slot_from_int(static_cast<int32_t>(n));
    }
  } else if (eq(method, "readInt")) {
    // With fewer than four bytes left it throws before moving the position, so those bytes can
    // still be read singly.
    if (remaining(*s) < 4) throw JavaException(1, "java", 0, 0);
    const uint8_t* p = s->bytes.data() + s->pos;
    // Big-endian, as Java's data streams are: the bytes 00 00 01 2C give 300.
    const uint32_t v = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                       static_cast<uint32_t>(p[2]) << 8 | p[3];
    s->pos += 4;
    *out = v;
  } else if (eq(method, "skip")) {
    const int64_t want = slot_long(args[1]);
    // A negative count skips nothing, and one past the end stops there: asking for 50 with 20
    // bytes left moves by 20 and returns 20.
    const uint64_t k = std::min(remaining(*s), static_cast<uint64_t>(std::max<int64_t>(want, 0)));
    s->pos += k;
    *out = k;
  }
  // close: nothing to release.
}

// Writes only gather in the stream's buffer; the ScratchPad sees them at flush or close, where
// commit may throw into the game.
void output_stream_row(DojaRuntime& rt, const char* method, const char* desc, uint64_t* args) {
  std::shared_ptr<StreamData> s = rt.get(slot_int(args[0])).stream;
  if (!s) return;
  if (eq(method, "write")) {
    HeapObject& arr = rt.get(slot_int(args[1]));
    const auto& src = arr.bytes;
    if (eq(desc, "([B)V")) {
      s->bytes.insert(s->bytes.end(), src.begin(), src.end());
    } else if (eq(desc, "([BII)V")) {
      const uint64_t off = static_cast<uint64_t>(std::max(slot_int(args[2]), 0));
      const uint64_t len = static_cast<uint64_t>(std::max(slot_int(args[3]), 0));
      // A range that leaves the array adds nothing at all. The sum cannot wrap, as both terms come
      // from non-negative 32-bit values.
      if (off + len <= src.size()) {
        const auto from = src.begin() + static_cast<std::ptrdiff_t>(off);
        s->bytes.insert(s->bytes.end(), from, from + static_cast<std::ptrdiff_t>(len));
      }
    }
  } else if (eq(method, "writeInt")) {
    const uint32_t v = static_cast<uint32_t>(slot_int(args[1]));
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)};
    s->bytes.insert(s->bytes.end(), b, b + 4);
  } else if (eq(method, "flush") || eq(method, "close")) {
    commit(rt, *s);
  }
}

void jar_inflater_row(DojaRuntime& rt, uint64_t* out, const char* method, uint64_t* args) {
  const int32_t self = slot_int(args[0]);
  rt.get(self);
  if (eq(method, "<init>")) {
    auto data = std::make_shared<JarInflaterData>();
    // The archive is the rest of the source stream, which is consumed.
    if (std::shared_ptr<StreamData> src = rt.get(slot_int(args[1])).stream) {
      if (src->pos < src->bytes.size())
        data->archive.assign(src->bytes.begin() + static_cast<std::ptrdiff_t>(src->pos), src->bytes.end());
      // Copy first, then move the position to the end: the inflater owns its bytes, and later
      // reads of the source find it finished.
      src->pos = src->bytes.size();
    }
    HeapObject& o = rt.get(self);
    o.kind = ObjectKind::JarInflater;
    o.inflater = std::move(data);
  } else if (eq(method, "getInputStream")) {
    // A null name falls back to a fixed entry name.
    const std::string name = slot_int(args[1]) > 0 ? text_of(rt, args[1]) : std::string("data.dat");
    auto s = std::make_shared<StreamData>();
    if (std::shared_ptr<JarInflaterData> inf = rt.get(self).inflater)
      jar_inflate_entry(inf->archive.data(), inf->archive.size(), name, *s);
    // An entry is looked up in the translation pack by its inflated bytes, and an empty one is not
    // looked up.
    if (!s->bytes.empty()) translation_swap(s->bytes);
    *out = slot_from_int(new_stream_record(rt, ObjectKind::InputStream, std::move(s)));
  }
  // close: nothing to release.
}

void http_connection_row(DojaRuntime& rt, uint64_t* out, const char* method, uint64_t* args) {
  const int32_t self = slot_int(args[0]);
  if (self <= 0) return;
  HttpConnectionState& st = http_connection_state(rt, self);
  // The object keeps the URL in its text, so a state made anew, as after close has erased the old
  // one, gets it back from there.
  if (st.url.empty()) st.url = rt.get(self).text;
  if (eq(method, "setRequestMethod")) {
    if (slot_int(args[1]) > 0) st.method = text_of(rt, args[1]);
  } else if (eq(method, "setRequestProperty")) {
    if (slot_int(args[1]) > 0 && slot_int(args[2]) > 0) st.request_headers[text_of(rt, args[1])] = text_of(rt, args[2]);
  } else if (eq(method, "openOutputStream")) {
    // The connection and the stream share one body, so what the game writes is in the request
    // without a commit. Opening the output again continues the same body.
    if (!st.request_body) st.request_body = std::make_shared<StreamData>();
    *out = slot_from_int(new_stream_record(rt, ObjectKind::OutputStream, st.request_body));
  } else if (eq(method, "connect")) {
    http_connection_connect(rt, st);
  } else if (eq(method, "getHeaderField")) {
    // Connects first here, and in openInputStream, so a game may ask for the response without
    // calling connect itself.
    http_connection_connect(rt, st);
    std::string value = response_header_lookup(st.response, text_of(rt, args[1]));
    // A header that is missing or empty leaves the result slot as the caller set it.
    if (!value.empty()) *out = slot_from_int(new_string(rt, std::move(value)));
  } else if (eq(method, "openInputStream")) {
    http_connection_connect(rt, st);
    auto s = std::make_shared<StreamData>();
    // A copy, so each stream opened starts at the beginning of the body and reading it leaves the
    // response whole.
    s->bytes = st.response.body;
    *out = slot_from_int(new_stream_record(rt, ObjectKind::InputStream, std::move(s)));
  } else if (eq(method, "close")) {
    erase_http_connection(rt, self);
  }
}

void connector_row(DojaRuntime& rt, uint64_t* out, const char* method, uint64_t* args) {
  if (eq(method, "openInputStream") || eq(method, "openDataInputStream")) {
    *out = slot_from_int(open_input_stream(rt, text_of(rt, args[0])));
  } else if (eq(method, "openOutputStream") || eq(method, "openDataOutputStream")) {
    *out = slot_from_int(open_output_stream(rt, text_of(rt, args[0])));
  } else if (eq(method, "open")) {
    std::string url = text_of(rt, args[0]);
    HeapObject o;
    o.kind = ObjectKind::HttpConnection;
    o.text = url;
    const int32_t ref = rt.append(std::move(o));
    HttpConnectionState& st = http_connection_state(rt, ref);
    // Clears whatever state is held under this reference, so no method, header or body carries
    // over into the new connection.
    st = HttpConnectionState{};
    st.url = std::move(url);
    *out = slot_from_int(ref);
  }
}

}  // namespace

// True means the class belongs here, even when its row knows no such method and leaves the result
// slot untouched; false leaves the call unhandled. The plain and Data variants of a stream share
// one row, so either accepts readInt or writeInt.
bool io_classes(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                uint64_t* args, int) {
  if (eq(cls, "java/io/InputStream") || eq(cls, "java/io/DataInputStream")) {
    input_stream_row(rt, out, method, desc, args);
  } else if (eq(cls, "java/io/OutputStream") || eq(cls, "java/io/DataOutputStream")) {
    output_stream_row(rt, method, desc, args);
  } else if (eq(cls, "javax/microedition/io/Connector")) {
    connector_row(rt, out, method, args);
  } else if (eq(cls, "com/nttdocomo/util/JarInflater")) {
    jar_inflater_row(rt, out, method, args);
  } else if (eq(cls, "com/nttdocomo/io/HttpConnection")) {
    http_connection_row(rt, out, method, args);
  } else {
    return false;
  }
  return true;
}

}  // namespace tovra::dispatch
