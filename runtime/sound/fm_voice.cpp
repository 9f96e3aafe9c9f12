// The melody synthesiser's FM voices: the patches by program number and the
// voices that render notes with them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "runtime/sound/voices.h"

namespace tovra::synth {

namespace {

// The patch table: rows of the first pair with the envelope, rows of the
// second pair, and for each program 0..127 the row of each.
struct FirstPair { float cr, mr; uint8_t cw, mw; float fb, ipeak, isus, idecay; uint8_t ramp; float attack, decay, sustain, sdecay, release, ks, noise, gain; };
struct SecondPair { float cr2, mr2; uint8_t cw2, mw2; float fb2, i2s, i2t, i2r, detune, level2; };
constexpr FirstPair kFirst[] = {
    {1.0f, 1.0f, 0, 0, 0.06f, 0.34f, 0.07f, 9.0f, 0, 0.0018f, 7.5f, 0.58f, 2.1f, 26.0f, 0.28f, 0.0f, 1.08f},
    {1.0f, 1.0f, 0, 0, 0.06f, 0.42f, 0.07f, 9.0f, 0, 0.0018f, 7.5f, 0.58f, 2.1f, 26.0f, 0.28f, 0.0f, 1.08f},
    {1.0f, 1.0f, 0, 0, 0.04f, 0.26f, 0.05f, 7.0f, 0, 0.002f, 6.0f, 0.62f, 1.6f, 22.0f, 0.3f, 0.0f, 1.05f},
    {1.0f, 3.5f, 0, 0, 0.02f, 0.36f, 0.04f, 12.0f, 0, 0.0012f, 8.0f, 0.35f, 3.2f, 14.0f, 0.32f, 0.0f, 0.95f},
    {1.0f, 4.0f, 0, 1, 0.0f, 0.42f, 0.02f, 22.0f, 0, 0.0012f, 14.0f, 0.22f, 5.5f, 24.0f, 0.25f, 0.0f, 1.12f},
    {1.0f, 2.0f, 0, 0, 0.05f, 0.24f, 0.2f, 10.0f, 0, 0.003f, 12.0f, 0.9f, 0.0f, 45.0f, 0.18f, 0.0f, 0.95f},
    {1.0f, 1.0f, 0, 0, 0.07f, 0.36f, 0.06f, 13.0f, 0, 0.002f, 9.0f, 0.52f, 2.8f, 24.0f, 0.24f, 0.0f, 1.08f},
    {1.0f, 1.0f, 0, 0, 0.1f, 0.46f, 0.1f, 14.0f, 0, 0.0016f, 9.5f, 0.56f, 2.5f, 26.0f, 0.24f, 0.0f, 1.05f},
    {1.0f, 1.0f, 0, 0, 0.1f, 0.46f, 0.1f, 14.0f, 0, 0.0016f, 9.5f, 0.18f, 8.0f, 26.0f, 0.24f, 0.0f, 1.05f},
    {1.0f, 1.0f, 2, 0, 0.19f, 0.62f, 0.42f, 10.0f, 0, 0.0025f, 8.0f, 0.82f, 0.6f, 32.0f, 0.22f, 0.0f, 0.92f},
    {1.0f, 1.0f, 0, 0, 0.11f, 0.42f, 0.14f, 14.0f, 0, 0.002f, 10.0f, 0.7f, 1.5f, 38.0f, 0.1f, 0.0f, 1.18f},
    {1.0f, 1.0f, 0, 0, 0.15f, 0.56f, 0.17f, 18.0f, 0, 0.0014f, 12.0f, 0.66f, 2.0f, 42.0f, 0.1f, 0.0f, 1.18f},
    {1.0f, 1.0f, 0, 0, 0.16f, 0.54f, 0.18f, 19.0f, 0, 0.0015f, 13.0f, 0.74f, 0.8f, 48.0f, 0.08f, 0.0f, 1.22f},
    {1.0f, 1.0f, 0, 0, 0.18f, 0.6f, 0.25f, 15.0f, 0, 0.0018f, 11.0f, 0.78f, 0.5f, 46.0f, 0.08f, 0.0f, 1.18f},
    {1.0f, 1.0f, 0, 0, 0.13f, 0.28f, 0.24f, 6.0f, 0, 0.028f, 5.0f, 0.88f, 0.0f, 20.0f, 0.22f, 0.0f, 0.88f},
    {1.0f, 1.0f, 0, 0, 0.04f, 0.28f, 0.03f, 14.0f, 0, 0.0018f, 8.5f, 0.42f, 2.8f, 18.0f, 0.26f, 0.0f, 1.05f},
    {1.0f, 1.0f, 0, 0, 0.13f, 0.34f, 0.24f, 6.0f, 0, 0.018f, 5.0f, 0.88f, 0.0f, 20.0f, 0.22f, 0.0f, 0.88f},
    {1.0f, 2.0f, 4, 0, 0.0f, 0.18f, 0.14f, 5.0f, 0, 0.024f, 5.0f, 0.86f, 0.0f, 20.0f, 0.18f, 0.0f, 0.92f},
    {1.0f, 1.0f, 0, 0, 0.16f, 0.52f, 0.18f, 14.0f, 0, 0.002f, 9.0f, 0.38f, 5.5f, 22.0f, 0.18f, 0.0f, 1.05f},
    {1.0f, 1.0f, 0, 0, 0.12f, 0.38f, 0.28f, 9.0f, 1, 0.012f, 8.0f, 0.84f, 0.0f, 30.0f, 0.2f, 0.0f, 0.96f},
    {1.0f, 1.0f, 0, 0, 0.16f, 0.48f, 0.28f, 9.0f, 0, 0.006f, 8.0f, 0.84f, 0.0f, 30.0f, 0.2f, 0.0f, 0.96f},
    {1.0f, 2.0f, 0, 3, 0.08f, 0.34f, 0.26f, 10.0f, 0, 0.008f, 7.0f, 0.86f, 0.0f, 32.0f, 0.22f, 0.0f, 0.98f},
    {1.0f, 3.0f, 0, 0, 0.04f, 0.3f, 0.22f, 9.0f, 0, 0.009f, 7.0f, 0.86f, 0.0f, 32.0f, 0.24f, 0.04f, 1.0f},
    {1.0f, 2.0f, 0, 0, 0.03f, 0.16f, 0.08f, 12.0f, 0, 0.012f, 6.0f, 0.88f, 0.0f, 28.0f, 0.25f, 0.08f, 1.05f},
    {1.0f, 2.0f, 0, 0, 0.02f, 0.3f, 0.25f, 12.0f, 0, 0.0022f, 9.0f, 0.84f, 0.0f, 42.0f, 0.2f, 0.0f, 0.98f},
    {1.0f, 1.0f, 0, 0, 0.16f, 0.39f, 0.29f, 11.0f, 0, 0.0025f, 9.0f, 0.84f, 0.0f, 40.0f, 0.22f, 0.0f, 0.94f},
    {1.0f, 2.0f, 0, 0, 0.0f, 0.24f, 0.14f, 14.0f, 0, 0.005f, 8.0f, 0.84f, 0.0f, 34.0f, 0.18f, 0.07f, 0.98f},
    {1.0f, 1.0f, 0, 0, 0.12f, 0.32f, 0.22f, 8.0f, 0, 0.003f, 8.0f, 0.84f, 0.0f, 28.0f, 0.2f, 0.0f, 0.94f},
    {1.0f, 1.0f, 0, 0, 0.16f, 0.42f, 0.3f, 12.0f, 0, 0.002f, 10.0f, 0.85f, 0.0f, 42.0f, 0.18f, 0.0f, 0.96f},
    {1.0f, 1.0f, 0, 0, 0.12f, 0.32f, 0.22f, 8.0f, 0, 0.018f, 8.0f, 0.84f, 0.0f, 28.0f, 0.2f, 0.0f, 0.94f},
};
constexpr SecondPair kSecond[] = {
    {1.0f, 7.0f, 0, 0, 0.0f, 0.24f, 0.0f, 28.0f, 0.0f, 0.28f},
    {1.0f, 14.0f, 0, 0, 0.0f, 0.2f, 0.01f, 20.0f, 0.0f, 0.25f},
    {1.0f, 7.0f, 0, 0, 0.0f, 0.18f, 0.0f, 30.0f, 0.0f, 0.22f},
    {1.0f, 1.0f, 0, 0, 0.0f, 0.0f, 0.0f, 12.0f, 0.0f, 0.0f},
    {3.0f, 1.0f, 0, 0, 0.0f, 0.08f, 0.06f, 12.0f, 0.0f, 0.32f},
    {1.0f, 2.0f, 0, 0, 0.0f, 0.2f, 0.02f, 20.0f, 0.0f, 0.25f},
    {1.0f, 3.0f, 0, 1, 0.0f, 0.3f, 0.03f, 24.0f, 3.5f, 0.34f},
    {2.0f, 1.0f, 0, 0, 0.14f, 0.4f, 0.28f, 12.0f, 6.0f, 0.38f},
    {1.0f, 1.0f, 0, 0, 0.0f, 0.0f, 0.0f, 12.0f, 0.0f, 0.0f},
    {1.0f, 3.0f, 0, 3, 0.0f, 0.44f, 0.02f, 34.0f, 0.0f, 0.36f},
    {1.0f, 2.0f, 0, 1, 0.0f, 0.36f, 0.1f, 22.0f, 0.0f, 0.38f},
    {1.0f, 2.0f, 0, 0, 0.0f, 0.32f, 0.16f, 12.0f, 4.0f, 0.35f},
    {1.0f, 2.0f, 0, 0, 0.08f, 0.22f, 0.18f, 12.0f, 5.5f, 0.55f},
    {1.0f, 3.0f, 0, 0, 0.0f, 0.18f, 0.0f, 26.0f, 0.0f, 0.24f},
    {1.0f, 2.0f, 0, 0, 0.08f, 0.22f, 0.18f, 12.0f, 7.5f, 0.55f},
    {1.0f, 1.0f, 0, 0, 0.0f, 0.0f, 0.0f, 12.0f, 5.0f, 0.45f},
    {1.4983f, 1.4983f, 0, 0, 0.14f, 0.44f, 0.14f, 14.0f, 4.0f, 0.65f},
    {1.0f, 1.0f, 0, 0, 0.12f, 0.34f, 0.22f, 12.0f, 3.5f, 0.28f},
    {1.0f, 1.0f, 0, 0, 0.12f, 0.34f, 0.22f, 12.0f, 6.5f, 0.48f},
    {1.0f, 1.0f, 0, 0, 0.0f, 0.0f, 0.0f, 12.0f, 0.0f, 0.0f},
    {1.0f, 2.0f, 0, 0, 0.0f, 0.24f, 0.21f, 12.0f, 3.5f, 0.28f},
    {1.0f, 1.0f, 0, 0, 0.14f, 0.33f, 0.25f, 12.0f, 5.5f, 0.4f},
    {2.0f, 4.0f, 0, 0, 0.0f, 0.15f, 0.06f, 12.0f, 0.0f, 0.26f},
    {1.0f, 2.0f, 0, 0, 0.0f, 0.2f, 0.15f, 12.0f, 6.0f, 0.42f},
    {0.5f, 1.0f, 0, 0, 0.12f, 0.38f, 0.22f, 12.0f, 3.0f, 0.5f},
};
constexpr uint8_t kFirstRow[128] = {0, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 3, 4, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7, 7, 7, 8, 9, 9, 9, 10, 10, 10, 10, 11, 11, 12, 13, 14, 14, 14, 14, 14, 15, 15, 14, 14, 14, 16, 16, 17, 17, 17, 18, 19, 19, 19, 19, 19, 19, 20, 20, 21, 21, 21, 21, 21, 21, 21, 22, 23, 23, 23, 23, 23, 23, 23, 23, 24, 25, 26, 26, 27, 27, 27, 28, 29, 29, 29, 29, 29, 29, 29, 29, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27};
constexpr uint8_t kSecondRow[128] = {0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 6, 6, 6, 6, 7, 7, 7, 8, 8, 8, 8, 9, 9, 10, 11, 12, 12, 12, 12, 12, 13, 13, 12, 12, 12, 14, 14, 15, 15, 15, 16, 17, 17, 17, 17, 17, 17, 18, 18, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 20, 21, 22, 22, 23, 23, 23, 24, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23};

}  // namespace

VoicePatch voice_patch(int32_t program) {
  const int p = std::clamp(program, 0, 127);
  const FirstPair& a = kFirst[kFirstRow[p]];
  const SecondPair& b = kSecond[kSecondRow[p]];
  VoicePatch v;
  v.carrier_ratio = a.cr;
  v.modulator_ratio = a.mr;
  v.carrier_wave = a.cw;
  v.modulator_wave = a.mw;
  v.feedback = a.fb;
  v.index_peak = a.ipeak;
  v.index_sustain = a.isus;
  v.index_decay_rate = a.idecay;
  v.index_ramp = a.ramp;
  v.carrier_ratio2 = b.cr2;
  v.modulator_ratio2 = b.mr2;
  v.carrier_wave2 = b.cw2;
  v.modulator_wave2 = b.mw2;
  v.feedback2 = b.fb2;
  v.index2_start = b.i2s;
  v.index2_target = b.i2t;
  v.index2_rate = b.i2r;
  v.detune = b.detune;
  v.level2 = b.level2;
  v.attack = a.attack;
  v.decay_rate = a.decay;
  v.sustain = a.sustain;
  v.sustain_decay_rate = a.sdecay;
  v.release_rate = a.release;
  v.key_scaling = a.ks;
  v.attack_noise = a.noise;
  v.gain = a.gain;
  return v;
}

namespace {

// One FM note in progress. Phases and modulation indices are kept scaled by
// the table size (4,096): scaling by a power of two commutes with rounding,
// so the table indices are exactly those of unscaled arithmetic, without a
// multiplication in the feedback chain.
struct FmVoice {
  int mod_index, car_index, mod2_index, car2_index;  // table numbers 0..11
  const float* mod_wave;
  const float* car_wave;
  const float* mod_wave2;
  const float* car_wave2;
  const float* vib_wave;
  double f, d;
  float mr, cr, mr2, cr2;
  float fb_scale, fb2_scale;  // 2,048 × feedback: (sum × 0.5 × feedback) × 4,096
  float i1, i1_peak, i1_sus, ramp_step;
  float i2, i2_target;
  float c1, c2, cD, cS, cR, attack_step;
  float level, sus;
  float level2, z, attack_noise;
  bool in_attack, ramp, second, noisy;
  bool have_pitch;
  float last_expo;
  bool plain;       // last_expo came from the bend alone (no vibrato depth)
  float plain_bend;  // that bend
  double mp, cp, mp2, cp2;
  double dmp, dcp, dmp2, dcp2;
  float y1a, y1b, y2a, y2b;
  double vib;
  uint64_t t, s, r, e;
  Controllers ctl;
  Noise noise;
  Pow2Cache* pow2;

