// TVRP header and payload codecs: exact big-endian bytes and the drop rules.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "net/input_store.h"
#include "net/tvrp_codec.h"

using namespace tovra;

namespace {

// Turns pairs of hex digits into bytes, so that expected layouts can be written in groups: "02 0A"
// gives {2, 10}. Blanks may stand only between pairs, as one inside a pair would shift the
// reading, and a single digit left at the end is dropped.
std::vector<uint8_t> hex(const std::string& h) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < h.size();) {
    if (h[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoul(h.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

}  // namespace

TEST(TvrpHeader, EncodesEveryFieldBigEndianAndRoundTrips) {
  const uint8_t payload[3] = {0xAA, 0xBB, 0xCC};
  for (uint8_t kind = PKT_BIND; kind <= PKT_MATCH_END; ++kind) {
    TvrpHeader h;
    h.kind = kind;
    h.slot = 2;
    h.flags = 3;
    h.room_id = 0x01020304;
    h.token = 0x0A0B0C0D;
    h.seq = 0x11223344;
    h.ack = 0x00010005;
    h.payload_length = 999;  // ignored by the encoder
    h.extra = 0xBEEF;
    auto d = encode_packet(h, payload, 3);
    // The first four bytes are the ASCII letters TVRP and the fifth is the version, 1.
    std::vector<uint8_t> want = hex("54565250 01");
    want.push_back(kind);
    // After the kind come slot, flags, four 32-bit fields, then two 16-bit ones. The length reads
    // 0003, the size really passed, and not the 999 set in the header.
    auto rest = hex("02 03 01020304 0A0B0C0D 11223344 00010005 0003 BEEF AABBCC");
    want.insert(want.end(), rest.begin(), rest.end());
    ASSERT_EQ(d, want) << int(kind);
    TvrpHeader back;
    const uint8_t* p = nullptr;
    // The payload pointer points into the datagram, just past the 28-byte header. Nothing is
    // copied, so the datagram must outlive it.
    ASSERT_TRUE(decode_packet_header(d.data(), d.size(), back, &p));
    EXPECT_EQ(back.kind, kind);
    EXPECT_EQ(back.slot, 2);
    EXPECT_EQ(back.flags, 3);
    EXPECT_EQ(back.room_id, 0x01020304u);
    EXPECT_EQ(back.token, 0x0A0B0C0Du);
    EXPECT_EQ(back.seq, 0x11223344u);
    EXPECT_EQ(back.ack, 0x00010005u);
    EXPECT_EQ(back.payload_length, 3);
    EXPECT_EQ(back.extra, 0xBEEF);
    EXPECT_EQ(p, d.data() + 28);
  }
}

TEST(TvrpHeader, DecodeDropsMalformedDatagrams) {
  TvrpHeader h;
  h.kind = PKT_DATA;
  std::vector<uint8_t> body(10, 7);
  auto good = encode_packet(h, body.data(), body.size());
  TvrpHeader out;
  const uint8_t* p = nullptr;

  // A null pointer is refused even when the given length would be enough for a header.
  EXPECT_FALSE(decode_packet_header(nullptr, 40, out, &p));
  EXPECT_FALSE(decode_packet_header(good.data(), 27, out, &p));  // short
  auto bad_magic = good;
  bad_magic[3] = 'Q';
  EXPECT_FALSE(decode_packet_header(bad_magic.data(), bad_magic.size(), out, &p));
  // The header announces 10 payload bytes, but with one byte cut off only 9 follow it.
  EXPECT_FALSE(decode_packet_header(good.data(), good.size() - 1, out, &p));  // payload past the end

  auto longer = good;
  longer.insert(longer.end(), 5, 0xEE);  // trailing bytes ignored
  ASSERT_TRUE(decode_packet_header(longer.data(), longer.size(), out, &p));
  EXPECT_EQ(out.payload_length, 10);

  auto v2 = good;
  v2[4] = 2;  // the version test belongs to receivers
  ASSERT_TRUE(decode_packet_header(v2.data(), v2.size(), out, &p));
  EXPECT_EQ(out.version, 2);

  // A null payload counts as empty whatever size is given with it: the 5 is ignored, only the
  // header is written, and decoding yields a null payload pointer.
  auto bare = encode_packet(h, nullptr, 5);
  ASSERT_EQ(bare.size(), 28u);
  ASSERT_TRUE(decode_packet_header(bare.data(), bare.size(), out, &p));
  EXPECT_EQ(p, nullptr);
}

TEST(TvrpHeader, PayloadIsCappedAt1200) {
  std::vector<uint8_t> big(1500, 1);
  auto d = encode_packet(TvrpHeader{}, big.data(), big.size());
  EXPECT_EQ(d.size(), 28u + 1200u);
  // The length field at offset 24 must hold the capped size. With 1500 there, the decoder would
  // find the payload running past the end and drop the datagram.
  EXPECT_EQ(read_u16_be(d.data() + 24), 1200);
}

namespace {

// Fills the build with values that differ from one another, so that a swapped or shifted field
// shows up. The part counts run from -15 to 15 to exercise the sign, and the folder words have
// their top bit set.
FighterBuild sample_build() {
  FighterBuild b;
  b.hp = 0x12345678;
  b.level[0] = 3;
  b.level[1] = -2;
  b.level[2] = 9;
  b.navi_chip_flag = 1;
  b.navi_chip = 77;
  for (int i = 0; i < 31; ++i) b.parts[i] = static_cast<int8_t>(i - 15);
  for (int i = 0; i < 30; ++i) b.folder[i] = 0xF0000000u + i;
  b.name = "Rockman";
  return b;
}

}  // namespace

TEST(FighterBuildCodec, ExactLayoutAndRoundTrip) {
  FighterBuild b = sample_build();
  auto d = encode_fighter_build(b);
  // The fixed part takes 261 bytes, the last of them the name's length at offset 260, and the 7
  // bytes of "Rockman" follow.
  ASSERT_EQ(d.size(), 261u + 7u);
  EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.begin() + 8), hex("12345678 00000003"));
  EXPECT_EQ(std::vector<uint8_t>(d.begin() + 8, d.begin() + 12), hex("FFFFFFFE"));
  EXPECT_EQ(std::vector<uint8_t>(d.begin() + 24, d.begin() + 28), hex("FFFFFFF1"));  // part count 0 = -15, sign-extended
  // The base form carries 29 part counts of 4 bytes each from offset 24, so the folder starts at
  // 24 + 116 = 140. Its 30 words then end at 260.
  EXPECT_EQ(std::vector<uint8_t>(d.begin() + 140, d.begin() + 144), hex("F0000000"));
  EXPECT_EQ(d[260], 7);
  FighterBuild back;
  ASSERT_TRUE(decode_fighter_build(d.data(), d.size(), back));
  // The decoder leaves these two counts at zero when there is no extension, so the expected build
  // must be changed before the comparison.
  b.parts[29] = b.parts[30] = 0;  // travel only in the extension
  EXPECT_EQ(back, b);

  FighterBuild v2 = sample_build();
  v2.has_vyr_v2 = true;
  v2.ext_byte = 0x44;
  v2.ext_flags = 0x3F;
  for (int i = 0; i < 10; ++i) v2.ext_values[i] = 0x01020304 * (i + 1);
  auto e = encode_fighter_build(v2);
  // The extension adds 47 bytes: a 3-byte tag, the last two part counts, the extra byte, the flags
  // and ten 4-byte values.
  ASSERT_EQ(e.size(), 308u + 7u);
  size_t x = 261 + 7;
  // 0E and 0F are part counts 29 and 30, that is 14 and 15. The extension's values are
  // little-endian, unlike the base form, so 0x01020304 appears as 04030201.
  EXPECT_EQ(std::vector<uint8_t>(e.begin() + x, e.begin() + x + 11), hex("565202 0E 0F 44 3F 04030201"));
  ASSERT_TRUE(decode_fighter_build(e.data(), e.size(), back));
  EXPECT_EQ(back, v2);
}

TEST(FighterBuildCodec, NameLimitsAndClamping) {
  FighterBuild b;
  // A name is cut to 24 bytes, and the length byte gives the cut size, so the two stay in step.
  b.name = std::string(25, 'n');
  auto d = encode_fighter_build(b);
  EXPECT_EQ(d.size(), 261u + 24u);
  EXPECT_EQ(d[260], 24);
  b.name.clear();
  EXPECT_EQ(encode_fighter_build(b).size(), 261u);

  auto clamp = encode_fighter_build(FighterBuild{});
  // Part counts travel as 32-bit numbers but are kept in 8 signed bits. The decoder must limit
  // them to -128..127, as plain truncation would turn 300 into 44.
  clamp[24 + 0] = 0, clamp[25] = 0, clamp[26] = 0x01, clamp[27] = 0x2C;   // part count 0 = 300
  clamp[28] = 0xFF, clamp[29] = 0xFF, clamp[30] = 0xFE, clamp[31] = 0xD4;  // part count 1 = -300
  FighterBuild out;
  ASSERT_TRUE(decode_fighter_build(clamp.data(), clamp.size(), out));
  EXPECT_EQ(out.parts[0], 127);
  EXPECT_EQ(out.parts[1], -128);
}

TEST(FighterBuildCodec, PayloadSizesAndExtensionTag) {
  FighterBuild b = sample_build();
  auto base = encode_fighter_build(b);
  FighterBuild out;
  EXPECT_FALSE(decode_fighter_build(nullptr, 300, out));
  EXPECT_FALSE(decode_fighter_build(base.data(), 260, out));
  EXPECT_FALSE(decode_fighter_build(base.data(), 261 + 6, out));  // shorter than its name
  // The largest valid payload is 261 + 24 + 47 = 332 bytes, so 333 is refused on its size alone.
  std::vector<uint8_t> huge(333, 0);
  EXPECT_FALSE(decode_fighter_build(huge.data(), huge.size(), out));

  // The extension is read only when exactly 47 bytes follow the name and they start with the tag.
  // With another tail the payload still decodes, as a base build.
  struct Case {
    size_t tail;
    bool tagged;
    bool ext;
  } cases[] = {{46, true, false}, {47, true, true}, {48, true, false}, {47, false, false}};
  for (auto c : cases) {
    auto d = base;
    std::vector<uint8_t> tail(c.tail, 1);
    if (c.tagged) tail[0] = 'V', tail[1] = 'R', tail[2] = 2;
    d.insert(d.end(), tail.begin(), tail.end());
    ASSERT_TRUE(decode_fighter_build(d.data(), d.size(), out)) << c.tail;
    EXPECT_EQ(out.has_vyr_v2, c.ext) << c.tail;
    if (!c.ext) {
      EXPECT_EQ(out.ext_byte, 0);
    }
  }
}

TEST(CustomCommitCodec, ExactLayoutRoundTripAndForms) {
  CustomCommit def;
  auto d = encode_custom_commit(def);
  // A default commit is not all zeros: its first byte is FF, its second is 05 and the single value
  // is FFFF. The whole base form takes 30 bytes.
  EXPECT_EQ(d, hex("0000 FF050000 FFFF 000000000000000000000000000000000000 00000000"));

  CustomCommit c;
  c.round = 0x0102;
  c.bytes[0] = 9;
  c.single = 0x0304;
  for (int i = 0; i < 9; ++i) c.values[i] = static_cast<int16_t>(-1 - i);
  c.word = 0xCAFEBABE;
  c.has_ext = true;
  c.ext_byte = 5;
  c.ext_value = 0x1234;
  c.ext_bytes[3] = 8;
  for (int i = 0; i < 8; ++i) c.ext_values[i] = static_cast<int16_t>(0x0100 + i);
  auto e = encode_custom_commit(c);
  // The extension brings 26 bytes: the 3-byte tag, one byte, a 2-byte value, four bytes and eight
  // 2-byte values.
  ASSERT_EQ(e.size(), 56u);
  EXPECT_EQ(std::vector<uint8_t>(e.begin(), e.begin() + 10), hex("0102 09050000 0304 FFFF"));
  // The word before the tag is big-endian, while the extension's values are little-endian: 0x1234
  // appears as 3412 and 0x0100 as 0001.
  EXPECT_EQ(std::vector<uint8_t>(e.begin() + 26, e.begin() + 44), hex("CAFEBABE 565202 05 3412 00000008 0001 0101"));
  CustomCommit back;
  ASSERT_TRUE(decode_custom_commit(e.data(), e.size(), back));
  EXPECT_EQ(back, c);

  auto untagged = e;
  // Offset 30 is the first byte of the tag. Without the tag the 56 bytes still decode as the base
  // form, and the extension fields left in the output by the previous decode must be cleared.
  untagged[30] = 'X';
  ASSERT_TRUE(decode_custom_commit(untagged.data(), untagged.size(), back));
  EXPECT_FALSE(back.has_ext);
  EXPECT_EQ(back.ext_value, 0);
  ASSERT_TRUE(decode_custom_commit(e.data(), 40, back));  // 31..55 bytes: the base form
  EXPECT_FALSE(back.has_ext);
  EXPECT_EQ(back.word, 0xCAFEBABEu);
  EXPECT_FALSE(decode_custom_commit(e.data(), 29, back));
  EXPECT_FALSE(decode_custom_commit(nullptr, 30, back));
}

TEST(InputBatch, ReceiverCapsAndLengthRule) {
  std::vector<uint32_t> words(40);
  for (uint32_t i = 0; i < 40; ++i) words[i] = 1000 + i;
  auto full = encode_input_batch(7, words.data(), 40);
  uint16_t round = 0;
  std::vector<uint32_t> got;
  // The length covers the 4-byte head and 32 words, the most a receiver takes. With 100 bytes
  // there is room for only 24 words, fewer than the batch announces, and 3 bytes do not even hold
  // the head.
  ASSERT_TRUE(decode_input_batch(full.data(), 4 + 4 * 32, round, got));
  EXPECT_EQ(round, 7);
  EXPECT_EQ(got.size(), 32u);
  EXPECT_FALSE(decode_input_batch(full.data(), 100, round, got));
  EXPECT_FALSE(decode_input_batch(full.data(), 3, round, got));
}

TEST(InputStore, StoreTrimAndResendBatches) {
  std::map<uint64_t, uint32_t> m;
  // Words come newest first, so 12 belongs to turn 2, 11 to turn 1 and 10 to turn 0. The other
  // five would fall below turn 0 and are dropped, not wrapped round to huge turn numbers.
  store_input_words(m, 1, 2, {12, 11, 10, 9, 8, 7, 6, 5}, 4096);  // only turns 2, 1, 0
  EXPECT_EQ(m.size(), 3u);
  EXPECT_EQ(m[input_key(1, 0)], 10u);

  m.clear();
  // This stores 4097 entries, one more than the limit, so the trim must remove just the smallest
  // key.
  for (uint32_t t = 0; t <= 4096; ++t) m[input_key(0, t)] = t;
  trim_smallest(m, 4096);
  EXPECT_EQ(m.size(), 4096u);
  EXPECT_FALSE(m.count(input_key(0, 0)));

  // Turns t..t+9 and t+12 stored: batches t..t+7, t+8..t+9, t+12.
  m.clear();
  for (uint32_t t = 10; t <= 19; ++t) m[input_key(3, t)] = t * 10;
  m[input_key(3, 22)] = 220;
  auto b = resend_batches(m, 3, 10);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].newest, 17u);
  EXPECT_EQ(b[0].words, (std::vector<uint32_t>{170, 160, 150, 140, 130, 120, 110, 100}));
  EXPECT_EQ(b[1].newest, 19u);
  EXPECT_EQ(b[1].words, (std::vector<uint32_t>{190, 180}));
  EXPECT_EQ(b[2].newest, 22u);
  // A base above the newest stored turn yields nothing, and neither does a round without stored
  // words.
  EXPECT_TRUE(resend_batches(m, 3, 100).empty());
  EXPECT_TRUE(resend_batches(m, 4, 10).empty());

  // Never more than 4 batches, never past base + 31.
  m.clear();
  // Only even turns are stored, so each stands alone in its own batch. Sixteen of them lie within
  // the window of 32 turns, and the limit stops the answer at 4.
  for (uint32_t t = 0; t < 64; t += 2) m[input_key(0, t)] = t;
  EXPECT_EQ(resend_batches(m, 0, 0).size(), 4u);
  m.clear();
  // Turn 32 is the first one past the window that starts at base 0.
  m[input_key(0, 32)] = 1;
  EXPECT_TRUE(resend_batches(m, 0, 0).empty());
}

