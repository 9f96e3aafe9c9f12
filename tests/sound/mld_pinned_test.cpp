// The rendered PCM of a few melodies, pinned by hash: any change to what the
// synthesiser outputs (a reordered sum, a changed rounding) shows here. The
// melodies cover every FM program, every drum key, every effect program,
// ADPCM cues, the room effect and a loop with its cross-fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "runtime/sound/audio_mixer.h"
#include "runtime/sound/mld.h"
#include "runtime/sound/voices.h"
#include "tests/sound/sound_test_util.h"
#include "tools/fixtures/mld_writer.h"

namespace tovra {
namespace {

using fixtures::MldTrack;
using fixtures::MldWriter;

uint64_t rendered_hash(const std::vector<uint8_t>& bytes) { return test::pcm_hash(test::rendered(bytes).pcm); }

// Every FM program with bends and vibrato, every drum key, every effect
// program, and an ADPCM block under overlapping cues.
std::vector<uint8_t> every_voice() {
  MldTrack t[4];
  for (int p = 0; p < 118; ++p) {
    MldTrack& tr = t[p % 2];
    const int part = (p / 2) % 4;
    tr.channel_control(0, fixtures::kMldBank, part, p >= 64 ? 1 : 0)
        .channel_control(0, fixtures::kMldProgram, part, p & 0x3F)
        .channel_control(0, fixtures::kMldModulation, part, p % 64)
        .channel_control(0, fixtures::kMldPan, part, (p * 5) % 64)
        .channel_control(0, fixtures::kMldBendCoarse, part, 20 + p % 24)
        .note(p % 3 == 0 ? 7 : 3, part, 30 + (p * 7) % 70, static_cast<uint8_t>(10 + p % 50), p % 64);
  }
  for (int n = 30; n <= 85; ++n) t[2].note(n == 30 ? 0 : 5, 1, n, static_cast<uint8_t>(4 + n % 20), 20 + n % 44);
  t[3].channel_control(0, fixtures::kMldBank, 0, 1);
  for (int program = 118; program <= 127; ++program)
    t[3].channel_control(0, fixtures::kMldProgram, 0, program - 64)
        .channel_control(0, fixtures::kMldBendCoarse, 0, 24 + program % 16)
        .note(9, 0, 48 + (program - 118) * 3, 30, 50);
  t[3].cue(0, true, 40).cue(30, true).cue(20, false).cue(10, true, 63);
  std::vector<int16_t> tone(6000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>((i * 37 % 200) * 120 - 12000);
  MldWriter w;
  for (const MldTrack& tr : t) w.track(tr);
  return w.adpcm(fixtures::encode_adpcm(tone)).build();
}

// A loop that starts after the beginning, so the cross-fade runs, with the
// room effect reading across the loop.
std::vector<uint8_t> late_loop() {
  MldTrack t, d;
  t.room_effect(0).note(0, 0, 60, 40).note(0, 1, 67, 90);
  t.control(24, fixtures::kMldLoop, 0);
  for (int i = 0; i < 12; ++i) t.note(i ? 8 : 0, i % 4, 55 + (i * 5) % 24, 14, 40 + i);
  t.control(30, fixtures::kMldLoop, 1);
  for (int i = 0; i < 10; ++i) d.note(i ? 12 : 0, 1, 35 + (i * 7) % 47, 10);
  return MldWriter().track(t).track(MldTrack()).track(d).build();
}

// Sixteen loud chords at once, so that the output shaping clips.
std::vector<uint8_t> clipping_chords() {
  MldTrack t[4];
  t[0].control(0, fixtures::kMldSongVolume, 127);
  for (int k = 0; k < 4; ++k)
    for (int part = 0; part < 4; ++part)
      t[k].channel_control(0, fixtures::kMldVolume, part, 63).note(0, part, 40 + 7 * part + k, 90, 63);
  MldWriter w;
  for (const MldTrack& tr : t) w.track(tr);
  return w.build();
}

// The same note again and again: plain repeats, repeats with a bend, a
// modulation or a volume and pan change inside them, on a program with
// attack noise, and two at the same time.
std::vector<uint8_t> repeated_notes() {
  MldTrack t, u;
  for (int part = 0; part < 4; ++part) t.note(0, part, 62, 20, 50);
  t.note(40, 0, 62, 20, 50)
      .note(0, 1, 62, 20, 50)
      .note(0, 2, 62, 20, 50)
      .note(0, 3, 62, 20, 50)
      .channel_control(5, fixtures::kMldBendCoarse, 1, 40)
      .channel_control(1, fixtures::kMldModulation, 2, 50)
      .channel_control(1, fixtures::kMldVolume, 3, 20)
      .channel_control(1, fixtures::kMldPan, 3, 60);
  t.note(60, 0, 62, 20, 50).note(0, 3, 62, 20, 50);
  for (int part = 0; part < 2; ++part)
    u.channel_control(0, fixtures::kMldBank, part, 1).channel_control(0, fixtures::kMldProgram, part, 7);
  u.note(0, 0, 70, 12, 40).note(0, 1, 70, 12, 40).note(30, 0, 70, 12, 40).note(30, 1, 70, 12, 40);
  return MldWriter().track(t).track(u).build();
}

TEST(MldRenderPinned, OutputOfFixtureMelodies) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint64_t hash;
  };
  const Case cases[] = {
      {"dense looping song", fixtures::mld_dense_song(7), 0x975945b7fa601386},
      {"dense song without loop", fixtures::mld_dense_song(5, false), 0xbbf3ebcd45782c9b},
      {"every voice", every_voice(), 0xc8503bd56d136a29},
      {"late loop", late_loop(), 0x85ae0ab84369f395},
      {"clipping chords", clipping_chords(), 0xea08e22f0f8532ba},
      {"repeated notes", repeated_notes(), 0xcc46b8d85ad981fd},
  };
  {
    // The chords do reach the clipped level.
    const std::vector<int16_t> pcm = test::rendered(cases[4].bytes).pcm;
    EXPECT_GT(std::count(pcm.begin(), pcm.end(), int16_t{30500}), 0);
    EXPECT_GT(std::count(pcm.begin(), pcm.end(), int16_t{-30500}), 0);
  }
  {
    // The late loop does reach the cross-fade and the room effect.
    const std::vector<uint8_t>& bytes = cases[3].bytes;
    MldScore sc;
    ASSERT_TRUE(parse_mld(bytes.data(), bytes.size(), sc));
    const MldTiming tm = mld_timing(sc);
    EXPECT_TRUE(tm.loops && sc.room_effect);
    EXPECT_GE(tm.loop_start, 64u);
    EXPECT_GT(tm.loop_end, tm.loop_start + 869);
  }
  // Every FM path; notes sharing an earlier note's samples, none sharing,
  // and a budget that lets only some share.
  const uint64_t budget = synth::set_fm_share_budget(0);
  struct Path {
    bool vector;
    bool wide;
    uint64_t share_budget;
    const char* label;
  };
  const Path paths[] = {{true, true, budget, ""},
                        {true, false, budget, " (vector FM path without wide registers)"},
                        {false, true, budget, " (scalar FM path)"},
                        {true, true, 0, " (no shared notes)"},
                        {true, true, 64 << 10, " (64 KiB shared)"}};
  for (const Path& p : paths) {
    synth::set_fm_vector_path(p.vector);
    synth::set_fm_wide_registers(p.wide);
    synth::set_fm_share_budget(p.share_budget);
    for (const Case& c : cases) {
      const uint64_t got = rendered_hash(c.bytes);
      EXPECT_EQ(got, c.hash) << c.name << p.label << ": 0x" << std::hex << got;
    }
  }
  synth::set_fm_vector_path(true);
  synth::set_fm_wide_registers(true);
  synth::set_fm_share_budget(budget);
}

}  // namespace
}  // namespace tovra