  void start(const RenderContext& rc, const NoteJob& job, Pow2Cache& pow2_cache) {
    pow2 = &pow2_cache;
    const MldNote& note = *job.note;
    const VoicePatch P = voice_patch(note.program);
    const WaveTables& W = wave_tables();
    const float k = kInvRate;
    mod_index = P.modulator_wave;
    car_index = P.carrier_wave + 6;
    mod2_index = P.modulator_wave2;
    car2_index = P.carrier_wave2 + 6;
    mod_wave = W.w[P.modulator_wave];
    car_wave = W.w[P.carrier_wave + 6];
    mod_wave2 = W.w[P.modulator_wave2];
    car_wave2 = W.w[P.carrier_wave2 + 6];
    vib_wave = W.w[6];

    f = std::pow(2.0, (note.note - 69) / 12.0) * 440.0;
    const float u = static_cast<float>(note.velocity) / 63.0f;
    const float o = static_cast<float>(note.note - 66) / 12.0f;
    const float q = (u * 0.42f + 0.58f) / (std::max(o, 0.0f) * P.key_scaling + 1.0f);
    i1_peak = P.index_peak * q * 4096.0f;
    i1_sus = P.index_sustain * q * 4096.0f;
    i2 = P.index2_start * q * 4096.0f;
    i2_target = P.index2_target * q * 4096.0f;

    second = P.level2 > 0.001f;
    d = second ? std::pow(2.0, P.detune / 1200.0) : 1.0;
    z = 1.0f / (P.level2 * 0.65f + 1.0f);
    level2 = P.level2;

    c1 = std::exp(-P.index_decay_rate * k);
    c2 = std::exp(-P.index2_rate * k);
    cD = std::exp(-P.decay_rate * k);
    cS = P.sustain_decay_rate > 0 ? std::exp(-P.sustain_decay_rate * k) : 1.0f;
    cR = std::exp(-P.release_rate * k);
    attack_step = 1.0f / std::max(P.attack * 44100.0f, 1.0f);

    ramp = P.index_ramp != 0;
    i1 = ramp ? i1_peak * 0.25f : i1_peak;
    ramp_step = i1_peak * 0.75f / 1411.2f;

    mr = P.modulator_ratio;
    cr = P.carrier_ratio;
    mr2 = P.modulator_ratio2;
    cr2 = P.carrier_ratio2;
    fb_scale = 2048.0f * P.feedback;
    fb2_scale = 2048.0f * P.feedback2;
    attack_noise = P.attack_noise;
    noisy = P.attack_noise > 0;

    level = 0;
    in_attack = true;
    sus = P.sustain;
    mp = cp = mp2 = cp2 = 0;
    dmp = dcp = dmp2 = dcp2 = 0;
    y1a = y1b = y2a = y2b = 0;
    vib = 0;
    have_pitch = false;
    last_expo = 0;
    plain = false;
    plain_bend = 0;
    s = t = job.s;
    r = job.r;
    e = job.e;
    ctl.begin(rc.channels[note.channel], note, job.s);
    noise.state = job.noise;
  }

