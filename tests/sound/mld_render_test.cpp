#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

#include "runtime/sound/audio_mixer.h"
#include "runtime/sound/mld.h"
#include "runtime/sound/voices.h"
#include "tests/sound/sound_test_util.h"
#include "tools/fixtures/mld_writer.h"

namespace tovra {
namespace {

using fixtures::MldTrack;
using fixtures::MldWriter;

using test::pcm_hash;
MldSound render(const std::vector<uint8_t>& bytes) { return test::rendered(bytes); }

// Frequency of the strongest partial of one channel of the PCM over the
// frames [from, from + 32768): Hann window, FFT, parabolic interpolation.
double peak_hz(const std::vector<int16_t>& pcm, size_t from, int channel) {
  const size_t n = 32768;
  std::vector<std::complex<double>> x(n);
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / (n - 1));
    x[i] = w * pcm[2 * (from + i) + static_cast<size_t>(channel)];
  }
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> wl = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = x[i + k], v = x[i + k + len / 2] * w;
        x[i + k] = u + v;
        x[i + k + len / 2] = u - v;
        w *= wl;
      }
    }
  }
  size_t best = 1;
  for (size_t i = 2; i < n / 2; ++i)
    if (std::abs(x[i]) > std::abs(x[best])) best = i;
  const double a = std::log(std::abs(x[best - 1]) + 1e-9), b = std::log(std::abs(x[best]) + 1e-9),
               c = std::log(std::abs(x[best + 1]) + 1e-9);
  const double offset = 0.5 * (a - c) / (a - 2 * b + c);
  return (static_cast<double>(best) + offset) * 44100.0 / static_cast<double>(n);
}

TEST(MldRender, Deterministic) {
  const std::vector<uint8_t> song = fixtures::mld_dense_song(6);
  const MldSound a = render(song), b = render(song);
  ASSERT_EQ(a.pcm.size(), 2 * a.frame_count);
  EXPECT_EQ(pcm_hash(a.pcm), pcm_hash(b.pcm));
  // A one-byte change of the music changes the sound.
  std::vector<uint8_t> other = song;
  const MldScore sc = [&] {
    MldScore s;
    parse_mld(song.data(), song.size(), s);
    return s;
  }();
  ASSERT_FALSE(sc.notes.empty());
  other[other.size() / 2] ^= 0x01;
  EXPECT_NE(pcm_hash(render(other).pcm), pcm_hash(a.pcm));
}

TEST(MldRender, VectorAndScalarPathsAgree) {
  // Every FM program, both pairs, noise attacks, ramps, bends and vibrato.
  MldTrack t[4];
  for (int p = 0; p < 118; ++p) {
    MldTrack& tr = t[p % 4];
    const int part = (p / 4) % 4;
    tr.channel_control(0, fixtures::kMldBank, part, p >= 64 ? 1 : 0)
        .channel_control(0, fixtures::kMldProgram, part, p & 0x3F)
        .channel_control(0, fixtures::kMldModulation, part, p % 64)
        .channel_control(0, fixtures::kMldBendCoarse, part, 20 + p % 24)
        .note(p % 3 == 0 ? 7 : 3, part, 30 + (p * 7) % 70, static_cast<uint8_t>(10 + p % 50), p % 64);
  }
  MldWriter w;
  for (const MldTrack& tr : t) w.track(tr);
  const std::vector<uint8_t> song = w.build();
  const bool vector = synth::set_fm_vector_path(true);
  const bool wide = synth::set_fm_wide_registers(true);
  const MldSound a = render(song);
  synth::set_fm_wide_registers(false);
  const MldSound c = render(song);
  synth::set_fm_wide_registers(true);
  synth::set_fm_vector_path(false);
  const MldSound b = render(song);
  synth::set_fm_vector_path(true);
  if (!vector) GTEST_SKIP() << "no AVX2 on this processor: only the scalar path ran";
  ASSERT_EQ(a.pcm.size(), b.pcm.size());
  EXPECT_EQ(a.pcm, b.pcm);
  EXPECT_EQ(c.pcm, b.pcm);
  if (!wide) GTEST_SKIP() << "no AVX-512VL on this processor: the wide-register path did not run";
}

TEST(MldRender, PitchOfProgramsOctavesAndBends) {
  struct Case {
    int program, bank, note, bend_coarse;
    double semitones;
  };
  // Programs whose strongest partial is the fundamental (detuned pairs
  // beat, and rectified carriers sound an octave up, so not every patch is).
  const Case cases[] = {
      {0, 0, 57, 32, 0},  {0, 0, 69, 32, 0},   {0, 0, 81, 32, 0},   {24, 0, 45, 32, 0},  {24, 0, 93, 32, 0},
      {33, 0, 52, 32, 0}, {2, 0, 64, 32, 0},  {8, 1, 72, 32, 0},   {16, 1, 60, 32, 0},  {0, 0, 69, 48, 1},
      {0, 0, 69, 0, -2},  {34, 0, 60, 56, 1.5}, {16, 1, 76, 16, -1}, {13, 0, 84, 40, 0.5},
  };
  for (const Case& c : cases) {
    const MldSound s = render(fixtures::mld_single_note(c.program, c.note, c.bend_coarse, c.bank));
    ASSERT_GE(s.frame_count, 44100u);
    const double want = 440.0 * std::pow(2.0, (c.note - 69 + c.semitones) / 12.0);
    const double got = peak_hz(s.pcm, 6000, 0);
    EXPECT_NEAR(got / want, 1.0, 0.01) << "program " << c.program + 64 * c.bank << " note " << c.note << " bend "
                                       << c.semitones << ": " << got << " Hz, want " << want;
  }
}

