/*
 * Drives the stream, Connector and JarInflater rows through invoke_native and checks the bytes,
 * return values and runtime state they leave. The tests that need an image build a Rig, whose
 * ScratchPad, .sav and JAR are the sources and targets of the URLs they open. Input streams get
 * their contents when opened, so a test sets the image, translation table or save-slot flags
 * first. Output streams gather bytes in memory, and only flush or close carries them to the image
 * and then to the .sav. Translation entries live in a process-wide table, so the tests that add
 * them hold a guard that puts the old table back.
 */
#include <gtest/gtest.h>

#include <optional>

#include "io_test_util.h"
#include "jar_test_util.h"
#include "platform/platform.h"
#include "runtime/translation.h"
#include "tests/common/battle_stand_in.h"
#include "tools/fixtures/zip_writer.h"

using namespace tovra;
using namespace tovra::testing_util;
using tovra::fixtures::ZipWriter;

namespace {

constexpr const char* kIn = "java/io/InputStream";
constexpr const char* kDataIn = "java/io/DataInputStream";
constexpr const char* kOut = "java/io/OutputStream";
constexpr const char* kDataOut = "java/io/DataOutputStream";
constexpr const char* kInflater = "com/nttdocomo/util/JarInflater";

// A runtime with a ScratchPad image of `size` bytes (byte i holds i mod 251),
// its .sav beside it in a private folder, and a JAR of a few entries.
struct Rig {
  // Declared before rt, so the folder object is destroyed after the runtime whose paths point into
  // it.
  TempDir dir{"tovra_streams_"};
  DojaRuntime rt;
  explicit Rig(size_t size = 3164) {
    rt.scratchpad.resize(size);
    for (size_t i = 0; i < size; ++i) rt.scratchpad[i] = static_cast<uint8_t>(i % 251);
    // Sizes ending in 64 get a 64-byte header before the data area: 3164 gives offset 64 and 3100
    // data bytes, 10064 gives 10000. Sizes such as 2, 100 or 200 give offset 0, so there URL
    // positions equal image indexes.
    rt.data_offset = size % 100 == 64 ? 64 : 0;
    rt.sp_path = dir.file("game.sp");
    rt.sav_path = rt.sp_path + ".sav";
    rt.jar_path = dir.file("game.jar");
    ZipWriter w;
    w.add_deflated("data/new/sys_mes2.dat", std::string("system messages"));
    w.add_stored("tiny", std::string("ab"));
    EXPECT_TRUE(w.write(rt.jar_path));
  }
  // Takes indexes into the whole image, header included, so a test adds data_offset to a URL
  // position: pos=300 in the default rig is image(364, n), whose first byte is 364 - 251 = 113.
  // There is no bounds check; from + n must stay within the scratchpad.
  std::vector<uint8_t> image(uint64_t from, uint64_t n) const {
    return {rt.scratchpad.begin() + static_cast<std::ptrdiff_t>(from),
            rt.scratchpad.begin() + static_cast<std::ptrdiff_t>(from + n)};
  }
  bool sav_exists() const { return platform::path_exists(rt.sav_path); }
  std::vector<uint8_t> sav() const {
    std::vector<uint8_t> b;
    platform::read_file(rt.sav_path, b);
    return b;
  }
};

// Keeps the process-wide translation table as it was for the other tests.
struct TranslationGuard {
  // A full copy taken at construction. The destructor assigns it back even when an ASSERT leaves
  // the test early.
  TranslationTable saved = translation_table();
  ~TranslationGuard() { translation_table() = saved; }
  // The key is a hash of the whole original contents, so `original` must equal the complete
  // stream, not a part of it. Each call also switches translation on again, so a test that turns
  // it off does so after its last add_stream.
  void add_stream(const std::vector<uint8_t>& original, const std::vector<uint8_t>& replacement) {
    TranslationTable& t = translation_table();
    t.mode = 0;
    t.enabled = true;
    t.streams[fnv1a64(original.data(), original.size())] = replacement;
    t.entry_count = t.streams.size();
  }
};

}  // namespace