  // Controllers, vibrato and pitch, every 16 frames.
  void block(uint64_t m) {
    ctl.update(t);
    vib += 0.00210430835140869;
    float depth = ctl.modulation * 0.34f;
    if (depth < 0.02f && m >= 10585) depth = 0.035f;
    // Without vibrato the exponent is the bend's alone (a zero's sign
    // aside, which the comparison below ignores too): the same bend keeps
    // the pitch.
    if (plain && depth == 0.0f && ctl.bend == plain_bend) return;
    const float expo = (depth * wave(vib_wave, vib) + ctl.bend) / 12.0f;
    plain = depth == 0.0f;
    plain_bend = ctl.bend;
    // Without vibrato or a bend change the pitch stays as it is.
    if (have_pitch && expo == last_expo) return;
    have_pitch = true;
    last_expo = expo;
    const double inc = (*pow2)(expo) * f * kInvRate;
    dmp = static_cast<double>(mr) * inc * 4096.0;
    dcp = static_cast<double>(cr) * inc * 4096.0;
    const double inc2 = d * inc;
    dmp2 = static_cast<double>(mr2) * inc2 * 4096.0;
    dcp2 = static_cast<double>(cr2) * inc2 * 4096.0;
  }

  static float at(const float* table, double scaled_phase) {
    return table[static_cast<int64_t>(scaled_phase) & (kWaveSize - 1)];
  }

