// Stream, String and media calls that the games' data code makes through the
// class library, each one invoke_native call with the descriptor the game
// passes. A null receiver fails inside the runtime ("get") as in Java.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "games/common/java_text.h"
#include "games/common/jcall.h"
#include "runtime/doja_runtime.h"

namespace tovra::games {

inline constexpr const char* kInputStream = "java/io/InputStream";
inline constexpr const char* kOutputStream = "java/io/OutputStream";
inline constexpr const char* kDataInputStream = "java/io/DataInputStream";
inline constexpr const char* kDataOutputStream = "java/io/DataOutputStream";
inline constexpr const char* kConnector = "javax/microedition/io/Connector";
inline constexpr const char* kJarInflater = "com/nttdocomo/util/JarInflater";
inline constexpr const char* kHttpConnection = "com/nttdocomo/io/HttpConnection";
inline constexpr const char* kString = "java/lang/String";

// "scratchpad:///0;pos=" + pos (+ ",length=" + len when len is given).
inline std::string scratchpad_url(int64_t pos, int64_t len) {
  std::string url = "scratchpad:///0;pos=" + std::to_string(pos);
  if (len >= 0) url += ",length=" + std::to_string(len);
  return url;
}
inline std::string scratchpad_url(int64_t pos) { return "scratchpad:///0;pos=" + std::to_string(pos); }

// Connector.<method>(url) with the method's descriptor.
inline int32_t connector_open(DojaRuntime& rt, const char* method, const char* desc, const std::string& url) {
  return jcall_int(rt, kConnector, method, desc, new_string(rt, url));
}
inline int32_t open_input(DojaRuntime& rt, const std::string& url) {
  return connector_open(rt, "openInputStream", "(Ljava/lang/String;)Ljava/io/InputStream;", url);
}
// Connector.openInputStream of a URL written as a literal in the game's code
// (a translation pack may replace it, as it may any literal).
inline int32_t open_input_literal(DojaRuntime& rt, const char* url) {
  return jcall_int(rt, kConnector, "openInputStream", "(Ljava/lang/String;)Ljava/io/InputStream;",
                   new_string_literal(rt, url));
}
inline int32_t open_data_input(DojaRuntime& rt, const std::string& url) {
  return connector_open(rt, "openDataInputStream", "(Ljava/lang/String;)Ljava/io/DataInputStream;", url);
}
inline int32_t open_output(DojaRuntime& rt, const std::string& url) {
  return connector_open(rt, "openOutputStream", "(Ljava/lang/String;)Ljava/io/OutputStream;", url);
}
inline int32_t open_data_output(DojaRuntime& rt, const std::string& url) {
  return connector_open(rt, "openDataOutputStream", "(Ljava/lang/String;)Ljava/io/DataOutputStream;", url);
}

// The same of a URL already a String.
inline int32_t open_input(DojaRuntime& rt, int32_t url) {
  return jcall_int(rt, kConnector, "openInputStream", "(Ljava/lang/String;)Ljava/io/InputStream;", url);
}
inline int32_t open_data_input(DojaRuntime& rt, int32_t url) {
  return jcall_int(rt, kConnector, "openDataInputStream", "(Ljava/lang/String;)Ljava/io/DataInputStream;", url);
}
inline int32_t open_output(DojaRuntime& rt, int32_t url) {
  return jcall_int(rt, kConnector, "openOutputStream", "(Ljava/lang/String;)Ljava/io/OutputStream;", url);
}
inline int32_t open_data_output(DojaRuntime& rt, int32_t url) {
  return jcall_int(rt, kConnector, "openDataOutputStream", "(Ljava/lang/String;)Ljava/io/DataOutputStream;", url);
}
// Connector.open(url, mode) and Connector.open(url, mode, timeouts).
inline int32_t open_connection(DojaRuntime& rt, int32_t url, int32_t mode) {
  return jcall_int(rt, kConnector, "open", "(Ljava/lang/String;I)Ljavax/microedition/io/Connection;", url, mode);
}
inline int32_t open_connection(DojaRuntime& rt, int32_t url, int32_t mode, int32_t timeouts) {
  return jcall_int(rt, kConnector, "open", "(Ljava/lang/String;IZ)Ljavax/microedition/io/Connection;", url, mode,
                   timeouts);
}

// An HttpConnection's calls. A null connection does nothing, as the
// library's connection row does.
inline void http_set_request_method(DojaRuntime& rt, int32_t conn, int32_t method) {
  jcall(rt, kHttpConnection, "setRequestMethod", "(Ljava/lang/String;)V", conn, method);
}
inline void http_set_request_property(DojaRuntime& rt, int32_t conn, int32_t key, int32_t value) {
  jcall(rt, kHttpConnection, "setRequestProperty", "(Ljava/lang/String;Ljava/lang/String;)V", conn, key, value);
}
inline void http_connect(DojaRuntime& rt, int32_t conn) { jcall(rt, kHttpConnection, "connect", "()V", conn); }
inline int32_t http_header_field(DojaRuntime& rt, int32_t conn, int32_t name) {
  return jcall_int(rt, kHttpConnection, "getHeaderField", "(Ljava/lang/String;)Ljava/lang/String;", conn, name);
}
inline int32_t http_open_input(DojaRuntime& rt, int32_t conn) {
  return jcall_int(rt, kHttpConnection, "openInputStream", "()Ljava/io/InputStream;", conn);
}
inline int32_t http_open_output(DojaRuntime& rt, int32_t conn) {
  return jcall_int(rt, kHttpConnection, "openOutputStream", "()Ljava/io/OutputStream;", conn);
}
inline void http_close(DojaRuntime& rt, int32_t conn) { jcall(rt, kHttpConnection, "close", "()V", conn); }

// A null stream fails as a Java call on null would.
inline void require(DojaRuntime& rt, int32_t ref) { rt.get(ref); }

inline int32_t read_array(DojaRuntime& rt, int32_t in, int32_t array) {
  require(rt, in);
  require(rt, array);
  return jcall_int(rt, kInputStream, "read", "([B)I", in, array);
}
inline int32_t read_range(DojaRuntime& rt, int32_t in, int32_t array, int32_t off, int32_t len) {
  require(rt, in);
  require(rt, array);
  return jcall_int(rt, kInputStream, "read", "([BII)I", in, array, off, len);
}
inline int32_t read_byte(DojaRuntime& rt, int32_t in) {
  require(rt, in);
  return jcall_int(rt, kInputStream, "read", "()I", in);
}
inline int64_t skip(DojaRuntime& rt, int32_t in, int64_t n) {
  require(rt, in);
  return slot_long(jcall(rt, kInputStream, "skip", "(J)J", in, n));
}
inline void close_input(DojaRuntime& rt, int32_t in) {
  require(rt, in);
  jcall(rt, kInputStream, "close", "()V", in);
}
inline int32_t read_int(DojaRuntime& rt, int32_t in) {
  require(rt, in);
  return jcall_int(rt, kDataInputStream, "readInt", "()I", in);
}
inline void close_data_input(DojaRuntime& rt, int32_t in) {
  require(rt, in);
  jcall(rt, kDataInputStream, "close", "()V", in);
}
inline void write_array(DojaRuntime& rt, int32_t out, int32_t array) {
  require(rt, out);
  require(rt, array);
  jcall(rt, kOutputStream, "write", "([B)V", out, array);
}
inline void write_range(DojaRuntime& rt, int32_t out, int32_t array, int32_t off, int32_t len) {
  require(rt, out);
  require(rt, array);
  jcall(rt, kOutputStream, "write", "([BII)V", out, array, off, len);
}
inline void flush_output(DojaRuntime& rt, int32_t out) {
  require(rt, out);
  jcall(rt, kOutputStream, "flush", "()V", out);
}
inline void close_output(DojaRuntime& rt, int32_t out) {
  require(rt, out);
  jcall(rt, kOutputStream, "close", "()V", out);
}
inline void write_int(DojaRuntime& rt, int32_t out, int32_t v) {
  require(rt, out);
  jcall(rt, kDataOutputStream, "writeInt", "(I)V", out, v);
}
inline void flush_data_output(DojaRuntime& rt, int32_t out) {
  require(rt, out);
  jcall(rt, kDataOutputStream, "flush", "()V", out);
}
inline void close_data_output(DojaRuntime& rt, int32_t out) {
  require(rt, out);
  jcall(rt, kDataOutputStream, "close", "()V", out);
}

// close() of a stream or connection, on the class the caller names it by.
inline void close_of(DojaRuntime& rt, const char* cls, int32_t ref) { jcall(rt, cls, "close", "()V", ref); }

// The big-endian int of a[off .. off + 3], each byte taken unsigned.
inline int32_t be32(DojaRuntime& rt, int32_t a, int32_t off = 0) {
  uint32_t v = 0;
  for (int32_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(baload(rt, a, off + i));
  return static_cast<int32_t>(v);
}
inline int32_t ubyte(DojaRuntime& rt, int32_t a, int32_t i) { return baload(rt, a, i) & 255; }
// One 4-byte read into buf, then its big-endian value.
inline int32_t read_be32(DojaRuntime& rt, int32_t in, int32_t buf) {
  read_array(rt, in, buf);
  return be32(rt, buf);
}

// Element i of an int or reference array, element j of the int array held
// in element i of an array of arrays, and [i][j][k] of an array of arrays of
// arrays, read or written.
inline int32_t& at(DojaRuntime& rt, int32_t array, int32_t i) { return *iaload(rt, array, i); }
inline int32_t& at(DojaRuntime& rt, int32_t array, int32_t i, int32_t j) { return *iaload(rt, *iaload(rt, array, i), j); }
inline int32_t& at(DojaRuntime& rt, int32_t array, int32_t i, int32_t j, int32_t k) {
  return *iaload(rt, *iaload(rt, *iaload(rt, array, i), j), k);
}
// An array's length (a null array fails as arraylength on null does).
inline int32_t length(DojaRuntime& rt, int32_t array) { return static_cast<int32_t>(array_length(rt, array)); }

// String's methods: getBytes(), equals, compareTo, length(), indexOf(ch,
// from), charAt, substring(begin, end), and URLEncoder.encode.
inline int32_t get_bytes(DojaRuntime& rt, int32_t s) { return jcall_int(rt, kString, "getBytes", "()[B", s); }
inline int32_t string_equals(DojaRuntime& rt, int32_t s, int32_t other) {
  return jcall_int(rt, kString, "equals", "(Ljava/lang/Object;)Z", s, other);
}
inline int32_t string_compare_to(DojaRuntime& rt, int32_t s, int32_t other) {
  return jcall_int(rt, kString, "compareTo", "(Ljava/lang/String;)I", s, other);
}
inline int32_t string_length(DojaRuntime& rt, int32_t s) { return jcall_int(rt, kString, "length", "()I", s); }
inline int32_t string_index_of(DojaRuntime& rt, int32_t s, int32_t ch, int32_t from) {
  return jcall_int(rt, kString, "indexOf", "(II)I", s, ch, from);
}
inline int32_t string_char_at(DojaRuntime& rt, int32_t s, int32_t i) { return jcall_int(rt, kString, "charAt", "(I)C", s, i); }
inline int32_t substring(DojaRuntime& rt, int32_t s, int32_t begin, int32_t end) {
  return jcall_int(rt, kString, "substring", "(II)Ljava/lang/String;", s, begin, end);
}
inline int32_t url_encode(DojaRuntime& rt, int32_t s) {
  return jcall_int(rt, "com/nttdocomo/net/URLEncoder", "encode", "(Ljava/lang/String;)Ljava/lang/String;", s);
}

// new String(bytes) and new String(bytes, off, len).
inline int32_t string_of(DojaRuntime& rt, int32_t bytes) {
  int32_t s = new_object(rt, 0, 0, 0);
  jcall(rt, kString, "<init>", "([B)V", s, bytes);
  return s;
}
inline int32_t string_of(DojaRuntime& rt, int32_t bytes, int32_t off, int32_t len) {
  int32_t s = new_object(rt, 0, 0, 0);
  jcall(rt, kString, "<init>", "([BII)V", s, bytes, off, len);
  return s;
}
// new String(new byte[] {b}): a one-character String of one byte.
inline int32_t string_of_byte(DojaRuntime& rt, int8_t b) {
  const int32_t bytes = new_byte_array(rt, 1);
  bastore(rt, bytes, 0, b);
  return string_of(rt, bytes);
}
// The String of the bytes of a before its first zero byte (all of them when
// there is none), through a fresh array of that many bytes.
inline int32_t string_before_zero(DojaRuntime& rt, int32_t a) {
  const int32_t n = static_cast<int32_t>(array_length(rt, a));
  int32_t k = 0;
  while (k < n && baload(rt, a, k) != 0) ++k;
  int32_t copy = new_byte_array(rt, k);
  for (int32_t i = 0; i < k; ++i) bastore(rt, copy, i, baload(rt, a, i));
  return string_of(rt, copy);
}

// New arrays as static initialisers make them: an int[] holding the values,
// and T[rows][cols] of an object class, the outer array first, then each row
// in turn (the runtime makes the int and byte ones).
inline int32_t new_int_array_of(DojaRuntime& rt, std::initializer_list<int32_t> values) {
  const int32_t a = new_int_array(rt, static_cast<int32_t>(values.size()));
  int32_t i = 0;
  for (int32_t v : values) *iaload(rt, a, i++) = v;
  return a;
}
inline int32_t new_ref_array_2d(DojaRuntime& rt, int32_t rows, int32_t cols) {
  const int32_t outer = new_ref_array(rt, rows);
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t row = new_ref_array(rt, cols);
    *iaload(rt, outer, r) = row;
  }
  return outer;
}

// The text of a String reference ("null" for null, as string concatenation
// gives it).
inline std::string text(DojaRuntime& rt, int32_t s) { return s <= 0 ? std::string("null") : rt.get(s).text; }

// The text of a caught exception's object (the runtime's own has none).
inline std::string exception_text(DojaRuntime& rt, const JavaException& e) {
  if (e.ref > 1 && e.ref < static_cast<int32_t>(rt.object_count())) return rt.get(e.ref).text;
  return std::string();
}

inline int32_t jar_inflater(DojaRuntime& rt, int32_t in) {
  int32_t inf = new_object(rt, 0, 0, 0);
  jcall(rt, kJarInflater, "<init>", "(Ljava/io/InputStream;)V", inf, in);
  return inf;
}
inline int32_t jar_entry(DojaRuntime& rt, int32_t inf, const char* name) {
  require(rt, inf);
  return jcall_int(rt, kJarInflater, "getInputStream", "(Ljava/lang/String;)Ljava/io/InputStream;", inf,
                   name ? new_string(rt, name) : int32_t{0});
}
inline void jar_close(DojaRuntime& rt, int32_t inf) {
  require(rt, inf);
  jcall(rt, kJarInflater, "close", "()V", inf);
}

// Replaces a packed block's stream by its "data.dat" entry. `stream` always
// holds what the game's variable holds at each step (0 between the close and
// the entry), so a caller that catches a failure sees the same value.
inline void open_data_entry(DojaRuntime& rt, int32_t& stream) {
  int32_t inf = jar_inflater(rt, stream);
  java_gc(rt);
  close_input(rt, stream);
  stream = 0;
  java_gc(rt);
  stream = jar_entry(rt, inf, "data.dat");
  jar_close(rt, inf);
  java_gc(rt);
}

// array[off .. off + len) written to ScratchPad 0 at `pos` through one
// stream, closed, then System.gc as the games do after every write.
inline void write_scratchpad(DojaRuntime& rt, int64_t pos, int32_t array, int32_t off, int32_t len) {
  const int32_t out = open_output(rt, scratchpad_url(pos));
  write_range(rt, out, array, off, len);
  flush_output(rt, out);
  close_output(rt, out);
  java_gc(rt);
}

}  // namespace tovra::games