TEST(MldRender, FineBendAndRange) {
  // Range 12, fine mode: coarse 40, fine 0 → (2560 - 2048) / 2048 × 12 = +3 semitones.
  MldTrack t;
  t.channel_control(0, fixtures::kMldBendRange, 0, 12)
      .channel_control(0, fixtures::kMldBendFine, 0, 0)
      .channel_control(0, fixtures::kMldBendCoarse, 0, 40)
      .note(0, 0, 62, 96);
  const MldSound s = render(MldWriter().track(t).build());
  const double want = 440.0 * std::pow(2.0, (62 - 69 + 3) / 12.0);
  EXPECT_NEAR(peak_hz(s.pcm, 6000, 1) / want, 1.0, 0.01);
}

TEST(MldRender, SamplesStayWithinBounds) {
  // Ten loud notes at once on every part, song volume at its top: the soft
  // saturation keeps every sample within ±30,500.
  MldTrack t;
  t.control(0, fixtures::kMldSongVolume, 127);
  for (int p = 0; p < 4; ++p) t.channel_control(0, fixtures::kMldVolume, p, 63);
  for (int i = 0; i < 10; ++i) t.note(0, i % 4, 40 + 3 * i, 120, 63);
  MldTrack d;
  for (int i = 0; i < 8; ++i) d.note(i ? 12 : 0, 1, 36 + i, 10, 63);  // channel 9 drums
  const MldSound s = render(MldWriter().track(t).track(MldTrack()).track(d).build());
  int peak = 0;
  for (int16_t v : s.pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_LE(peak, 30500);
  EXPECT_GT(peak, 20000);
}

TEST(MldRender, EveryVoiceSoundsAndStaysFinite) {
  // Each drum note and each effect program alone: output is non-silent,
  // finite and bounded.
  std::vector<int> drums;
  for (int n = 30; n <= 85; ++n) drums.push_back(n);
  for (int n : drums) {
    MldTrack t;
    t.note(0, 1, n, 20);
    const MldSound s = render(MldWriter().track(MldTrack()).track(MldTrack()).track(t).build());
    int peak = 0;
    for (int16_t v : s.pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 100) << "drum " << n;
  }
  for (int program = 118; program <= 127; ++program) {
    const MldSound s = render(fixtures::mld_single_note(program - 64, 60, 32, 1));
    int peak = 0;
    for (int16_t v : s.pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 100) << "program " << program;
  }
}

TEST(MldRender, RoomEffectCrossesChannelsWithItsDelays) {
  MldTrack plain, roomy;
  plain.note(48, 0, 69, 48);
  roomy.room_effect(0).note(48, 0, 69, 48);
  const MldSound a = render(MldWriter().track(plain).build());
  const MldSound b = render(MldWriter().track(roomy).build());
  ASSERT_EQ(a.frame_count, b.frame_count);
  const size_t start = 22050;  // tick 48
  auto first_difference = [&](int ch) {
    for (size_t t = 0; t < a.frame_count; ++t)
      if (a.pcm[2 * t + ch] != b.pcm[2 * t + ch]) return t;
    return a.frame_count;
  };
  const size_t right = first_difference(1), left = first_difference(0);
  // The right output hears the left input 582 frames later, the left output
  // the right input 869 frames later.
  EXPECT_GE(right, start + 582);
  EXPECT_LT(right, start + 582 + 200);
  EXPECT_GE(left, start + 869);
  EXPECT_LT(left, start + 869 + 200);
}

TEST(MldRender, AdpcmPlacement) {
  std::vector<int16_t> tone(4000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(std::sin(i * 0.3) * 16000);
  const std::vector<uint8_t> block = fixtures::encode_adpcm(tone);
  auto loudness = [](const MldSound& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t t = from; t < to && t < s.frame_count; ++t) sum += std::abs(s.pcm[2 * t]);
    return sum / static_cast<double>(to - from);
  };
  // No cues: the block plays from frame 0 for its 0.5 s.
  const MldSound free_run = render(MldWriter().adpcm(block).build());
  EXPECT_GT(loudness(free_run, 0, 20000), 1000);
  EXPECT_EQ(free_run.pcm[0], free_run.pcm[1]);
  // A cue at 1 s plays it from there; before it there is silence.
  MldTrack cued;
  cued.cue(96, true, 63);
  const MldSound later = render(MldWriter().track(cued).adpcm(block).build());
  EXPECT_EQ(loudness(later, 0, 44000), 0);
  EXPECT_GT(loudness(later, 44100, 64000), 1000);
  // A cue followed by another at the same tick plays nothing.
  MldTrack cut;
  cut.cue(96, true, 63).cue(0, false);
  const MldSound silent = render(MldWriter().track(cut).adpcm(block).build());
  EXPECT_EQ(loudness(silent, 0, silent.frame_count), 0);
}

TEST(MldRender, LoopPointsOfAShortLoop) {
  // A two-tick loop: the length is raised to the 0.08 s minimum, the loop
  // points stay where the ticks put them.
  MldTrack t;
  t.control(0, fixtures::kMldLoop, 0).note(0, 0, 69, 2).control(2, fixtures::kMldLoop, 1);
  const MldSound s = render(MldWriter().track(t).build());
  EXPECT_TRUE(s.loops);
  EXPECT_EQ(s.frame_count, 3529u);  // clamped up to 0.08 s
  EXPECT_EQ(s.loop_start, 0u);
  EXPECT_EQ(s.loop_end, static_cast<uint64_t>(2 * 60.0 / (120 * 48) * 44100));
}

}  // namespace
}  // namespace tovra