// The relay's fixed table of turn acknowledgements keeps what the capped
// map keeps, turn for turn, through growth, overwrites, late small turns
// and turns that wrap below the kept ones.
TEST(InputStore, TurnAckTableKeepsWhatTheCappedMapKeeps) {
  TurnAckTable table;
  std::map<uint32_t, uint32_t> m;
  // The fixed seed makes a failing run repeatable.
  std::mt19937 pick(7);
  // Applies one store to the table and to the map that serves as the model. The map is trimmed
  // after every store, as the table also has to give up its smallest turn at once.
  auto both = [&](uint32_t turn, uint32_t mask) {
    table.store(turn, mask);
    m[turn] = mask;
    trim_smallest(m, TurnAckTable::kCapacity);
  };
  // Compares sizes first, then looks up each turn of the map. The size check catches turns the
  // table should have let go, which the lookups alone would miss.
  auto same = [&](const char* step) {
    ASSERT_EQ(table.size(), m.size()) << step;
    for (const auto& [turn, mask] : m) {
      ASSERT_NE(table.find(turn), nullptr) << step << " turn " << turn;
      EXPECT_EQ(*table.find(turn), mask) << step << " turn " << turn;
    }
  };
  for (uint32_t t = 100; t < 140; ++t) both(t, t * 3);
  same("growing");
  both(120, 7);  // an overwrite
  both(5, 1);    // a late small turn while there is room
  same("overwrite and room");
  for (uint32_t t = 140; t < 200; ++t) both(t, t);
  same("full");
  both(50, 9);  // below every kept turn: not kept
  EXPECT_EQ(table.find(50), nullptr);
  // The largest possible turn is never the smallest key, so it stays in both through the random
  // steps that follow.
  both(0xFFFFFFFFu, 2);
  for (int i = 0; i < 2000; ++i) both(130 + pick() % 200, pick());
  same("random");
}