TEST(ConnectorInput, WhatTheStreamHolds) {
  Rig rig;  // data offset 64, data area 3100 bytes
  // These must match the default rig: 3164 - 64 = 3100.
  const uint64_t d = 64, area = 3100;
  struct Case {
    const char* url;
    std::vector<uint8_t> want;
  };
  // A read is cut at the end of the data area: pos=300 leaves 3100 - 300 = 2800 of the 3096 bytes
  // asked for. A missing pos counts as 0 and a missing length as the rest. Numbers too large for
  // 64 bits act as very large ones: such a pos gives nothing, such a length gives the rest. With
  // both at 2^64 - 1 their sum would wrap, so the end must not be found by a plain addition. A pos
  // or length that is empty or not a number gives an empty stream.
  const Case cases[] = {
      {"scratchpad:///0;pos=300,length=3096", rig.image(d + 300, 2800)},
      {"scratchpad:///0;pos=10,length=4", rig.image(d + 10, 4)},
      {"scratchpad:///0;length=5", rig.image(d, 5)},
      {"scratchpad:///0;pos=3090", rig.image(d + 3090, 10)},
      {"scratchpad:///0", rig.image(d, area)},
      {"scratchpad:///0;pos=3099,length=9", rig.image(d + 3099, 1)},
      {"scratchpad:///0;pos=3100,length=9", {}},
      {"scratchpad:///0;pos=99999999999999999999999999,length=4", {}},
      {"scratchpad:///0;pos=18446744073709551615,length=18446744073709551615", {}},
      {"scratchpad:///0;pos=5,length=99999999999999999999999999", rig.image(d + 5, area - 5)},
      {"scratchpad:///0;pos=5,length=0", {}},
      {"scratchpad:///0;pos=-5,length=4", {}},  // not a number: nothing rather than a guess
      {"scratchpad:///0;pos=x,length=4", {}},
      {"scratchpad:///0;pos=5,length=", {}},
      {"resource:///data/new/sys_mes2.dat", bytes_of("system messages")},
      {"resource:////tiny", bytes_of("ab")},
      {"resource:///missing", {}},
      {"resource://tiny", {}},
      {"http://example.invalid/tiny", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const int32_t in = open_in(rig.rt, c.url);
    // Even a missing entry or an unknown scheme yields a real stream object, never a null
    // reference, so the game can read from it and see the end at once.
    EXPECT_EQ(rig.rt.get(in).kind, ObjectKind::InputStream);
    EXPECT_EQ(stream_bytes(rig.rt, in), c.want);
  }
  // A null URL opens an empty stream too.
  const int32_t in = call_int(rig.rt, "javax/microedition/io/Connector", "openDataInputStream", "", {0});
  EXPECT_TRUE(stream_bytes(rig.rt, in).empty());
}

TEST(ConnectorInput, ShortImages) {
  // An image whose data area is 2 bytes: asking for 4 gives 2.
  Rig small(2);
  // 2 % 100 is not 64, so the offset is 0 and both bytes are data.
  EXPECT_EQ(stream_bytes(small.rt, open_in(small.rt, "scratchpad:///0;pos=0,length=4")), small.image(0, 2));
  // No data area at all.
  Rig none(64);
  // Here the offset equals the image size, which leaves 0 data bytes.
  EXPECT_TRUE(stream_bytes(none.rt, open_in(none.rt, "scratchpad:///0;pos=0,length=4")).empty());
}

// Follows one 20-byte stream through every read form, so each expected value depends on the
// position the calls before it left. Inserting or moving a call shifts all the numbers after it.
TEST(InputStreamRows, ReadSkipAndReadInt) {
  for (const char* cls : {kIn, kDataIn}) {
    SCOPED_TRACE(cls);
    Rig rig(100);  // data offset 0; byte i holds i
    DojaRuntime& rt = rig.rt;
    // Set before the stream is opened, since the stream holds its own bytes from then on.
    rt.scratchpad[3] = 0xFF;
    const int32_t in = open_in(rt, "scratchpad:///0;pos=0,length=20");
    const uint64_t s = ref_slot(in);
    EXPECT_EQ(call_int(rt, cls, "read", "()I", {s}), 0);
    EXPECT_EQ(rt.get(in).stream->pos, 1u);

    const int32_t empty = new_byte_array(rt, 0);
    // Answers -1 as at the end of the stream but consumes nothing: the next read still starts with
    // byte 1.
    EXPECT_EQ(call_int(rt, cls, "read", "([B)I", {s, ref_slot(empty)}), -1) << "zero-length array";

    const int32_t three = new_byte_array(rt, 3);
    EXPECT_EQ(call_int(rt, cls, "read", "([B)I", {s, ref_slot(three)}), 3);
    EXPECT_EQ(array_bytes(rt, three), (std::vector<uint8_t>{1, 2, 0xFF}));

    const int32_t buf = new_byte_array(rt, 6);
    // The position goes from 4 to 7, and only elements 2 to 4 of the array change.
    EXPECT_EQ(call_int(rt, cls, "read", "([BII)I", {s, ref_slot(buf), 2, 3}), 3);
    EXPECT_EQ(array_bytes(rt, buf), (std::vector<uint8_t>{0, 0, 4, 5, 6, 0}));
    // Past the array's end: nothing copied, yet the bytes are consumed.
    EXPECT_EQ(call_int(rt, cls, "read", "([BII)I", {s, ref_slot(buf), 5, 2}), 2);
    EXPECT_EQ(array_bytes(rt, buf), (std::vector<uint8_t>{0, 0, 4, 5, 6, 0}));
    EXPECT_EQ(rt.get(in).stream->pos, 9u);
    // Negative offset and length count as 0.
    EXPECT_EQ(call_int(rt, cls, "read", "([BII)I", {s, ref_slot(buf), slot_from_int(-4), 1}), 1);
    EXPECT_EQ(array_bytes(rt, buf)[0], 9);
    // A length counted as 0 gives -1, like the zero-length array, and the position stays at 10.
    EXPECT_EQ(call_int(rt, cls, "read", "([BII)I", {s, ref_slot(buf), 0, slot_from_int(-1)}), -1);

    // Big-endian over bytes 10 to 13, leaving the position at 14.
    EXPECT_EQ(call_int(rt, cls, "readInt", "()I", {s}), 0x0A0B0C0D);
    // A negative skip moves nothing, so the skip of 2 that follows goes from 14 to 16 and the next
    // read returns 16.
    EXPECT_EQ(call(rt, cls, "skip", "(J)J", {s, static_cast<uint64_t>(int64_t{-7})}), 0u);
    EXPECT_EQ(call(rt, cls, "skip", "(J)J", {s, 2}), 2u);
    EXPECT_EQ(call_int(rt, cls, "read", "()I", {s}), 16);
    EXPECT_EQ(call(rt, cls, "skip", "(J)J", {s, 1000}), 3u);  // only 3 remain
    EXPECT_EQ(call_int(rt, cls, "read", "()I", {s}), -1);
    EXPECT_EQ(call_int(rt, cls, "read", "([B)I", {s, ref_slot(three)}), -1);
    // call fills the result slot with a pattern beforehand, so 0 here means the row wrote the slot
    // although the method is void.
    EXPECT_EQ(call(rt, cls, "close", "()V", {s}), 0u);
    // The int result is not sign-extended into the high half.
    EXPECT_EQ(call(rt, cls, "read", "()I", {s}), 0xFFFFFFFFu);
  }
}

TEST(InputStreamRows, ReadIntNeedsFourBytesAndStreamlessRecordsGiveMinusOne) {
  Rig rig;
  DojaRuntime& rt = rig.rt;
  const int32_t past = open_in(rt, "scratchpad:///0;pos=999999,length=4");
  // read reports the end of the stream by its value, while readInt has no value to spare for that
  // and throws.
  EXPECT_EQ(call_int(rt, kIn, "read", "()I", {ref_slot(past)}), -1);
  EXPECT_THROW(call(rt, kIn, "readInt", "()I", {ref_slot(past)}), JavaException);
  const int32_t three = open_in(rt, "scratchpad:///0;pos=0,length=3");
  try {
    call(rt, kDataIn, "readInt", "()I", {ref_slot(three)});
    ADD_FAILURE() << "no throw";
  } catch (const JavaException& e) {
    // These two values tell a Java-level exception raised by the row from a failed object lookup,
    // whose `where` is "get", as checked further down.
    EXPECT_EQ(e.ref, 1);
    EXPECT_STREQ(e.where, "java");
  }
  // The four bytes are checked for before any is taken, so after the throw the three that exist
  // can still be read.
  EXPECT_EQ(rt.get(three).stream->pos, 0u);

  const int32_t plain = new_object(rt, 0, 4, 0);  // a stream object without stream data
  // Each of these rows gives -1 when the record has no stream, before its arguments or descriptor
  // matter: even readInt does not throw, and skip and close answer to a descriptor that is not
  // theirs.
  for (const char* m : {"read", "readInt", "skip", "close"})
    EXPECT_EQ(call_int(rt, kIn, m, "()I", {ref_slot(plain)}), -1) << m;
  try {
    call(rt, kIn, "read", "()I", {0});
    ADD_FAILURE() << "no throw";
  } catch (const JavaException& e) {
    EXPECT_STREQ(e.where, "get");
  }
}

// Writes only grow the stream's own buffer. The buffer is compared once at the end, so a write
// that should add nothing would show up as extra bytes in the middle.
TEST(OutputStreamRows, WritesAppend) {
  for (const char* cls : {kOut, kDataOut}) {
    SCOPED_TRACE(cls);
    Rig rig;
    DojaRuntime& rt = rig.rt;
    const int32_t out = open_out(rt, "resource:///tiny");
    const uint64_t s = ref_slot(out);
    const int32_t arr = byte_array(rt, {1, 2, 3, 4, 5});
    call(rt, cls, "write", "([B)V", {s, ref_slot(arr)});
    call(rt, cls, "write", "([BII)V", {s, ref_slot(arr), 3, 2});
    call(rt, cls, "write", "([BII)V", {s, ref_slot(arr), 4, 2});                   // past the end: nothing
    call(rt, cls, "write", "([BII)V", {s, ref_slot(arr), slot_from_int(-3), 1});  // offset counts as 0
    call(rt, cls, "write", "([BII)V", {s, ref_slot(arr), 0, slot_from_int(-2)});  // nothing
    call(rt, cls, "write", "(I)V", {s, ref_slot(arr)});                           // another form: nothing
    call(rt, cls, "writeInt", "(I)V", {s, slot_from_int(static_cast<int32_t>(0x80FF0102))});
    // In order: the whole array; 4, 5 from offset 3; nothing for 4 + 2 > 5; 1 from the offset
    // counted as 0; nothing for the negative length and the (I)V form; then the int, high byte
    // first.
    EXPECT_EQ(stream_bytes(rt, out), (std::vector<uint8_t>{1, 2, 3, 4, 5, 4, 5, 1, 0x80, 0xFF, 0x01, 0x02}));
    // The write rows fetch their array first, whatever the form.
    EXPECT_THROW(call(rt, cls, "write", "(I)V", {s, 0}), JavaException);
    // A resource URL accepts writes and commits nothing.
    const auto before = rt.scratchpad;
    call(rt, cls, "flush", "()V", {s});
    call(rt, cls, "close", "()V", {s});
    EXPECT_EQ(rt.scratchpad, before);
    EXPECT_FALSE(rig.sav_exists());
    EXPECT_EQ(rt.dirty, 0);
  }
  // A record without stream data ignores writes, even with a null array.
  Rig rig;
  const int32_t plain = new_object(rig.rt, 0, 4, 0);
  // The stream is looked for before the array is fetched. With a stream present, the same null
  // array would throw.
  EXPECT_NO_THROW(call(rig.rt, kOut, "write", "([B)V", {ref_slot(plain), 0}));
}

TEST(OutputStreamCommit, FlushAndCloseWriteTheImageAndTheSav) {
  Rig rig;
  DojaRuntime& rt = rig.rt;
  // An old time, so the later comparison with the clock can only hold if the commit sets it.
  rt.last_save_time = 5;
  const int32_t out = open_out(rt, "scratchpad:///0;pos=300,length=3096");
  EXPECT_EQ(rt.get(out).stream->scratchpad_pos, 300);
  // The stream keeps the URL's length as given, though only 2800 bytes remain after position 300.
  EXPECT_EQ(rt.get(out).stream->scratchpad_len, 3096);
  const std::vector<uint8_t> record = noise(1748, 5);
  call(rt, kDataOut, "write", "([B)V", {ref_slot(out), ref_slot(byte_array(rt, record))});
  EXPECT_FALSE(rig.sav_exists()) << "writes alone commit nothing";

  const int64_t before = platform::unix_time_seconds();
  call(rt, kDataOut, "flush", "()V", {ref_slot(out)});
  EXPECT_EQ(rig.image(64 + 300, record.size()), record);
  EXPECT_GE(rt.last_save_time, before);
  // The .sav holds the data area alone: 3100 bytes, without the 64-byte header.
  EXPECT_EQ(rig.sav(), rig.image(64, 3100));
  EXPECT_EQ(rt.dirty, 0) << "the .sav write succeeded";

  // close writes the same bytes again: the .sav is rewritten.
  ASSERT_TRUE(platform::write_file_atomic(rt.sav_path, std::string("stale")));
  call(rt, kDataOut, "close", "()V", {ref_slot(out)});
  EXPECT_EQ(rig.sav(), rig.image(64, 3100));

  // Elsewhere than the save record: the image changes, the save time does not.
  rt.last_save_time = 7;
  const int32_t other = open_out(rt, "scratchpad:///0;pos=3090,length=4");
  // Ten bytes from 3090 end exactly at 3100, the last place they fit.
  call(rt, kOut, "write", "([B)V", {ref_slot(other), ref_slot(byte_array(rt, std::vector<uint8_t>(10, 0xEE)))});
  call(rt, kOut, "close", "()V", {ref_slot(other)});
  EXPECT_EQ(rig.image(64 + 3090, 10), std::vector<uint8_t>(10, 0xEE)) << "the URL's length does not cut the write";
  EXPECT_EQ(rt.last_save_time, 7);
}

TEST(OutputStreamCommit, WritesThatDoNotLand) {
  struct Case {
    const char* url;
    size_t bytes;
  };
  // An output URL needs a position of its own: without one nothing is committed, where an input
  // URL would start at 0. 2147483647 + 1 overflows a signed 32-bit sum, and 4294967296 would
  // become position 0 if cut to 32 bits, so both catch narrow arithmetic. A write that does not
  // fit is dropped whole, not shortened.
  const Case cases[] = {
      {"scratchpad:///0;pos=3091,length=10", 10},  // one byte past the image
      {"scratchpad:///0;pos=-5,length=10", 2},
      {"scratchpad:///0;length=10", 2},  // no position
      {"scratchpad:///0;pos=x,length=10", 2},
      {"scratchpad:///0;pos=99999999999999999999,length=1", 1},
      {"scratchpad:///0;pos=2147483647,length=1", 1},
      {"scratchpad:///0;pos=4294967296,length=1", 1},
      {"scratchpad:///0;pos=300,length=10", 0},  // nothing written
      {"scratchpad:///1;pos=300,length=10", 4},  // another area
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Rig rig;
    const auto before = rig.rt.scratchpad;
    const int32_t out = open_out(rig.rt, c.url);
    // With 0 bytes no write is made at all, so flush and close meet an empty buffer.
    if (c.bytes) call(rig.rt, kOut, "write", "([B)V", {ref_slot(out), ref_slot(byte_array(rig.rt, noise(c.bytes, 1)))});
    call(rig.rt, kOut, "flush", "()V", {ref_slot(out)});
    call(rig.rt, kOut, "close", "()V", {ref_slot(out)});
    // Compares the whole image, so bytes landing at a wrong position are caught as well.
    EXPECT_EQ(rig.rt.scratchpad, before);
    EXPECT_EQ(rig.rt.dirty, 0);
    EXPECT_FALSE(rig.sav_exists());
  }
}

TEST(OutputStreamCommit, NoSaveLandsWhileAnOnlineBattleRuns) {
  tovra::test::BattleStandIn battle;
  Rig rig;
  DojaRuntime& rt = rig.rt;
  const auto before = rt.scratchpad;
  battle.match = true;
  const int32_t out = open_out(rt, "scratchpad:///0;pos=300,length=3096");
  call(rt, kDataOut, "write", "([B)V", {ref_slot(out), ref_slot(byte_array(rt, noise(40, 3)))});
  call(rt, kDataOut, "flush", "()V", {ref_slot(out)});
  call(rt, kDataOut, "close", "()V", {ref_slot(out)});
  // dirty stays 0 below too: a dropped save is not left pending for a later .sav write.
  EXPECT_EQ(rt.scratchpad, before) << "the match's save is dropped";
  EXPECT_EQ(rt.dirty, 0);
  EXPECT_FALSE(rig.sav_exists());
  // After the match the game saves again.
  battle.match = false;
  // Same URL and same bytes as during the match, so the flag alone makes the difference.
  const int32_t later = open_out(rt, "scratchpad:///0;pos=300,length=3096");
  call(rt, kDataOut, "write", "([B)V", {ref_slot(later), ref_slot(byte_array(rt, noise(40, 3)))});
  call(rt, kDataOut, "close", "()V", {ref_slot(later)});
  EXPECT_EQ(rig.image(64 + 300, 40), noise(40, 3));
  EXPECT_TRUE(rig.sav_exists());
}

TEST(OutputStreamCommit, FailedSavWriteLeavesDirtySet) {
  Rig rig;
  // The folder does not exist, so writing the .sav fails while the image itself can still change.
  rig.rt.sav_path = rig.dir.file("no/such/folder/game.sp.sav");
  const int32_t out = open_out(rig.rt, "scratchpad:///0;pos=3096,length=4");
  call(rig.rt, kOut, "writeInt", "(I)V", {ref_slot(out), slot_from_int(0x01020304)});
  // The game's save learns of the failure as of an I/O error.
  EXPECT_THROW(call(rig.rt, kOut, "close", "()V", {ref_slot(out)}), JavaException);
  // The image is updated before the .sav is written and is not rolled back on failure. dirty then
  // records that the disk is behind the image.
  EXPECT_EQ(rig.image(64 + 3096, 4), (std::vector<uint8_t>{1, 2, 3, 4})) << "fits exactly at the end";
  EXPECT_EQ(rig.rt.dirty, 1);
}

TEST(SaveSlots, CaptureDivertsTheSaveRecordWrite) {
  Rig rig;
  DojaRuntime& rt = rig.rt;
  // While this is set, a commit to the save record's place goes to capture_buffer in place of the
  // image, and neither the .sav nor dirty is touched.
  rt.capturing = 1;
  const auto before = rt.scratchpad;
  const std::vector<uint8_t> record = noise(1748, 9);
  const int32_t out = open_out(rt, "scratchpad:///0;pos=300,length=3096");
  call(rt, kOut, "write", "([B)V", {ref_slot(out), ref_slot(byte_array(rt, record))});
  call(rt, kOut, "flush", "()V", {ref_slot(out)});
  EXPECT_EQ(rt.capture_buffer, record);
  EXPECT_EQ(rt.scratchpad, before);
  EXPECT_FALSE(rig.sav_exists());
  EXPECT_EQ(rt.dirty, 0);
  // Other positions still land in the image while capturing.
  const int32_t other = open_out(rt, "scratchpad:///0;pos=0,length=4");
  call(rt, kOut, "writeInt", "(I)V", {ref_slot(other), 7});
  call(rt, kOut, "close", "()V", {ref_slot(other)});
  EXPECT_EQ(rig.image(64, 4), (std::vector<uint8_t>{0, 0, 0, 7}));
  // The write at position 0 went to the image only and did not replace the captured record.
  EXPECT_EQ(rt.capture_buffer, record);
}

TEST(SaveSlots, ArmedReadServesTheAutoSlotOnce) {
  Rig rig;
  DojaRuntime& rt = rig.rt;
  const std::vector<uint8_t> record = noise(1748, 11);
  // The armed read needs all three: a loaded slot, a record of the right length and the arm
  // itself.
  rt.auto_loaded = 1;
  rt.auto_record = record;
  rt.auto_armed = 1;
  const std::string url = "scratchpad:///0;pos=300,length=3096";
  // Another position does not consume the arm.
  EXPECT_EQ(stream_bytes(rt, open_in(rt, "scratchpad:///0;pos=0,length=4")), rig.image(64, 4));
  EXPECT_EQ(rt.auto_armed, 1);
  // The stream ends with the record: 1748 bytes, not filled up to the 3096 asked for nor to the
  // 2800 the image could give.
  EXPECT_EQ(stream_bytes(rt, open_in(rt, url)), record);
  EXPECT_EQ(rt.auto_armed, 0);
  EXPECT_EQ(stream_bytes(rt, open_in(rt, url)), rig.image(64 + 300, 2800));
  // A shorter read gets the record's start.
  rt.auto_armed = 1;
  EXPECT_EQ(stream_bytes(rt, open_in(rt, "scratchpad:///0;pos=300,length=16")),
            std::vector<uint8_t>(record.begin(), record.begin() + 16));

  struct Case {
    const char* what;
    uint8_t loaded;
    size_t length;
  } cases[] = {{"not loaded", 0, 1748}, {"wrong length", 1, 1747}};
  // Each round sets all three fields again, since they carry over from the round before. When the
  // slot cannot serve, the read falls back to the image and the arm stays set, as only a served
  // read clears it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt.auto_armed = 1;
    rt.auto_loaded = c.loaded;
    rt.auto_record = noise(c.length, 2);
    EXPECT_EQ(stream_bytes(rt, open_in(rt, url)), rig.image(64 + 300, 2800));
    EXPECT_EQ(rt.auto_armed, 1);
  }
}