  // One frame: the carrier under its envelope, before gain, volume and pan.
  [[gnu::always_inline]] inline void frame(float* out) {
    const uint64_t m = t - s;
    if ((m & 15) == 0) block(m);
    if (t >= r) {
      level *= cR;
    } else if (in_attack) {
      level += attack_step;
      if (level >= 1.0f) {
        level = 1.0f;
        in_attack = false;
      }
    } else {
      sus *= cS;
      level = (level - sus) * cD + sus;
    }
    if (ramp && m < 1411)
      i1 = std::min(i1 + ramp_step, i1_peak);
    else
      i1 = (i1 - i1_sus) * c1 + i1_sus;

    mp += dmp;
    cp += dcp;
    const float y = at(mod_wave, static_cast<double>((y1a + y1b) * fb_scale) + mp);
    y1b = y1a;
    y1a = y;
    float x = at(car_wave, static_cast<double>(y * i1) + cp);
    if (second) {
      i2 = (i2 - i2_target) * c2 + i2_target;
      mp2 += dmp2;
      cp2 += dcp2;
      const float y2 = at(mod_wave2, static_cast<double>((y2a + y2b) * fb2_scale) + mp2);
      y2b = y2a;
      y2a = y2;
      const float x2 = at(car_wave2, static_cast<double>(y2 * i2) + cp2);
      x = (level2 * x2 + x) * z;
    }
    if (noisy && m < 970) {
      const float nz = noise.step();
      x += (1.0f - static_cast<float>(m) / 970.2f) * nz * attack_noise;
    }
    *out = x * level;
    ++t;
  }
};


constexpr int kLanes = 4;
constexpr uint64_t kChunk = 1024;

}  // namespace

// The lanes' phase increments from one 16-frame boundary of a run on, for
// the boundaries at which any lane's pitch is looked up.
struct alignas(32) PitchStep {
  double dmp[kLanes], dcp[kLanes], dmp2[kLanes], dcp2[kLanes];
};

// Where each lane's frames of a run go: its note's row, or for an idle lane
// the spare row; and the run's pitch steps.
struct alignas(32) ChunkOut {
  static constexpr int kGroups = 2;
  float* u[kGroups * kLanes];
  float spare[kChunk];
  PitchStep steps[kGroups][kLanes * (kChunk / 16 + 1)];
};

namespace {

#if defined(__x86_64__)

// Four FM notes side by side in vector registers: the same operations as
// FmVoice::frame, lane by lane, in the same order, so the result is the
// same to the bit. The per-lane bookkeeping (controllers, vibrato, pitch,
// noise) stays in the FmVoice objects.
struct alignas(32) LaneState {
  double mp[4], cp[4], mp2[4], cp2[4], dmp[4], dcp[4], dmp2[4], dcp2[4];
  float y1a[4], y1b[4], y2a[4], y2b[4], i1[4], i1_peak[4], i1_sus[4], ramp_step[4], i2[4], i2_target[4];
  float c1[4], c2[4], cD[4], cS[4], cR[4], astep[4], level[4], sus[4], level2[4], z[4];
  float fbs[4], fb2s[4];
  int32_t mod_off[4], car_off[4], mod2_off[4], car2_off[4];
  int32_t attack[4], second[4];

  // One lane's values, kept with its note while the note waits for its
  // next frames.
#define TOVRA_LANE_FIELDS(X)                                                                                      \
  X(double, mp) X(double, cp) X(double, mp2) X(double, cp2) X(double, dmp) X(double, dcp) X(double, dmp2)        \
  X(double, dcp2) X(float, y1a) X(float, y1b) X(float, y2a) X(float, y2b) X(float, i1) X(float, i1_peak)          \
  X(float, i1_sus) X(float, ramp_step) X(float, i2) X(float, i2_target) X(float, c1) X(float, c2) X(float, cD)    \
  X(float, cS) X(float, cR) X(float, astep) X(float, level) X(float, sus) X(float, level2) X(float, z)            \
  X(float, fbs) X(float, fb2s) X(int32_t, mod_off)                                                                \
  X(int32_t, car_off) X(int32_t, mod2_off) X(int32_t, car2_off) X(int32_t, attack) X(int32_t, second)
  struct Column {
#define TOVRA_FIELD(T, n) T n;
    TOVRA_LANE_FIELDS(TOVRA_FIELD)
#undef TOVRA_FIELD
  };
  void save(int i, Column& c) const {
#define TOVRA_FIELD(T, n) c.n = n[i];
    TOVRA_LANE_FIELDS(TOVRA_FIELD)
#undef TOVRA_FIELD
  }
  void restore(int i, const Column& c) {
#define TOVRA_FIELD(T, n) n[i] = c.n;
    TOVRA_LANE_FIELDS(TOVRA_FIELD)
#undef TOVRA_FIELD
  }
#undef TOVRA_LANE_FIELDS