// The relay's fixed ring answers resends as the capped map does within a
// round: the same newest turns kept, a late older turn never replacing a
// newer one; a new round's turns take their places.
TEST(InputStore, RingKeepsWhatTheCappedMapKeeps) {
  constexpr size_t kCap = 16;
  InputRing ring;
  std::map<uint64_t, uint32_t> m;
  auto both = [&](uint16_t round, uint32_t newest, const std::vector<uint32_t>& words) {
    ring.store(round, newest, words, kCap);
    store_input_words(m, round, newest, words, kCap);
  };
  // Checks one round at a time. The map may still hold words of an earlier round, so keys whose
  // upper half is another round are skipped.
  auto same = [&](uint16_t round) {
    EXPECT_EQ(ring.newest_key(), m.rbegin()->first);
    for (const auto& [key, word] : m) {
      if ((key >> 32) != round) continue;
      ASSERT_NE(ring.find(key), nullptr) << key;
      EXPECT_EQ(*ring.find(key), word) << key;
    }
    for (uint32_t base : {0u, 20u, 30u, 36u}) {
      const auto a = resend_batches(ring, round, base), b = resend_batches(m, round, base);
      ASSERT_EQ(a.size(), b.size()) << round << " " << base;
      for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].newest, b[i].newest);
        EXPECT_EQ(a[i].words, b[i].words);
      }
    }
  };
  both(1, 2, {12, 11, 10, 9});  // turns 2, 1, 0 only
  EXPECT_EQ(ring.size(), 3u);
  // Stores turns 4 to 39 in batches of four. With room for 16, turns 24 to 39 remain.
  for (uint32_t t = 7; t < 40; t += 4) both(1, t, {t, t - 1, t - 2, t - 3});
  both(1, 30, {999, 998});  // late: turns 30 and 29 again, inside the kept window
  // Turns 17 and 33 lie 16 apart, the ring's capacity, so they compete for one place.
  both(1, 17, {555});       // older than the window: turn 33 keeps its place
  EXPECT_EQ(ring.size(), m.size());
  EXPECT_EQ(ring.find(input_key(1, 17)), nullptr);
  same(1);
  both(2, 3, {23, 22, 21, 20});
  same(2);
  // Round 2 overwrote four places and left the other twelve with round 1's words, so the ring
  // stays full.
  EXPECT_EQ(ring.size(), kCap);
}
