#include <algorithm>
#include <cmath>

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

void fm_voice(RenderContext& rc, const MldNote& note, const VoiceSpan& span) {
  const VoicePatch P = voice_patch(note.program);
  const WaveTables& W = wave_tables();
  const float k = kInvRate;

  const double f = std::pow(2.0, (note.note - 69) / 12.0) * 440.0;
  const float u = static_cast<float>(note.velocity) / 63.0f;
  const float o = static_cast<float>(note.note - 66) / 12.0f;
  const float q = (u * 0.42f + 0.58f) / (std::max(o, 0.0f) * P.key_scaling + 1.0f);
  const float i1_peak = P.index_peak * q;
  const float i1_sus = P.index_sustain * q;
  float i2 = P.index2_start * q;
  const float i2_target = P.index2_target * q;

  const bool second = P.level2 > 0.001f;
  const double d = second ? std::pow(2.0, P.detune / 1200.0) : 1.0;
  const float z = 1.0f / (P.level2 * 0.65f + 1.0f);

  const float c1 = std::exp(-P.index_decay_rate * k);
  const float c2 = std::exp(-P.index2_rate * k);
  const float cD = std::exp(-P.decay_rate * k);
  const float cS = P.sustain_decay_rate > 0 ? std::exp(-P.sustain_decay_rate * k) : 1.0f;
  const float cR = std::exp(-P.release_rate * k);
  const float attack_step = 1.0f / std::max(P.attack * 44100.0f, 1.0f);

  float i1 = P.index_ramp ? i1_peak * 0.25f : i1_peak;
  const float ramp_step = i1_peak * 0.75f / 1411.2f;

  float level = 0;
  bool in_attack = true;
  float sus = P.sustain;
  double mp = 0, cp = 0, mp2 = 0, cp2 = 0;
  float y1a = 0, y1b = 0, y2a = 0, y2b = 0;  // last two modulator outputs per pair
  double vib = 0;
  double inc = 0;

  const float* mod_wave = W.w[P.modulator_wave];
  const float* car_wave = W.w[P.carrier_wave + 6];
  const float* mod_wave2 = W.w[P.modulator_wave2];
  const float* car_wave2 = W.w[P.carrier_wave2 + 6];
  const float* vib_wave = W.w[6];

  Controllers ctl(rc.channels[note.channel], note, span.s);
  const float out_gain = P.gain * span.gain;
  float* L = rc.left;
  float* R = rc.right;

  for (uint64_t t = span.s; t < span.e; ++t) {
    const uint64_t m = t - span.s;
    if ((m & 15) == 0) {
      ctl.update(t);
      vib += 0.00210430835140869;
      float depth = ctl.modulation * 0.34f;
      if (depth < 0.02f && m >= 10585) depth = 0.035f;
      const float expo = (depth * wave(vib_wave, vib) + ctl.bend) / 12.0f;
      inc = std::pow(2.0, static_cast<double>(expo)) * f * k;
    }
    if (t >= span.r) {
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
    if (P.index_ramp && m < 1411)
      i1 = std::min(i1 + ramp_step, i1_peak);
    else
      i1 = (i1 - i1_sus) * c1 + i1_sus;

    mp += P.modulator_ratio * inc;
    cp += P.carrier_ratio * inc;
    const float fb1 = (y1a + y1b) * 0.5f * P.feedback;
    const float y = wave(mod_wave, fb1 + mp);
    y1b = y1a;
    y1a = y;
    float x = wave(car_wave, y * i1 + cp);

    if (second) {
      i2 = (i2 - i2_target) * c2 + i2_target;
      const double inc2 = d * inc;
      mp2 += P.modulator_ratio2 * inc2;
      cp2 += P.carrier_ratio2 * inc2;
      const float fb2 = (y2a + y2b) * 0.5f * P.feedback2;
      const float y2 = wave(mod_wave2, fb2 + mp2);
      y2b = y2a;
      y2a = y2;
      const float x2 = wave(car_wave2, y2 * i2 + cp2);
      x = (P.level2 * x2 + x) * z;
    }
    if (P.attack_noise > 0 && m < 970) {
      const float nz = rc.noise.step();
      x += (1.0f - static_cast<float>(m) / 970.2f) * nz * P.attack_noise;
    }
    const float v = x * level * out_gain * ctl.volume;
    L[t] += v * ctl.pan.left;
    R[t] += v * ctl.pan.right;
  }
}

}  // namespace tovra::synth
