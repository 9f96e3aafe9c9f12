#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "runtime/sound/audio_mixer.h"
#include "runtime/sound/mld.h"
#include "tools/fixtures/mld_writer.h"

namespace tovra {
namespace {

using fixtures::MldTrack;
using fixtures::MldWriter;

MldScore parse(const std::vector<uint8_t>& b) {
  MldScore sc;
  EXPECT_TRUE(parse_mld(b.data(), b.size(), sc));
  return sc;
}
MldScore parse_track(const MldTrack& t) { return parse(MldWriter().track(t).build()); }

constexpr double kDefaultTick = 60.0 / (120.0 * 48.0);

TEST(MldParse, NoteFieldsAndOctaveCodes) {
  struct Case {
    int part, key, code, expected_note;
  };
  const Case cases[] = {{0, 0, 0, 35}, {1, 10, 1, 57}, {2, 20, 2, 31}, {3, 62, 3, 85}};
  MldTrack t;
  for (const Case& c : cases) t.note_raw(5, c.part, c.key, 7, 33, c.code);
  const MldScore sc = parse_track(t);
  ASSERT_EQ(sc.notes.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const MldNote& n = sc.notes[i];
    EXPECT_EQ(n.note, cases[i].expected_note) << i;
    EXPECT_EQ(n.channel, cases[i].part) << i;
    EXPECT_EQ(n.start_tick, 5 * static_cast<int>(i + 1));
    EXPECT_EQ(n.end_tick, n.start_tick + 7);
    EXPECT_EQ(n.velocity, 33);
    EXPECT_EQ(n.volume, 52);
    EXPECT_EQ(n.pan, 32);
    EXPECT_EQ(n.program, 0);
  }
  EXPECT_EQ(sc.end_tick, 27);
}

TEST(MldParse, GateZeroNoteAdvancesTimeOnly) {
  MldTrack t;
  t.note_raw(10, 0, 5, 0, 40, 0).note_raw(3, 0, 5, 4, 40, 0);
  const MldScore sc = parse_track(t);
  ASSERT_EQ(sc.notes.size(), 1u);
  EXPECT_EQ(sc.notes[0].start_tick, 13);
}

TEST(MldParse, ChannelsOfLaterTracksAndDrumFlag) {
  MldTrack t0, t1, t2;
  t0.note(0, 1, 60, 4);
  t1.note(0, 2, 60, 4);
  // Drum flag events address channels 0..15 directly, from any track.
  t2.control(0, 0xBA, 6 << 3 | 1).control(0, 0xBA, 9 << 3 | 0).note(0, 2, 60, 4).note(0, 1, 60, 4);
  MldTrack t3;
  t3.note(0, 0, 60, 4);
  MldTrack t4;  // a fifth track: skipped, its tempo does not count
  t4.tempo(0, 0, 1).note(0, 0, 60, 4);
  const MldScore sc = parse(MldWriter().track(t0).track(t1).track(t2).track(t3).track(t4).build());
  ASSERT_EQ(sc.notes.size(), 5u);
  EXPECT_EQ(sc.notes[0].channel, 1);
  EXPECT_EQ(sc.notes[1].channel, 6);
  EXPECT_EQ(sc.notes[1].drum, 0);  // channel 6 at the time of track 1's note
  EXPECT_EQ(sc.notes[2].channel, 10);
  EXPECT_EQ(sc.notes[3].channel, 9);
  EXPECT_EQ(sc.notes[3].drum, 0);  // channel 9's flag was cleared
  EXPECT_EQ(sc.notes[4].channel, 12);
  EXPECT_EQ(sc.tempo.size(), 1u);
  EXPECT_EQ(sc.tracks, 4);
  // Channel 6 now plays drums for notes that follow in the parse.
  MldTrack a, b;
  a.control(0, 0xBA, 6 << 3 | 1);
  b.note(0, 2, 60, 4);
  const MldScore sc2 = parse(MldWriter().track(a).track(b).build());
  ASSERT_EQ(sc2.notes.size(), 1u);
  EXPECT_EQ(sc2.notes[0].channel, 6);
  EXPECT_EQ(sc2.notes[0].drum, 1);
}

TEST(MldParse, ChannelControlsSnapshotIntoNotes) {
  MldTrack t;
  t.channel_control(0, 0xE0, 1, 20)      // program 20
      .channel_control(0, 0xE1, 1, 1)    // bank 64: program is not changed yet
      .channel_control(0, 0xE2, 1, 40)   // volume
      .channel_control(0, 0xE3, 1, 5)    // pan
      .note(0, 1, 60, 4)
      .channel_control(0, 0xE0, 1, 54)   // with the bank: 118
      .control(0, 0x42, 0x7F)            // unknown: ignored
      .note(0, 1, 60, 4)
      .note(0, 0, 60, 4);
  const MldScore sc = parse_track(t);
  ASSERT_EQ(sc.notes.size(), 3u);
  EXPECT_EQ(sc.notes[0].program, 20);
  EXPECT_EQ(sc.notes[0].volume, 40);
  EXPECT_EQ(sc.notes[0].pan, 5);
  EXPECT_EQ(sc.notes[1].program, 118);
  EXPECT_EQ(sc.notes[2].program, 0);
  EXPECT_EQ(sc.notes[2].volume, 52);
  ASSERT_EQ(sc.channels[1].volume.size(), 1u);
  EXPECT_FLOAT_EQ(sc.channels[1].volume[0].value, 40.0f / 63.0f);
  ASSERT_EQ(sc.channels[1].pan.size(), 1u);
  EXPECT_FLOAT_EQ(sc.channels[1].pan[0].value, 5.0f);
}

TEST(MldParse, BendCoarseFineRangeAndModulation) {
  MldTrack t;
  t.channel_control(2, 0xE4, 3, 48)  // +0.5 of range 2: 1 semitone
      .channel_control(0, 0xE7, 3, 0)   // range becomes 1 (minimum)
      .channel_control(0, 0xE4, 3, 0)   // -1 semitone
      .channel_control(0, 0xE9, 3, 32)  // fine mode from here on: ((0*64+32)-2048)/2048
      .channel_control(0, 0xE7, 3, 12)
      .channel_control(0, 0xE4, 3, 48)  // fine mode stays: ((48*64+32)-2048)/2048*12
      .channel_control(4, 0xE8, 3, 63)
      .channel_control(1, 0xEA, 3, 21);
  const MldScore sc = parse_track(t);
  const auto& bend = sc.channels[3].bend;
  ASSERT_EQ(bend.size(), 4u);
  EXPECT_FLOAT_EQ(bend[0].value, 1.0f);
  EXPECT_EQ(bend[0].tick, 2);
  EXPECT_FLOAT_EQ(bend[1].value, -1.0f);
  EXPECT_FLOAT_EQ(bend[2].value, static_cast<float>((32 - 2048) / 2048.0));
  EXPECT_FLOAT_EQ(bend[3].value, static_cast<float>(12 * ((48 * 64 + 32) - 2048) / 2048.0));
  const auto& mod = sc.channels[3].modulation;
  ASSERT_EQ(mod.size(), 2u);
  EXPECT_EQ(mod[0].tick, 6);
  EXPECT_FLOAT_EQ(mod[0].value, 1.0f);
  EXPECT_EQ(mod[1].tick, 7);
  EXPECT_FLOAT_EQ(mod[1].value, 21.0f / 63.0f);
}

TEST(MldParse, SongVolumeLoopAndLongDelta) {
  MldTrack t;
  t.control(0, 0xB0, 0x85)       // 0x05: raised to 24
      .control(3, 0xDD, 0)       // loop start at 3
      .control(0x10, 0xDC, 2)    // long delta: 3 + 2*256 + 16
      .control(0, 0xDD, 7)       // ignored
      .control(1, 0xDD, 1);      // loop end at 532
  const MldScore sc = parse_track(t);
  EXPECT_EQ(sc.song_volume, 24);
  EXPECT_EQ(sc.loop_start_tick, 3);
  EXPECT_EQ(sc.loop_end_tick, 3 + 512 + 16 + 1);
  EXPECT_TRUE(sc.loop_end_seen);
  EXPECT_EQ(sc.end_tick, 532);
  MldTrack v;
  v.control(0, 0xB0, 100);
  EXPECT_EQ(parse_track(v).song_volume, 100);
  EXPECT_EQ(parse_track(MldTrack().note(0, 0, 60, 1)).song_volume, 110);
}

TEST(MldParse, TempoBasesAndOrder) {
  const int bases[8] = {24, 24, 24, 48, 96, 192, 384, 768};
  for (int code = 0; code < 16; ++code) {
    MldTrack t;
    t.tempo(0, code, 100);
    const MldScore sc = parse_track(t);
    ASSERT_EQ(sc.tempo.size(), 2u);
    EXPECT_DOUBLE_EQ(sc.tempo[1].seconds_per_tick, 60.0 / (100.0 * bases[code & 7])) << code;
  }
  // Tempo 0 counts as 1; two events at one tick: the later one governs.
  MldTrack t;
  t.tempo(0, 3, 0).tempo(0, 3, 60).note(96, 0, 60, 1);
  const MldScore sc = parse_track(t);
  EXPECT_DOUBLE_EQ(sc.tempo[1].seconds_per_tick, 60.0 / 48.0);
  EXPECT_DOUBLE_EQ(ticks_to_seconds(sc.tempo, 96), 96 * 60.0 / (60.0 * 48));
}

TEST(MldParse, TicksToSecondsAcrossTempoChanges) {
  MldTrack t;
  t.tempo(48, 3, 60).tempo(48, 4, 120);  // tick 48: 60 bpm at 48; tick 96: 120 bpm at 96
  const MldScore sc = parse_track(t);
  EXPECT_DOUBLE_EQ(ticks_to_seconds(sc.tempo, 0), 0.0);
  EXPECT_DOUBLE_EQ(ticks_to_seconds(sc.tempo, 48), 48 * kDefaultTick);  // a change at F does not count
  EXPECT_DOUBLE_EQ(ticks_to_seconds(sc.tempo, 96), 48 * kDefaultTick + 48 * (60.0 / (60 * 48)));
  EXPECT_DOUBLE_EQ(ticks_to_seconds(sc.tempo, 196),
                   48 * kDefaultTick + 48 * (60.0 / (60 * 48)) + 100 * (60.0 / (120 * 96)));
  EXPECT_EQ(tick_frame(sc.tempo, 48), static_cast<uint64_t>(48 * kDefaultTick * 44100));
}

TEST(MldParse, SampleCues) {
  MldTrack t;
  t.cue(4, true, 33)        // 5-byte form
      .cue(2, false)        // 4-byte form, disabled
      .cue(1, true);        // 4-byte form, volume 60
  const MldScore sc = parse_track(t);
  ASSERT_EQ(sc.cues.size(), 3u);
  EXPECT_EQ(sc.cues[0].tick, 4);
  EXPECT_EQ(sc.cues[0].volume, 33);
  EXPECT_EQ(sc.cues[0].enabled, 1);
  EXPECT_EQ(sc.cues[1].tick, 6);
  EXPECT_EQ(sc.cues[1].enabled, 0);
  EXPECT_EQ(sc.cues[1].volume, 60);
  EXPECT_EQ(sc.cues[2].tick, 7);
  // Gate byte 0 at the very end of the chunk: no fifth byte, so 4 bytes.
  MldTrack e;
  e.raw({9, 0x3F, 0, 0});
  const MldScore se = parse_track(e);
  ASSERT_EQ(se.cues.size(), 1u);
  EXPECT_EQ(se.cues[0].volume, 60);
}

TEST(MldParse, ExtendedEventsAndRoomEffect) {
  struct Case {
    std::vector<uint8_t> data;
    bool room;
  };
  const Case cases[] = {{{1, 0x40, 0}, true}, {{1, 0x40}, false}, {{2, 0x40, 0}, false}, {{1, 0x41, 0, 5}, false}};
  for (const Case& c : cases) {
    MldTrack t;
    t.extended(3, 0xF1, c.data).note(2, 0, 60, 1);
    const MldScore sc = parse_track(t);
    EXPECT_EQ(sc.room_effect, c.room);
    ASSERT_EQ(sc.notes.size(), 1u);
    EXPECT_EQ(sc.notes[0].start_tick, 5);
  }
  // Data running past the chunk end ends the track without the flag.
  MldTrack t;
  t.note(0, 0, 60, 1).raw({0, 0xFF, 0xF0, 0x00, 0x09, 1, 0x40, 0});
  const MldScore sc = parse_track(t);
  EXPECT_FALSE(sc.room_effect);
  EXPECT_EQ(sc.notes.size(), 1u);
  // A head that does not fit ends the track too.
  MldTrack h;
  h.raw({0, 0xFF, 0xF0, 0x00}).note(0, 0, 60, 1);
  EXPECT_EQ(parse_track(h).notes.size(), 0u);
}

TEST(MldParse, ChunkRules) {
  const std::vector<int16_t> ramp = {1200, 2400, 3600, 4800};
  const std::vector<uint8_t> a1 = fixtures::encode_adpcm(ramp);
  // Short "adat" chunks are skipped; a later one replaces an earlier one; S
  // bytes after the S field are skipped.
  std::vector<uint8_t> long_block(16, 0x77);
  const MldScore sc = parse(MldWriter()
                                .chunk("adat", {0, 0, 0x77, 0x77})  // 4 < 14: skipped
                                .chunk("xyzw", {1, 2, 3})
                                .adpcm(long_block, 3)
                                .build());
  EXPECT_EQ(sc.adpcm, decode_adpcm(long_block.data(), long_block.size()));
  std::vector<uint8_t> other(20, 0x11);
  const MldScore sc2 = parse(MldWriter().adpcm(long_block).adpcm(other).build());
  EXPECT_EQ(sc2.adpcm.size(), 40u);
  // S beyond the chunk: no samples.
  std::vector<uint8_t> body = {0xFF, 0xFF};
  body.resize(14, 0x42);
  EXPECT_TRUE(parse(MldWriter().chunk("adat", body).build()).adpcm.empty());
  // A "trac" chunk of fewer than 4 bytes still counts as a track.
  MldTrack real;
  real.note(0, 0, 60, 4);
  const MldScore sc3 = parse(MldWriter().chunk("trac", {1, 2}).track(real).build());
  ASSERT_EQ(sc3.notes.size(), 1u);
  EXPECT_EQ(sc3.notes[0].channel, 4);
  // Header bytes are skipped whatever they hold.
  const MldScore sc4 = parse(MldWriter().header({'t', 'r', 'a', 'c', 0, 0, 0, 4}).track(real).build());
  EXPECT_EQ(sc4.notes.size(), 1u);
}

TEST(MldParse, ParseWindow) {
  MldTrack t;
  t.note(0, 0, 60, 4);
  // L = 0: an 8-byte window, nothing read.
  EXPECT_TRUE(parse(MldWriter().track(t).length_field(0).build()).notes.empty());
  // L covering the header only.
  EXPECT_TRUE(parse(MldWriter().track(t).length_field(2).build()).notes.empty());
  // L much larger than the bytes, or wrapping in 32 bits: the byte count bounds it.
  EXPECT_EQ(parse(MldWriter().track(t).length_field(100000).build()).notes.size(), 1u);
  EXPECT_EQ(parse(MldWriter().track(t).length_field(0xFFFFFFFCu).build()).notes.size(), 0u);
  EXPECT_EQ(parse(MldWriter().track(t).length_field(0xFFFFFFF8u).build()).notes.size(), 0u);
  // A chunk whose length runs past the window stops the walk.
  std::vector<uint8_t> b = MldWriter().track(t).track(t).build();
  b[10 + 12 + 7] = 0x40;  // second chunk's length low byte
  EXPECT_EQ(parse(b).notes.size(), 1u);
}

TEST(MldParse, NotMld) {
  MldScore sc;
  const uint8_t nine[] = {'m', 'e', 'l', 'o', 0, 0, 0, 0, 0};
  EXPECT_FALSE(parse_mld(nine, sizeof nine, sc));
  const uint8_t wrong[] = {'M', 'E', 'L', 'O', 0, 0, 0, 2, 0, 0};
  EXPECT_FALSE(parse_mld(wrong, sizeof wrong, sc));
  const uint8_t ten[] = {'m', 'e', 'l', 'o', 0, 0, 0, 2, 0, 0};
  EXPECT_TRUE(parse_mld(ten, sizeof ten, sc));
}

TEST(MldTiming, Values) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint64_t frames;
    int play_ms;
    bool loops;
    uint64_t loop_start, loop_end;
  };
  MldTrack plain;
  plain.note(0, 0, 60, 96);  // 1 s, then 0.16 s
  MldTrack looped;
  looped.control(48, 0xDD, 0).note(0, 0, 60, 96).control(96, 0xDD, 1);
  MldTrack bad_loop;  // loop end before the loop start: no loop, no extra 0.16 s; ends at tick 106
  bad_loop.note(0, 0, 60, 96).control(96, 0xDD, 1).control(10, 0xDD, 0);
  MldTrack empty;
  MldTrack huge;  // 400 s: clamped to 300
  huge.tempo(0, 0, 1).note(0, 0, 60, 160);
  const uint64_t one_s = 44100;
  const Case cases[] = {
      {"plain", MldWriter().track(plain).build(), static_cast<uint64_t>(1.16 * 44100) + 1, 1160, false, 0, 0},
      {"looped", MldWriter().track(looped).build(), static_cast<uint64_t>(1.5 * 44100) + 1, 1500, true, one_s / 2,
       static_cast<uint64_t>(1.5 * 44100)},
      {"bad loop", MldWriter().track(bad_loop).build(), static_cast<uint64_t>(106 * kDefaultTick * 44100) + 1, 1104,
       false, 0, 0},
      {"empty", MldWriter().track(empty).build(), 3529, 80, false, 0, 0},
      {"huge", MldWriter().track(huge).build(), 13230001, 300000, false, 0, 0},
  };
  for (const Case& c : cases) {
    MldScore sc;
    ASSERT_TRUE(parse_mld(c.bytes.data(), c.bytes.size(), sc)) << c.name;
    const MldTiming tm = mld_timing(sc);
    EXPECT_EQ(tm.frame_count, c.frames) << c.name;
    EXPECT_EQ(tm.play_time_ms, c.play_ms) << c.name;
    EXPECT_EQ(tm.loops, c.loops) << c.name;
    EXPECT_EQ(tm.loop_start, c.loop_start) << c.name;
    EXPECT_EQ(tm.loop_end, c.loop_end) << c.name;
    // The load-time parse stores the same values in the sound.
    MldSound s;
    s.bytes = c.bytes;
    render_mld(s, false);
    EXPECT_EQ(s.frame_count, tm.frame_count);
    EXPECT_EQ(s.play_time, tm.play_time_ms);
    EXPECT_EQ(s.loops, tm.loops ? 1 : 0);
    EXPECT_EQ(s.ready, 0);
    EXPECT_TRUE(s.pcm.empty());
  }
}