TEST(Translation, ResourceAndScratchpadStreamsSwapWholeContents) {
  Rig rig(200);
  TranslationGuard guard;
  DojaRuntime& rt = rig.rt;
  // The data offset is 0 for 200 bytes, so image(10, 8) is exactly what pos=10,length=8 reads and
  // its hash matches.
  const std::vector<uint8_t> area = rig.image(10, 8);
  guard.add_stream(bytes_of("system messages"), bytes_of("translated"));
  guard.add_stream(area, bytes_of("area swapped"));
  // The table has an entry for these two bytes, yet the stream comes back unchanged: contents this
  // short are not swapped.
  guard.add_stream(bytes_of("ab"), bytes_of("too short to swap"));
  EXPECT_EQ(stream_bytes(rt, open_in(rt, "resource:///data/new/sys_mes2.dat")), bytes_of("translated"));
  EXPECT_EQ(stream_bytes(rt, open_in(rt, "scratchpad:///0;pos=10,length=8")), bytes_of("area swapped"));
  EXPECT_EQ(stream_bytes(rt, open_in(rt, "resource:///tiny")), bytes_of("ab"));

  // Zip archives are left for the JarInflater, whose entries swap instead.
  ZipWriter inner;
  // Named data.dat because a null name asks the inflater for that entry. Its contents begin with a
  // zip signature too, which does not keep an entry from being swapped.
  inner.add_stored("data.dat", std::string("PK\x03\x04 inner entry"));
  const std::vector<uint8_t> zip = inner.finish();
  std::copy(zip.begin(), zip.end(), rt.scratchpad.begin() + 20);
  // The archive has an entry in the table as well, so getting it back unchanged shows that it was
  // passed over and not just unknown.
  guard.add_stream(zip, bytes_of("never"));
  guard.add_stream(bytes_of("PK\x03\x04 inner entry"), bytes_of("inner swapped"));
  const std::string url = "scratchpad:///0;pos=20,length=" + std::to_string(zip.size());
  const int32_t in = open_in(rt, url);
  EXPECT_EQ(stream_bytes(rt, in), zip);
  const int32_t inf = new_object(rt, 0, 4, 0);
  // The inflater is built on the unswapped archive; a replacement here would leave it nothing to
  // unpack.
  call(rt, kInflater, "<init>", "(Ljava/io/InputStream;)V", {ref_slot(inf), ref_slot(in)});
  const int32_t entry = call_int(rt, kInflater, "getInputStream", "(Ljava/lang/String;)Ljava/io/InputStream;",
                                 {ref_slot(inf), 0});
  EXPECT_EQ(stream_bytes(rt, entry), bytes_of("inner swapped"));

  // Switched off, nothing swaps.
  translation_table().mode = 2;
  EXPECT_EQ(stream_bytes(rt, open_in(rt, "resource:///data/new/sys_mes2.dat")), bytes_of("system messages"));
}