  void load(int i, const FmVoice& v) {
    mp[i] = cp[i] = mp2[i] = cp2[i] = 0;
    y1a[i] = y1b[i] = y2a[i] = y2b[i] = 0;
    i1[i] = v.i1;
    i1_peak[i] = v.i1_peak;
    i1_sus[i] = v.i1_sus;
    ramp_step[i] = v.ramp_step;
    i2[i] = v.i2;
    i2_target[i] = v.i2_target;
    c1[i] = v.c1;
    c2[i] = v.c2;
    cD[i] = v.cD;
    cS[i] = v.cS;
    cR[i] = v.cR;
    astep[i] = v.attack_step;
    level[i] = v.level;
    sus[i] = v.sus;
    level2[i] = v.level2;
    z[i] = v.z;
    fbs[i] = v.fb_scale;
    fb2s[i] = v.fb2_scale;
    mod_off[i] = v.mod_index * kWaveSize;
    car_off[i] = v.car_index * kWaveSize;
    mod2_off[i] = v.mod2_index * kWaveSize;
    car2_off[i] = v.car2_index * kWaveSize;
    attack[i] = -1;
    second[i] = v.second ? -1 : 0;
    pitch(i, v);
  }
  void pitch(int i, const FmVoice& v) {
    dmp[i] = v.dmp;
    dcp[i] = v.dcp;
    dmp2[i] = v.dmp2;
    dcp2[i] = v.dcp2;
  }
};

// Table value at each lane's scaled phase: (int64)phase & 4,095, exactly.
// After truncation, adding 1.5 × 2^52 leaves the integer (mod 2^32, two's
// complement) in the low mantissa bits.
template <bool Fast>
[[gnu::target("avx2")]] inline __m128 lookup4(const float* base, __m256d phase, __m128i offset) {
  __m128i low;
  if constexpr (Fast) {
    // Phases known to stay below 2^31: a 32-bit truncation is the same.
    low = _mm256_cvttpd_epi32(phase);
  } else {
      const __m256d q = _mm256_round_pd(phase, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256i bits = _mm256_castpd_si256(_mm256_add_pd(q, _mm256_set1_pd(6755399441055744.0)));
    low = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bits, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
  }
  const __m128i idx = _mm_add_epi32(_mm_and_si128(low, _mm_set1_epi32(kWaveSize - 1)), offset);
  // The indices are not negative: unsigned, they need no sign extension.
  const __m128 a = _mm_load_ss(base + static_cast<uint32_t>(_mm_cvtsi128_si32(idx)));
  const __m128 b = _mm_load_ss(base + static_cast<uint32_t>(_mm_extract_epi32(idx, 1)));
  const __m128 c = _mm_load_ss(base + static_cast<uint32_t>(_mm_extract_epi32(idx, 2)));
  const __m128 d = _mm_load_ss(base + static_cast<uint32_t>(_mm_extract_epi32(idx, 3)));
  return _mm_insert_ps(_mm_insert_ps(_mm_insert_ps(a, b, 0x10), c, 0x20), d, 0x30);
}

// Frame j of each lane to its own row, straight from the register.
[[gnu::target("avx2")]] inline void store_lanes(float* const* rows, uint64_t j, __m128 v) {
  _mm_store_ss(rows[0] + j, v);
  const int b = _mm_extract_ps(v, 1), c = _mm_extract_ps(v, 2), d = _mm_extract_ps(v, 3);
  std::memcpy(rows[1] + j, &b, sizeof b);
  std::memcpy(rows[2] + j, &c, sizeof c);
  std::memcpy(rows[3] + j, &d, sizeof d);
}

// Steady: no lane is in its attack, changes between decay and release, or
// ramps its first index during the run, so each lane's envelope step is
// known for the whole run. A run loads its lanes' values into registers,
// advances them frame by frame and stores them back. G groups of four lanes
// run side by side, every step done for each group in turn: a frame of a
// lane waits for its modulators' feedback from the frame before, and the
// other groups' steps fill that wait.
template <bool Fast, bool Steady, int G>
struct LaneRun {
  struct Group {
    FmVoice* const* lane;
    const bool* active;
    LaneState* L;
    float* const* u;
    PitchStep* steps;
  };
  Group grp[G];
  uint64_t n;
  const float* base;
  __m128i mod_off[G], car_off[G], mod2_off[G], car2_off[G];
  __m128 cR[G], astep[G], cS[G], cD[G], i1s[G], i1p[G], rstep[G], c1[G], c2[G], i2t[G], fbs[G], fb2s[G], lv2[G],
      z[G], second[G];
  bool any_second, any_noisy;
  alignas(16) int32_t m0[G][4];
  uint8_t block_at[G][16];
  __m128i m[G], relm[G], rampm[G], noisym[G];
  __m256d mp[G], cp[G], mp2[G], cp2[G], dmp[G], dcp[G], dmp2[G], dcp2[G];
  __m128 y1a[G], y1b[G], y2a[G], y2b[G], i1[G], i2[G], level[G], sus[G], attack[G];
  __m128 steady_released[G], steady_decay[G];
  const PitchStep* step[G];

  [[gnu::target("avx2"), gnu::always_inline]] inline LaneRun(const Group* groups, uint64_t n_) : n(n_) {
    base = wave_tables().w[0];
    any_second = any_noisy = false;
    for (int g = 0; g < G; ++g) {
      grp[g] = groups[g];
      load(g);
    }
  }

  [[gnu::target("avx2"), gnu::always_inline]] inline void load(int g) {
    auto ld_i = [](const int32_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); };
    FmVoice* const* lane = grp[g].lane;
    const bool* active = grp[g].active;
    LaneState& L = *grp[g].L;
    mod_off[g] = ld_i(L.mod_off);
    car_off[g] = ld_i(L.car_off);
    mod2_off[g] = ld_i(L.mod2_off);
    car2_off[g] = ld_i(L.car2_off);
    cR[g] = _mm_load_ps(L.cR);
    astep[g] = _mm_load_ps(L.astep);
    cS[g] = _mm_load_ps(L.cS);
    cD[g] = _mm_load_ps(L.cD);
    i1s[g] = _mm_load_ps(L.i1_sus);
    i1p[g] = _mm_load_ps(L.i1_peak);
    rstep[g] = _mm_load_ps(L.ramp_step);
    c1[g] = _mm_load_ps(L.c1);
    c2[g] = _mm_load_ps(L.c2);
    i2t[g] = _mm_load_ps(L.i2_target);
    fbs[g] = _mm_load_ps(L.fbs);
    fb2s[g] = _mm_load_ps(L.fb2s);
    lv2[g] = _mm_load_ps(L.level2);
    z[g] = _mm_load_ps(L.z);
    second[g] = _mm_castsi128_ps(ld_i(L.second));
    any_second |= _mm_movemask_ps(second[g]) != 0;

    // Frame counters per lane: m = t - s; released once m > r - s - 1.
    alignas(16) int32_t rel[4], ramp[4], noisy[4];
    int active_bits = 0;
    for (int i = 0; i < 4; ++i) {
      m0[g][i] = rel[i] = ramp[i] = noisy[i] = 0;
      if (!active[i]) continue;
      const FmVoice& v = *lane[i];
      m0[g][i] = static_cast<int32_t>(v.t - v.s);
      rel[i] = static_cast<int32_t>(std::min<uint64_t>(v.r > v.s ? v.r - v.s : 0, INT32_MAX)) - 1;
      ramp[i] = v.ramp ? -1 : 0;
      noisy[i] = v.noisy ? -1 : 0;
      active_bits |= 1 << i;
    }
    // The lanes that reach a 16-frame block boundary at each frame j, by j & 15.
    for (uint8_t& bits : block_at[g]) bits = 0;
    for (int i = 0; i < 4; ++i)
      if (active_bits & (1 << i)) block_at[g][(16 - (m0[g][i] & 15)) & 15] |= static_cast<uint8_t>(1 << i);
    m[g] = ld_i(m0[g]);
    relm[g] = ld_i(rel);
    rampm[g] = ld_i(ramp);
    noisym[g] = ld_i(noisy);
    // Attack noise sounds in a note's first 970 frames only.
    for (int i = 0; i < 4; ++i) any_noisy |= noisy[i] != 0 && m0[g][i] < 970;

    mp[g] = _mm256_load_pd(L.mp);
    cp[g] = _mm256_load_pd(L.cp);
    mp2[g] = _mm256_load_pd(L.mp2);
    cp2[g] = _mm256_load_pd(L.cp2);
    dmp[g] = _mm256_load_pd(L.dmp);
    dcp[g] = _mm256_load_pd(L.dcp);
    dmp2[g] = _mm256_load_pd(L.dmp2);
    dcp2[g] = _mm256_load_pd(L.dcp2);
    y1a[g] = _mm_load_ps(L.y1a);
    y1b[g] = _mm_load_ps(L.y1b);
    y2a[g] = _mm_load_ps(L.y2a);
    y2b[g] = _mm_load_ps(L.y2b);
    i1[g] = _mm_load_ps(L.i1);
    i2[g] = _mm_load_ps(L.i2);
    level[g] = _mm_load_ps(L.level);
    sus[g] = _mm_load_ps(L.sus);
    attack[g] = _mm_castsi128_ps(ld_i(L.attack));
    // In a steady run: the lanes released throughout, and the others.
    steady_released[g] = _mm_castsi128_ps(_mm_cmpgt_epi32(m[g], relm[g]));
    steady_decay[g] = _mm_andnot_ps(steady_released[g], _mm_castsi128_ps(_mm_set1_epi32(-1)));

    // The pitch of each lane at its boundaries in the run, worked out first:
    // a lane's pitch depends on its own controllers and vibrato alone, and
    // the frame loop then keeps its registers instead of saving them around
    // a call.
    PitchStep* st = grp[g].steps;
    int residues[4], nres = 0;  // the frames j & 15 with a boundary, in order
    for (int r = 0; r < 16; ++r)
      if (block_at[g][r]) residues[nres++] = r;
    for (uint64_t j0 = 0; j0 < n; j0 += 16) {
      for (int k = 0; k < nres; ++k) {
        const uint64_t j = j0 + static_cast<uint64_t>(residues[k]);
        if (j >= n) break;
        const int blk = block_at[g][residues[k]];
        for (int i = 0; i < 4; ++i) {
          if (!(blk & (1 << i))) continue;
          FmVoice& v = *lane[i];
          const uint64_t mi = static_cast<uint64_t>(m0[g][i]) + j;
          v.t = v.s + mi;
          v.block(mi);
          L.pitch(i, v);
        }
        std::memcpy(st->dmp, L.dmp, sizeof L.dmp);
        std::memcpy(st->dcp, L.dcp, sizeof L.dcp);
        std::memcpy(st->dmp2, L.dmp2, sizeof L.dmp2);
        std::memcpy(st->dcp2, L.dcp2, sizeof L.dcp2);
        ++st;
      }
    }
    step[g] = grp[g].steps;
  }

#define TOVRA_EACH for (int g = 0; g < G; ++g)
  // One carrier-modulator pair of every group for a frame: the phases
  // advance, the modulator reads its table at its phase plus the feedback
  // of its last two outputs, and the carrier at its phase plus the
  // modulator's output times the index; x gets the carrier's output.
  [[gnu::target("avx2"), gnu::always_inline]] inline void pair(__m256d* mph, __m256d* cph, const __m256d* dm,
                                                                const __m256d* dc, __m128* ya, __m128* yb,
                                                                const __m128* feedback, const __m128* index,
                                                                const __m128i* moff, const __m128i* coff, __m128* x) {
    __m128 y[G];
    TOVRA_EACH mph[g] = _mm256_add_pd(mph[g], dm[g]);
    TOVRA_EACH cph[g] = _mm256_add_pd(cph[g], dc[g]);
    {
      __m256d ph[G];
      TOVRA_EACH ph[g] = _mm256_add_pd(_mm256_cvtps_pd(_mm_mul_ps(_mm_add_ps(ya[g], yb[g]), feedback[g])), mph[g]);
      TOVRA_EACH y[g] = lookup4<Fast>(base, ph[g], moff[g]);
    }
    TOVRA_EACH {
      yb[g] = ya[g];
      ya[g] = y[g];
    }
    __m256d ph[G];
    TOVRA_EACH ph[g] = _mm256_add_pd(_mm256_cvtps_pd(_mm_mul_ps(y[g], index[g])), cph[g]);
    TOVRA_EACH x[g] = lookup4<Fast>(base, ph[g], coff[g]);
  }

  [[gnu::target("avx2"), gnu::always_inline]] inline void frame(uint64_t j) {
    TOVRA_EACH {
      if (block_at[g][j & 15]) {
        dmp[g] = _mm256_load_pd(step[g]->dmp);
        dcp[g] = _mm256_load_pd(step[g]->dcp);
        dmp2[g] = _mm256_load_pd(step[g]->dmp2);
        dcp2[g] = _mm256_load_pd(step[g]->dcp2);
        ++step[g];
      }
    }
    // Envelope: release, attack or decay, lane by lane.
    if constexpr (Steady) {
      __m128 lvl_rel[G], lvl_dec[G];
      TOVRA_EACH lvl_rel[g] = _mm_mul_ps(level[g], cR[g]);
      TOVRA_EACH sus[g] = _mm_blendv_ps(sus[g], _mm_mul_ps(sus[g], cS[g]), steady_decay[g]);
      TOVRA_EACH lvl_dec[g] = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(level[g], sus[g]), cD[g]), sus[g]);
      TOVRA_EACH level[g] = _mm_blendv_ps(lvl_dec[g], lvl_rel[g], steady_released[g]);
      TOVRA_EACH i1[g] = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(i1[g], i1s[g]), c1[g]), i1s[g]);
    } else {
      const __m128 one = _mm_set1_ps(1.0f);
      const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
      TOVRA_EACH {
        const __m128 released = _mm_castsi128_ps(_mm_cmpgt_epi32(m[g], relm[g]));
        const __m128 att = _mm_andnot_ps(released, attack[g]);
        const __m128 decay = _mm_andnot_ps(_mm_or_ps(released, att), all);
        const __m128 lvl_rel = _mm_mul_ps(level[g], cR[g]);
        const __m128 lvl_up = _mm_add_ps(level[g], astep[g]);
        const __m128 reached = _mm_cmpge_ps(lvl_up, one);
        const __m128 lvl_att = _mm_blendv_ps(lvl_up, one, reached);
        sus[g] = _mm_blendv_ps(sus[g], _mm_mul_ps(sus[g], cS[g]), decay);
        const __m128 lvl_dec = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(level[g], sus[g]), cD[g]), sus[g]);
        level[g] = _mm_blendv_ps(_mm_blendv_ps(lvl_dec, lvl_att, att), lvl_rel, released);
        attack[g] = _mm_or_ps(_mm_andnot_ps(reached, att), _mm_and_ps(released, attack[g]));
        // Index 1.
        const __m128 ramping =
            _mm_castsi128_ps(_mm_and_si128(_mm_cmpgt_epi32(_mm_set1_epi32(1411), m[g]), rampm[g]));
        const __m128 i1_ramp = _mm_min_ps(_mm_add_ps(i1[g], rstep[g]), i1p[g]);
        const __m128 i1_dec = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(i1[g], i1s[g]), c1[g]), i1s[g]);
        i1[g] = _mm_blendv_ps(i1_dec, i1_ramp, ramping);
      }
    }
    // First pair.
    __m128 x[G];
    pair(mp, cp, dmp, dcp, y1a, y1b, fbs, i1, mod_off, car_off, x);
    // Second pair, in the lanes that have one.
    if (any_second) {
      __m128 x2[G];
      TOVRA_EACH i2[g] = _mm_blendv_ps(i2[g], _mm_add_ps(_mm_mul_ps(_mm_sub_ps(i2[g], i2t[g]), c2[g]), i2t[g]), second[g]);
      pair(mp2, cp2, dmp2, dcp2, y2a, y2b, fb2s, i2, mod2_off, car2_off, x2);
      TOVRA_EACH x[g] = _mm_blendv_ps(x[g], _mm_mul_ps(_mm_add_ps(_mm_mul_ps(lv2[g], x2[g]), x[g]), z[g]), second[g]);
    }
    if (any_noisy) {
      TOVRA_EACH {
        const int nz =
            _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(_mm_cmpgt_epi32(_mm_set1_epi32(970), m[g]), noisym[g])));
        if (nz) {
          alignas(16) float xs[4];
          _mm_store_ps(xs, x[g]);
          for (int i = 0; i < 4; ++i) {
            if (!(nz & (1 << i))) continue;
            FmVoice& v = *grp[g].lane[i];
            const uint64_t mi = static_cast<uint64_t>(m0[g][i]) + j;
            const float noise = v.noise.step();
            xs[i] += (1.0f - static_cast<float>(mi) / 970.2f) * noise * v.attack_noise;
          }
          x[g] = _mm_load_ps(xs);
        }
      }
    }
    TOVRA_EACH store_lanes(grp[g].u, j, _mm_mul_ps(x[g], level[g]));
    TOVRA_EACH m[g] = _mm_add_epi32(m[g], _mm_set1_epi32(1));
  }