TEST(MldTiming, AdpcmLengthAndCues) {
  const std::vector<uint8_t> block(8000, 0x12);  // 16,000 samples: 2 s
  MldTrack none;
  none.note(0, 0, 60, 48);
  EXPECT_EQ(mld_timing(parse(MldWriter().track(none).adpcm(block).build())).play_time_ms, 2000);
  MldTrack cued;
  cued.cue(96, true).cue(96, false);  // enabled at 1 s: 3 s
  EXPECT_EQ(mld_timing(parse(MldWriter().track(cued).adpcm(block).build())).play_time_ms, 3000);
  MldTrack disabled;
  disabled.note(0, 0, 60, 48).cue(0, false);  // only disabled cues: the block is ignored
  EXPECT_EQ(mld_timing(parse(MldWriter().track(disabled).adpcm(block).build())).play_time_ms, 660);
}

TEST(MldParse, TruncatedAndCorruptFilesStayInBounds) {
  const std::vector<uint8_t> song = fixtures::mld_dense_song(4);
  // Every prefix parses without reading past its end (checked by the
  // sanitizers) and never yields more notes than the whole file.
  MldScore whole = parse(song);
  for (size_t n = 0; n < song.size(); n += (n < 200 ? 1 : 37)) {
    std::vector<uint8_t> cut(song.begin(), song.begin() + static_cast<long>(n));
    MldScore sc;
    const bool ok = parse_mld(cut.data(), cut.size(), sc);
    EXPECT_EQ(ok, n >= 10);
    if (ok) {
      EXPECT_LE(sc.notes.size(), whole.notes.size());
      const MldTiming tm = mld_timing(sc);
      EXPECT_GE(tm.frame_count, 3529u);
      EXPECT_LE(tm.frame_count, 13230001u);
    }
  }
  // Random byte damage: parse and time without faults, deterministically.
  uint32_t rng = 7;
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bad = song;
    for (int k = 0; k < 20; ++k) {
      rng = rng * 1664525u + 1013904223u;
      bad[4 + (rng >> 8) % (bad.size() - 4)] = static_cast<uint8_t>(rng >> 24);
    }
    MldScore a, b;
    ASSERT_TRUE(parse_mld(bad.data(), bad.size(), a));
    ASSERT_TRUE(parse_mld(bad.data(), bad.size(), b));
    EXPECT_EQ(a.notes.size(), b.notes.size());
    const MldTiming tm = mld_timing(a);
    EXPECT_GE(tm.frame_count, 3529u);
    EXPECT_LE(tm.frame_count, 13230001u);
    if (tm.loops) {
      EXPECT_LT(tm.loop_start, tm.frame_count);
      EXPECT_LE(tm.loop_end, tm.frame_count);
    }
  }
}

}  // namespace
}  // namespace tovra
