// The melody synthesiser's drum voices: each drum note's tone, pitch, pan
// and decay.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "runtime/sound/voices.h"

namespace tovra::synth {

namespace {

// Pan position by key, passed to pan_gains in DrumVoice::run; 32 serves the keys without one of
// their own.
int drum_pan(int note) {
  switch (note) {
    case 42: case 44: case 46: return 41;
    case 51: case 53: case 59: return 44;
    case 49: case 55: return 22;
    case 48: case 50: return 24;
    case 45: case 47: return 33;
    case 41: case 43: return 42;
    default: return 32;
  }
}

// Decay rates per second: a drives E, b drives Pe and c drives Me in DrumTones::get. A rate of 30
// leaves exp(-3), about 0.05, after 0.1 s.
struct DrumRates {
  float a, b, c;
};

DrumRates drum_rates(int note) {
  switch (note) {
    case 35: return {30, 52, 95};
    case 36: return {26, 52, 95};
    case 37: return {62, 45, 90};
    case 38: return {34, 19, 55};
    case 40: return {42, 23, 55};
    case 42: return {56, 45, 90};
    case 44: case 69: case 70: return {42, 45, 90};
    case 46: return {10.5f, 45, 90};
    case 49: case 57: return {5.6f, 45, 90};
    case 52: return {7.5f, 45, 90};
    case 55: return {9.5f, 45, 90};
    case 51: case 59: return {7.2f, 16, 90};
    case 53: return {9, 16, 90};
    case 62: return {28, 45, 60};
    case 67: return {22, 45, 60};
    case 79: return {14, 45, 90};
    default: return {17.5f, 28, 50};
  }
}

// Resting pitch in Hz for keys that have no case in DrumTones::get. The steps are open at both
// ends: 41 gives 86, 45 gives 128, 48 gives 178, and any key above 48 that gets here, such as 60,
// gives 208.
double tom_base(int note) {
  if (note < 42) return 86;
  if (note <= 43) return 105;
  if (note <= 45) return 128;
  if (note <= 47) return 152;
  if (note == 48) return 178;
  return 208;
}

}  // namespace

// A hit's sound is its key's tone, the same for every hit of the key (the
// phases and decays start alike each time), and the noise, which goes on
// from where the shared generator stood. Each tone frame is two values
// (a, b) that the key's mix combines with the noise.
struct DrumTones::Tone {
  // Their length is the number of frames computed so far; b stays zero for keys whose tone does
  // not write it.
  std::vector<float> a, b;
  // The decays and phases as they stand at frame a.size(), so that a longer request goes on from
  // there. The initial values are those of the strike.
  float E = 1, Pe = 1, Me = 1;
  double p1 = 0, p2 = 0, p3 = 0;
};

// Defined here because destroying the owned Tone objects needs the complete type, which only this
// file has.
DrumTones::DrumTones() = default;
DrumTones::~DrumTones() = default;

// Returns at least n frames of the key's tone and computes only those not yet there: with 1,000
// stored and n at 1,500, frames 1,000 to 1,499 are added. Growing may move the arrays, so an
// earlier View of the same key must not be used after a later call; DrumVoice::run fetches a new
// one each time.
DrumTones::View DrumTones::get(int nn, uint64_t n) {
  std::unique_ptr<Tone>& slot = tones_[nn];
  if (!slot) slot = std::make_unique<Tone>();
  Tone& T = *slot;
  uint64_t m = T.a.size();
  if (m < n) {
    T.a.resize(n);
    T.b.resize(n);
    const WaveTables& W = wave_tables();
    const float* W0 = W.w[0];
    const float* W2 = W.w[2];
    const float* W3 = W.w[3];
    const float* W6 = W.w[6];
    const float k = kInvRate;
    const DrumRates rates = drum_rates(nn);
    // The decay over one frame. Multiplying by it each frame gives the exponential without a call
    // to exp per frame.
    const float fA = std::exp(rates.a * -k), fB = std::exp(rates.b * -k), fC = std::exp(rates.c * -k);
    float E = T.E, Pe = T.Pe, Me = T.Me;
    double p1 = T.p1, p2 = T.p2, p3 = T.p3;
    float* a = T.a.data();
    float* b = T.b.data();
    // Each key passes its own lambda, so its loop holds no switch. The lambda sees the decays
    // before they are stepped, so frame 0 has all three at 1.
    auto frames = [&](auto tone) {
      for (; m < n; ++m) {
        const float tau = static_cast<float>(m) * k;
        tone(tau, a[m], b[m]);
        Pe *= fB;
        E *= fA;
        Me *= fC;
      }
    };
    switch (nn) {
      case 35:
      case 36:
        frames([&](float, float& A, float&) {
          // The pitch drops from 185 Hz at the strike to 47 Hz as Pe dies. The second oscillator
          // shifts the phase of the first, and Me fades that shift so the sound turns plainer.
          const double F = Pe * 138.0f + 47.0f;
          p1 += F * k;
          p2 += F * 2.4 * k;
          A = E * wave(W6, Me * 0.32f * wave(W0, p2) + p1) * 1.75f;
        });
        break;
      case 37:
        frames([&](float, float& A, float& B) {
          p1 += 0.009863945397228235;
          p2 += 0.02743764121987624;
          A = wave(W6, wave(W3, p2) * 0.35f * E + p1) * 0.85f;
          // The envelope is handed over on its own, because run applies it to the tone and the
          // noise together.
          B = E;
        });
        break;
      case 38:
      case 40: {
        const float base_hz = nn == 38 ? 184.0f : 205.0f;
        frames([&](float, float& A, float& B) {
          // From 259 Hz down to 184 Hz for key 38, and from 280 Hz to 205 Hz for key 40. Here a
          // carries the envelope for the noise and b the finished tone.
          const double F = Me * 75.0f + base_hz;
          p1 += F * k;
          p2 += F * 1.58 * k;
          A = Pe;
          B = E * wave(W6, wave(W0, p2) * 0.25f * E + p1) * 0.72f;
        });
        break;
      }
      case 39:
        // An envelope alone, which run fills with noise. It falls from 1 to about 0.29, jumps back
        // to 1 at 11 ms, falls again, and passes at 22 ms to the decaying tail: two short bursts
        // and a body.
        frames([&](float tau, float& A, float&) {
          float v;
          if (tau < 0.011f)
            v = 1.0f - tau * 65.0f;
          else if (tau < 0.022f)
            v = 1.0f - (tau - 0.011f) * 65.0f;
          else
            v = E * 0.88f;
          A = std::max(v, 0.0f);
        });
        break;
      case 42:
      case 44:
      case 46:
        // The three keys share this tone and differ by their E rate: 56 for key 42, 42 for key 44
        // and 10.5 for key 46, which rings longest.
        frames([&](float, float& A, float& B) {
          p1 += 0.01151927416503895;
          p2 += 0.018571428230643505;
          p3 += 0.03371882024293882;
          const float x = wave(W6, wave(W3, p2 * 1.351) * 0.38f + p1 + wave(W2, p3) * 0.28f);
          A = x * 0.42f;
          B = E;
        });
        break;
      case 49:
      case 52:
      case 55:
      case 57:
        frames([&](float, float& A, float& B) {
          p1 += 0.010476190283952747;
          p2 += 0.022176870341354515;
          p3 += 0.03832199476164533;
          const float x = wave(W6, wave(W2, p2) * 0.52f + wave(W3, p3) * 0.36f + p1);
          A = x * 0.48f;
          B = E;
        });
        break;
      case 51:
      case 53:
      case 59: {
        // Ride (51, 59) and bell (53): one shape, their own pitches and levels.
        const bool bell = nn == 53;
        const double step1 = bell ? 0.019954648159909993 : 0.01331065735212178;
        const double hz2 = bell ? 2402.0 : 1602.0;
        const float level = bell ? 0.82f : 0.58f;
        // The tone already includes its own decay, and b is the faster one for the noise. For key
        // 51 after 0.1 s the noise is down to about 0.20 and the tone to 0.49.
        frames([&](float, float& A, float& B) {
          p1 += step1;
          p2 += hz2 * k;
          A = wave(W6, wave(W0, p2) * 0.32f * E + p1) * E * level;
          B = Pe;
        });
        break;
      }
      case 54:
        // The envelope drops from 1 to about 0.33 within 15 ms, then steps up to the slower tail.
        frames([&](float tau, float& A, float& B) {
          B = tau < 0.015f ? 1.0f - tau * 45.0f : E * 0.85f;
          p1 += 0.0600907018451835;
          p2 += 0.12426303626853041;
          A = wave(W6, wave(W0, p2) * 0.4f + p1) * 0.55f;
        });
        break;
      case 62:
        frames([&](float, float& A, float&) {
          const double F = Pe * 45.0f + 295.0f;
          p2 += F * 2.15 * k;
          p1 += F * k;
          A = E * wave(W6, Me * 0.24f * wave(W0, p2) + p1) * 1.25f;
        });
        break;
      case 67:
        frames([&](float, float& A, float&) {
          p2 += 0.022380317049639414;
          p1 += 0.01582766410865588;
          A = E * wave(W6, 0.32f * wave(W0, p2) + p1) * 1.25f;
        });
        break;
      case 69:
      case 70:
        // No oscillator: a rise to full level over 1/140 s, about 7 ms, times the decay, for run
        // to multiply with the noise.
        frames([&](float tau, float& A, float&) { A = std::min(tau * 140.0f, 1.0f) * E; });
        break;
      case 79:
        frames([&](float tau, float& A, float&) {
          const double F = wave(W6, tau * 6.0) * 180.0f + 740.0f;
          p1 += F * k;
          p2 += F * 2.0 * k;
          A = std::min(tau * 80.0f, 1.0f) * E * wave(W6, wave(W0, p2) * 0.22f + p1) * 1.05f;
        });
        break;
      default: {
        const double tom = tom_base(nn);
        frames([&](float, float& A, float&) {
          // The pitch starts at 1.48 times the base and settles on it: 86 Hz starts near 127 Hz.
          const double F = (Pe * 0.48f + 1.0f) * tom;
          p1 += F * k;
          p2 += F * 1.62 * k;
          A = E * wave(W6, Me * 0.24f * wave(W0, p2) + p1) * 1.45f;
        });
        break;
      }
    }
    // Must match the new length of the arrays, or the next extension would start with a jump in
    // phase or level.
    T.E = E;
    T.Pe = Pe;
    T.Me = Me;
    T.p1 = p1;
    T.p2 = p2;
    T.p3 = p3;
  }
  return {T.a.data(), T.b.data()};
}

void DrumVoice::start(const RenderContext& rc, const NoteJob& job) {
  begin(job);
  tones_ = rc.drums;
}

// Built for AVX2 as well, where the loops without the filter go eight frames
// a step (no fused multiply-adds: the same roundings).
#if defined(__x86_64__) && !defined(__clang__)  // clang 14 leaves member clones unresolved at link
[[gnu::target_clones("avx2", "default")]]
#endif
void DrumVoice::run(uint64_t until, float* left, float* right, uint64_t base) {
  // Without frames to add, neither the tone nor the noise state may move.
  if (t >= until) return;
  const NoteJob& job = job_;
  const int nn = job.note->note;
  const DrumTones::View tone = tones_->get(nn, until - job.s);
  const float* A = tone.a;
  const float* B = tone.b;
  // A note volume of 63 is full level; 31 gives about 0.49 before the job's gain.
  const float g = static_cast<float>(job.note->volume) / 63.0f * job.gain;
  const PanGains pan = pan_gains(static_cast<float>(drum_pan(nn)));
  // The noise values are read off the generator's cycle: frame m of the hit
  // takes the step from position noise_at + m.
  const NoiseCycle& cycle = noise_cycle();
  const float* Z = cycle.values.data();
  const uint64_t period = cycle.values.size();
  float z0 = z0_, l = l_;

  // Keys whose sound is the tone alone need no noise.
  auto tonal = [&] {
    for (; t < until; ++t) {
      const float S = A[t - job.s];
      left[t - base] += S * g * pan.left;
      right[t - base] += S * g * pan.right;
    }
  };
  // h: the noise's step; D: the noise through a low-pass, less some of it.
  // Runs up to the cycle's wrap, so that each frame's value is z[i].
  auto noisy = [&](auto with_d, auto sound) {
    while (t < until) {
      const uint64_t m0 = t - job.s;
      const uint64_t at = (job.noise_at + m0) % period;
      // Ends the run at the wrap of the cycle. Starting 10 frames before its end with 100 to do,
      // the first run takes 10 and the next takes 90 from position 0. n is at least 1, so the loop
      // advances.
      const uint64_t n = std::min(until - t, period - at);
      const float* z = Z + at;
      const float* a = A + m0;
      const float* b = B + m0;
      float* lo = left + (t - base);
      float* ro = right + (t - base);
      if constexpr (decltype(with_d)::value) {
        for (uint64_t i = 0; i < n; ++i) {
          const float h = z[i] - z0;
          z0 = z[i];
          // A one-pole low-pass: l moves 24% of the way to each noise value, so it depends on
          // every frame before and this loop must go in order.
          l += (z[i] - l) * 0.24f;
          const float D = l - z[i] * 0.35f;
          const float S = sound(a[i], b[i], h, D);
          lo[i] += S * g * pan.left;
          ro[i] += S * g * pan.right;
        }
      } else {
        // No filter: every frame stands on its own, and the loop vectorises.
        const float S0 = sound(a[0], b[0], z[0] - z0, 0.0f);
        lo[0] += S0 * g * pan.left;
        ro[0] += S0 * g * pan.right;
        for (uint64_t i = 1; i < n; ++i) {
          const float S = sound(a[i], b[i], z[i] - z[i - 1], 0.0f);
          lo[i] += S * g * pan.left;
          ro[i] += S * g * pan.right;
        }
        // The next run's first step is taken against this value, across a wrap or a later call.
        z0 = z[n - 1];
      }
      t += n;
    }
  };
  using with_d = std::true_type;
  using without_d = std::false_type;
  // Each mix must fit what DrumTones::get stored in a and b for the same key: an envelope, a bare
  // tone or a tone already decayed. A change to one switch needs the matching change in the other.
  switch (nn) {
    case 37:
      noisy(without_d{}, [](float a, float E, float h, float) { return (a + h * 0.25f) * E * 1.35f; });
      break;
    case 38:
    case 40:
      noisy(with_d{}, [](float Pe, float b, float h, float D) {
        return ((h * 0.35f + D * 0.65f) * Pe * 0.92f + b) * 1.35f;
      });
      break;
    case 39:
      noisy(with_d{}, [](float v, float, float, float D) { return v * D * 1.45f; });
      break;
    case 42:
    case 44:
    case 46:
      noisy(without_d{}, [](float x, float E, float h, float) { return (h * 0.58f * 0.7f + x) * E * 0.92f; });
      break;
    case 49:
    case 52:
    case 55:
    case 57:
      noisy(with_d{}, [](float x, float E, float h, float D) {
        return ((D * 0.4f + h * 0.6f) * 0.52f + x) * E * 0.95f;
      });
      break;
    case 51:
    case 59:
    case 53:
      // Only the noise is scaled here, since a already carries its decay.
      noisy(without_d{}, [](float a, float Pe, float h, float) { return a + h * Pe * 0.32f; });
      break;
    case 54:
      noisy(without_d{}, [](float x, float v, float h, float) { return (h * 0.45f * 0.7f + x) * v * 0.92f; });
      break;
    case 69:
    case 70:
      noisy(without_d{}, [](float a, float, float h, float) { return a * h * 0.85f; });
      break;
    default:
      // Covers 35, 36, 62, 67, 79 and the keys that get renders with tom_base. A new key that
      // needs noise must have a case of its own above.
      tonal();
      break;
  }
  z0_ = z0;
  l_ = l;
}

// Curves are keyed by the exact bits of c, shifted up one place; the low bit is 0 here and 1 in
// sin, so exp and sin of the same constant stay apart. A curve only grows, and growth may move its
// values, so callers fetch the pointer again for each run.
const float* EffectCurves::exp(float c, uint64_t n) {
  uint32_t bits;
  std::memcpy(&bits, &c, sizeof bits);
  std::vector<float>& v = floats_[uint64_t{bits} << 1];
  for (uint64_t m = v.size(); m < n; ++m) v.push_back(std::exp(c * (static_cast<float>(m) * kInvRate)));
  return v.data();
}

const float* EffectCurves::sin(float c, uint64_t n) {
  uint32_t bits;
  std::memcpy(&bits, &c, sizeof bits);
  std::vector<float>& v = floats_[uint64_t{bits} << 1 | 1];
  for (uint64_t m = v.size(); m < n; ++m) v.push_back(std::sin(c * (static_cast<float>(m) * kInvRate)));
  return v.data();
}

// Kept in double, but the time is first rounded to float, so each value matches the float frame
// time used in the effect loop.
const double* EffectCurves::sin110(uint64_t n) {
  for (uint64_t m = sin110_.size(); m < n; ++m)
    sin110_.push_back(std::sin(110.0 * static_cast<double>(static_cast<float>(m) * kInvRate)));
  return sin110_.data();
}

void EffectVoice::start(const RenderContext& rc, const NoteJob& job) {
  begin(job);
  ctl_.begin(rc.channels[job.note->channel], *job.note, job.s);
  F_ = 0;
  curves_ = rc.curves;
  // Makes the first controller update compute the pitch, whatever bend_ holds from an earlier
  // note.
  have_F_ = false;
}

// Built for AVX2 as well (no fused multiply-adds: the same roundings).
#if defined(__x86_64__) && !defined(__clang__)  // clang 14 leaves member clones unresolved at link
[[gnu::target_clones("avx2", "default")]]
#endif
void EffectVoice::run(uint64_t until, float* left, float* right, uint64_t base) {
  const NoteJob& job = job_;
  const MldNote& note = *job.note;
  Noise noise;
  noise.state = noise_state_;
  const WaveTables& W = wave_tables();
  const float* W0 = W.w[0];
  const float* W2 = W.w[2];
  const float* W6 = W.w[6];
  const float k = kInvRate;
  const int G = note.program;

  // Length from start to release in frames, at least 1 so that delta stays above zero even when
  // both fall on the same frame.
  const uint64_t d = std::max<uint64_t>(job.r > job.s ? job.r - job.s : 0, 1);
  const float delta = static_cast<float>(d) * k;
  double p1 = p1_, p2 = p2_;
  float z0 = z0_, l = l_;
  Controllers& ctl = ctl_;
  // Equal temperament: note 69 is 440 Hz and note 81 is 880 Hz.
  const double note_hz = std::pow(2.0, (note.note - 69) / 12.0) * 440.0;
  double F = F_;
  // The envelopes and sweeps that depend on the frame alone come from the
  // render's shared curves.
  EffectCurves& C = *curves_;
  const uint64_t n = until - job.s;
  const float* e10 = nullptr;
  const float* e14 = nullptr;
  const float* e18 = nullptr;
  const float* e22 = nullptr;
  const float* e25 = nullptr;
  const float* e32 = nullptr;
  const float* e85 = nullptr;
  const float* sin9 = nullptr;
  const double* sin110 = nullptr;
  // Only the curves that the chosen program reads are fetched and the others stay null, so a loop
  // below that uses another curve needs it added here.
  if (G == 118) {
    e14 = C.exp(-14.0f, n);
    e22 = C.exp(-22.0f, n);
    e25 = C.exp(-25.0f, n);
  } else if (G == 122 || G == 126) {
    sin9 = C.sin(9.0f, n);
  } else if (G == 127) {
    e32 = C.exp(-32.0f, n);
    e18 = C.exp(-18.0f, n);
    e85 = C.exp(-8.5f, n);
  } else if (G != 119) {
    e10 = C.exp(-10.0f, n);
    sin110 = C.sin110(n);
  }
  // The level the -14 decay has reached at the release, from which program 118's faster release
  // goes on without a jump.
  const float e14_delta = std::exp(-14.0f * delta);

  // One loop per kind of effect, on locals: the frame loop keeps its values
  // in registers and tests no program number. The frames go in runs up to
  // the next 16-frame boundary, where the controllers may change: first
  // the sound of each, then the run's additions to the buffers.
  const float gain = job.gain;
  uint64_t tt = t;
  auto frames = [&](auto sound) {
    float S[16];
    while (tt < until) {
      const uint64_t m0 = tt - job.s;
      // Counted from the note's start, not from the call's, so the controllers change on the same
      // frames however the render is cut into calls.
      if ((m0 & 15) == 0) {
        ctl.update(tt);
        // Only the bend changes F, and only here.
        if (!have_F_ || ctl.bend != bend_) {  // (a NaN bend never equals)
          // The bend is in semitones: 12 doubles the pitch. Testing for a change saves a pow every
          // 16 frames.
          F = std::pow(2.0, ctl.bend / 12.0) * note_hz;
          bend_ = ctl.bend;
          have_F_ = true;
        }
      }
      // At most 16, the size of S. A call that begins at frame 20 of the note does 12 frames, up
      // to 32, before the next update.
      const uint64_t count = std::min<uint64_t>(until - tt, 16 - (m0 & 15));
      for (uint64_t q = 0; q < count; ++q) {
        const uint64_t m = m0 + q;
        const float z = noise.step();
        const float h = z - z0;
        const float tau = static_cast<float>(m) * k;
        const bool released = tt + q >= job.r;
        S[q] = sound(m, z, h, tau, released);
        z0 = z;
      }
      const float vol = ctl.volume, pl = ctl.pan.left, pr = ctl.pan.right;
      float* lo = left + (tt - base);
      float* ro = right + (tt - base);
      for (uint64_t q = 0; q < count; ++q) {
        const float v = S[q] * gain * vol;
        lo[q] += v * pl;
        ro[q] += v * pr;
      }
      tt += count;
    }
  };
  if (G == 118) {
    frames([&](uint64_t m, float, float, float tau, bool released) {
      const float a = released ? e14_delta * std::exp(-38.0f * (tau - delta)) : e14[m];
      // The pitch sweeps from 2.07 times the note's down towards 0.42 times.
      const double Fs = (e22[m] * 1.65f + 0.42f) * F;
      p2 += Fs * 1.5 * k;
      p1 += Fs * k;
      return a * wave(W6, e25[m] * 0.36f * wave(W0, p2) + p1) * 1.35f;
    });
  } else if (G == 119) {
    frames([&](uint64_t, float, float h, float tau, bool released) {
      float a;
      if (released) {
        a = std::exp(-28.0f * (tau - delta));
      } else {
        // Swells with the square of the time held: a quarter of full level halfway, full at the
        // release, where the fall starts from 1. A note under 15 ms rises at the pace of a 15 ms
        // one.
        const float c = std::clamp(tau / std::max(delta, 0.015f), 0.0f, 1.0f);
        a = c * c;
      }
      p1 += F * 1.45 * k;
      p2 += F * 3.17 * k;
      return (h * 0.54f * 0.72f + wave(W6, wave(W2, p2) * 0.48f + p1) * 0.46f) * a * 1.15f;
    });
  } else if (G == 122 || G == 126) {
    frames([&](uint64_t m, float z, float h, float tau, bool released) {
      // Rises over the first quarter of the note, but over no less than 10 ms: a note held 2 s is
      // at full level after 0.5 s.
      const float a =
          released ? std::exp(-16.0f * (tau - delta)) : std::min(tau / std::max(delta * 0.25f, 0.01f), 1.0f);
      // The low-pass coefficient sways between 0.1 and 0.28, which opens and closes the noise
      // about every 0.7 s.
      l += ((sin9[m] * 0.5f + 0.5f) * 0.18f + 0.1f) * (z - l);
      return (l - h * 0.3f) * a * 1.05f;
    });
  } else if (G == 127) {
    // The release, the key and the bend have no effect here: the envelopes run from the start
    // alone, and the pitch falls from 149 Hz towards 34 Hz.
    frames([&](uint64_t m, float z, float, float, bool) {
      l += (z - l) * 0.14f;
      const double Fs = e32[m] * 115.0f + 34.0f;
      p1 += Fs * k;
      p2 += Fs * 2.1 * k;
      return (e18[m] * wave(W6, wave(W2, p2) * 0.45f + p1) * 0.85f + l * e85[m] * 1.25f) * 1.45f;
    });
  } else {
    frames([&](uint64_t m, float, float, float tau, bool released) {
      const float a = released ? std::exp(-35.0f * (tau - delta)) : e10[m];
      // The pitch wobbles between 1.45 and 2.15 times the note's, about 17.5 times a second.
      const double Fv = (sin110[m] * 0.35 + 1.8) * F;
      p1 += Fv * k;
      p2 += Fv * 2.5 * k;
      return a * wave(W6, wave(W0, p2) * 0.32f + p1) * 1.05f;
    });
  }
  // The loops worked on local copies, so everything the next call continues from is written back
  // here; a value left out would click at the boundary between calls.
  t = tt;
  noise_state_ = noise.state;
  p1_ = p1;
  p2_ = p2;
  z0_ = z0;
  l_ = l;
  F_ = F;
}

}  // namespace tovra::synth