#undef TOVRA_EACH

  [[gnu::target("avx2"), gnu::always_inline]] inline void finish() {
    for (int g = 0; g < G; ++g) {
      LaneState& L = *grp[g].L;
      _mm256_store_pd(L.mp, mp[g]);
      _mm256_store_pd(L.cp, cp[g]);
      _mm256_store_pd(L.mp2, mp2[g]);
      _mm256_store_pd(L.cp2, cp2[g]);
      _mm_store_ps(L.y1a, y1a[g]);
      _mm_store_ps(L.y1b, y1b[g]);
      _mm_store_ps(L.y2a, y2a[g]);
      _mm_store_ps(L.y2b, y2b[g]);
      _mm_store_ps(L.i1, i1[g]);
      _mm_store_ps(L.i2, i2[g]);
      _mm_store_ps(L.level, level[g]);
      _mm_store_ps(L.sus, sus[g]);
      _mm_store_si128(reinterpret_cast<__m128i*>(L.attack), _mm_castps_si128(attack[g]));
      for (int i = 0; i < 4; ++i)
        if (grp[g].active[i]) grp[g].lane[i]->t = grp[g].lane[i]->s + static_cast<uint64_t>(m0[g][i]) + n;
    }
  }
};

template <bool Fast, bool Steady, int G>
[[gnu::target("avx2"), gnu::always_inline]] inline void lanes_loop(const typename LaneRun<Fast, Steady, G>::Group* groups,
                                                                   uint64_t n) {
  LaneRun<Fast, Steady, G> r(groups, n);
  for (uint64_t j = 0; j < n; ++j) r.frame(j);
  r.finish();
}