TEST(JarInflaterRows, UnpacksTheRestOfAStream) {
  Rig rig(10064);
  ASSERT_EQ(rig.rt.data_offset, 64u);
  DojaRuntime& rt = rig.rt;
  ZipWriter w;
  w.add_deflated("data.dat", std::string("the default entry"));
  w.add_deflated("maps/m01.dat", noise(3000, 4), true);
  const std::vector<uint8_t> zip = w.finish();
  // std::copy below has no bounds check, so the archive and its three leading bytes must fit in
  // the 10000-byte data area.
  ASSERT_LT(zip.size() + 3, rt.scratchpad.size() - 64);
  // Three bytes of something else, then the archive.
  std::copy(zip.begin(), zip.end(), rt.scratchpad.begin() + 64 + 3);
  const int32_t in = open_in(rt, "scratchpad:///0;pos=0,length=" + std::to_string(3 + zip.size()));
  // The constructor takes the stream from its current position, so the archive must begin there.
  // Without this skip its first header would sit 3 bytes in.
  EXPECT_EQ(call(rt, kIn, "skip", "(J)J", {ref_slot(in), 3}), 3u);
  // A plain record; <init> is what turns it into a JarInflater and gives it its archive.
  const int32_t inf = new_object(rt, 0, 4, 0);
  call(rt, kInflater, "<init>", "(Ljava/io/InputStream;)V", {ref_slot(inf), ref_slot(in)});
  EXPECT_EQ(rt.get(inf).kind, ObjectKind::JarInflater);
  EXPECT_EQ(rt.get(inf).inflater->archive, zip);
  EXPECT_EQ(call_int(rt, kIn, "read", "()I", {ref_slot(in)}), -1) << "the source is consumed";

  auto entry = [&](int32_t name_ref) {
    const int32_t s = call_int(rt, kInflater, "getInputStream", "(Ljava/lang/String;)Ljava/io/InputStream;",
                               {ref_slot(inf), ref_slot(name_ref)});
    EXPECT_EQ(rt.get(s).kind, ObjectKind::InputStream);
    return stream_bytes(rt, s);
  };
  EXPECT_EQ(entry(0), bytes_of("the default entry"));
  EXPECT_EQ(entry(str(rt, "/maps/m01.dat")), noise(3000, 4));
  // A name not in the archive gives an empty stream, and the lambda checks that it is still an
  // InputStream object.
  EXPECT_TRUE(entry(str(rt, "missing")).empty());
  EXPECT_EQ(call(rt, kInflater, "close", "()V", {ref_slot(inf)}), 0u);

  // The archive is a private copy: changing the source later changes nothing.
  rt.get(in).stream->bytes.assign(10, 0);
  // This also runs after close, so close leaves the archive in place and entries can still be
  // opened.
  EXPECT_EQ(entry(0), bytes_of("the default entry"));

  // A source record without stream data gives an empty archive.
  const int32_t empty_inf = new_object(rt, 0, 4, 0);
  call(rt, kInflater, "<init>", "(Ljava/io/InputStream;)V", {ref_slot(empty_inf), ref_slot(new_object(rt, 0, 4, 0))});
  EXPECT_TRUE(rt.get(empty_inf).inflater->archive.empty());
  // Receivers are fetched before anything else.
  EXPECT_THROW(call(rt, kInflater, "close", "()V", {0}), JavaException);
  // Here the receiver is valid and the source is the null reference, which throws. A source that
  // exists but holds no stream is accepted, as above.
  EXPECT_THROW(call(rt, kInflater, "<init>", "(Ljava/io/InputStream;)V", {ref_slot(inf), 0}), JavaException);
}