// One group of lanes.
template <bool Fast, bool Steady>
[[gnu::target("avx2")]] void run_lanes_avx2(FmVoice* const* lane, const bool* active, LaneState& L, uint64_t n,
                                           float* const* u, PitchStep* steps) {
  const typename LaneRun<Fast, Steady, 1>::Group g{lane, active, &L, u, steps};
  lanes_loop<Fast, Steady, 1>(&g, n);
}

// The same loop where the processor has the 32 vector registers of
// AVX-512VL, which hold every lane value without spilling any to memory.
template <bool Fast, bool Steady>
[[gnu::target("avx2,avx512f,avx512vl")]] void run_lanes_avx512(FmVoice* const* lane, const bool* active,
                                                                LaneState& L, uint64_t n, float* const* u,
                                                                PitchStep* steps) {
  const typename LaneRun<Fast, Steady, 1>::Group g{lane, active, &L, u, steps};
  lanes_loop<Fast, Steady, 1>(&g, n);
}

// Two groups of steady lanes in one loop, where the registers hold both.
[[gnu::target("avx2,avx512f,avx512vl")]] void run_groups_avx512(FmVoice* const* lane, const bool* active,
                                                                 LaneState* L, uint64_t n, float* const* u,
                                                                 PitchStep* const* steps) {
  using Run = LaneRun<true, true, 2>;
  const Run::Group g[2] = {{lane, active, &L[0], u, steps[0]},
                           {lane + kLanes, active + kLanes, &L[1], u + kLanes, steps[1]}};
  Run r(g, n);
  for (uint64_t j = 0; j < n; ++j) r.frame(j);
  r.finish();
}

// Whether no active lane's scaled phase can reach 2^31 within a chunk: the
// phases start below 2^29, and no pitch moves a phase by more than about
// 2^18 a frame (ratio 14 of note 109 bent up 63 semitones, with vibrato).
bool phases_small(const LaneState& L, const bool* active) {
  constexpr double kLimit = 536870912.0;  // 2^29
  for (int i = 0; i < 4; ++i) {
    if (!active[i]) continue;
    if (std::fabs(L.mp[i]) >= kLimit || std::fabs(L.cp[i]) >= kLimit || std::fabs(L.mp2[i]) >= kLimit ||
        std::fabs(L.cp2[i]) >= kLimit)
      return false;
  }
  return true;
}

// Whether every active lane's envelope step stays the same for the n frames
// from its current one: released throughout, or past its attack and not
// released before the end; and its first index not ramping.
bool steady(FmVoice* const* lane, const bool* active, const LaneState& L, uint64_t n) {
  for (int i = 0; i < 4; ++i) {
    if (!active[i]) continue;
    const FmVoice& v = *lane[i];
    const uint64_t m = v.t - v.s;
    const bool released = v.t >= v.r;
    const bool decaying = L.attack[i] == 0 && v.t + n <= v.r;
    if (!released && !decaying) return false;
    if (v.ramp && m < 1411) return false;
  }
  return true;
}

// A run of at most n frames that ends where a lane's envelope is about to
// change its step (its attack ends, its first index stops ramping, it is
// released), so that the frames after it can take the steady loop.
uint64_t steady_cut(FmVoice* const* lane, const bool* active, const LaneState& L, uint64_t n) {
  for (int i = 0; i < 4; ++i) {
    if (!active[i]) continue;
    const FmVoice& v = *lane[i];
    const uint64_t m = v.t - v.s;
    if (v.t < v.r) {
      n = std::min(n, v.r - v.t);
      if (L.attack[i] != 0) {
        // About when the level reaches 1; a guess off by a frame or two only
        // costs a short run.
        const float left = (1.0f - L.level[i]) / L.astep[i];
        if (left >= 0.0f && left < static_cast<float>(n)) n = std::max<uint64_t>(static_cast<uint64_t>(left) + 2, 1);
      }
    }
    if (v.ramp && m < 1411) n = std::min(n, 1411 - m);
  }
  return n;
}

bool g_vector_allowed = true;
bool g_wide_allowed = true;

bool has_avx512vl() {
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vl") != 0;
  }();
  return supported;
}

bool wide() { return g_wide_allowed && has_avx512vl(); }

// One group's lanes for n frames; u: the group's rows.
void run_lanes(FmVoice* const* lane, const bool* active, LaneState& L, uint64_t n, float* const* u,
               PitchStep* steps) {
  static_assert(kChunk * 262144.0 * 4 < 2147483648.0 - 536870912.0, "a chunk could carry a phase past 2^31");
  const bool fast = phases_small(L, active);
  const bool still = steady(lane, active, L, n);
  if (wide()) {
    if (still)
      (fast ? run_lanes_avx512<true, true> : run_lanes_avx512<false, true>)(lane, active, L, n, u, steps);
    else
      (fast ? run_lanes_avx512<true, false> : run_lanes_avx512<false, false>)(lane, active, L, n, u, steps);
  } else {
    if (still)
      (fast ? run_lanes_avx2<true, true> : run_lanes_avx2<false, true>)(lane, active, L, n, u, steps);
    else
      (fast ? run_lanes_avx2<true, false> : run_lanes_avx2<false, false>)(lane, active, L, n, u, steps);
  }
}

// Both groups' lanes for n frames, in one loop where both are steady.
void run_groups(FmVoice* const* lane, const bool* active, LaneState* L, uint64_t n, ChunkOut& out) {
  bool any[2] = {false, false};
  for (int i = 0; i < 2 * kLanes; ++i) any[i / kLanes] |= active[i];
  if (any[0] && any[1] && wide() && phases_small(L[0], active) && phases_small(L[1], active + kLanes) &&
      steady(lane, active, L[0], n) && steady(lane + kLanes, active + kLanes, L[1], n)) {
    PitchStep* const steps[2] = {out.steps[0], out.steps[1]};
    run_groups_avx512(lane, active, L, n, out.u, steps);
    return;
  }
  for (int g = 0; g < 2; ++g)
    if (any[g]) run_lanes(lane + g * kLanes, active + g * kLanes, L[g], n, out.u + g * kLanes, out.steps[g]);
}

bool use_avx2() {
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return supported && g_vector_allowed;
}

#endif

}  // namespace

bool set_fm_vector_path(bool allowed) {
#if defined(__x86_64__)
  g_vector_allowed = allowed;
  return use_avx2();
#else
  (void)allowed;
  return false;
#endif
}

bool set_fm_wide_registers(bool allowed) {
#if defined(__x86_64__)
  g_wide_allowed = allowed;
  return use_avx2() && allowed && has_avx512vl();
#else
  (void)allowed;
  return false;
#endif
}

uint64_t fm_noise_steps(const NoteJob& job) {
  if (voice_patch(job.note->program).attack_noise <= 0) return 0;
  return std::min<uint64_t>(job.e - job.s, 970);
}

float fm_out_gain(const NoteJob& job) { return voice_patch(job.note->program).gain * job.gain; }

std::string fm_sound_key(const NoteJob& job, const ChannelFrames& ch) {
  const MldNote& n = *job.note;
  std::string key;
  auto put = [&key](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(n.program);
  put(n.note);
  put(n.velocity);
  put(job.r - job.s);
  if (fm_noise_steps(job) > 0) put(job.noise);
  // Bend and modulation as FmVoice::block sees them: the values at the
  // start, then the new values at each block a point falls into.
  Controllers c(ch, n, job.s);
  put(c.bend);
  put(c.modulation);
  std::vector<uint64_t> blocks;
  for (const std::vector<FramePoint>* tl : {&ch.bend, &ch.modulation}) {
    auto it = std::upper_bound(tl->begin(), tl->end(), job.s,
                               [](uint64_t f, const FramePoint& p) { return f < p.frame; });
    for (; it != tl->end() && it->frame < job.e; ++it) {
      const uint64_t k = (it->frame - job.s + 15) / 16;
      if (job.s + 16 * k < job.e) blocks.push_back(k);
    }
  }
  std::sort(blocks.begin(), blocks.end());
  blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
  for (uint64_t k : blocks) {
    c.update(job.s + 16 * k);
    put(k);
    put(c.bend);
    put(c.modulation);
  }
  return key;
}

struct FmVoices::Note {
  FmVoice voice;
#if defined(__x86_64__)
  LaneState::Column lane{};
  bool fresh = true;  // the lane values are still to be taken from the voice
#endif
};

// Key 0 is the exponent +0, whose power is 1 exactly.
Pow2Cache::Pow2Cache() : entries_(new Entry[size_t{1} << kBits]) {
  for (size_t i = 0; i < (size_t{1} << kBits); ++i) entries_[i] = {0, 1.0};
}

FmVoices::FmVoices(const RenderContext& rc) : rc_(rc) {}
FmVoices::~FmVoices() = default;

size_t FmVoices::start(const NoteJob& job) {
  size_t h;
  if (!free_.empty()) {
    h = free_.back();
    free_.pop_back();
  } else {
    h = notes_.size();
    notes_.push_back(std::make_unique<Note>());
  }
  Note& n = *notes_[h];
  n.voice.start(rc_, job, pow2_);
#if defined(__x86_64__)
  n.fresh = true;
#endif
  return h;
}

void FmVoices::finish(size_t note) { free_.push_back(note); }

void FmVoices::run(const std::vector<FmSegment>& segs) {
  if (!out_) out_ = std::make_unique<ChunkOut>();
  ChunkOut& out = *out_;
  constexpr int kSlots = ChunkOut::kGroups * kLanes;
  FmVoice* lane[kSlots] = {};
  bool active[kSlots] = {};
  int seg_of[kSlots] = {};
  uint64_t done[kSlots] = {};
  // Slot i is lane i % 4 of group i / 4; the second group is used where
  // both groups' registers fit.
  int slots = kLanes;
#if defined(__x86_64__)
  const bool vector = use_avx2();
  LaneState state[ChunkOut::kGroups]{};
  if (vector && wide()) slots = kSlots;
#endif
  // Notes with a second pair first, then those without, so that lanes of
  // the latter run side by side and skip it; longest first within each, so
  // that the lanes end close together.
  order_.resize(segs.size());
  for (size_t k = 0; k < segs.size(); ++k) order_[k] = static_cast<uint32_t>(k);
  std::stable_sort(order_.begin(), order_.end(), [&](uint32_t x, uint32_t y) {
    const bool sx = notes_[segs[x].note]->voice.second, sy = notes_[segs[y].note]->voice.second;
    if (sx != sy) return sx;
    return segs[x].frames > segs[y].frames;
  });
  size_t next = 0;
  for (;;) {
    int count = 0;
    uint64_t run = kChunk;
    for (int i = 0; i < slots; ++i) {
      if (!active[i] && next < segs.size()) {
        seg_of[i] = static_cast<int>(order_[next++]);
        Note& n = *notes_[segs[static_cast<size_t>(seg_of[i])].note];
        lane[i] = &n.voice;
        active[i] = true;
        done[i] = 0;
#if defined(__x86_64__)
        if (vector) {
          if (n.fresh)
            state[i / kLanes].load(i % kLanes, n.voice);
          else
            state[i / kLanes].restore(i % kLanes, n.lane);
          n.fresh = false;
        }
#endif
      }
      if (active[i]) {
        ++count;
        run = std::min(run, segs[static_cast<size_t>(seg_of[i])].frames - done[i]);
      }
    }
    if (count == 0) break;
    for (int i = 0; i < slots; ++i) {
      const FmSegment& sg = segs[static_cast<size_t>(seg_of[i])];
      out.u[i] = active[i] ? sg.out + done[i] : out.spare;
    }
#if defined(__x86_64__)
    if (vector) {
      for (int g = 0; g < slots / kLanes; ++g)
        run = steady_cut(lane + g * kLanes, active + g * kLanes, state[g], run);
      if (slots == kSlots)
        run_groups(lane, active, state, run, out);
      else
        run_lanes(lane, active, state[0], run, out.u, out.steps[0]);
    } else
#endif
    {
      for (uint64_t j = 0; j < run; ++j)
        for (int i = 0; i < slots; ++i)
          if (active[i]) lane[i]->frame(out.u[i] + j);
    }
    for (int i = 0; i < slots; ++i) {
      if (!active[i]) continue;
      const FmSegment& sg = segs[static_cast<size_t>(seg_of[i])];
      done[i] += run;
      if (done[i] == sg.frames) {
        active[i] = false;
#if defined(__x86_64__)
        if (vector) state[i / kLanes].save(i % kLanes, notes_[sg.note]->lane);
#endif
      }
    }
  }
}

}  // namespace tovra::synth
